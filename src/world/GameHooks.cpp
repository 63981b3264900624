#include "world/GameHooks.h"

#include <ostream>

#include "autopilot/AutopilotCommand.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/app/SaveCommand.h"
#include "world/Level.h"
#include "world/MainGame.h"
#include "world/common/GameLayers.h"

namespace bh {

namespace {
// The level being played, between its load and its start.
struct PendingLevel : SceneService {
    MainGame* game = nullptr;
};

std::filesystem::path LevelDirOf(const Options& o) { return o.level.empty() ? DefaultLevelDir() : std::filesystem::path(o.level); }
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
    hooks.setUpLevel = [](Scene& scene, const Options&, std::ostream&) {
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
    hooks.subcommands.push_back(SaveCommand());
    hooks.subcommands.push_back(LevelCommand());
    hooks.subcommands.push_back(AutopilotCommand());
    return hooks;
}

Subcommand LevelCommand() {
    return {"level", "level check DIR: validate a level and print a summary",
            [](const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
                if (args.size() != 2 || args[0] != "check") {
                    err << "bridgehead: usage: bridgehead level check DIR\n";
                    return 2;
                }
                Scene scene;
                LevelLoad load = LoadLevel(scene, DefaultContentDir(), args[1]);
                if (!load.ok()) {
                    err << "bridgehead: " << load.error << "\n";
                    return 2;
                }
                out << DescribeLevel(*load.game);
                return 0;
            }};
}

}  // namespace bh
