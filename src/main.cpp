#include <iostream>
#include <string>
#include <vector>

#include "autopilot/AutopilotCommand.h"
#include "world/GameHooks.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The autopilot is a command on top of the game: it plays the level the root sets up.
    bh::AppHooks hooks = bh::GameHooks();
    hooks.subcommands.push_back(bh::AutopilotCommand());
    return bh::RunMain(args, hooks, std::cout, std::cerr);
}
