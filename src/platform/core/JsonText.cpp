/*
 * Scans JSON text once, counting bracket depth outside strings and comments, so nesting can be
 * bounded without recursion.
 */
#include "platform/core/JsonText.h"

namespace bh {

size_t JsonTooDeepAt(std::string_view text, int maxDepth) {
    int depth = 0;
    size_t line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
        } else if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\')
                    ++i;
                else if (text[i] == '\n')
                    ++line;
            }
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            // Steps back so the outer increment lands on the newline itself, which then gets
            // counted.
            --i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            for (i += 2; i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/'); ++i)
                if (text[i] == '\n') ++line;
            ++i;
        } else if (c == '[' || c == '{') {
            // With maxDepth 2, the third bracket of `[[[` raises depth to 3 and its line is
            // returned.
            if (++depth > maxDepth) return line;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return 0;
}

}  // namespace bh
