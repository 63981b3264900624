/*
 * Routes log lines to an installed sink or, without one, to stderr, and shortens file paths for
 * messages. The sink, the verbose flag and the keys already reported are process-wide and share
 * one mutex. Once records its key first and then goes through Write, so its lines take the same
 * route.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>
#include <unordered_set>

namespace bh::log {
namespace {
std::mutex gMutex;
Sink gSink;
bool gVerbose = false;
std::unordered_set<std::string> gSeen;

const char* Prefix(Level l) {
    switch (l) {
        case Level::Info:
            return "info";
        case Level::Warning:
            return "warning";
        case Level::Error:
            return "error";
    }
    return "";
}
}  // namespace

void Write(Level level, std::string_view message) {
    Sink sink;
    bool verbose = false;
    {
        // Settings are copied under the lock and used after it, so a sink may itself log or call
        // SetSink without deadlocking.
        std::lock_guard lock(gMutex);
        sink = gSink;
        verbose = gVerbose;
    }
    if (sink) {
        sink(level, message);
        return;
    }
    // stderr carries warnings and errors only: a normal run prints nothing nobody asked for.
    if (level == Level::Info && !verbose) return;
    std::fprintf(stderr, "bridgehead: %s: %.*s\n", Prefix(level), static_cast<int>(message.size()),
                 message.data());
}

bool Once(std::string_view key, Level level, std::string_view message) {
    {
        std::lock_guard lock(gMutex);
        if (!gSeen.emplace(key).second) return false;
    }
    Write(level, message);
    return true;
}

void SetSink(Sink sink) {
    std::lock_guard lock(gMutex);
    gSink = std::move(sink);
}

void SetVerbose(bool on) {
    std::lock_guard lock(gMutex);
    gVerbose = on;
}

void ResetOnce() {
    std::lock_guard lock(gMutex);
    gSeen.clear();
}

}  // namespace bh::log

namespace bh {

std::string DisplayPath(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (!ec && file.is_absolute()) {
        std::filesystem::path rel = file.lexically_normal().lexically_relative(cwd);
        // An empty result or a leading `..` means the file is not below the working directory.
        if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
    }
    return file.lexically_normal().generic_string();
}

}  // namespace bh
