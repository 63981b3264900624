// The level loader under damaged input: mutations of the default level's level.json and of its
// marker pictures (byte flips, truncations, numbers swapped for extremes, deep nesting, values of
// another kind, lines lost or doubled), from a fixed seed. Each case must end in a clean load or
// in a refusal of one line that starts with the file it names: never a crash, a hang or a
// sanitizer report. Most run in the process; a few through the real program, for its exit status.

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Scene.h"

#include "world/Level.h"
#include "world/LevelCopy.h"
#include "world/MainGame.h"

namespace bh {
namespace {

using testing::LevelCopy;

const char* const kPictures[] = {"Point_Island.png", "Point_Competitors.png", "Map_Texture.png",
                                 "Arrange_Islands.png", "Arrange_Bridges.png"};

// Where the values of a JSON text lie: numbers, strings and the literals, outside comments.
struct Token {
    size_t at, size;
    bool number;
};

std::vector<Token> Tokens(const std::string& text) {
    std::vector<Token> out;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            size_t end = i + 1;
            while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
            out.push_back({i, end + 1 - i, false});
            i = end + 1;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t end = i + 1;
            while (end < text.size() &&
                   std::string_view("0123456789.eE+-").find(text[end]) != std::string::npos)
                ++end;
            out.push_back({i, end - i, true});
            i = end;
        } else if (text.compare(i, 4, "true") == 0 || text.compare(i, 4, "null") == 0) {
            out.push_back({i, 4, false});
            i += 4;
        } else if (text.compare(i, 5, "false") == 0) {
            out.push_back({i, 5, false});
            i += 5;
        } else {
            ++i;
        }
    }
    return out;
}

class Mutator {
  public:
    explicit Mutator(uint32_t seed) : random_(seed) {}

    size_t Below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

    std::string FlipBytes(std::string bytes) {
        for (size_t k = 1 + Below(4); k > 0 && !bytes.empty(); --k)
            bytes[Below(bytes.size())] = static_cast<char>(Below(256));
        return bytes;
    }
    std::string Truncate(const std::string& bytes) { return bytes.substr(0, Below(bytes.size())); }

    // One value of the text swapped for an extreme number, a value of another kind or a deep nest.
    std::string SwapValue(const std::string& text, const std::vector<Token>& tokens, int how) {
        static const char* const kExtremes[] = {"-2147483648",
                                                "2147483647",
                                                "-2147483649",
                                                "4294967296",
                                                "9223372036854775807",
                                                "18446744073709551616",
                                                "-1",
                                                "0",
                                                "-0",
                                                "1e308",
                                                "-1e308",
                                                "1e999",
                                                "1e-320",
                                                "0.5",
                                                "-0.000001"};
        static const char* const kKinds[] = {"null",
                                             "true",
                                             "\"x\"",
                                             "\"\"",
                                             "[]",
                                             "{}",
                                             "[1, 2]",
                                             "{\"ref\": \"..\"}",
                                             "{\"template\": \"Nope\"}",
                                             "\"../../x.png\"",
                                             "\"/etc/passwd\"",
                                             "[null, null, null]",
                                             "\"#zzzzzz\""};
        std::vector<const Token*> pick;
        for (const Token& t : tokens)
            if (how != 0 || t.number) pick.push_back(&t);
        const Token& t = *pick[Below(pick.size())];
        std::string value;
        if (how == 0) value = kExtremes[Below(std::size(kExtremes))];
        if (how == 1) value = kKinds[Below(std::size(kKinds))];
        if (how == 2) {
            static const size_t kDepths[] = {20, 99, 100, 101, 1000, 100000};
            const size_t depth = kDepths[Below(std::size(kDepths))];
            const bool arrays = Below(2) == 0;
            for (size_t d = 0; d < depth; ++d) value += arrays ? "[" : "{\"a\": ";
            value += "1";
            for (size_t d = 0; d < depth; ++d) value += arrays ? "]" : "}";
        }
        return text.substr(0, t.at) + value + text.substr(t.at + t.size);
    }

    // A line lost, or a line written twice.
    std::string ShuffleLines(const std::string& text) {
        std::vector<size_t> starts{0};
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') starts.push_back(i + 1);
        const size_t k = Below(starts.size() - 1);
        const std::string line = text.substr(starts[k], starts[k + 1] - starts[k]);
        return Below(2) == 0 ? text.substr(0, starts[k]) + text.substr(starts[k + 1])
                             : text.substr(0, starts[k + 1]) + line + text.substr(starts[k + 1]);
    }

  private:
    std::mt19937 random_;
};

struct Mutation {
    std::string file;  // in the level folder
    std::string bytes;
    std::string what;
};

std::vector<Mutation> MakeMutations(const LevelCopy& copy, size_t count) {
    Mutator m(20261224);
    const std::string level = copy.Read("level.json");
    const std::vector<Token> tokens = Tokens(level);
    std::vector<std::string> pictures;
    for (const char* p : kPictures) pictures.push_back(copy.Read(p));
    std::vector<Mutation> out;
    for (size_t i = 0; out.size() < count; ++i) {
        const size_t kind = i % 8;
        const size_t picture = m.Below(std::size(kPictures));
        switch (kind) {
            case 0:
                out.push_back({"level.json", m.FlipBytes(level), "level.json: bytes flipped"});
                break;
            case 1:
                out.push_back({"level.json", m.Truncate(level), "level.json: cut short"});
                break;
            case 2:
                out.push_back({"level.json", m.SwapValue(level, tokens, 0), "level.json: an extreme number"});
                break;
            case 3:
                out.push_back(
                    {"level.json", m.SwapValue(level, tokens, 1), "level.json: a value of another kind"});
                break;
            case 4:
                out.push_back({"level.json", m.SwapValue(level, tokens, 2), "level.json: a deep nest"});
                break;
            case 5:
                out.push_back({"level.json", m.ShuffleLines(level), "level.json: a line lost or doubled"});
                break;
            case 6:
                out.push_back({kPictures[picture],
                               m.Below(2) ? m.FlipBytes(pictures[picture]) : m.Truncate(pictures[picture]),
                               std::string(kPictures[picture]) + ": bytes flipped or cut"});
                break;
            default: {
                // Another marker picture in its place: the same size or not, other markers.
                const size_t other = m.Below(std::size(kPictures));
                out.push_back({kPictures[picture], pictures[other],
                               std::string(kPictures[picture]) + ": replaced by " + kPictures[other]});
            }
        }
    }
    return out;
}

constexpr size_t kCases = 320;

TEST(LevelFuzz, EveryMutationLoadsOrIsRefusedInOneLine) {
    LevelCopy copy;
    const std::vector<Mutation> mutations = MakeMutations(copy, kCases);
    size_t refused = 0;
    for (size_t i = 0; i < mutations.size(); ++i) {
        const Mutation& mu = mutations[i];
        SCOPED_TRACE("case " + std::to_string(i) + ": " + mu.what);
        const std::string original = copy.Read(mu.file);
        copy.Write(mu.file, mu.bytes);
        {
            Scene scene;
            LevelLoad load = copy.Load(scene);
            if (load.ok()) {
                ASSERT_NE(load.game, nullptr);
                EXPECT_FALSE(DescribeLevel(*load.game).empty());  // what `level check` prints, read in full
            } else {
                ++refused;
                EXPECT_TRUE(testing::IsOneLineNamingAFile(load.error));
            }
        }
        copy.Write(mu.file, original);
    }
    // The mutations reach the checks: most of them break the level.
    EXPECT_GT(refused, kCases / 2);
}

// The program itself on a handful of the same mutations: a refusal is exit status 2 and one line
// on stderr, a level that loads is status 0.
TEST(LevelFuzz, TheProgramAnswersAHandfulWithStatus0Or2) {
    LevelCopy copy;
    const std::vector<Mutation> mutations = MakeMutations(copy, 16);
    for (size_t i = 0; i < mutations.size(); ++i) {
        const Mutation& mu = mutations[i];
        SCOPED_TRACE("case " + std::to_string(i) + ": " + mu.what);
        const std::string original = copy.Read(mu.file);
        copy.Write(mu.file, mu.bytes);
        bool loads = false;
        {
            Scene scene;
            loads = copy.Load(scene).ok();
        }
        testing::Run run = copy.Check();
        if (loads) {
            EXPECT_EQ(run.status, 0) << run.err;
        } else {
            EXPECT_EQ(run.status, 2) << run.err;
            EXPECT_TRUE(testing::IsOneLineNamingAFile(run.err));
        }
        copy.Write(mu.file, original);
    }
}

}  // namespace
}  // namespace bh
