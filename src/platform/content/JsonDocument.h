#pragma once
// A JSON text read whole, for tools that read back what the game wrote (the autopilot's reports):
// its root as a ContentValue, which lives as long as the document.

#include <memory>
#include <string>
#include <string_view>

#include "platform/content/ContentValue.h"

namespace bh {

class JsonDocument {
  public:
    // Parses `text`; on a syntax error returns an empty document and sets `error` to one line
    // ("line 3, column 7: ...").
    static JsonDocument Parse(std::string_view text, std::string& error);
    bool ok() const { return root_ != nullptr; }
    ContentValue Root() const { return ContentValue(root_.get()); }

  private:
    std::shared_ptr<const void> root_;
};

}  // namespace bh
