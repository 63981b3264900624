#pragma once
// Where the game keeps a user's files, as the XDG base-directory rules say: the folder an
// environment variable names when it holds an absolute path, else the usual one under the home
// folder (from HOME, else the password database).

#include <filesystem>
#include <optional>
#include <string>

namespace bh {

// `variable`: "XDG_DATA_HOME" or "XDG_CONFIG_HOME"; `underHome`: ".local/share" or ".config".
// Returns <base>/bridgehead (not made here), or nothing when no home is known.
std::optional<std::filesystem::path> UserFolder(const char* variable, const char* underHome);

}  // namespace bh
