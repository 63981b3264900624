/*
 * Tries the possible content folders in turn and returns the first that fits. A lookup that fails
 * counts as no match instead of throwing.
 */
#include "platform/content/ContentFolder.h"

#include <cstdlib>
#include <system_error>

namespace bh {

namespace fs = std::filesystem;

namespace {
bool HoldsContent(const fs::path& folder) {
    std::error_code ec;
    return !folder.empty() && fs::is_directory(folder / "templates", ec);
}
}  // namespace

fs::path ProgramFile() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // An empty path makes FindContentFolder skip the places around the program.
    return ec ? fs::path() : self;
}

fs::path FindContentFolder(const fs::path& fromProgram, const std::vector<fs::path>& builtIn) {
    if (const char* env = std::getenv("BRIDGEHEAD_CONTENT_DIR"); env && *env) return env;
    if (fs::path program = ProgramFile(); !program.empty()) {
        const fs::path folder = program.parent_path();
        if (HoldsContent(folder / "content")) return folder / "content";
        if (!fromProgram.empty() && HoldsContent(folder / fromProgram))
            return (folder / fromProgram).lexically_normal();
    }
    for (const fs::path& p : builtIn)
        if (HoldsContent(p)) return p;
    // With no built-in places either, the answer is "content" relative to the working folder.
    return builtIn.empty() ? fs::path("content") : builtIn.front();
}

}  // namespace bh
