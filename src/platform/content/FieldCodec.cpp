/*
 * Turns nodes of the parsed JSON into checked C++ values, and turns every mismatch into a
 * FieldError that says what was expected and quotes what was found. The ContentValue methods only
 * look at a node and answer with a neutral value when the kind is wrong; the Read functions are
 * the strict layer on top, testing the kind first and leaving through Expected when it does not
 * fit. Limits on size are a separate pass, CheckRange, which assumes a reader has already judged
 * the kind. Quoted values go through WriteExcerpt and then Shorten, so error texts stay short
 * however large the value is.
 */
#include "platform/content/FieldCodec.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/content/Json.h"

namespace bh {

using content::Json;
using content::Node;

// ---- ContentValue ----

bool ContentValue::IsNull() const { return Node(node_).is_null(); }
bool ContentValue::IsBool() const { return Node(node_).is_boolean(); }
bool ContentValue::IsNumber() const { return Node(node_).is_number(); }
// Goes by value, not spelling: 3.0 and 1e3 count as integral, 3.5 does not.
bool ContentValue::IsIntegral() const {
    const Json& j = Node(node_);
    if (j.is_number_integer()) return true;
    if (!j.is_number_float()) return false;
    double d = j.get<double>();
    return std::isfinite(d) && std::floor(d) == d;
}
bool ContentValue::IsString() const { return Node(node_).is_string(); }
bool ContentValue::IsArray() const { return Node(node_).is_array(); }
bool ContentValue::IsObject() const { return Node(node_).is_object(); }

bool ContentValue::AsBool() const { return IsBool() && Node(node_).get<bool>(); }
double ContentValue::AsNumber() const { return IsNumber() ? Node(node_).get<double>() : 0.0; }
std::string ContentValue::AsString() const {
    return IsString() ? Node(node_).get<std::string>() : std::string{};
}

size_t ContentValue::Size() const {
    const Json& j = Node(node_);
    return j.is_array() || j.is_object() ? j.size() : 0;
}

// Works on arrays only, although Size also counts object members; the library throws for another
// kind or an index past the end. Object members are reached through Keys and Find.
ContentValue ContentValue::At(size_t i) const { return ContentValue(&Node(node_).at(i)); }

// A member that is present but null still yields a view, with IsNull true; nullopt means the key
// is absent or the value is no object.
std::optional<ContentValue> ContentValue::Find(std::string_view key) const {
    const Json& j = Node(node_);
    if (!j.is_object()) return std::nullopt;
    auto it = j.find(std::string(key));
    if (it == j.end()) return std::nullopt;
    return ContentValue(&*it);
}

std::vector<std::string> ContentValue::Keys() const {
    std::vector<std::string> keys;
    const Json& j = Node(node_);
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}

namespace {
constexpr size_t kExcerptMax = 60;

// Writes `j` as JSON until `out` holds more than kExcerptMax characters. Only what is shown is
// visited, so a huge or deeply nested value costs no more than a short one.
void WriteExcerpt(const Json& j, std::string& out, int depth) {
    if (out.size() > kExcerptMax) return;
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // Cutting at a byte count can split a UTF-8 character, and dump would throw on that by
        // default; the replace handler writes a substitute character instead. With its two quotes
        // a cut string is at least 62 long, so Shorten still marks it as cut.
        Json shortText = s.size() > kExcerptMax ? s.substr(0, kExcerptMax) : s;
        out += shortText.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
        return;
    }
    if (!j.is_array() && !j.is_object()) {
        out += j.dump();
        return;
    }
    // Containers at depths 0 to 8 are opened and the next one is abbreviated: ten nested arrays
    // around a 1 give nine brackets, then [...], then the nine closing brackets.
    if (depth > 8) {
        out += j.is_array() ? "[...]" : "{...}";
        return;
    }
    out += j.is_array() ? '[' : '{';
    bool first = true;
    for (auto it = j.begin(); it != j.end() && out.size() <= kExcerptMax; ++it) {
        if (!first) out += ',';
        first = false;
        if (j.is_object()) {
            WriteExcerpt(Json(it.key()), out, depth + 1);
            out += ':';
        }
        WriteExcerpt(*it, out, depth + 1);
    }
    out += j.is_array() ? ']' : '}';
}

// The result never exceeds 60 bytes: a longer text keeps its first 57 and gains three dots.
std::string Shorten(std::string text) {
    if (text.size() > kExcerptMax) text = text.substr(0, kExcerptMax - 3) + "...";
    return text;
}

// Fifteen significant digits print 0.1 as 0.1, without the binary rounding tail that 17 digits
// would show.
std::string NumberText(double d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}
}  // namespace

std::string ContentValue::Describe() const {
    std::string text;
    WriteExcerpt(Node(node_), text, 0);
    return Shorten(std::move(text));
}

// ---- readers ----

std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

namespace content {

// Drops the leading namespaces but leaves template arguments whole, since only a :: outside angle
// brackets moves the start: a::Ref<b::T> becomes Ref<b::T>. The bound is written i + 1 < size
// because size - 1 would wrap for an empty name.
std::string ShortTypeName(const std::string& name) {
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i + 1 < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        if (name[i] == '>') --depth;
        if (depth == 0 && name[i] == ':' && name[i + 1] == ':') start = i + 2;
    }
    return name.substr(start);
}

std::string Excerpt(std::string_view text) {
    std::string out;
    WriteExcerpt(Json(std::string(text.substr(0, kExcerptMax + 1))), out, 0);
    return Shorten(std::move(out));
}

void CheckRange(const ContentValue& v, NumberRange range) {
    if (v.IsArray()) {
        for (size_t i = 0; i < v.Size(); ++i) {
            try {
                CheckRange(v.At(i), range);
            } catch (FieldError& e) {
                // Each level puts its own index in front while the exception unwinds, so a bad
                // number at index 1 of the array at index 0 ends up as [0][1]. Catching by
                // reference and rethrowing with a bare throw keeps the edit.
                e.path = "[" + std::to_string(i) + "]" + e.path;
                throw;
            }
        }
        return;
    }
    if (!v.IsNumber()) return;  // the field's reader has judged its kind already
    const double d = v.AsNumber();
    // Both bounds are inclusive, and the negated form also rejects NaN.
    if (!(d >= range.lo && d <= range.hi))
        throw FieldError("expected a number in " + NumberText(range.lo) + ".." + NumberText(range.hi) +
                         ", got " + v.Describe());
}

// Always throws, so code after a call to it may rely on the tested condition.
void Expected(std::string_view what, const ContentValue& got) {
    throw FieldError("expected " + std::string(what) + ", got " + got.Describe());
}

bool ReadBool(const ContentValue& v) {
    if (!v.IsBool()) Expected("a bool", v);
    return v.AsBool();
}

long long ReadInteger(const ContentValue& v, long long lo, long long hi) {
    if (!v.IsIntegral()) Expected("an integer", v);
    const Json& j = Node(v.Raw());
    bool inRange = false;
    long long value = 0;
    // The library reports unsigned values as integers too, so this case has to come first: read as
    // a long long, 18446744073709551615 would turn into -1.
    if (j.is_number_unsigned()) {
        auto u = j.get<unsigned long long>();
        inRange = u <= static_cast<unsigned long long>(hi);
        value = inRange ? static_cast<long long>(u) : 0;
    } else if (j.is_number_integer()) {
        value = j.get<long long>();
        inRange = value >= lo && value <= hi;
    } else {
        double d = j.get<double>();
        inRange = d >= static_cast<double>(lo) && d <= static_cast<double>(hi);
        value = inRange ? static_cast<long long>(d) : 0;
    }
    if (!inRange)
        throw FieldError("expected an integer in " + std::to_string(lo) + ".." + std::to_string(hi) +
                         ", got " + v.Describe());
    return value;
}

double ReadNumber(const ContentValue& v) {
    if (!v.IsNumber()) Expected("a number", v);
    if (!std::isfinite(v.AsNumber())) Expected("a finite number", v);
    return v.AsNumber();
}

std::string ReadString(const ContentValue& v) {
    if (!v.IsString()) Expected("a string", v);
    return v.AsString();
}

namespace {
// Returns false instead of throwing so that each caller can name the shape it wants. `out` needs
// room for maxSize floats; slots past the array's length keep the caller's defaults, and after a
// failure some may already be overwritten.
bool NumberArray(const ContentValue& v, size_t minSize, size_t maxSize, float* out) {
    if (!v.IsArray() || v.Size() < minSize || v.Size() > maxSize) return false;
    for (size_t i = 0; i < v.Size(); ++i) {
        ContentValue e = v.At(i);
        if (!e.IsNumber()) return false;
        const double d = e.AsNumber();
        // Tested before the cast because a double beyond float's range, such as 1e39, has no
        // defined conversion; NaN fails the comparison as well.
        if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

Vec2 ReadVec2(const ContentValue& v) {
    float f[2];
    if (!NumberArray(v, 2, 2, f)) Expected("[x, y]", v);
    return {f[0], f[1]};
}

Vec3 ReadVec3(const ContentValue& v) {
    float f[3];
    if (!NumberArray(v, 3, 3, f)) Expected("[x, y, z]", v);
    return {f[0], f[1], f[2]};
}

Quat ReadEuler(const ContentValue& v) {
    float f[3];
    if (!NumberArray(v, 3, 3, f)) Expected("Euler angles [x, y, z] in degrees", v);
    return Quat::Euler(f[0], f[1], f[2]);
}

Color ReadColor(const ContentValue& v) {
    constexpr const char* kWhat =
        "a colour: [r, g, b] or [r, g, b, a] in 0..1, or \"#rrggbb\" or \"#rrggbbaa\"";
    if (v.IsString()) {
        std::string s = v.AsString();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') Expected(kWhat, v);
        float c[4] = {0, 0, 0, 1};
        // Two digits per channel, starting after the #: for #ff8000, i = 1 reads '8' and '0',
        // giving 128. Seven characters fill three channels and leave alpha at 1; nine fill all
        // four.
        for (size_t i = 0; 1 + 2 * i < s.size(); ++i) {
            int hi = HexDigit(s[1 + 2 * i]), lo = HexDigit(s[2 + 2 * i]);
            if (hi < 0 || lo < 0) Expected(kWhat, v);
            c[i] = FromByte(static_cast<uint8_t>(hi * 16 + lo));
        }
        return {c[0], c[1], c[2], c[3]};
    }
    // Alpha is preset to 1 and survives a three-element array, so the range check below can cover
    // all four slots.
    float c[4] = {0, 0, 0, 1};
    if (!NumberArray(v, 3, 4, c)) Expected(kWhat, v);
    for (float x : c)
        if (!(x >= 0.0f && x <= 1.0f)) Expected(kWhat, v);
    return {c[0], c[1], c[2], c[3]};
}

}  // namespace content
}  // namespace bh
