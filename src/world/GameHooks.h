#pragma once
// What the game plugs into the program's entry: loading the level before the save opens,
// starting it once the save is open, and the game's own subcommands (`level check`).

#include "platform/app/App.h"

namespace bh {

AppHooks GameHooks();

// `bridgehead level check DIR`: validates a level without starting it and prints a summary.
Subcommand LevelCommand();

}  // namespace bh
