/*
 * Sorts a path by the kind of file it leads to and words the reason for refusing anything but a
 * regular file, without opening it.
 */
#include "platform/core/FileKind.h"

namespace bh {

std::string FileKindProblem(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // With an error code passed in, a failed query is reported through `ec` and the returned type
    // instead of a filesystem exception.
    const fs::file_status st = fs::status(path, ec);
    switch (st.type()) {
        case fs::file_type::regular:
            return {};
        case fs::file_type::not_found:
            return "no such file";
        case fs::file_type::directory:
            return "is a directory, not a file";
        case fs::file_type::fifo:
            return "is not a regular file (a FIFO)";
        case fs::file_type::block:
        case fs::file_type::character:
            return "is not a regular file (a device)";
        case fs::file_type::socket:
            return "is not a regular file (a socket)";
        default:  // a link loop, a folder that may not be searched, ...
            return ec ? "cannot be read (" + ec.message() + ")" : "is not a regular file";
    }
}

}  // namespace bh
