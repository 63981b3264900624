#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/core/Scene.h"

#include "economy/Ground.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "support/TempDir.h"
#include "world/Level.h"
#include "world/LevelKeys.h"
#include "world/MainGame.h"

namespace bh {
namespace {

// The default level, loaded and linked but not started: its names are those a start would use.
struct LoadedLevel {
    Scene scene;
    MainGame* game = nullptr;

    LoadedLevel() {
        LevelLoad load = LoadLevel(scene, DefaultContentDir(), DefaultLevelDir());
        if (!load.ok()) throw std::runtime_error("the default level does not load: " + load.error);
        game = load.game;
    }
    Island& IslandAt(size_t i) { return *game->Level().Islands[i]->GetComponent<Island>(); }
    Ground& PlotAt(size_t island, size_t k) { return *IslandAt(island).ListGrounds[k]; }
};

TEST(LevelKeys, EveryKeyOfTheDefaultLevelHasOneWriter) {
    LoadedLevel level;
    MainGame* game = level.game;
    EXPECT_EQ(FindKeyCollision(*game), "");
    std::set<std::string> keys;
    for (const LevelKey& k : LevelKeys(*game)) keys.insert(k.Key);
    // The catalogue reaches every kind of writer: the game, commanders, islands, plots, bridges.
    const Ground& plot = level.PlotAt(1, 0);
    for (const std::string& expected :
         {std::string(SaveKeys::Money), SaveKeys::LengthBrick(SaveKeys::Principal),
          SaveKeys::CommanderState(SaveKeys::CompetitorsName(game->Level().NameWorld, 1)),
          SaveKeys::IslandState(IslandNameOf(game->Level(), 1)), SaveKeys::GroundState(plot.Name),
          SaveKeys::GroundPrice(plot.Name), SaveKeys::GroundOwner(plot.Name)})
        EXPECT_TRUE(keys.count(expected)) << expected;
}

// Level content that names objects by hand can make two of them fall on one key; the level is
// refused before anything is stored, with the key and both objects named.
TEST(LevelKeys, TwoObjectsOnOneKeyAreNamedWithTheKey) {
    struct Case {
        const char* what;
        std::function<void(LoadedLevel&)> rename;
        const char* key;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"two plots of one name on different islands",
         [](LoadedLevel& l) { l.PlotAt(2, 3).Name = l.PlotAt(1, 4).Name = "Shared"; }, "\"Shared\"",
         "island 1", "island 2"},
        {"two plots that read alike on one island",
         [](LoadedLevel& l) {
             l.PlotAt(0, 1).Name = l.PlotAt(0, 2).Name = "Twin";
             l.PlotAt(0, 1).gameObject().SetName("Plot");
             l.PlotAt(0, 2).gameObject().SetName("Plot");
         },
         "Twin", "plot Twin (island 0, Plot)", "plot Twin (island 0, Plot)"},
        {"a plot named like a game-wide key", [](LoadedLevel& l) { l.PlotAt(0, 0).Name = "Money"; }, "Money",
         "the game", "plot Money"},
        {"a plot whose price falls on another plot's state",
         [](LoadedLevel& l) { l.PlotAt(0, 0).Name = l.PlotAt(0, 1).Name + "Price"; }, "Price\"", "plot",
         "plot"},
        {"a barn animal named like a plot",
         [](LoadedLevel& l) {
             GameObject& cow = l.scene.CreateObject(l.PlotAt(3, 2).Name);
             l.IslandAt(1).ListAnimals.push_back(&cow);
         },
         "", "plot", "barn animal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadedLevel level;
        c.rename(level);
        std::string error = FindKeyCollision(*level.game);
        EXPECT_NE(error.find("the same save key"), std::string::npos) << error;
        EXPECT_NE(error.find(c.key), std::string::npos) << error;
        // Both writers, in either order (the same words twice when they read alike).
        size_t first = error.find(c.first);
        ASSERT_NE(first, std::string::npos) << error;
        size_t second = error.find(c.second);
        if (second == first) second = error.find(c.second, first + 1);
        EXPECT_NE(second, std::string::npos) << error;
    }
}

// On disk: a level whose island template gives every island a barn animal of one name. Every
// copy would store its place under the same keys, so the level is refused at load (and by
// `level check`) before any save is opened.
TEST(LevelKeys, ALevelFileWhoseAnimalsShareANameIsRefused) {
    namespace fs = std::filesystem;
    testing::TempDir dir;
    const fs::path level = dir / "cows";
    fs::create_directories(level);
    for (const auto& entry : fs::directory_iterator(DefaultLevelDir()))
        fs::copy_file(entry.path(), level / entry.path().filename());
    std::string text = testing::ReadFile((level / "level.json").string());
    const std::string root = "\"template\": \"Island Root\"";
    ASSERT_EQ(text.find(root), text.rfind(root)) << "the generator names its island template once";
    text.replace(text.find(root), root.size(), "\"template\": \"Island Root With Cow\"");
    text.insert(text.find('{') + 1, R"(
 "templates": [ { "name": "Island Root With Cow", "template": "Island Root",
                  "components": [ { "type": "Island", "ListAnimals": [ { "ref": "Cow" } ] } ],
                  "children": [ { "name": "Cow" } ] } ],)");
    testing::WriteFile((level / "level.json").string(), text);

    Scene scene;
    LevelLoad load = LoadLevel(scene, DefaultContentDir(), level);
    EXPECT_FALSE(load.ok());
    EXPECT_NE(load.error.find("level.json"), std::string::npos) << load.error;
    EXPECT_NE(load.error.find("save key \"CowX\""), std::string::npos) << load.error;
    EXPECT_NE(load.error.find("barn animal Cow (island 0)"), std::string::npos) << load.error;
    EXPECT_NE(load.error.find("barn animal Cow (island 1)"), std::string::npos) << load.error;
}

}  // namespace
}  // namespace bh
