#pragma once
// What keeps a path the game is handed from being read as a file: a folder, a pipe, a device or a
// socket is refused by its kind before anything opens it (a device reads without end, a pipe can
// block for ever).

#include <filesystem>
#include <string>

namespace bh {

// Empty when `path` is a regular file (links followed); else the reason, worded to follow the
// file's name in a one-line message: "no such file", "is a directory, not a file",
// "is not a regular file (a FIFO)", "cannot be read (...)".
std::string FileKindProblem(const std::filesystem::path& path);

}  // namespace bh
