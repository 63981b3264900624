#pragma once
// Private to src/platform/content: the JSON flavour content files are read with (members keep
// their file order, so errors name the first bad member as it stands in the file).

#include <nlohmann/json.hpp>

namespace bh::content {
using Json = nlohmann::ordered_json;
inline const Json& Node(const void* raw) { return *static_cast<const Json*>(raw); }
}  // namespace bh::content
