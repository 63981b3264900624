#pragma once
// Where the program finds its content (templates/, levels/, sounds/, sprites/, ...), wherever it
// is started from. In this order:
//   1. $BRIDGEHEAD_CONTENT_DIR, when set and not empty (taken as given, even if it holds nothing:
//      a player who names a folder gets errors about that folder, not another one);
//   2. content/ beside the program (a build or an unpacked archive);
//   3. `fromProgram` taken from the program's own folder: the install's data folder as seen from
//      its bin/ folder, ../share/bridgehead (an install, also after it was moved as a whole);
//   4. each of `builtIn` in turn (the source tree the build was made from, then the install
//      prefix it was made for: a build run where it was built keeps to its own tree's content
//      even when an older copy is installed);
//   5. the first of `builtIn` when none of them holds content, so errors name a real place.
// A folder holds content when it has a templates/ folder.

#include <filesystem>
#include <vector>

namespace bh {

std::filesystem::path FindContentFolder(const std::filesystem::path& fromProgram,
                                        const std::vector<std::filesystem::path>& builtIn);

// The running program's own file (/proc/self/exe); empty when the system does not say.
std::filesystem::path ProgramFile();

}  // namespace bh
