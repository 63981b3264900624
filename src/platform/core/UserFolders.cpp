/*
 * Tries the environment first and the password database last, and only builds a path, creating no
 * folder.
 */
#include "platform/core/UserFolders.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace bh {

std::optional<std::filesystem::path> UserFolder(const char* variable, const char* underHome) {
    const char* xdg = std::getenv(variable);
    if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "bridgehead";
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) {
        const passwd* pw = getpwuid(getuid());
        // pw_dir points into storage a later getpwuid call may overwrite; the path returned below
        // copies it.
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || !home[0]) return std::nullopt;
    return std::filesystem::path(home) / underHome / "bridgehead";
}

}  // namespace bh
