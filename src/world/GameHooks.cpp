/*
 * Builds the set of callbacks and commands through which the program's entry runs the game.
 * loadContent loads the level and leaves its MainGame in a PendingLevel service of the scene;
 * setUpLevel finds it there and switches it on. The scene is the only link between the two, so
 * both must be given the same one, loading first.
 */
#include "world/GameHooks.h"

#include <ostream>

#include "platform/app/SaveCommand.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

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
            // A failed load adds no PendingLevel, so setUpLevel would have nothing to start on
            // this scene.
            return 2;
        }
        scene.AddService<PendingLevel>().game = load.game;
        return 0;
    };
    hooks.setUpLevel = [](Scene& scene, const Options& o, std::ostream&) {
        // Runs before the game controller is switched on, and also when no level is pending.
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

}  // namespace bh
