/*
 * Reads command lines against a table of flags and writes the matching help text. ParseFlags walks
 * the words once, hands each flag's value to its row's take function and stops at the first
 * refusal. TakeText and TakeSwitch build such functions, which write straight into the caller's
 * variables. FlagHelp prints the same table, AsksForHelp scans the raw words without one, and
 * FolderRefusesWrite tests a file's destination on disk.
 */
#include "platform/app/Flags.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include <stdlib.h>
#include <unistd.h>

namespace bh {

namespace {
// The size test leaves a bare "--" out, so ParseFlags can treat it as the end of the flags.
bool IsFlagWord(const std::string& w) { return w.size() > 2 && w.compare(0, 2, "--") == 0; }
}  // namespace

// Takes run as the words are read, so when a later word is refused, the values of earlier flags
// have already been stored.
std::optional<std::string> ParseFlags(const std::vector<std::string>& args, const FlagTable& flags,
                                      std::vector<std::string>& words, const std::string& seeHelp) {
    std::unordered_set<std::string> seen;
    bool literal = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& w = args[i];
        if (literal || !IsFlagWord(w)) {
            // The first "--" is dropped; a second one is kept as an ordinary word.
            if (!literal && w == "--")
                literal = true;
            else
                words.push_back(w);
            continue;
        }
        const size_t eq = w.find('=');
        // Without '=', eq is npos and substr returns the whole word. Only the first '=' splits, so
        // "--save=a=b" gives the name "--save" and the value "a=b".
        const std::string name = w.substr(0, eq);
        auto row = std::find_if(flags.begin(), flags.end(), [&](const Flag& f) { return f.name == name; });
        if (row == flags.end()) return "unknown option '" + name + "'" + seeHelp;
        if (!seen.insert(name).second) return name + " is given twice; give it once";
        std::string value;
        if (row->value.empty()) {
            // Tests for the '=' itself, so even "--verbose=" with nothing after it is refused.
            if (eq != std::string::npos) return name + " takes no value" + seeHelp;
        } else if (eq != std::string::npos) {
            value = w.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // The next word is taken whatever it looks like: in "--save --headless" the second
            // word is the file name. The increment keeps the loop from reading it again.
            value = args[++i];
        } else {
            return name + " needs " + row->wants + seeHelp;
        }
        if (row->take)
            if (auto refused = row->take(value)) return name + " " + *refused;
    }
    return std::nullopt;
}

std::string FlagHelp(const FlagTable& flags) {
    size_t width = 0;
    for (const Flag& f : flags)
        width = std::max(width, f.name.size() + (f.value.empty() ? 0 : f.value.size() + 1));
    std::string out;
    for (const Flag& f : flags) {
        std::string left = f.name + (f.value.empty() ? "" : " " + f.value);
        // Both columns are measured the same way, so the subtraction cannot go below zero. If the
        // widest entry is "--seconds S" (11 characters), "--verbose" (9) is followed by four
        // spaces.
        out += "  " + left + std::string(width - left.size() + 2, ' ') + f.help + "\n";
    }
    return out;
}

bool AsksForHelp(const std::vector<std::string>& args) {
    for (const std::string& w : args) {
        if (w == "--") return false;
        // No table is consulted, so "--help" counts even where it stands as another flag's value.
        if (w == "--help" || w == "-h") return true;
    }
    return false;
}

std::function<std::optional<std::string>(const std::string&)> TakeText(std::string& into, const char* what) {
    // Holds a reference to the target and the bare pointer to the text, so both must outlive the
    // table row. A refused value leaves the target as it was.
    return [&into, what](const std::string& v) -> std::optional<std::string> {
        if (v.empty()) return std::string("wants ") + what + ", not an empty one";
        into = v;
        return std::nullopt;
    };
}

std::function<std::optional<std::string>(const std::string&)> TakeSwitch(bool& into) {
    // Ignores its argument, which is the empty string ParseFlags passes for a switch.
    return [&into](const std::string&) -> std::optional<std::string> {
        into = true;
        return std::nullopt;
    };
}

std::optional<std::string> FolderRefusesWrite(const std::string& file) {
    namespace fs = std::filesystem;
    // The calls given ec report a failure as false instead of throwing.
    std::error_code ec;
    if (fs::is_directory(file, ec)) return file + " is a folder";
    fs::path folder = fs::path(file).parent_path();
    // A bare file name has no parent path; it would be written in the current folder.
    if (folder.empty()) folder = ".";
    if (!fs::exists(folder, ec)) return "its folder " + folder.string() + " does not exist";
    if (!fs::is_directory(folder, ec)) return folder.string() + " is not a folder";
    // Permissions alone do not say (a read-only mount, an administrator's run): a file made and
    // removed does.
    std::string probe = (folder / ".bridgehead-XXXXXX").string();
    // mkstemp replaces the six X's in the buffer with the name it made, and that name is what
    // unlink needs afterwards.
    int fd = ::mkstemp(probe.data());
    if (fd < 0) return "cannot write in " + folder.string() + " (" + std::strerror(errno) + ")";
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
}

// Text passed in should end with a newline, since the next section adds just one more to make the
// blank line.
std::string HelpFooter(const std::string& exitStatuses) {
    return "\nExit status:\n" +
           (exitStatuses.empty()
                ? std::string("  0  done\n"
                              "  2  bad usage, broken content, or a save that cannot be used\n")
                : exitStatuses) +
           "\nEnvironment:\n"
           "  BRIDGEHEAD_CONTENT_DIR  the game's content folder; when unset, content/ beside the program,\n"
           "                          then ../share/bridgehead from the program's folder (an install)\n"
           "  XDG_DATA_HOME           the default save is $XDG_DATA_HOME/bridgehead/save.db\n"
           "                          (~/.local/share/bridgehead/save.db when unset)\n";
}

}  // namespace bh
