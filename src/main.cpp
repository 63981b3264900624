#include <iostream>
#include <string>
#include <vector>

#include "world/GameHooks.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return bh::RunMain(args, bh::GameHooks(), std::cout, std::cerr);
}
