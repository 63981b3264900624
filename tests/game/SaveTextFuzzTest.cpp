// Randomised tests of the position and rotation text forms: texts a person might make of a stored
// position by hand editing (and plain noise) must never crash the reader, and the reader must agree
// with a full JSON parser on what is a position. Seeded from the clock; the seed is printed on failure.

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/store/TextForms.h"

#include "game/SaveKeys.h"

namespace bh {
namespace {

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// BRIDGEHEAD_FUZZ_ITERATIONS runs a longer campaign by hand; the suite's default stays quick.
int Iterations() {
    const char* n = std::getenv("BRIDGEHEAD_FUZZ_ITERATIONS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 100'000;
}

unsigned Seed() {
    if (const char* s = std::getenv("BRIDGEHEAD_FUZZ_SEED"))
        return static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    return static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
}

TEST(SaveTextFuzz, RandomFloatsReadBackBitForBit) {
    const unsigned seed = Seed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int i = 0, n = Iterations(); i < n; ++i) {
        Vec3 p;
        float* c[3] = {&p.x, &p.y, &p.z};
        for (float* f : c) {
            do *f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
            while (!std::isfinite(*f));
        }
        auto t = PositionText(p);
        ASSERT_TRUE(t);
        auto back = ParsePosition(*t);
        ASSERT_TRUE(back) << *t;
        ASSERT_EQ(Bits(back->x), Bits(p.x)) << *t;
        ASSERT_EQ(Bits(back->y), Bits(p.y)) << *t;
        ASSERT_EQ(Bits(back->z), Bits(p.z)) << *t;
    }
}

// Two floats that agree, allowing the one step a parser going through double may round apart.
bool Near(float a, double d) {
    float b = static_cast<float>(d);
    if (a == b) return true;
    return std::nextafter(a, b) == b;
}

// What a complete JSON parser says: a position, or nothing.
std::optional<Vec3> JsonPosition(const std::string& t) {
    auto j = nlohmann::json::parse(t, nullptr, false);
    if (j.is_discarded() || !j.is_object() || j.size() != 3) return std::nullopt;
    float v[3];
    const char* names[3] = {"x", "y", "z"};
    for (int k = 0; k < 3; ++k) {
        auto it = j.find(names[k]);
        if (it == j.end() || !it->is_number()) return std::nullopt;
        double d = it->get<double>();
        // Halfway between the largest float and the next power of two: beyond it a float overflows.
        const double limit = static_cast<double>(std::numeric_limits<float>::max()) + std::ldexp(1.0, 103);
        if (!std::isfinite(d) || std::fabs(d) >= limit) return std::nullopt;
        v[k] = static_cast<float>(d);
    }
    return Vec3{v[0], v[1], v[2]};
}

std::string Mutate(std::string s, std::mt19937& rng) {
    static const std::string alphabet = "{}[]\":,.-+eE0123456789xyzwXnul \t\n\r\\";
    auto pick = [&](size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0; };
    auto someChar = [&]() -> char {
        return rng() % 4 ? alphabet[pick(alphabet.size())] : static_cast<char>(rng() & 0xff);
    };
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
        switch (rng() % 6) {
            case 0:
                if (!s.empty()) s[pick(s.size())] = someChar();
                break;
            case 1:
                s.insert(s.begin() + static_cast<std::ptrdiff_t>(pick(s.size() + 1)), someChar());
                break;
            case 2:
                if (!s.empty()) s.erase(pick(s.size()), 1);
                break;
            case 3: {  // repeat a slice: duplicate members, doubled digits
                size_t at = pick(s.size() + 1), len = pick(12) + 1;
                s.insert(at, s.substr(pick(s.size() + 1), len));
                break;
            }
            case 4:
                s.resize(pick(s.size() + 1));
                break;
            case 5:
                if (s.size() > 1) std::swap(s[pick(s.size())], s[pick(s.size())]);
                break;
        }
    }
    return s;
}

TEST(SaveTextFuzz, MutatedTextsNeverCrashAndAgreeWithAJsonParser) {
    const unsigned seed = Seed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const std::vector<std::string> corpus = {
        R"({"x":12.5,"y":0,"z":-3.25})",
        R"({"x":-0,"y":1e+20,"z":10.1908455})",
        R"({"x":1e-45,"y":3.4028235e+38,"z":-1.1754944e-38})",
        R"( { "z" : 3 , "y" : 2 , "x" : 1 } )",
        R"({"x":0,"y":0,"z":0,"w":1})",
        R"({"x":123456792,"y":0.1,"z":7e-45})",
    };
    int accepted = 0, refused = 0;
    for (int i = 0, n = Iterations(); i < n; ++i) {
        std::string t = Mutate(corpus[rng() % corpus.size()], rng);
        auto ours = ParsePosition(t);
        auto json = JsonPosition(t);
        // Our reader refuses what JSON allows only for escapes in names and repeated members
        // (a JSON parser keeps the last one); this JSON parser also stops at a NUL byte. A text
        // with none of these must get the same answer.
        bool plain = t.find('\\') == std::string::npos && t.find('\0') == std::string::npos &&
                     std::count(t.begin(), t.end(), '"') == 6;
        if (ours) {
            ++accepted;
            ASSERT_TRUE(json) << "accepted what is not a JSON position: " << t;
            ASSERT_TRUE(Near(ours->x, json->x) && Near(ours->y, json->y) && Near(ours->z, json->z)) << t;
            auto again = PositionText(*ours);
            ASSERT_TRUE(again) << t;
            auto back = ParsePosition(*again);
            ASSERT_TRUE(back && Bits(back->x) == Bits(ours->x) && Bits(back->y) == Bits(ours->y) &&
                        Bits(back->z) == Bits(ours->z))
                << t;
        } else {
            ++refused;
            if (plain) {
                ASSERT_FALSE(json) << "refused a JSON position: " << t;
            }
        }
        // Rotations share the reader; they must hold together the same way.
        if (auto q = ParseRotation(t)) {
            ASSERT_TRUE(std::isfinite(q->x) && std::isfinite(q->y) && std::isfinite(q->z) &&
                        std::isfinite(q->w))
                << t;
            auto back = ParseRotation(*RotationText(*q));
            ASSERT_TRUE(back && Bits(back->w) == Bits(q->w)) << t;
        }
    }
    // The mutations must reach both sides, or the agreement above means little.
    EXPECT_GT(accepted, 1000);
    EXPECT_GT(refused, 10'000);
}

}  // namespace
}  // namespace bh
