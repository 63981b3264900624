#include "platform/app/Scenario.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/store/TextForms.h"

namespace bh {

// Sections: the file | words | expressions | commands | colours and values | the runner

// ============================== the file ==============================

namespace {

// Closes the descriptor it holds.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

std::string TooLarge() {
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

namespace {

constexpr double kDefaultUntilTimeout = 30.0;
constexpr double kGotoTimeout = 60.0;
constexpr float kDefaultColourTolerance = 0.02f;  // about 5 in 255: what survives a round trip through bytes

// ============================== words ==============================

struct Word {
    std::string text;
    bool quoted = false;
    int nth = 0;  // a match number written after the word (NAME#N); 0: none
};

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

// Splits a line into words; double quotes group words with spaces. A `#` that begins a word
// starts a comment, unless the word is a colour (#rrggbb, #rrggbbaa); `#N` right after a name is
// its match number. Returns an error text.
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

enum class Bounded { Ok, NotANumber, OutOfRange };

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

// ============================== expressions ==============================

using Words = std::vector<Word>;
using Variables = std::set<std::string, std::less<>>;

// Checks a value as written: a `$VAR[+N|-N]` must name a variable remembered on an earlier line.
std::optional<std::string> CheckValue(const Word& w, const Variables& vars) {
    std::string_view var, offset;
    if (w.quoted || !SplitReference(w.text, var, offset)) return std::nullopt;
    double n = 0;
    if (!offset.empty() && offset.front() == '+') offset.remove_prefix(1);
    if (!IsVariableName(var) || (!offset.empty() && !ToDouble(std::string(offset), n)))
        return "want $VAR, $VAR+N or $VAR-N, not '" + w.text + "'";
    if (!vars.contains(var)) return "'" + std::string(var) + "' is not remembered on an earlier line";
    return std::nullopt;
}

// `changed since VAR` / `unchanged since VAR` at w[at..at+2].
std::optional<std::string> ParseSince(const Words& w, size_t at, const Variables& vars, ScenarioExpr& e) {
    if (w[at + 1].text != "since" || !IsVariableName(w[at + 2].text))
        return "want: changed|unchanged since VAR";
    if (!vars.contains(w[at + 2].text))
        return "'" + w[at + 2].text + "' is not remembered on an earlier line";
    e.op = w[at].text == "unchanged" ? CompareOp::Eq : CompareOp::Ne;
    e.value = "$" + w[at + 2].text;
    e.since = true;
    return std::nullopt;
}

// Parses an expression from words[at..end); returns an error text.
std::optional<std::string> ParseExpr(const Words& w, size_t at, size_t end, const Variables& vars,
                                     ScenarioExpr& e) {
    if (at >= end)
        return "an expression is missing (key, label, object, visible, hidden, colour, near, sound or "
               "camera)";
    const std::string& kind = w[at].text;
    const size_t n = end - at;
    using K = ScenarioExpr::Kind;
    // Only object names take a match number.
    for (size_t i = at; i < end; ++i) {
        bool objectName = i == at + 1 && (kind == "object" || kind == "visible" || kind == "hidden" ||
                                          kind == "colour" || kind == "near");
        objectName = objectName || (kind == "camera" && i == at + 2);
        if (w[i].nth > 0 && !objectName) return "a match number (#N) only follows an object's name";
    }
    auto changeWord = [&](size_t i) { return w[i].text == "changed" || w[i].text == "unchanged"; };
    if (kind == "key" || kind == "label") {
        const bool key = kind == "key";
        e = {.kind = key ? K::Key : K::Label, .name = n >= 2 ? w[at + 1].text : ""};
        if (n == 3 && (w[at + 2].text == "absent" || (key && w[at + 2].text == "present"))) {
            e.kind = key ? K::KeyStored : K::LabelShown;
            e.present = w[at + 2].text == "present";
            return std::nullopt;
        }
        if (n == 5 && changeWord(at + 2)) return ParseSince(w, at + 2, vars, e);
        if (key) {
            if (n != 4)
                return "want: key NAME OP VALUE, key NAME present|absent or key NAME changed|unchanged since "
                       "VAR";
            auto op = ToOp(w[at + 2].text);
            if (!op) return "unknown comparison '" + w[at + 2].text + "' (want == != < <= > >=)";
            e.op = *op;
        } else if (n != 4 || w[at + 2].text != "==") {
            return "want: label NAME == \"TEXT\", label NAME absent or label NAME changed|unchanged since "
                   "VAR";
        }
        if (auto err = CheckValue(w[at + 3], vars)) return err;
        e.value = w[at + 3].text;
        return std::nullopt;
    }
    if (kind == "object") {
        const std::string state = n == 3 ? w[at + 2].text : "";
        if (state != "active" && state != "inactive" && state != "absent")
            return "want: object NAME active|inactive|absent (drawn or not: visible NAME, hidden NAME)";
        e = {.kind = K::Object,
             .name = w[at + 1].text,
             .nth = w[at + 1].nth,
             .active = state == "active",
             .present = state != "absent"};
        return std::nullopt;
    }
    if (kind == "visible" || kind == "hidden") {
        if (n != 2) return "want: " + kind + " NAME";
        e = {.kind = K::Visible, .name = w[at + 1].text, .nth = w[at + 1].nth, .visible = kind == "visible"};
        return std::nullopt;
    }
    if (kind == "colour") {
        const char* want =
            "want: colour NAME ==|!= COLOUR [within T], COLOUR #rrggbb, #rrggbbaa or a colour's name";
        if (n != 4 && n != 6) return want;
        auto op = ToOp(w[at + 2].text);
        auto colour = ParseColour(w[at + 3].text);
        if (!op || (*op != CompareOp::Eq && *op != CompareOp::Ne) || !colour) return want;
        e = {.kind = K::Colour,
             .name = w[at + 1].text,
             .nth = w[at + 1].nth,
             .op = *op,
             .colour = *colour,
             .tolerance = kDefaultColourTolerance};
        if (n == 6) {
            double t = 0;
            if (w[at + 4].text != "within" || !ToDouble(w[at + 5].text, t) || t < 0 || t > 1) return want;
            e.tolerance = static_cast<float>(t);
        }
        return std::nullopt;
    }
    if (kind == "near") {
        const char* want = "want: near NAME DISTANCE, near X Z DISTANCE or near (X, Z) DISTANCE";
        // A point, with or without its brackets and comma: gather the words up to the distance.
        std::string point;
        for (size_t i = at + 1; i + 1 < end; ++i) point += w[i].text + " ";
        const bool bracketed = !point.empty() && point.front() == '(' && !w[at + 1].quoted;
        double d = 0, px = 0, pz = 0;
        if (n < 3 || ToBounded(w[end - 1].text, 0, kMaxScenarioDistance, d) != Bounded::Ok) return want;
        if (n == 3 && !w[at + 1].quoted && w[at + 1].text.starts_with('$')) {
            // A position remembered on an earlier line (`remember position as VAR`).
            const std::string var = w[at + 1].text.substr(1);
            if (!vars.contains(var)) return "'" + var + "' is not remembered on an earlier line";
            e = {
                .kind = K::Near, .value = w[at + 1].text, .atPoint = true, .distance = static_cast<float>(d)};
            return std::nullopt;
        }
        if (bracketed || n == 4) {
            if (bracketed) {
                size_t close = point.find(')');
                if (close == std::string::npos ||
                    point.find_first_not_of(' ', close + 1) != std::string::npos)
                    return want;
                point = point.substr(1, close - 1);
            }
            for (char& c : point)
                if (c == ',') c = ' ';
            char* rest = nullptr;
            px = std::strtod(point.c_str(), &rest);
            char* after = nullptr;
            pz = std::strtod(rest, &after);
            if (rest == point.c_str() || after == rest ||
                std::string_view(after).find_first_not_of(' ') != std::string_view::npos ||
                !(std::fabs(px) <= kMaxScenarioDistance) || !(std::fabs(pz) <= kMaxScenarioDistance))
                return want;
            e = {.kind = K::Near,
                 .atPoint = true,
                 .x = static_cast<float>(px),
                 .z = static_cast<float>(pz),
                 .distance = static_cast<float>(d)};
            return std::nullopt;
        }
        if (n != 3) return want;
        e = {
            .kind = K::Near, .name = w[at + 1].text, .nth = w[at + 1].nth, .distance = static_cast<float>(d)};
        return std::nullopt;
    }
    if (kind == "sound") {
        bool played = n == 3 && w[at + 2].text == "played";
        bool notPlayed = n == 4 && w[at + 2].text == "not" && w[at + 3].text == "played";
        if (!played && !notPlayed) return "want: sound CLIP played or sound CLIP not played";
        e = {.kind = K::Sound, .name = w[at + 1].text, .played = played};
        return std::nullopt;
    }
    if (kind == "ad") {
        // ad shown KIND, ad not shown KIND, ad showing KIND
        const bool shown = n == 3 && w[at + 1].text == "shown";
        const bool notShown = n == 4 && w[at + 1].text == "not" && w[at + 2].text == "shown";
        const bool showing = n == 3 && w[at + 1].text == "showing";
        const std::string& ad = w[at + n - 1].text;
        if ((!shown && !notShown && !showing) || (ad != "banner" && ad != "interstitial" && ad != "rewarded"))
            return "want: ad shown KIND, ad not shown KIND or ad showing KIND (banner, interstitial or "
                   "rewarded)";
        e = {.kind = K::Ad, .name = ad, .played = !notShown, .showing = showing};
        return std::nullopt;
    }
    if (kind == "camera") {
        if (n != 3 || w[at + 1].text != "follows") return "want: camera follows NAME";
        e = {.kind = K::Camera, .name = w[at + 2].text, .nth = w[at + 2].nth};
        return std::nullopt;
    }
    return "unknown expression '" + kind +
           "' (want key, label, object, visible, hidden, colour, near, sound, ad or camera)";
}

}  // namespace

std::string ScenarioExpr::Describe() const {
    const std::string object = WithMatch(name, nth);
    const std::string named = WithMatch(name, 0);
    const std::string sinceText = value.size() > 1 ? value.substr(1) : "";
    switch (kind) {
        case Kind::Key:
            if (since)
                return "key " + named + (op == CompareOp::Eq ? " unchanged since " : " changed since ") +
                       sinceText;
            return "key " + named + " " + OpText(op) + " " + value;
        case Kind::KeyStored:
            return "key " + named + (present ? " present" : " absent");
        case Kind::Label:
            if (since)
                return "label " + named + (op == CompareOp::Eq ? " unchanged since " : " changed since ") +
                       sinceText;
            return "label " + named + " == " + (value.starts_with('$') ? value : "\"" + value + "\"");
        case Kind::LabelShown:
            return "label " + named + " absent";
        case Kind::Object:
            return "object " + object + (!present ? " absent" : active ? " active" : " inactive");
        case Kind::Visible:
            return (visible ? "visible " : "hidden ") + object;
        case Kind::Colour:
            return "colour " + object + " " + OpText(op) + " " + FormatColour(colour) + " within " +
                   FormatNumber(tolerance);
        case Kind::Position:
            return "position";
        case Kind::Near:
            if (atPoint && value.starts_with('$')) return "near " + value + " " + FormatNumber(distance);
            if (atPoint)
                return "near (" + FormatNumber(x) + ", " + FormatNumber(z) + ") " + FormatNumber(distance);
            return "near " + object + " " + FormatNumber(distance);
        case Kind::Sound:
            return "sound " + named + (played ? " played" : " not played");
        case Kind::Camera:
            return "camera follows " + object;
        case Kind::Ad:
            return std::string(showing ? "ad showing " : played ? "ad shown " : "ad not shown ") + named;
    }
    return "";
}

// ============================== commands ==============================

ScenarioParse ParseScenario(std::string_view text) {
    ScenarioParse out;
    Variables vars;
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        Words w;
        auto fail = [&](std::string msg) {
            out.errorLine = lineNo;
            out.error = std::move(msg);
            out.commands.clear();
            out.seeds.clear();
            out.switches.clear();
            return out;
        };
        if (auto err = Tokenize(line, w)) return fail(*err);
        if (w.empty()) continue;
        ScenarioCommand c;
        c.line = lineNo;
        const std::string& cmd = w[0].text;
        auto number = [&](size_t i, double& v) { return i < w.size() && ToDouble(w[i].text, v); };
        // A duration or distance out of its range says so after the command's usage.
        std::string note;
        auto bounded = [&](size_t i, double hi, const char* unit, double& v) {
            if (i >= w.size()) return false;
            Bounded r = ToBounded(w[i].text, 0, hi, v);
            if (r == Bounded::OutOfRange) note = RangeNote("'" + w[i].text + "'", hi, unit);
            return r == Bounded::Ok;
        };
        auto seconds = [&](size_t i, double& v) {
            return bounded(i, kMaxScenarioSeconds, " s of game time", v);
        };
        auto distance = [&](size_t i, double& v) { return bounded(i, kMaxScenarioDistance, "", v); };
        double a = 0, b = 0, s = 0;
        if (cmd != "goto")
            for (const Word& word : w)
                if (word.nth > 0 && cmd != "until" && cmd != "expect")
                    return fail("a match number (#N) only follows an object's name");
        if (cmd == "set") {
            if (!out.commands.empty())
                return fail(
                    "'set' lines come before every other command: they seed the save before the level "
                    "starts");
            auto kind = w.size() == 4 ? StoreKindFromName(w[2].text) : std::nullopt;
            if (!kind) return fail("want: set KEY int|float|text VALUE");
            ScenarioSeed seed{.line = lineNo, .key = w[1].text};
            const std::string& v = w[3].text;
            if (*kind == StoreKind::Int) {
                int32_t i = 0;
                auto r = std::from_chars(v.data(), v.data() + v.size(), i);
                if (r.ec != std::errc{} || r.ptr != v.data() + v.size())
                    return fail("set: '" + v + "' is not a whole number from -2147483648 to 2147483647");
                seed.value = i;
            } else if (*kind == StoreKind::Float) {
                auto f = text::ParseUserFloat(v);
                if (!f) return fail("set: '" + v + "' is not a finite number that fits a 32-bit float");
                seed.value = *f;
            } else {
                seed.value = v;
            }
            out.seeds.push_back(std::move(seed));
            continue;
        }
        if (cmd == "wait") {
            if (w.size() != 2 || !seconds(1, s)) return fail("want: wait SECONDS" + note);
            c.kind = ScenarioCommand::Kind::Wait;
            c.seconds = s;
        } else if (cmd == "stick") {
            if (w.size() != 4 || !number(1, a) || !number(2, b) || std::fabs(a) > 1 || std::fabs(b) > 1 ||
                !seconds(3, s))
                return fail("want: stick X Y SECONDS, with X and Y in -1..1" + note);
            c.kind = ScenarioCommand::Kind::Stick;
            c.x = static_cast<float>(a);
            c.y = static_cast<float>(b);
            c.seconds = s;
        } else if (cmd == "goto") {
            // `goto nearest NAME`; an object called so is written "nearest".
            const size_t at =
                w.size() >= 3 && w[1].text == "nearest" && !w[1].quoted && w[1].nth == 0 ? 2 : 1;
            const char* want = at == 2 ? "want: goto nearest NAME [DISTANCE], NAME without #N"
                                       : "want: goto [nearest] NAME [DISTANCE]";
            if (w.size() < at + 1 || w.size() > at + 2 || (w.size() == at + 2 && w[at + 1].nth > 0) ||
                (at == 2 && w[2].nth > 0))
                return fail(want);
            c.kind = ScenarioCommand::Kind::Goto;
            c.nearest = at == 2;
            c.name = w[at].text;
            c.nth = w[at].nth;
            if (w.size() == at + 2) {
                if (!distance(at + 1, a)) return fail(want + note);
                c.distance = static_cast<float>(a);
            }
        } else if (cmd == "press") {
            if (w.size() != 2) return fail("want: press NAME");
            c.kind = ScenarioCommand::Kind::Press;
            c.name = w[1].text;
        } else if (cmd == "tap") {
            if (w.size() != 3 || !number(1, a) || !number(2, b) || a < 0 || a > 1 || b < 0 || b > 1)
                return fail("want: tap X Y, with X and Y in 0..1");
            c.kind = ScenarioCommand::Kind::Tap;
            c.x = static_cast<float>(a);
            c.y = static_cast<float>(b);
        } else if (cmd == "until" || cmd == "expect") {
            c.kind = cmd == "until" ? ScenarioCommand::Kind::Until : ScenarioCommand::Kind::Expect;
            size_t end = w.size();
            c.seconds = kDefaultUntilTimeout;
            if (c.kind == ScenarioCommand::Kind::Until && w.size() >= 3 &&
                w[w.size() - 2].text == "timeout" && !w[w.size() - 2].quoted) {
                if (!seconds(w.size() - 1, s)) return fail("want: timeout SECONDS" + note);
                c.seconds = s;
                end -= 2;
            }
            if (auto err = ParseExpr(w, 1, end, vars, c.expr)) return fail(*err);
        } else if (cmd == "remember") {
            const bool position =
                w.size() == 4 && w[1].text == "position" && w[2].text == "as" && IsVariableName(w[3].text);
            if (!position && (w.size() != 5 || (w[1].text != "key" && w[1].text != "label") ||
                              w[3].text != "as" || !IsVariableName(w[4].text)))
                return fail(
                    "want: remember key|label NAME as VAR or remember position as VAR (VAR: letters, digits "
                    "and _)");
            c.kind = ScenarioCommand::Kind::Remember;
            c.name = position ? w[3].text : w[4].text;
            c.expr = {.kind = position             ? ScenarioExpr::Kind::Position
                              : w[1].text == "key" ? ScenarioExpr::Kind::Key
                                                   : ScenarioExpr::Kind::Label,
                      .name = position ? "" : w[2].text};
            vars.insert(c.name);
        } else if (cmd == "restart" || cmd == "crash") {
            c.kind = cmd == "restart" ? ScenarioCommand::Kind::Restart : ScenarioCommand::Kind::Crash;
            if (cmd == "restart" && w.size() == 3 && w[1].text == "level") {
                c.level = w[2].text;
            } else if (w.size() != 1) {
                return fail(cmd == "restart" ? "'restart' takes nothing after it, or: restart level DIR"
                                             : "'crash' takes nothing after it");
            }
        } else if (cmd == "ads" && !w[0].quoted) {
            if (!out.commands.empty())
                return fail("'ads' lines come before every other command: they set up the run");
            const char* usage = "want: ads simulated|house|off [fill on|off] [watch on|off] [show S]";
            if (w.size() < 2 || !(w[1].text == "simulated" || w[1].text == "house" || w[1].text == "off"))
                return fail(usage);
            out.ads.mode = w[1].text;
            for (size_t i = 2; i < w.size(); i += 2) {
                if (i + 1 >= w.size()) return fail(usage);
                const std::string& what = w[i].text;
                const std::string& v = w[i + 1].text;
                if ((what == "fill" || what == "watch") && (v == "on" || v == "off"))
                    (what == "fill" ? out.ads.fill : out.ads.watch) = v == "on";
                else if (what == "show" && seconds(i + 1, s))
                    out.ads.showSeconds = s;
                else
                    return fail(note.empty() ? usage : "'ads show' wants " + note);
            }
            continue;
        } else if (w.size() == 2 && (w[1].text == "on" || w[1].text == "off") && !w[0].quoted) {
            // A switch of the game's: which names exist is the game's to say when the run starts.
            if (!out.commands.empty())
                return fail("'" + cmd +
                            " on|off' lines come before every other command: they set up the run");
            out.switches.push_back({.line = lineNo, .name = cmd, .on = w[1].text == "on"});
            continue;
        } else {
            return fail("unknown command '" + cmd + "'");
        }
        out.commands.push_back(std::move(c));
    }
    return out;
}

void SeedSave(const std::vector<ScenarioSeed>& seeds, Store& store) {
    for (const ScenarioSeed& s : seeds) {
        switch (KindOf(s.value)) {
            case StoreKind::Int:
                store.SetInt(s.key, std::get<int32_t>(s.value));
                break;
            case StoreKind::Float:
                store.SetFloat(s.key, std::get<float>(s.value));
                break;
            case StoreKind::Text:
                store.SetString(s.key, std::get<std::string>(s.value));
                break;
        }
    }
}

// ============================== colours and values ==============================

std::optional<bool> CompareValues(std::string_view kind, std::string_view found, CompareOp op,
                                  std::string_view expected) {
    if (kind == "int") {
        long long f = 0, e = 0;
        auto rf = std::from_chars(found.data(), found.data() + found.size(), f);
        auto re = std::from_chars(expected.data(), expected.data() + expected.size(), e);
        if (re.ec != std::errc{} || re.ptr != expected.data() + expected.size()) return std::nullopt;
        if (rf.ec != std::errc{}) return std::nullopt;
        return Compare(f, op, e);
    }
    if (kind == "float") {
        float f = 0, e = 0;
        auto rf = std::from_chars(found.data(), found.data() + found.size(), f);
        auto re = std::from_chars(expected.data(), expected.data() + expected.size(), e);
        if (re.ec != std::errc{} || re.ptr != expected.data() + expected.size()) return std::nullopt;
        if (rf.ec != std::errc{}) return std::nullopt;
        return Compare(f, op, e);
    }
    return Compare(found, op, expected);
}

std::optional<Color> ParseColour(std::string_view text) {
    struct Named {
        const char* name;
        Color colour;
    };
    static constexpr Named kNamed[] = {
        {"white", {1, 1, 1, 1}}, {"black", {0, 0, 0, 1}},   {"red", {1, 0, 0, 1}},
        {"green", {0, 1, 0, 1}}, {"blue", {0, 0, 1, 1}},    {"yellow", {1, 1, 0, 1}},
        {"cyan", {0, 1, 1, 1}},  {"magenta", {1, 0, 1, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
    };
    for (const Named& n : kNamed)
        if (text == n.name) return n.colour;
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    float channel[4] = {1, 1, 1, 1};
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        unsigned v = 0;
        auto r = std::from_chars(text.data() + 1 + i * 2, text.data() + 3 + i * 2, v, 16);
        if (r.ec != std::errc{} || r.ptr != text.data() + 3 + i * 2) return std::nullopt;
        channel[i] = static_cast<float>(v) / 255.0f;
    }
    return Color{channel[0], channel[1], channel[2], channel[3]};
}

std::string FormatColour(Color c) {
    auto byte = [](float v) { return static_cast<unsigned>(std::lround(Clamp01(v) * 255.0f)); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return buf;
}

// ============================== the runner ==============================

namespace {

// What a script remembers and what it has heard, across restarts.
class RunState {
  public:
    explicit RunState(ScenarioHost& host) : host_(host) {}

    // Marks every clip the script listens for as heard up to now: plays before the script count
    // for nothing.
    void ListenFrom(const std::vector<ScenarioCommand>& commands) {
        for (const ScenarioCommand& c : commands)
            if (c.expr.kind == ScenarioExpr::Kind::Sound && !heard_.contains(c.expr.name))
                heard_[c.expr.name] = host_.SoundPlays(c.expr.name).value_or(0);
            else if (c.expr.kind == ScenarioExpr::Kind::Ad && !heard_.contains("ad " + c.expr.name))
                heard_["ad " + c.expr.name] = host_.Ads(c.expr.name).value_or(ScenarioHost::AdState{}).opened;
    }
    // A level started again counts its plays from nothing.
    void Restarted() {
        for (auto& [clip, heard] : heard_) heard = 0;
    }
    void Remember(const std::string& var, ScenarioHost::Reading r) { vars_[var] = std::move(r); }

    ScenarioHost::Evaluation Evaluate(const ScenarioExpr& e) {
        if (e.kind == ScenarioExpr::Kind::Sound) return Sound(e);
        if (e.kind == ScenarioExpr::Kind::Ad) return Ad(e);
        if (e.kind == ScenarioExpr::Kind::Near && e.atPoint && e.value.starts_with('$'))
            return NearRemembered(e);
        std::string_view var, offset;
        if (!SplitReference(e.value, var, offset)) return host_.Evaluate(e);
        // The parser saw the variable remembered on an earlier line; that line ran.
        const ScenarioHost::Reading& r = vars_.at(std::string(var));
        ScenarioExpr resolved = e;
        if (auto err = Offset(r, offset, resolved.value)) return {false, "", *err};
        ScenarioHost::Evaluation ev = host_.Evaluate(resolved);
        std::string shown = r.kind == "text" ? "\"" + r.value + "\"" : r.value;
        ev.found += " (" + std::string(var) + " is " + shown + ")";
        return ev;
    }

  private:
    // The remembered value plus or minus a number, in its kind.
    static std::optional<std::string> Offset(const ScenarioHost::Reading& r, std::string_view offset,
                                             std::string& out) {
        out = r.value;
        if (offset.empty()) return std::nullopt;
        if (offset.front() == '+') offset.remove_prefix(1);
        if (r.kind == "int") {
            long long base = 0, add = 0, sum = 0;
            std::from_chars(r.value.data(), r.value.data() + r.value.size(), base);
            auto rr = std::from_chars(offset.data(), offset.data() + offset.size(), add);
            if (rr.ec != std::errc{} || rr.ptr != offset.data() + offset.size())
                return "an int is offset by a whole number, not '" + std::string(offset) + "'";
            if (__builtin_add_overflow(base, add, &sum))
                return "'" + std::string(offset) + "' takes the value out of range";
            out = std::to_string(sum);
        } else if (r.kind == "float") {
            float base = 0, add = 0;
            std::from_chars(r.value.data(), r.value.data() + r.value.size(), base);
            auto rr = std::from_chars(offset.data(), offset.data() + offset.size(), add);
            if (rr.ec != std::errc{} || rr.ptr != offset.data() + offset.size() || !std::isfinite(base + add))
                return "'" + std::string(offset) + "' is not an offset a float can take";
            out = FormatNumber(base + add);
        } else {
            return "a remembered text cannot be offset";
        }
        return std::nullopt;
    }

    // `near $VAR D`: the point a `remember position` line kept.
    ScenarioHost::Evaluation NearRemembered(const ScenarioExpr& e) {
        const std::string var = e.value.substr(1);
        const ScenarioHost::Reading& r = vars_.at(var);
        float x = 0, z = 0;
        if (r.kind != "position" || std::sscanf(r.value.c_str(), "%f %f", &x, &z) != 2)
            return {false, "", "'" + var + "' holds no position (remember position as " + var + ")"};
        ScenarioExpr resolved = e;
        resolved.value.clear();
        resolved.x = x;
        resolved.z = z;
        ScenarioHost::Evaluation ev = host_.Evaluate(resolved);
        ev.found += " (" + var + " is (" + FormatNumber(x) + ", " + FormatNumber(z) + "))";
        return ev;
    }

    ScenarioHost::Evaluation Sound(const ScenarioExpr& e) {
        auto plays = host_.SoundPlays(e.name);
        if (!plays) return {false, "", "this level has no sound service"};
        int& heard = heard_[e.name];
        const int since = *plays - heard;
        heard = *plays;
        return {
            e.played ? since > 0 : since == 0,
            "played " + std::to_string(since) + (since == 1 ? " time" : " times") + " since the last check",
            std::nullopt};
    }

    // Like a sound: opened since the last check of that kind; `showing`: on the screen now.
    ScenarioHost::Evaluation Ad(const ScenarioExpr& e) {
        auto ads = host_.Ads(e.name);
        if (!ads) return {false, "", "this level has no advertising service"};
        if (e.showing)
            return {ads->showing, ads->showing ? "on the screen" : "not on the screen", std::nullopt};
        int& heard = heard_["ad " + e.name];
        const int since = ads->opened - heard;
        heard = ads->opened;
        return {
            e.played ? since > 0 : since == 0,
            "shown " + std::to_string(since) + (since == 1 ? " time" : " times") + " since the last check",
            std::nullopt};
    }

    ScenarioHost& host_;
    std::map<std::string, ScenarioHost::Reading, std::less<>> vars_;
    std::map<std::string, int, std::less<>> heard_;
};

}  // namespace

ScenarioResult RunScenario(const std::vector<ScenarioCommand>& commands, ScenarioHost& host,
                           const std::string& file) {
    const double dt = host.FrameStep();
    auto framesFor = [&](double seconds) { return static_cast<long>(std::ceil(seconds / dt - 1e-9)); };
    auto where = [&](const ScenarioCommand& c) { return file + ":" + std::to_string(c.line) + ": "; };
    RunState state(host);
    state.ListenFrom(commands);
    for (const ScenarioCommand& c : commands) {
        switch (c.kind) {
            case ScenarioCommand::Kind::Wait:
                for (long i = framesFor(c.seconds); i > 0; --i) host.StepFrame();
                break;
            case ScenarioCommand::Kind::Stick:
                host.SetStick(c.x, c.y);
                for (long i = framesFor(c.seconds); i > 0; --i) host.StepFrame();
                host.SetStick(0, 0);
                host.StepFrame();  // the release is seen by the game
                break;
            case ScenarioCommand::Kind::Goto: {
                const std::string target = (c.nearest ? "goto nearest " : "goto ") + WithMatch(c.name, c.nth);
                // The nearest match is chosen once: the commander then keeps to it.
                const int nth = c.nearest ? host.NearestMatch(c.name) : c.nth;
                if (c.nearest && nth == 0) return {1, where(c) + target + ": no active object of that name"};
                long limit = framesFor(kGotoTimeout);
                auto going = ScenarioHost::GotoState::Moving;
                for (long i = 0; i <= limit; ++i) {
                    going = host.SteerToward(c.name, nth, c.distance);
                    if (going != ScenarioHost::GotoState::Moving) break;
                    host.StepFrame();
                }
                host.SetStick(0, 0);
                host.StepFrame();
                if (going == ScenarioHost::GotoState::NotFound)
                    return {1, where(c) + target + ": no active object of that name"};
                if (going == ScenarioHost::GotoState::NoPath)
                    return {1, where(c) + target + ": no path there on the navmesh"};
                if (going != ScenarioHost::GotoState::Arrived)
                    return {1, where(c) + target + ": not reached within 60 s"};
                break;
            }
            case ScenarioCommand::Kind::Press:
                if (auto err = host.Press(c.name))
                    return {1, where(c) + "press " + WithMatch(c.name, 0) + ": " + *err};
                host.StepFrame();
                break;
            case ScenarioCommand::Kind::Tap:
                host.Tap(c.x, c.y);
                host.StepFrame();
                break;
            case ScenarioCommand::Kind::Until: {
                long limit = framesFor(c.seconds);
                ScenarioHost::Evaluation ev;
                for (long i = 0;; ++i) {
                    ev = state.Evaluate(c.expr);
                    if (ev.error && !ev.missing)
                        return {1, where(c) + "until " + c.expr.Describe() + ": " + *ev.error};
                    if (ev.error)
                        ev.found = *ev.error;  // not there yet: keep waiting
                    else if (ev.holds)
                        break;
                    if (i >= limit) {
                        char secs[32];
                        std::snprintf(secs, sizeof secs, "%g", c.seconds);
                        return {1, where(c) + "until " + c.expr.Describe() + ": timed out after " + secs +
                                       " s; found " + ev.found};
                    }
                    host.StepFrame();
                }
                break;
            }
            case ScenarioCommand::Kind::Expect: {
                auto ev = state.Evaluate(c.expr);
                if (ev.error) return {1, where(c) + "expect " + c.expr.Describe() + ": " + *ev.error};
                if (!ev.holds) return {1, where(c) + "expect " + c.expr.Describe() + ": found " + ev.found};
                break;
            }
            case ScenarioCommand::Kind::Remember: {
                auto r = host.Read(c.expr);
                const char* what = c.expr.kind == ScenarioExpr::Kind::Key        ? "remember key "
                                   : c.expr.kind == ScenarioExpr::Kind::Position ? "remember position"
                                                                                 : "remember label ";
                if (r.error) return {1, where(c) + what + WithMatch(c.expr.name, 0) + ": " + *r.error};
                state.Remember(c.name, std::move(r));
                break;
            }
            case ScenarioCommand::Kind::Restart:
            case ScenarioCommand::Kind::Crash:
                if (auto err = host.Restart(c.kind == ScenarioCommand::Kind::Crash, c.level))
                    return {2, where(c) + *err};
                state.Restarted();
                break;
        }
    }
    return {0, ""};
}

}  // namespace bh
