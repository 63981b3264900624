/*
 * Parses JSON text into a shared root held behind a void pointer; a syntax error leaves the root
 * null and fills the message.
 */
#include "platform/content/JsonDocument.h"

#include "platform/content/Json.h"

namespace bh {

JsonDocument JsonDocument::Parse(std::string_view text, std::string& error) {
    JsonDocument doc;
    try {
        auto root = std::make_shared<content::Json>(content::Json::parse(text.begin(), text.end()));
        doc.root_ = std::shared_ptr<const void>(root, root.get());
    } catch (const content::Json::parse_error& e) {
        error = e.what();
        // Cuts the library's bracketed exception tag off the message.
        if (auto at = error.find("] "); at != std::string::npos) error = error.substr(at + 2);
    }
    return doc;
}

}  // namespace bh
