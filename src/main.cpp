/*
 * Passes the command line, without the program name, to RunMain and returns its result as the exit
 * code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "platform/app/App.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bh::AppHooks hooks;
    hooks.contentDir = BRIDGEHEAD_CONTENT_DIR;
    return bh::RunMain(args, hooks, std::cout, std::cerr);
}
