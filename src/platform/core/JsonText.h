#pragma once
// Limits a JSON text is held to before the JSON library reads it: the library's own walks over a
// value (comparing, printing, freeing) recurse once per level of nesting.

#include <cstddef>
#include <string_view>

namespace bh {

// The line of the first bracket that opens a level deeper than `maxDepth`; 0 when none does.
// Strings and comments (// and /* */) are skipped as the parser skips them; broken syntax is left
// to the parser.
size_t JsonTooDeepAt(std::string_view text, int maxDepth);

}  // namespace bh
