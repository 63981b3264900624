#pragma once
// A copy of the game's content in a fresh folder, for tests that break a level on purpose: the
// templates, meshes, models, sprites and the default level are copied (the sounds are linked, they are
// large and only read), so a test may change any file and load the copy in the process or run
// the real program on it.
//
//   testing::LevelCopy copy;
//   copy.Edit("level.json", R"("OffSet":\s*8\.0)", "\"OffSet\": 0");
//   LevelLoad load = copy.Load(scene);           // in the process, as `level check` loads
//   testing::Run run = copy.Check();             // `bridgehead level check DIR`: exit status, stderr

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "support/TempDir.h"
#include "world/Level.h"

namespace bh::testing {

struct Run {
    int status = -1;  // exit status; -1 when the program did not exit by itself (a crash, a signal)
    std::string err;
};

inline int Shell(const std::string& command) {
    int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

class LevelCopy {
  public:
    LevelCopy() {
        namespace fs = std::filesystem;
        const fs::path from = DefaultContentDir();
        content_ = dir_ / "content";
        level_ = content_ / "levels" / "default";
        fs::create_directories(level_);
        for (const char* sub : {"templates", "meshes", "models", "sprites"})
            if (fs::exists(from / sub)) fs::copy(from / sub, content_ / sub, fs::copy_options::recursive);
        fs::create_directory_symlink(fs::absolute(from / "sounds"), content_ / "sounds");
        for (const auto& entry : fs::directory_iterator(from / "levels" / "default"))
            fs::copy_file(entry.path(), level_ / entry.path().filename());
    }

    const std::filesystem::path& content() const { return content_; }
    const std::filesystem::path& level() const { return level_; }
    // A file of the level folder, by name.
    std::filesystem::path File(const std::string& name) const { return level_ / name; }
    std::string Read(const std::string& name) const { return ReadFile(File(name).string()); }
    void Write(const std::string& name, const std::string& bytes) const {
        WriteFile(File(name).string(), bytes);
    }
    // Replaces the first match of the regular expression `pattern` in `file` (a path, or a file
    // of the level folder by name) with `to`, taken as it is; no match fails the test.
    void Edit(const std::filesystem::path& file, const std::string& pattern, const std::string& to) const {
        const std::filesystem::path path = file.is_absolute() ? file : File(file.string());
        std::string text = ReadFile(path.string());
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, std::regex(pattern))) << path << " holds no " << pattern;
        text.replace(static_cast<size_t>(m.position(0)), static_cast<size_t>(m.length(0)), to);
        WriteFile(path.string(), text);
    }

    LevelLoad Load(Scene& scene) const { return LoadLevel(scene, content_, level_); }

    // The real program on the copy: `level check` or, with `args`, a headless start on a save of
    // its own in the copy's folder.
    Run Check() const { return Program("level check " + level_.string()); }
    Run Start() const {
        return Program("--headless --seconds 1 --level " + level_.string() + " --save " +
                       dir_.File("save.db"));
    }
    std::string SaveFile() const { return dir_.File("save.db"); }

  private:
    Run Program(const std::string& args) const {
        const std::string errFile = dir_.File("err.txt");
        Run run;
        run.status = Shell("BRIDGEHEAD_CONTENT_DIR=" + content_.string() + " " BRIDGEHEAD_BINARY " " + args +
                           " >/dev/null 2>" + errFile);
        run.err = ReadFile(errFile);
        return run;
    }

    TempDir dir_;
    std::filesystem::path content_;
    std::filesystem::path level_;
};

// The byte offset of the data of the first chunk of `type` in a PNG file; npos when none.
inline size_t PngChunkData(const std::string& png, const std::string& type) {
    size_t at = 8;
    while (at + 12 <= png.size()) {
        auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(png[at + i])); };
        const uint32_t length = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
        if (png.compare(at + 4, 4, type) == 0) return at + 8;
        at += 12 + length;
    }
    return std::string::npos;
}

// A refusal as the game gives it: one line, starting with the file it names (after the
// program's name, on stderr).
inline ::testing::AssertionResult IsOneLineNamingAFile(std::string error) {
    if (error.rfind("bridgehead: ", 0) == 0) error.erase(0, 12);
    if (error.empty()) return ::testing::AssertionFailure() << "no error text";
    if (!error.empty() && error.back() == '\n') error.pop_back();
    for (unsigned char c : error)
        if (c < 0x20 || c == 0x7f)
            return ::testing::AssertionFailure() << "more than one line, or control characters: " << error;
    const size_t colon = error.find(": ");
    const std::string first = error.substr(0, colon);
    const bool namesFile =
        colon != std::string::npos && (first.ends_with(".json") || first.ends_with(".png"));
    if (!namesFile)
        return ::testing::AssertionFailure() << "does not start with the file it names: " << error;
    return ::testing::AssertionSuccess();
}

}  // namespace bh::testing
