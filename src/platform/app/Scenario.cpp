// The scenario language: reading a script's file. The language spreads over files named after
// their aspect: Scenario_Words.cpp (words: splitting a line, numbers, names, comparisons),
// Scenario_Expressions.cpp (expressions), Scenario_Commands.cpp (commands: the parser and the
// seeded save), Scenario_Values.cpp (colours and values), Scenario_Run.cpp (the runner);
// Scenario_Words.h holds what they share.

#include "platform/app/Scenario.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bh {

// ============================== the file ==============================

namespace {

// Closes the descriptor it holds.
class FileDescriptor {
  public:
    // Takes ownership of fd. A negative value, as from a failed open, is accepted and not closed.
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Copying is ruled out because two holders would close the same number twice, and the second
    // close could hit a file opened in between.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

std::string TooLarge() {
    // Shifting by 20 bits divides by 1048576, so the text shows whole MiB and follows the constant
    // when the limit changes.
    return "is larger than " + std::to_string(kMaxScenarioBytes >> 20) + " MiB, the most a script may hold";
}

}  // namespace

std::optional<std::string> ReadScenarioFile(const std::string& path, std::string& text) {
    text.clear();
    if (path.empty()) return "is an empty file name";
    // Opened without blocking, so a pipe with no writer is refused below rather than waited on;
    // the kind is then asked of what was opened, not of the name.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return std::string("cannot read the script (") + std::strerror(errno) + ")";
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return std::string("cannot read the script (") + std::strerror(errno) + ")";
    if (S_ISDIR(st.st_mode)) return "is a directory";
    if (!S_ISREG(st.st_mode)) return "is not a regular file";
    if (static_cast<unsigned long long>(st.st_size) > kMaxScenarioBytes) return TooLarge();
    // A file that grows while it is read is cut off at the limit and refused all the same.
    text.resize(kMaxScenarioBytes + 1);
    size_t got = 0;
    while (got < text.size()) {
        ssize_t n = ::read(fd.get(), text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            text.clear();
            return std::string("cannot read the script (") + std::strerror(errno) + ")";
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    text.resize(got);
    if (got > kMaxScenarioBytes) {
        text.clear();
        return TooLarge();
    }
    return std::nullopt;
}

// Makes control characters visible for printing: a tab shows as \x09. Bytes from 0x80 up pass
// through, so UTF-8 stays readable. A backslash is left as it is, which means the result is for
// the eye and cannot be turned back reliably.
std::string PrintableLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace bh
