#pragma once
// The check `bridgehead save set` makes of a key: does the default level read it? Every key the
// game reads is formed by the save-key catalogue from the level's object names (LevelKeys), so
// the check loads the default level (without starting it) and looks the key up there.

#include <filesystem>

#include "platform/app/SaveCommand.h"

namespace bh {

// Nothing for a key of the default level; else a hint naming the nearest key ("did you mean
// 'Money'?") when one is a slip of a letter or two away (or differs only in case), or empty. When
// the default level cannot be loaded the check has nothing to go by and takes every key.
SaveKeyCheck DefaultLevelKeyCheck();
// The same for the level in folder `level` (loaded now, without starting it).
SaveKeyCheck LevelKeyCheck(const std::filesystem::path& level);
// Nothing for a value the game stores under that key of the default level (or for a key it does
// not know); else the rule it breaks ("the game stores it from 0 up, never below").
SaveValueCheck DefaultLevelValueCheck();

}  // namespace bh
