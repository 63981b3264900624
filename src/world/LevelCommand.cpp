// `bridgehead level`: what a level designer asks of a level without playing it.

#include <memory>
#include <ostream>
#include <set>

#include "platform/app/Flags.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

#include "world/GameHooks.h"
#include "world/Level.h"
#include "world/LevelKeys.h"
#include "world/MainGame.h"

namespace bh {

namespace {

constexpr const char* kUsage =
    "usage: bridgehead level check DIR [--against OLD_DIR]\n"
    "       bridgehead level keys DIR\n";

// A level loaded for a look, in its own scene.
struct LoadedLevel {
    // Held by pointer, so when Load returns a LoadedLevel by value the Scene itself stays at its
    // address. Declared before load, it is also destroyed after it.
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    LevelLoad load;
};

// Every model file the level's renderers draw, read as the game reads it: the first that cannot be
// read, as one line naming the file and the problem; empty when all read.
std::string BrokenModel(const Scene& scene, const std::filesystem::path& contentDir) {
    // A set reads a model shared by several renderers only once. It also walks the names in sorted
    // order, so with two unreadable files the same one is reported on each run.
    std::set<std::string> names;
    for (const MeshRenderer* r : scene.FindObjectsOfType<MeshRenderer>(/*includeInactive=*/true))
        if (!r->Mesh.empty()) names.insert(r->Mesh);
    for (const std::string& name : names) {
        // The mesh is read only to learn whether it can be read; data is dropped at the end of
        // each pass.
        MeshData data;
        std::string why;
        if (!LoadObjMesh(contentDir / name, data, &why)) return DisplayPath(contentDir / name) + ": " + why;
    }
    return {};
}

// Prints the load error itself but still returns the level, so a caller must test load.ok() before
// it touches load.game and need not report the error again.
LoadedLevel Load(const std::string& dir, std::ostream& err) {
    LoadedLevel level;
    level.load = LoadLevel(*level.scene, DefaultContentDir(), dir);
    if (!level.load.ok()) err << "bridgehead: " << level.load.error << "\n";
    return level;
}

// Returns 2 for a level that does not load, a model that cannot be read or any problem found, and
// 0 otherwise. Warnings and changed save keys are printed without affecting the result.
int Check(const std::string& dir, const std::string& against, std::ostream& out, std::ostream& err) {
    LoadedLevel level = Load(dir, err);
    if (!level.load.ok()) return 2;
    // This comes before the description, so a level with an unreadable model writes nothing to
    // out, only the one line to err.
    if (std::string broken = BrokenModel(*level.scene, DefaultContentDir()); !broken.empty()) {
        err << "bridgehead: " << broken << "\n";
        return 2;
    }
    const MainGame& game = *level.load.game;
    out << DescribeLevel(game);
    // Problems do not end the check: the description is already out, and the warnings and the key
    // comparison still follow. The list is kept for the return value at the end.
    const std::vector<std::string> problems = LevelProblems(game);
    const std::string where = LevelFileName(dir) + ": ";
    for (const std::string& problem : problems) err << "bridgehead: " << where << problem << "\n";
    for (const std::string& warning : LevelWarnings(game)) err << "bridgehead: warning: " << warning << "\n";
    if (!against.empty()) {
        // The old level is loaded into a scene of its own, so both levels exist side by side while
        // their keys are compared. If it fails to load the result is 2, even when the level being
        // checked has no problems.
        LoadedLevel old = Load(against, err);
        if (!old.load.ok()) return 2;
        const std::vector<std::string> changes = CompareLevelKeys(*old.load.game, game);
        // The number counts lines of the comparison, not keys: two renamed keys and five added
        // ones give two "renamed" lines and one "added 5 keys" line, so "3 changes".
        out << "save keys against " << against << ": "
            << (changes.empty() ? "every key stays\n" : std::to_string(changes.size()) + " changes\n");
        for (const std::string& change : changes) out << "  " << change << "\n";
    }
    return problems.empty() ? 0 : 2;
}

}  // namespace

Subcommand LevelCommand() {
    Subcommand c;
    c.name = "level";
    c.summary =
        "level check DIR | level keys DIR: what a level holds, and whether it can be played to its end";
    c.usage = std::string(kUsage) +
              "\n"
              "  check   loads the level in DIR (a folder such as content/levels/default) with the game's\n"
              "          templates, checks it as a start would (and every model it draws), and prints its\n"
              "          islands, plots, rivals and\n"
              "          bridges; then checks that it can be played to its end: every bridge's targets\n"
              "          within what its island offers, every plot they need joined by land to the\n"
              "          island's spawn point. Each finding is one line naming the island and the tile\n"
              "          (its save name, its template, its cell of the map pictures).\n"
              "  --against OLD_DIR\n"
              "          also lists the save keys of OLD_DIR that DIR stores under another name or not at\n"
              "          all (the tile counter names plots and bridges, so a tile added early in the map\n"
              "          renames every later one): the saves and scripts the edit breaks\n"
              "  keys    lists every key the game stores for the level in DIR, one a line: the key, the\n"
              "          island it belongs to, and the object that writes it\n";
    c.exitStatus =
        "  0  the level is sound\n"
        "  2  bad usage, the level is broken (one line names the file and the problem), or it cannot\n"
        "     be played to its end (one line a finding)\n";
    c.run = [](const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
        std::string against;
        // The handler writes to against through a reference, which holds because the table and the
        // string both live until this call ends. Returning nullopt accepts the value.
        FlagTable flags = {{"--against", "OLD_DIR", "compare the save keys with those of OLD_DIR",
                            [&](const std::string& v) -> std::optional<std::string> {
                                against = v;
                                return std::nullopt;
                            }}};
        std::vector<std::string> words;
        if (auto refused = ParseFlags(args, flags, words, " (see bridgehead level --help)")) {
            err << "bridgehead level: " << *refused << "\n";
            return 2;
        }
        if (words.size() == 2 && words[0] == "check") return Check(words[1], against, out, err);
        // The keys form takes no --against: with one given, the test fails and control falls
        // through to the usage line and 2, rather than dropping the flag silently.
        if (words.size() == 2 && words[0] == "keys" && against.empty()) {
            LoadedLevel level = Load(words[1], err);
            if (!level.load.ok()) return 2;
            out << ListLevelKeys(*level.load.game);
            return 0;
        }
        err << "bridgehead: usage: bridgehead level check DIR [--against OLD_DIR] | bridgehead level keys "
               "DIR\n";
        return 2;
    };
    return c;
}

}  // namespace bh
