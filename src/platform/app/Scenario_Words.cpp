// The scenario language, words: splitting a line, and reading and writing numbers, names and comparisons.

#include "platform/app/Scenario_Words.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/app/Scenario.h"

namespace bh::scenario {

// ============================== words ==============================

namespace {

constexpr const char* kBadMatchNumber = "match numbers count from 1 (NAME#1 is the first) to 2147483647";

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// "#N" at `at`, up to the end of the word: N (from 1), 0 when there is none, -1 when N is 0 or
// too large for a match number.
int MatchNumberAt(std::string_view line, size_t at, size_t& end) {
    if (at >= line.size() || line[at] != '#') return 0;
    size_t i = at + 1;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    if (i == at + 1 || (i < line.size() && !IsSpace(line[i]))) return 0;
    int n = 0;
    auto r = std::from_chars(line.data() + at + 1, line.data() + i, n);
    if (r.ec != std::errc{}) return -1;
    end = i;
    return n == 0 ? -1 : n;
}

}  // namespace

std::optional<std::string> Tokenize(std::string_view line, std::vector<Word>& words) {
    size_t i = 0;
    while (i < line.size()) {
        if (IsSpace(line[i])) {
            ++i;
            continue;
        }
        Word w;
        size_t end = i;
        if (line[i] == '"') {
            end = line.find('"', i + 1);
            if (end == std::string_view::npos) return "a quoted name is not closed";
            w.text = line.substr(i + 1, end - i - 1);
            w.quoted = true;
            ++end;
        } else {
            while (end < line.size() && !IsSpace(line[end])) ++end;
            w.text = line.substr(i, end - i);
            if (w.text[0] == '#') {
                bool colour = (w.text.size() == 7 || w.text.size() == 9);
                for (size_t k = 1; colour && k < w.text.size(); ++k) colour = IsHex(w.text[k]);
                if (!colour) break;
            }
            // An unquoted name carries its match number inside the word: Market#2.
            if (size_t hash = w.text.rfind('#'); hash != std::string::npos && hash > 0) {
                size_t numberEnd = 0;
                int n = MatchNumberAt(w.text, hash, numberEnd);
                if (n < 0) return kBadMatchNumber;
                if (n > 0) {
                    w.nth = n;
                    w.text.resize(hash);
                }
            }
        }
        if (w.quoted) {
            size_t numberEnd = 0;
            int n = MatchNumberAt(line, end, numberEnd);
            if (n < 0) return kBadMatchNumber;
            if (n > 0) {
                w.nth = n;
                end = numberEnd;
            }
        }
        words.push_back(std::move(w));
        i = end;
    }
    return std::nullopt;
}

bool ToDouble(const std::string& s, double& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// A number written as the whole word, within lo..hi. Too large to hold, infinite and NaN are out
// of range, not mistaken for something that is not a number.
Bounded ToBounded(const std::string& s, double lo, double hi, double& out) {
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ptr != s.data() + s.size() || (r.ec != std::errc{} && r.ec != std::errc::result_out_of_range))
        return Bounded::NotANumber;
    if (r.ec != std::errc{} || !std::isfinite(v) || v < lo || v > hi) return Bounded::OutOfRange;
    out = v;
    return Bounded::Ok;
}

// What a parse error adds when a duration or distance is a number out of its range.
std::string RangeNote(const std::string& written, double hi, const char* unit) {
    return " (" + written + " is out of range: 0 to " + std::to_string(static_cast<long long>(hi)) + unit +
           ")";
}

bool IsVariableName(std::string_view s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// `$VAR`, `$VAR+N` or `$VAR-N`: the variable and the offset as written ("" when none).
bool SplitReference(std::string_view value, std::string_view& var, std::string_view& offset) {
    if (value.empty() || value[0] != '$') return false;
    value.remove_prefix(1);
    size_t sign = value.find_first_of("+-");
    var = value.substr(0, sign);
    offset = sign == std::string_view::npos ? std::string_view{} : value.substr(sign);
    return true;
}

std::optional<CompareOp> ToOp(const std::string& s) {
    if (s == "==") return CompareOp::Eq;
    if (s == "!=") return CompareOp::Ne;
    if (s == "<") return CompareOp::Lt;
    if (s == "<=") return CompareOp::Le;
    if (s == ">") return CompareOp::Gt;
    if (s == ">=") return CompareOp::Ge;
    return std::nullopt;
}

const char* OpText(CompareOp op) {
    switch (op) {
        case CompareOp::Eq:
            return "==";
        case CompareOp::Ne:
            return "!=";
        case CompareOp::Lt:
            return "<";
        case CompareOp::Le:
            return "<=";
        case CompareOp::Gt:
            return ">";
        case CompareOp::Ge:
            return ">=";
    }
    return "?";
}

std::string FormatNumber(double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
    return std::string(buf, r.ptr);
}

// A name as a script writes it: quoted when it holds a space, then its match number.
std::string WithMatch(const std::string& name, int nth) {
    std::string shown = name.find(' ') != std::string::npos || name.empty() ? "\"" + name + "\"" : name;
    return nth > 0 ? shown + "#" + std::to_string(nth) : shown;
}

}  // namespace bh::scenario
