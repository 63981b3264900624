// The scenario language, colours and values: comparing stored values and reading and writing colours.

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/app/Scenario.h"
#include "platform/app/Scenario_Words.h"

namespace bh {

using scenario::Compare;

// ============================== colours and values ==============================

std::optional<bool> CompareValues(std::string_view kind, std::string_view found, CompareOp op,
                                  std::string_view expected) {
    // An empty result means the two could not be compared, which is different from false. The
    // expected text must be a number from end to end, while the found text need only begin with
    // one.
    if (kind == "int") {
        long long f = 0, e = 0;
        auto rf = std::from_chars(found.data(), found.data() + found.size(), f);
        auto re = std::from_chars(expected.data(), expected.data() + expected.size(), e);
        if (re.ec != std::errc{} || re.ptr != expected.data() + expected.size()) return std::nullopt;
        if (rf.ec != std::errc{}) return std::nullopt;
        return Compare(f, op, e);
    }
    // Both sides are read as float, so "0.1" on either side rounds to the same value and Eq can
    // hold.
    if (kind == "float") {
        float f = 0, e = 0;
        auto rf = std::from_chars(found.data(), found.data() + found.size(), f);
        auto re = std::from_chars(expected.data(), expected.data() + expected.size(), e);
        if (re.ec != std::errc{} || re.ptr != expected.data() + expected.size()) return std::nullopt;
        if (rf.ec != std::errc{}) return std::nullopt;
        return Compare(f, op, e);
    }
    // Other kinds compare as text, character by character, so "10" is less than "9".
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
    // The names above match in lower case only; what is left must be #rrggbb or #rrggbbaa.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    float channel[4] = {1, 1, 1, 1};
    // Takes two digits a round: three rounds for 7 characters, which leaves alpha at 1, and four
    // for 9.
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        unsigned v = 0;
        auto r = std::from_chars(text.data() + 1 + i * 2, text.data() + 3 + i * 2, v, 16);
        // The pointer check catches a bad second digit: "1g" stops after the 1.
        if (r.ec != std::errc{} || r.ptr != text.data() + 3 + i * 2) return std::nullopt;
        channel[i] = static_cast<float>(v) / 255.0f;
    }
    return Color{channel[0], channel[1], channel[2], channel[3]};
}

std::string FormatColour(Color c) {
    // Clamping keeps a channel within two hex digits. Grey's 0.5 gives 127.5, which rounds to 128,
    // so it is written #808080ff.
    auto byte = [](float v) { return static_cast<unsigned>(std::lround(Clamp01(v) * 255.0f)); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return buf;
}

}  // namespace bh
