#pragma once
// A fresh folder per test under $TMPDIR (or /tmp), removed with everything in it afterwards, and
// small file helpers for tests that must show a file was left untouched.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "platform/core/Log.h"

namespace bh::testing {

class TempDir {
  public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/bh_test_XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) path_ = buf.data();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }
    std::filesystem::path operator/(const std::string& rel) const {
        return std::filesystem::path(path_) / rel;
    }

    // Writes a text file (folders made as needed) and returns its path.
    std::filesystem::path Write(const std::string& rel, const std::string& text) const {
        std::filesystem::path p = std::filesystem::path(path_) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

  private:
    std::string path_;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The names of everything under `folder`, relative to it, sorted: to show that nothing was left
// beside a file.
inline std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(std::filesystem::relative(e.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

inline bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Collects log lines for the life of the object and forgets what was reported once before it.
class LogCapture {
  public:
    LogCapture() {
        log::ResetOnce();
        log::SetSink([this](log::Level, std::string_view m) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(m);
        });
    }
    ~LogCapture() {
        log::SetSink({});
        log::ResetOnce();
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    size_t CountContaining(std::string_view part) {
        size_t n = 0;
        for (const auto& l : Lines()) n += l.find(part) != std::string::npos;
        return n;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace bh::testing
