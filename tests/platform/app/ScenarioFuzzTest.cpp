// Broken and hostile scenario scripts: mutations of the example scripts in tests/scenarios (flipped
// bytes, cut-off files, repeated and shuffled lines, extreme numbers, very long names, odd quoting,
// NUL bytes) must end in a clean status 0, 1 or 2 with one message naming the file and line, never
// a crash, a hang or a sanitizer report. Most cases parse and run in process against a host that
// answers at random; a few run through the real program on the default level.
//
// The seed is fixed so a failure repeats; BRIDGEHEAD_FUZZ_SEED and BRIDGEHEAD_FUZZ_ITERATIONS run
// another or a longer campaign by hand.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "platform/app/Scenario.h"

#include "support/TempDir.h"

namespace bh {
namespace {

unsigned Seed() {
    const char* s = std::getenv("BRIDGEHEAD_FUZZ_SEED");
    return s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : 20261224u;
}

int Iterations() {
    const char* n = std::getenv("BRIDGEHEAD_FUZZ_ITERATIONS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 400;
}

// The example scripts, and lines for the commands and expressions they do not use.
std::vector<std::string> Examples() {
    std::vector<std::string> out;
    std::filesystem::path dir = std::filesystem::path(BRIDGEHEAD_TEST_DATA).parent_path() / "scenarios";
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".txt") out.push_back(testing::ReadFile(entry.path().string()));
    std::sort(out.begin(), out.end());  // directory order is the file system's, not ours
    return out;
}

const char* kEveryOtherLine =
    "set Money int 2147483647\n"
    "set Speed float 3.4e38\n"
    "set Note text \"two words\"\n"
    "wait 0.2\n"
    "stick -1 1 0.5\n"
    "tap 0 1\n"
    "press \"Button Sell\"\n"
    "remember label Text_Money as t0\n"
    "remember key Money as m0\n"
    "expect key Money == $m0+2147483647\n"
    "expect key Money < $m0+9223372036854775807\n"
    "expect label Text_Money == $t0\n"
    "expect label Text_Money unchanged since t0\n"
    "until label Text_Money changed since t0 timeout 1\n"
    "expect label Text_Bricks absent\n"
    "expect key Money >= $m0-1\n"

    "expect visible \"Island 0/Plot Tower\"#2\n"
    "expect hidden Market\n"
    "expect colour \"Island 0/Plot Tower/Border\"#2 == #286ee6 within 0.1\n"
    "expect colour Border != magenta\n"
    "expect near (3, -4.5) 2\n"
    "expect near 1 2 3\n"
    "expect camera follows \"Commander Player\"\n"
    "expect sound Clip_Coins not played\n"
    "expect object Market#3 absent\n"
    "goto nearest \"Island 0/Plot Stone Free/Unlocked/Stones/*\" 0.5\n"
    "restart level content/levels/default\n"
    "crash\n";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        lines.push_back(text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos));
        pos = nl == std::string::npos ? text.size() + 1 : nl + 1;
    }
    return lines;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return out;
}

// Makes broken scripts. `bounded`: only mutations that cannot make a script ask for more game
// time than its lines already do (numbers only out of range, no flipped digits), for runs of the
// real program.
class Mutator {
  public:
    explicit Mutator(unsigned seed) : rng_(seed) {}

    std::string Mutate(std::string text, bool bounded) {
        for (int n = 1 + Below(3); n > 0; --n) text = MutateOnce(std::move(text), bounded);
        return text;
    }

  private:
    int Below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
    size_t At(size_t size) { return size == 0 ? 0 : rng_() % (size + 1); }
    template <class T, size_t N>
    const T& OneOf(const T (&items)[N]) {
        return items[Below(static_cast<int>(N))];
    }

    std::string MutateOnce(std::string text, bool bounded) {
        std::vector<std::string> lines = Lines(text);
        const size_t line = rng_() % lines.size();
        switch (Below(bounded ? 7 : 9)) {
            case 0:  // cut off anywhere, even inside a quote or a number
                text.resize(At(text.size()));
                return text;
            case 1:  // a line twice
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(At(lines.size())), lines[line]);
                return Join(lines);
            case 2:  // a line gone, or two lines swapped (a `remember` after its use, a `set` late)
                if (Below(2))
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line));
                else
                    std::swap(lines[line], lines[rng_() % lines.size()]);
                return Join(lines);
            case 3: {  // a word replaced by a number out of any range
                static const char* kOut[] = {"1e400", "-1e400",    "nan",   "inf",    "-inf",       "2e17",
                                             "-1",    "86400.001", "1e300", "-0x1p3", "2147483648", "1e39"};
                return ReplaceWord(lines, line, OneOf(kOut));
            }
            case 4: {  // a very long name, in quotes or not
                std::string name(static_cast<size_t>(1000 + Below(60000)),
                                 static_cast<char>('A' + Below(26)));
                return ReplaceWord(lines, line, Below(2) ? "\"" + name + "\"" : name);
            }
            case 5: {  // odd quoting and marks
                static const char* kOdd[] = {"\"",          "\"\"",    "\"a\"#0", "\"x\"#99999999999",
                                             "#",           "#1",      "$",       "$m0+",
                                             "$m0-",        "$nobody", "\"\"#2",  "x#",
                                             "Market#-1",   "(",       ")",       "(1,",
                                             "\"#ff0000\"", "\\",      "'"};
                const std::string& l = lines[line];
                lines[line] =
                    l.substr(0, At(l.size())) + OneOf(kOdd) + l.substr(At(l.size()) % (l.size() + 1));
                return Join(lines);
            }
            case 6: {  // bytes a text editor does not show
                static const char kBytes[] = {'\0', '\r', '\t', '\x1b', '\x7f', '\xff', '\xc3'};
                size_t at = At(text.size());
                text.insert(at, std::string(static_cast<size_t>(1 + Below(3)), OneOf(kBytes)));
                return text;
            }
            case 7: {  // a flipped bit anywhere
                if (text.empty()) return text;
                text[rng_() % text.size()] ^= static_cast<char>(1 << Below(8));
                return text;
            }
            default: {  // a word replaced by a number at or near the edges of what parses
                static const char* kEdge[] = {"86400", "0",          "-0",    "1e-320", "100000", "100000.01",
                                              "-1",    "2147483647", "0.5e1", "+1",     "1.",     ".5"};
                return ReplaceWord(lines, line, OneOf(kEdge));
            }
        }
    }

    std::string ReplaceWord(std::vector<std::string>& lines, size_t line, const std::string& with) {
        std::string& l = lines[line];
        std::vector<std::pair<size_t, size_t>> words;  // start, length
        for (size_t i = 0; i < l.size();) {
            if (l[i] == ' ') {
                ++i;
                continue;
            }
            size_t end = l.find(' ', i);
            if (end == std::string::npos) end = l.size();
            words.emplace_back(i, end - i);
            i = end;
        }
        if (!words.empty()) {
            auto [start, length] = words[rng_() % words.size()];
            l.replace(start, length, with);
        }
        return Join(lines);
    }

    std::mt19937 rng_;
};

// A game that answers each question at random, for one hour a frame: a script's longest wait is
// 24 frames, so every mutated script runs to its end in no time. It mostly says yes, so the lines
// far down a script run too.
class RandomHost : public ScenarioHost {
  public:
    explicit RandomHost(unsigned seed) : rng_(seed) {}
    long frames = 0;

    double FrameStep() const override { return 3600.0; }
    void StepFrame() override { ++frames; }
    void SetStick(float x, float y) override {
        EXPECT_TRUE(std::fabs(x) <= 1 && std::fabs(y) <= 1) << x << " " << y;
    }
    std::optional<std::string> Press(const std::string&) override {
        if (Below(8) == 0) return "no active button of that name";
        return std::nullopt;
    }
    void Tap(float x, float y) override {
        EXPECT_TRUE(x >= 0 && x <= 1 && y >= 0 && y <= 1) << x << " " << y;
    }
    GotoState SteerToward(const std::string&, int nth, float distance) override {
        EXPECT_GE(nth, 0);
        EXPECT_TRUE(distance >= 0 && std::isfinite(distance)) << distance;
        static constexpr GotoState kStates[] = {GotoState::Moving,  GotoState::Moving,   GotoState::Moving,
                                                GotoState::Arrived, GotoState::Arrived,  GotoState::Arrived,
                                                GotoState::Arrived, GotoState::NotFound, GotoState::NoPath};
        return kStates[Below(9)];
    }
    int NearestMatch(const std::string&) override { return Below(4); }
    Evaluation Evaluate(const ScenarioExpr& e) override {
        EXPECT_TRUE(std::isfinite(e.distance) && std::isfinite(e.x) && std::isfinite(e.z) &&
                    std::isfinite(e.tolerance));
        switch (Below(12)) {
            case 0:
                return {false, "", "no object of that name", true};
            case 1:
                return {false, "", "this level has no user interface"};
            case 2:
                return {false, "found", std::nullopt};
            default: {
                // The value as written, against one the save might hold, in each kind.
                static const char* kKinds[] = {"int", "float", "text"};
                static const char* kFound[] = {"0", "-2147483648", "2147483647", "3.4e38", "1.5", "Unlocked",
                                               ""};
                auto compared = CompareValues(kKinds[Below(3)], kFound[Below(7)], e.op, e.value);
                (void)compared;
                return {true, "found", std::nullopt};
            }
        }
    }
    Reading Read(const ScenarioExpr&) override {
        static const Reading kReadings[] = {{"int", "2147483647", {}},
                                            {"int", "-9223372036854775808", {}},
                                            {"float", "3.4e38", {}},
                                            {"text", "two words", {}},
                                            {"int", "2147483647", {}},
                                            {"int", "0", {}},
                                            {"", "", "not stored; nothing to remember"}};
        return kReadings[Below(7)];
    }
    std::optional<int> SoundPlays(const std::string&) override {
        if (Below(4) == 0) return std::nullopt;
        return static_cast<int>(frames);
    }
    std::optional<std::string> Restart(bool, const std::string&) override {
        // Few mutated scripts live to their restart, so one in four fails: a campaign of 400
        // then always ends some runs with status 2, whichever scripts tests/scenarios holds.
        if (Below(4) == 0) return "restart: the level did not start again";
        return std::nullopt;
    }

  private:
    int Below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
    std::mt19937 rng_;
};

bool HasControlBytes(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') return true;
    return false;
}

// `message` is "FILE:LINE: ..." with LINE one of `lines`.
::testing::AssertionResult NamesFileAndLine(const std::string& message, const std::string& file,
                                            const std::vector<int>& lines) {
    const std::string head = file + ":";
    if (!message.starts_with(head)) return ::testing::AssertionFailure() << "no file name: " << message;
    size_t colon = message.find(": ", head.size());
    if (colon == std::string::npos) return ::testing::AssertionFailure() << "no line: " << message;
    const std::string number = message.substr(head.size(), colon - head.size());
    for (int l : lines)
        if (number == std::to_string(l)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "line " << number << " is no command's: " << message;
}

TEST(ScenarioFuzz, MutatedScriptsParseAndRunToACleanStatus) {
    const unsigned seed = Seed();
    SCOPED_TRACE("BRIDGEHEAD_FUZZ_SEED=" + std::to_string(seed));
    std::vector<std::string> sources = Examples();
    ASSERT_FALSE(sources.empty());
    sources.push_back(kEveryOtherLine);
    Mutator mutate(seed);
    int parsed = 0, ran[3] = {0, 0, 0};
    for (int i = 0, n = Iterations(); i < n; ++i) {
        const std::string text = mutate.Mutate(sources[static_cast<size_t>(i) % sources.size()], false);
        SCOPED_TRACE("case " + std::to_string(i) + ": " + PrintableLine(text.substr(0, 300)));
        const int lineCount = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        ScenarioParse p = ParseScenario(text);
        if (p.errorLine != 0) {
            EXPECT_GE(p.errorLine, 1);
            EXPECT_LE(p.errorLine, lineCount);
            EXPECT_FALSE(p.error.empty());
            EXPECT_EQ(p.error.find('\n'), std::string::npos) << "one line";
            EXPECT_TRUE(p.commands.empty() && p.seeds.empty()) << "nothing half-parsed runs";
            continue;
        }
        ++parsed;
        std::vector<int> lines;
        for (const ScenarioCommand& c : p.commands) {
            EXPECT_TRUE(c.seconds >= 0 && c.seconds <= kMaxScenarioSeconds) << c.seconds;
            EXPECT_TRUE(c.distance >= 0 && c.distance <= kMaxScenarioDistance) << c.distance;
            EXPECT_TRUE(lines.empty() || c.line > lines.back()) << "lines in order";
            lines.push_back(c.line);
        }
        RandomHost host(seed + static_cast<unsigned>(i));
        ScenarioResult r = RunScenario(p.commands, host, "fuzz.txt");
        ASSERT_TRUE(r.status >= 0 && r.status <= 2) << r.status;
        ++ran[r.status];
        EXPECT_EQ(r.message.empty(), r.status == 0) << r.message;
        if (r.status != 0) {
            EXPECT_TRUE(NamesFileAndLine(r.message, "fuzz.txt", lines));
            EXPECT_EQ(r.message.find('\n'), std::string::npos) << "one line";
        }
        EXPECT_LE(host.frames, static_cast<long>(p.commands.size()) * 25)
            << "an hour a frame bounds every line";
    }
    // The mutations reach the runner, and every way out of it.
    EXPECT_GT(parsed, Iterations() / 10);
    for (int status : {0, 1, 2}) EXPECT_GT(ran[status], 0) << "status " << status;
}

// A few broken scripts through the real program on the default level: its status and its one line
// on stderr, whatever the bytes of the script.
TEST(ScenarioFuzz, TheProgramEndsBrokenScriptsWithOneLine) {
    const unsigned seed = Seed();
    SCOPED_TRACE("BRIDGEHEAD_FUZZ_SEED=" + std::to_string(seed));
    const std::vector<std::string> sources = Examples();
    ASSERT_FALSE(sources.empty());
    Mutator mutate(seed + 1);
    testing::TempDir tmp;
    const std::string script = tmp.File("broken script.txt");
    int statuses[3] = {0, 0, 0};
    for (int i = 0; i < 12; ++i) {
        const std::string text = mutate.Mutate(sources[static_cast<size_t>(i) % sources.size()], true);
        SCOPED_TRACE("case " + std::to_string(i) + ": " + PrintableLine(text));
        testing::WriteFile(script, text);
        std::filesystem::remove(tmp.File("save.db"));
        // A hang is killed and shows as its own status.
        std::string cmd = "timeout -s KILL 120 " + std::string(BRIDGEHEAD_BINARY) + " --headless --seed " +
                          std::to_string(i) + " --save " + tmp.File("save.db") + " --script '" + script +
                          "' 2>" + tmp.File("err.txt");
        int rc = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(rc)) << "killed by a signal";
        const int status = WEXITSTATUS(rc);
        ASSERT_TRUE(status >= 0 && status <= 2) << "status " << status;
        ++statuses[status];
        const std::string err = testing::ReadFile(tmp.File("err.txt"));
        if (status == 0) {
            EXPECT_EQ(err, "");
            continue;
        }
        ASSERT_FALSE(err.empty());
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << PrintableLine(err);
        const std::string line = err.substr(0, err.size() - 1);
        EXPECT_FALSE(HasControlBytes(line)) << PrintableLine(line);
        EXPECT_TRUE(line.starts_with("bridgehead: " + script + ":")) << line;
    }
    EXPECT_GT(statuses[1] + statuses[2], 0) << "some of the scripts are broken";
}

}  // namespace
}  // namespace bh
