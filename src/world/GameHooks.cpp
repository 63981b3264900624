#include "world/GameHooks.h"

#include <ostream>
#include <set>

#include "platform/app/Flags.h"
#include "platform/app/SaveCommand.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

#include "game/GameLayers.h"
#include "tutorial/TutorialSwitch.h"
#include "world/Level.h"
#include "world/MainGame.h"
#include "world/SaveKeyCheck.h"

namespace bh {

namespace {
// The level being played, between its load and its start.
struct PendingLevel : SceneService {
    MainGame* game = nullptr;
};

std::filesystem::path LevelDirOf(const Options& o) {
    return o.level.empty() ? DefaultLevelDir() : std::filesystem::path(o.level);
}
}  // namespace

AppHooks GameHooks() {
    AppHooks hooks;
    hooks.contentDir = DefaultContentDir().string();
    hooks.loadContent = [](Scene& scene, const Options& o, std::ostream& err) {
        LevelLoad load = LoadLevel(scene, DefaultContentDir(), LevelDirOf(o));
        if (!load.ok()) {
            err << "bridgehead: " << load.error << "\n";
            return 2;
        }
        scene.AddService<PendingLevel>().game = load.game;
        return 0;
    };
    hooks.setUpLevel = [](Scene& scene, const Options& o, std::ostream&) {
        StartTutorial(scene, o);
        if (auto* pending = scene.FindService<PendingLevel>(); pending && pending->game)
            StartLevel(scene, *pending->game);
        return 0;
    };
    // The commander under the stick: tagged "Player" on the player's layer (rivals carry the
    // tag too, on theirs).
    hooks.findPlayer = [](Scene& scene) -> GameObject* {
        for (GameObject* o : scene.FindGameObjectsWithTag("Player"))
            if (o->layer() == GameLayers::Character) return o;
        return nullptr;
    };
    hooks.switches.push_back(TutorialSwitch());
    hooks.subcommands.push_back(SaveCommand(DefaultLevelKeyCheck(), DefaultLevelValueCheck()));
    hooks.subcommands.push_back(LevelCommand());
    return hooks;
}

// Every model file the level's renderers draw, read as the game reads it: the first that cannot be
// read, as one line naming the file and the problem; empty when all read.
std::string BrokenModel(const Scene& scene, const std::filesystem::path& contentDir) {
    std::set<std::string> names;
    for (const MeshRenderer* r : scene.FindObjectsOfType<MeshRenderer>(/*includeInactive=*/true))
        if (!r->Mesh.empty()) names.insert(r->Mesh);
    for (const std::string& name : names) {
        MeshData data;
        std::string why;
        if (!LoadObjMesh(contentDir / name, data, &why)) return DisplayPath(contentDir / name) + ": " + why;
    }
    return {};
}

Subcommand LevelCommand() {
    Subcommand c;
    c.name = "level";
    c.summary = "level check DIR: validate a level and print a summary";
    c.usage =
        "usage: bridgehead level check DIR\n"
        "\n"
        "  check   loads the level in DIR (a folder such as content/levels/default) with the game's\n"
        "          templates, checks it as a start would (and every model it draws), and prints its\n"
        "          islands, plots and bridges\n";
    c.exitStatus =
        "  0  the level is sound\n"
        "  2  bad usage, or the level is broken (one line names the file and the problem)\n";
    c.run = [](const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
        std::vector<std::string> words;
        if (auto refused = ParseFlags(args, {}, words, " (see bridgehead level --help)")) {
            err << "bridgehead level: " << *refused << "\n";
            return 2;
        }
        if (words.size() != 2 || words[0] != "check") {
            err << "bridgehead: usage: bridgehead level check DIR\n";
            return 2;
        }
        Scene scene;
        LevelLoad load = LoadLevel(scene, DefaultContentDir(), words[1]);
        if (!load.ok()) {
            err << "bridgehead: " << load.error << "\n";
            return 2;
        }
        if (std::string broken = BrokenModel(scene, DefaultContentDir()); !broken.empty()) {
            err << "bridgehead: " << broken << "\n";
            return 2;
        }
        out << DescribeLevel(*load.game);
        for (const std::string& warning : LevelWarnings(*load.game))
            err << "bridgehead: warning: " << warning << "\n";
        return 0;
    };
    return c;
}

}  // namespace bh
