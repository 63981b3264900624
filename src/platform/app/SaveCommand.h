#pragma once
// `bridgehead save ...`: the saved game on the command line, for players and level designers.
//
//   bridgehead save dump [--json]                   every key, kind and value, sorted by key
//   bridgehead save get KEY                         the value alone
//   bridgehead save set KEY int|float|text VALUE    stores one value; a missing save is refused
//                                                   unless --create is given, a value the game
//                                                   never stores unless --force is
//   bridgehead save reset                           moves the save aside (never deletes it)
// Each takes --save FILE (default: the game's default save). Looking (dump, get) at the save of a
// stopped game leaves nothing beside it (see StoreOptions::readOnly).
//
// Exit status: 0 done; 1 no such key or no save; 2 bad usage, or a save that cannot be used.

#include <functional>
#include <optional>
#include <string>

#include "platform/app/App.h"
#include "platform/store/Store.h"

namespace bh {

// Whether the game reads `key`: nothing when it does, else a hint for the player's warning (such
// as "did you mean 'Money'?", or empty). The game passes one that knows its levels' keys.
using SaveKeyCheck = std::function<std::optional<std::string>(const std::string& key)>;

// Whether the game ever stores `value` under `key`: nothing when it does (or knows no rule for
// the key), else the rule it breaks, for the refusal ("the game stores it from 0 up, never below").
using SaveValueCheck =
    std::function<std::optional<std::string>(const std::string& key, const StoreValue& value)>;

// Without a check, `set` takes any key without a word. A value that breaks a rule of `values`, an
// empty key, and a key or text holding a NUL or bytes that are no UTF-8 are refused (exit 2)
// unless --force is given.
Subcommand SaveCommand(SaveKeyCheck check = {}, SaveValueCheck values = {});

// Every key, kind and value of the store, one entry a line, sorted by key, as `save dump` prints
// them: tab-separated, control characters escaped, floats in the shortest digits that read back
// to the same float (so two dumps are equal exactly when the stores are).
std::string DumpText(const Store& store);

// The message for a save that cannot be opened: the file, the problem, and what the player can
// do about it ("run `bridgehead save reset --save FILE`", naming `path`, for a broken or foreign
// file). Ends with a newline.
std::string DescribeOpenFailure(const StoreError& error, const std::string& path);

}  // namespace bh
