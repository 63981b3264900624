#pragma once
// `bridgehead autopilot [--level DIR] [--save FILE] [--until ISLAND|all] [--seed N] [--report FILE]
//                       [--runs N] [--jobs N] [--chart FILE] [--stall S] [--set KEY KIND VALUE]... [--trace]`
// Plays the level with the autopilot (autopilot/Autopilot.h) and prints the report's table;
// --report writes it as JSON, --chart (or the report's name with .png) draws it. Without --save
// it plays a fresh save of its own, removed afterwards. --runs N plays seeds N seeds from --seed
// on, each on a fresh save, in up to --jobs processes at once (default: half the cores, at most N),
// and reports the median, minimum and maximum per island. --set writes a value to each run's save
// before its level starts (as a scenario script's `set` line).
// Exit status: 0 when every run took the islands asked for; 1 when one stopped (the table says
// why); 2 for a bad command line or a level that does not start.

#include "platform/app/App.h"

namespace bh {

Subcommand AutopilotCommand();

}  // namespace bh
