#pragma once
// A command's flags as one table: each row names a flag, says whether it takes a value, gives its
// help line and what it does with the value. Every command of the program reads its flags through
// here, so they all follow the same conventions:
//   --name value  and  --name=value  alike;
//   a flag given twice, an unknown flag, a missing value or a value given to a switch is refused
//   in one line;
//   words that are not flags come back in order; after `--` every word is one, even "--help".
// Only words starting with "--" are flags, so a negative number is an ordinary word.
//
// Adding a flag to a command is adding a row to its table: its help lists it from there.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bh {

struct Flag {
    std::string name;   // "--seconds"
    std::string value;  // the value's name in the help ("S"); empty: a switch, which takes none
    std::string help;   // one line for --help
    // Takes the value ("" for a switch). Returns why it is refused, one line that reads after the
    // flag's name ("wants a number, not 'x'"), or nothing.
    std::function<std::optional<std::string>(const std::string& value)> take;
    // What a missing value is called in the refusal: "--save needs a file name".
    std::string wants = "a value";
};
using FlagTable = std::vector<Flag>;

// Reads `args` against `flags`, calling each row's take in the order given. Returns the refusal
// (one line, without the program's name), or nothing; `words` gets the words that are not flags.
// `seeHelp` ends the refusals that are about the flags themselves (unknown, missing a value):
// " (see --help)".
std::optional<std::string> ParseFlags(const std::vector<std::string>& args, const FlagTable& flags,
                                      std::vector<std::string>& words, const std::string& seeHelp = "");

// The table's help: one line a flag, the help lines aligned.
std::string FlagHelp(const FlagTable& flags);

// True when the words ask for help: --help or -h before any `--`.
bool AsksForHelp(const std::vector<std::string>& args);

// Rows' takes for the common kinds of value. Each refuses an empty value.
std::function<std::optional<std::string>(const std::string&)> TakeText(std::string& into, const char* what);
std::function<std::optional<std::string>(const std::string&)> TakeSwitch(bool& into);

// Whether the folder a file would be written in lets us write there, tried by making (and removing)
// a file in it. Returns why not, or nothing.
std::optional<std::string> FolderRefusesWrite(const std::string& file);

// The help's closing sections, shared by every command: its exit statuses (one "  N  meaning" a
// line; empty: the usual ones) and the environment the program reads.
std::string HelpFooter(const std::string& exitStatuses);

}  // namespace bh
