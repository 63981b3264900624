#pragma once
// A read-only view of one value of a content file (the JSON library stays inside content/*.cpp).
// Views are cheap to copy and live as long as the file they came from.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bh {

class ContentValue {
  public:
    explicit ContentValue(const void* node) : node_(node) {}

    bool IsNull() const;
    bool IsBool() const;
    bool IsNumber() const;
    bool IsIntegral() const;  // a number without a fraction
    bool IsString() const;
    bool IsArray() const;
    bool IsObject() const;

    bool AsBool() const;
    double AsNumber() const;
    std::string AsString() const;

    size_t Size() const;  // elements of an array, members of an object, else 0
    ContentValue At(size_t i) const;
    std::optional<ContentValue> Find(std::string_view key) const;
    std::vector<std::string> Keys() const;  // object members in file order

    // The value as it is written in the file, shortened when long (for error texts).
    std::string Describe() const;

    const void* Raw() const { return node_; }

  private:
    const void* node_;
};

}  // namespace bh
