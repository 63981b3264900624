// What the files of the scenario language share (Scenario.cpp and Scenario_*.cpp): the words a
// line splits into and the small readers and writers of numbers, names and comparisons. Nothing
// outside them includes it.

#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/Scenario.h"

namespace bh::scenario {

constexpr double kDefaultUntilTimeout = 30.0;
constexpr double kGotoTimeout = 60.0;
constexpr float kDefaultColourTolerance = 0.02f;  // about 5 in 255: what survives a round trip through bytes

struct Word {
    std::string text;
    bool quoted = false;
    int nth = 0;  // a match number written after the word (NAME#N); 0: none
};

using Words = std::vector<Word>;
using Variables = std::set<std::string, std::less<>>;

// Splits a line into words; double quotes group words with spaces. A `#` that begins a word
// starts a comment, unless the word is a colour (#rrggbb, #rrggbbaa); `#N` right after a name is
// its match number. Returns an error text.
std::optional<std::string> Tokenize(std::string_view line, std::vector<Word>& words);
bool ToDouble(const std::string& s, double& out);

enum class Bounded { Ok, NotANumber, OutOfRange };

// A number written as the whole word, within lo..hi. Too large to hold, infinite and NaN are out
// of range, not mistaken for something that is not a number.
Bounded ToBounded(const std::string& s, double lo, double hi, double& out);
// What a parse error adds when a duration or distance is a number out of its range.
std::string RangeNote(const std::string& written, double hi, const char* unit);
bool IsVariableName(std::string_view s);
// `$VAR`, `$VAR+N` or `$VAR-N`: the variable and the offset as written ("" when none).
bool SplitReference(std::string_view value, std::string_view& var, std::string_view& offset);
std::optional<CompareOp> ToOp(const std::string& s);
const char* OpText(CompareOp op);

template <class T>
bool Compare(T a, CompareOp op, T b) {
    switch (op) {
        case CompareOp::Eq:
            return a == b;
        case CompareOp::Ne:
            return a != b;
        case CompareOp::Lt:
            return a < b;
        case CompareOp::Le:
            return a <= b;
        case CompareOp::Gt:
            return a > b;
        case CompareOp::Ge:
            return a >= b;
    }
    return false;
}

std::string FormatNumber(double v);
// A name as a script writes it: quoted when it holds a space, then its match number.
std::string WithMatch(const std::string& name, int nth);

// Parses an expression from words[at..end); returns an error text.
std::optional<std::string> ParseExpr(const Words& w, size_t at, size_t end, const Variables& vars,
                                     ScenarioExpr& e);

}  // namespace bh::scenario
