/*
 * Converts 32-bit floats to and from text, alone or as members of a flat JSON object.
 * ParseFloatObject cuts each number out of the object and passes it to ParseJsonFloat, which lets
 * SplitJsonNumber check the grammar before std::from_chars computes the value. The split parts
 * matter again only when that conversion is out of range, where Magnitude tells too small from too
 * large. ParseUserFloat goes to from_chars without the JSON check. In the other direction
 * FloatObjectText builds its text with AppendFloat.
 */
#include "platform/store/TextForms.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace bh::text {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The pieces of a JSON number, once its grammar was checked.
struct NumberParts {
    bool negative = false;
    std::string_view integer;   // at least one digit
    std::string_view fraction;  // digits after '.', may be empty
    int64_t exponent = 0;       // saturated far beyond any float's range
};

std::optional<NumberParts> SplitJsonNumber(std::string_view s) {
    NumberParts p;
    size_t i = 0;
    const size_t n = s.size();
    if (i < n && s[i] == '-') {
        p.negative = true;
        ++i;
    }
    size_t intStart = i;
    // A leading zero is the whole integer part: for "012" the scan stops at the '1' and the end
    // check below refuses the text.
    if (i < n && s[i] == '0') {
        ++i;
    } else if (i < n && s[i] >= '1' && s[i] <= '9') {
        while (i < n && IsDigit(s[i])) ++i;
    } else {
        return std::nullopt;
    }
    p.integer = s.substr(intStart, i - intStart);
    if (i < n && s[i] == '.') {
        ++i;
        size_t fracStart = i;
        while (i < n && IsDigit(s[i])) ++i;
        if (i == fracStart) return std::nullopt;
        p.fraction = s.substr(fracStart, i - fracStart);
    }
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (s[i] == '+' || s[i] == '-')) negativeExponent = s[i++] == '-';
        size_t expStart = i;
        int64_t e = 0;
        while (i < n && IsDigit(s[i])) {
            // Once e reaches 1,000,000 further digits are consumed but not added, so e stays below
            // 10,000,000 and cannot overflow however long the exponent is.
            if (e < 1'000'000) e = e * 10 + (s[i] - '0');
            ++i;
        }
        if (i == expStart) return std::nullopt;
        p.exponent = negativeExponent ? -e : e;
    }
    if (i != n) return std::nullopt;
    return p;
}

// Decimal exponent of the first non-zero digit (123 -> 2, 0.05 -> -2); nothing for a zero.
std::optional<int64_t> Magnitude(const NumberParts& p) {
    // The grammar lets an integer part start with 0 only when it is exactly "0", so any other one
    // starts with its first significant digit and its length gives the exponent. "0.05e3" takes
    // the loop instead: k is 1, giving -1 - 1 + 3 = 1.
    if (p.integer != "0") return static_cast<int64_t>(p.integer.size()) - 1 + p.exponent;
    for (size_t k = 0; k < p.fraction.size(); ++k)
        if (p.fraction[k] != '0') return -static_cast<int64_t>(k) - 1 + p.exponent;
    return std::nullopt;
}

}  // namespace

void AppendFloat(std::string& out, float value) {
    char buf[32];
    // The shortest form of a float fits well within 32 characters. to_chars writes no terminator,
    // so r.ptr marks the end.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

std::string FloatText(float value) {
    std::string s;
    AppendFloat(s, value);
    return s;
}

std::optional<float> ParseJsonFloat(std::string_view text) {
    // The grammar has to be checked first because from_chars alone would also take "inf", "nan",
    // ".5" and "5.".
    auto parts = SplitJsonNumber(text);
    if (!parts) return std::nullopt;
    float value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (r.ec == std::errc{} && r.ptr == text.data() + text.size()) return value;
    if (r.ec != std::errc::result_out_of_range) return std::nullopt;
    // Out of range either way: below the smallest float it is a zero, above the largest it is refused.
    auto magnitude = Magnitude(*parts);
    // The sign of the magnitude is enough, because values near 1 are never out of range. "-1e-60"
    // has magnitude -60 and gives -0, while "0.001e50" has -3 + 50 = 47 and is refused.
    if (magnitude && *magnitude < 0) return parts->negative ? -0.0f : 0.0f;
    return std::nullopt;
}

std::optional<float> ParseUserFloat(std::string_view text) {
    if (text.size() > 1 && text.front() == '+') {
        text.remove_prefix(1);
        // With the '+' gone, from_chars would accept the remaining "-5", so this pair of signs has
        // to be caught here.
        if (!text.empty() && text.front() == '-') return std::nullopt;  // "+-5"
    }
    // from_chars reads the C grammar without a sign of '+', which covers ".5" and "5.".
    float value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The pointer test refuses trailing characters such as "5x"; the isfinite test is needed
    // because from_chars accepts "inf" and "nan".
    if (r.ec != std::errc{} || r.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool ParseFloatObject(std::string_view s, std::span<const std::string_view> names, std::span<float> values) {
    // The limit of 32 comes from the seen mask, which has one bit per name, and from the size of
    // found.
    if (names.size() != values.size() || names.size() > 32) return false;
    // Values collect here and are copied out only after the last check, so a failure halfway
    // leaves the caller's values untouched.
    float found[32];
    uint32_t seen = 0;
    size_t i = 0;
    const size_t n = s.size();
    auto skipSpace = [&] {
        while (i < n && IsSpace(s[i])) ++i;
    };
    auto expect = [&](char c) {
        skipSpace();
        if (i >= n || s[i] != c) return false;
        ++i;
        return true;
    };
    if (!expect('{')) return false;
    skipSpace();
    if (i < n && s[i] == '}') return false;  // an empty object holds none of the members
    for (;;) {
        if (!expect('"')) return false;
        size_t nameStart = i;
        while (i < n && s[i] != '"') {
            unsigned char c = static_cast<unsigned char>(s[i]);
            // Without escapes the next quote surely ends the name, and the raw bytes can be
            // compared with names directly.
            if (c == '\\' || c < 0x20) return false;
            ++i;
        }
        if (i >= n) return false;
        std::string_view name = s.substr(nameStart, i - nameStart);
        ++i;
        size_t slot = names.size();
        // An unknown name leaves slot at names.size(). If names itself held a duplicate, the last
        // match would win and the earlier bit would stay clear, so no text could pass.
        for (size_t k = 0; k < names.size(); ++k)
            if (names[k] == name) slot = k;
        if (slot == names.size() || (seen & (1u << slot))) return false;
        if (!expect(':')) return false;
        skipSpace();
        size_t numberStart = i;
        // Takes every character a number could contain and leaves the judgement to ParseJsonFloat:
        // "1-2" is cut out whole and refused, and so is an empty run.
        while (i < n &&
               (IsDigit(s[i]) || s[i] == '-' || s[i] == '+' || s[i] == '.' || s[i] == 'e' || s[i] == 'E'))
            ++i;
        auto value = ParseJsonFloat(s.substr(numberStart, i - numberStart));
        if (!value) return false;
        found[slot] = *value;
        seen |= 1u << slot;
        skipSpace();
        // After a comma the loop demands another quoted name, so a trailing comma as in {"x":1,}
        // is refused.
        if (i < n && s[i] == ',') {
            ++i;
            continue;
        }
        if (!expect('}')) return false;
        break;
    }
    skipSpace();
    if (i != n) return false;
    // Three names need the mask 7. Thirty-two are handled apart because shifting a 32-bit value by
    // 32 is undefined.
    if (seen != (names.size() == 32 ? ~0u : (1u << names.size()) - 1)) return false;
    for (size_t k = 0; k < names.size(); ++k) values[k] = found[k];
    return true;
}

std::string FloatObjectText(std::span<const std::string_view> names, std::span<const float> values) {
    std::string s;
    s.reserve(16 * names.size() + 2);
    s += '{';
    for (size_t k = 0; k < names.size() && k < values.size(); ++k) {
        if (k) s += ',';
        s += '"';
        // Names are written as they are, so they must hold nothing that JSON would need to escape.
        s += names[k];
        s += "\":";
        AppendFloat(s, values[k]);
    }
    s += '}';
    return s;
}

}  // namespace bh::text
