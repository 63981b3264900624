#pragma once
// Numbers as text, for the save file and the save command: the shortest digits that read back
// to the same 32-bit float, and a strict reader of small JSON objects of float members (the
// stored positions and rotations). No allocation on the read side; nothing here throws.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bh::text {

// Shortest decimal digits that read back to exactly `value` ("12.5", "-0", "1e-45", "3.4028235e+38").
// Finite values give a valid JSON number; infinities give "inf" / "-inf" and NaN gives "nan".
void AppendFloat(std::string& out, float value);
std::string FloatText(float value);

// One JSON number (the JSON grammar exactly: no '+', no leading zeros, no "inf" or "nan", no white
// space) read as the nearest float. A number too large for a float is refused; one too small reads
// as zero of its sign.
std::optional<float> ParseJsonFloat(std::string_view text);

// A number the way a person types it on the command line: what ParseJsonFloat takes, and also a
// leading '+' or a bare leading or trailing '.' ("+2", ".5", "5."). Non-finite values are refused.
std::optional<float> ParseUserFloat(std::string_view text);

// A JSON object whose members are exactly `names`, each once, in any order, each a JSON number that
// ParseJsonFloat takes. White space between tokens is allowed (hand-edited saves); member names must
// be written plainly, without escapes. On success fills `values` in the order of `names` and returns
// true; on any other text returns false and leaves `values` alone.
bool ParseFloatObject(std::string_view text, std::span<const std::string_view> names,
                      std::span<float> values);

// {"x":12.5,"y":0,"z":-3.25}: members in the order of `names`, no white space, shortest digits.
// Every value must be finite (the caller checks), or the text is not JSON.
std::string FloatObjectText(std::span<const std::string_view> names, std::span<const float> values);

}  // namespace bh::text
