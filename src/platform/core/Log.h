#pragma once
// Logging. The game itself logs almost nothing; the engine reports bad data here,
// once per distinct problem, and never stops the frame loop for it.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace bh::log {

enum class Level { Info, Warning, Error };

void Write(Level level, std::string_view message);
inline void Info(std::string_view m) { Write(Level::Info, m); }
inline void Warning(std::string_view m) { Write(Level::Warning, m); }
inline void Error(std::string_view m) { Write(Level::Error, m); }

// Reports `message` the first time `key` is seen in this process; later calls are silent.
// Returns true when it wrote.
bool Once(std::string_view key, Level level, std::string_view message);

// Replaces where log lines go. By default warnings and errors go to stderr and info lines
// nowhere; a sink receives every level. Pass an empty function to restore the default.
using Sink = std::function<void(Level, std::string_view)>;
void SetSink(Sink sink);
// On: info lines go to stderr too, by default (the program's --verbose). A sink still gets all.
void SetVerbose(bool on);
// Forgets which keys were reported once (tests use it between cases).
void ResetOnce();

}  // namespace bh::log

namespace bh {
// A file as messages name it: relative to the working directory when it lies below it.
std::string DisplayPath(const std::filesystem::path& file);

}  // namespace bh
