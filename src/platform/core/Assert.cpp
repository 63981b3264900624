#include "platform/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace bh::detail {

void AssertFailed(const char* file, int line, const char* condition, std::string_view message) {
    // Straight to stderr, not through the log's sink: a test's sink or a full log must not hide it.
    std::fprintf(stderr, "%s:%d: assertion failed: %s: %.*s\n", file, line, condition,
                 static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::abort();
}

}  // namespace bh::detail
