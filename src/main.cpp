#include <iostream>
#include <string>
#include <vector>

#include "platform/app/App.h"
#include "platform/store/SaveCommand.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bh::AppHooks hooks;
    hooks.subcommands.push_back(bh::SaveCommand());
    return bh::RunMain(args, hooks, std::cout, std::cerr);
}
