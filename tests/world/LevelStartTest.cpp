/*
 * Loads the default level into a scene with its save in a temporary folder, starts it and compares
 * the stored keys and the live objects with what the level record asks for. Loading and starting
 * are separate steps, and several tests use the gap between them to change the save, the record or
 * the scene. A second run on the same folder sees what the first one stored. The last tests run
 * the built program instead, to check its exit status, its one line of error and that a refused
 * level leaves an existing save as it was.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "platform/core/Scene.h"
#include "platform/nav/NavObstacle.h"
#include "platform/store/Store.h"
#include "platform/ui/Widgets.h"

#include "economy/Character.h"
#include "economy/Ground.h"
#include "economy/Market.h"
#include "game/Island.h"
#include "game/IslandRules.h"
#include "game/SaveKeys.h"
#include "rivals/Competitors.h"
#include "support/DefaultLevel.h"
#include "support/TempDir.h"
#include "war/Boss.h"
#include "war/Bridge.h"
#include "world/Level.h"
#include "world/MainGame.h"

namespace bh {
namespace {

namespace fs = std::filesystem;

// The default level loaded into a scene with its save in `dir`, so that a second run can take
// the same save.
struct LevelRun {
    // Declared first because the members below are initialised from it, in the order of
    // declaration.
    testing::DefaultLevel level;
    Scene& scene = level.scene();
    MainGame* game = &level.game();
    Store* store = &level.store();

    // The folder belongs to the caller and has to outlive the run, so tests declare it before the
    // run.
    explicit LevelRun(testing::TempDir& dir) : level({.save = dir.File("save.db")}) {}
    // Kept apart from the constructor so that a test can still alter the store or the level record
    // before anything acts on them.
    void Start() { level.Start(2); }
    LevelGenerator& Record() { return game->Level(); }
    Island& IslandAt(size_t i) { return *Record().Islands[i]->GetComponent<Island>(); }
};

// Works out the expected values from the level record for each island, then looks at the keys the
// start has written.
TEST(LevelStart, FirstStartStoresEveryPlotPriceOwnerAndBridge) {
    testing::TempDir dir;
    LevelRun run(dir);
    run.Start();
    Store& s = *run.store;
    LevelGenerator& l = run.Record();
    ASSERT_EQ(l.Islands.size(), 5u);
    EXPECT_EQ(s.GetString(SaveKeys::GenerateIslandPrice), "Done");
    for (size_t i = 0; i < l.Islands.size(); ++i) {
        SCOPED_TRACE("island " + std::to_string(i));
        Island& island = run.IslandAt(i);
        // The expected prices come from the same pricing rule and the same record, so the level's
        // numbers can change without this test. What is checked is that each price lands under the
        // right plot's key.
        std::vector<PricedPlot> plots;
        for (auto& g : island.ListGrounds) plots.push_back({static_cast<int>(g->Types), g->Free});
        auto prices = DrawUpPrices(plots, {l.MinPriceNormalGround[i], l.MaxPriceNormalGround[i]},
                                   {l.MinPriceStoneGround[i], l.MaxPriceStoneGround[i]},
                                   {l.MinPriceTowerGround[i], l.MaxPriceTowerGround[i]});
        // Commander names end in the island's index counted from 0, so island 3 belongs to
        // CompetitorsWorld013. Island names count from 1: the same island is Island4World01, and
        // the home island has an empty name.
        std::string owner =
            i == 0 ? "Principal" : SaveKeys::CompetitorsName(l.NameWorld, static_cast<int>(i));
        EXPECT_EQ(island.OriginalOwner, owner);
        EXPECT_EQ(island.Island_Name, i == 0 ? "" : "Island" + std::to_string(i + 1) + "World01");
        for (size_t k = 0; k < island.ListGrounds.size(); ++k) {
            Ground& g = *island.ListGrounds[k];
            SCOPED_TRACE(g.Name);
            // A free plot has an owner and no price, a locked one a price and no owner; the
            // absence of the other key is checked too.
            if (g.Free) {
                EXPECT_EQ(s.GetString(SaveKeys::GroundState(g.Name)), "Unlocked");
                EXPECT_EQ(s.GetString(SaveKeys::GroundOwner(g.Name)), owner);
                EXPECT_FALSE(s.HasKey(SaveKeys::GroundPrice(g.Name)));
            } else {
                EXPECT_EQ(s.GetString(SaveKeys::GroundState(g.Name)), "Locked");
                // Has to stop the test here, as the next line reads the optional.
                ASSERT_TRUE(prices[k].has_value());
                EXPECT_EQ(s.GetInt(SaveKeys::GroundPrice(g.Name)), *prices[k]);
                EXPECT_FALSE(s.HasKey(SaveKeys::GroundOwner(g.Name)));
            }
        }
    }
    for (auto& b : l.Bridge)
        EXPECT_EQ(s.GetString(SaveKeys::BridgeState(b->GetComponent<Bridge>()->Name)), "Locked");
    for (std::string n :
         {std::string("Principal"), std::string("CompetitorsWorld011"), std::string("CompetitorsWorld014")}) {
        EXPECT_EQ(s.GetString(SaveKeys::FreeSoldiers(n)), "Done") << n;
        EXPECT_TRUE(s.HasKey(SaveKeys::LengthSoldiers(n))) << n;
    }
    EXPECT_FALSE(s.HasKey(SaveKeys::FreeSoldiers("CompetitorsWorld013"))) << "a boss has no economy";
}

TEST(LevelStart, CommandersOwnersAndColours) {
    testing::TempDir dir;
    LevelRun run(dir);
    run.Start();
    auto rivals = run.scene.FindObjectsOfType<Competitors>();
    auto bosses = run.scene.FindObjectsOfType<Boss>();
    // Three rivals, one boss and the player make five commanders, one for each island.
    ASSERT_EQ(rivals.size(), 3u);
    ASSERT_EQ(bosses.size(), 1u);
    EXPECT_EQ(bosses[0]->Name, "CompetitorsWorld013");
    EXPECT_EQ(bosses[0]->DefaultHealth, 30);
    Character* player = run.game->PrincipalCharacter.Get();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Name, "Principal");
    EXPECT_EQ(player->gameObject().layer(), 8);
    // Spawned on the home island's spawn point, as no position was stored.
    Vec3 spawn = run.IslandAt(0).Point_Competitors->transform().position();
    EXPECT_LT(Distance(player->transform().position(), spawn), 1e-4f);
    // The owner colour of each island is pixel (0, 0) of its commander's skin; the commander's
    // own skin material is a copy, not the shared asset.
    for (size_t i = 0; i < 5; ++i) {
        Material* owner = run.game->CompetitorsMaterials[i].Get();
        ASSERT_NE(owner, nullptr);
        EXPECT_NE(owner->Color, Color::White()) << "island " << i;
    }
    // The character keeps a reference to the shared owner material and wears another one: the
    // shared one is tinted, while its own is still white.
    EXPECT_EQ(player->Original_Material.Get(), run.game->CompetitorsMaterials[0].Get());
    ASSERT_NE(player->Mesh_Material.Get(), nullptr);
    EXPECT_EQ(player->Mesh_Material->Color, Color::White()) << "its own copy of the white skin material";
    // Owned plots wear their owner's colour on the rim.
    Ground* home = nullptr;
    // The loop keeps the last free plot it meets; any free plot would do.
    for (auto& g : run.IslandAt(0).ListGrounds)
        if (g->Free) home = g.Get();
    ASSERT_NE(home, nullptr);
    auto* rim = home->Border->GetComponent<MeshRenderer>();
    EXPECT_EQ(rim->SharedMaterial.Get(), run.game->CompetitorsMaterials[0].Get());
    // Quitting gives the shared owner materials back their white.
    run.scene.SendApplicationQuit();
    for (auto& m : run.game->CompetitorsMaterials) EXPECT_EQ(m->Color, Color::White());
}

TEST(LevelStart, PricesAreDrawnOncePerSave) {
    testing::TempDir dir;
    // Lives outside the block below, so the first run's prices are still there when that run is
    // gone.
    std::map<std::string, int> first;
    {
        // The inner block ends the first run before the second one opens the same save.
        LevelRun run(dir);
        run.Start();
        // The kind is tested before std::get, which throws on an entry of another kind; a key with
        // the same ending that holds text is skipped.
        for (auto& e : run.store->Entries())
            if (e.key.ends_with("Price") && KindOf(e.value) == StoreKind::Int)
                first[e.key] = std::get<int32_t>(e.value);
    }
    // With nothing collected the comparison below would pass without checking a thing.
    ASSERT_FALSE(first.empty());
    LevelRun again(dir);
    // The level designer changed the ranges since: the saved game keeps its prices.
    for (auto& v : again.Record().MinPriceNormalGround) v += 1000;
    // The maximum rises by more than the minimum, so the range stays in order. A fresh draw would
    // put normal plots at least 1000 higher, which the comparison with the first run would show.
    for (auto& v : again.Record().MaxPriceNormalGround) v += 2000;
    again.Start();
    for (auto& [key, price] : first) EXPECT_EQ(again.store->GetInt(key), price) << key;
    for (auto& g : again.IslandAt(0).ListGrounds) {
        if (!g->Free) {
            // The live plots must carry the stored price as well. A key missing from the first run
            // would read as 0 here and fail.
            EXPECT_EQ(g->Price, first[SaveKeys::GroundPrice(g->Name)]);
        }
    }
}

TEST(LevelStart, BeatenRivalIsNotCreatedAndItsIslandIsThePlayers) {
    testing::TempDir dir;
    LevelRun run(dir);
    // Written before the start, because that is when the commanders are created and the islands
    // get their owners.
    run.store->SetString(SaveKeys::CommanderState("CompetitorsWorld011"), "Death");
    run.store->SetString(SaveKeys::CommanderState("CompetitorsWorld013"), "Death");
    run.Start();
    EXPECT_EQ(run.scene.FindObjectsOfType<Competitors>().size(), 2u);
    EXPECT_TRUE(run.scene.FindObjectsOfType<Boss>().empty());
    // The indexes match the last digit of the two beaten commanders' names.
    for (size_t i : {1u, 3u}) {
        Island& island = run.IslandAt(i);
        EXPECT_EQ(island.OriginalOwner, "Principal");
        EXPECT_EQ(island.Island_Owner.Get(), &run.game->PrincipalCharacter->gameObject());
        for (auto& g : island.ListGrounds) {
            if (g->Free) {
                EXPECT_EQ(run.store->GetString(SaveKeys::GroundOwner(g->Name)), "Principal");
            }
        }
    }
    // Re-checking rivals reaches the living ones only (each also checked itself at its first frame).
    std::vector<int> before;
    // The counts are taken first because they need not be 0; what matters is that one call adds
    // exactly 1 to each. The comparison pairs the two lists by position, so both searches must
    // give the rivals in the same order.
    for (auto* c : run.scene.FindObjectsOfType<Competitors>()) before.push_back(c->CheckCount);
    run.game->ManageCompetitors();
    auto rivals = run.scene.FindObjectsOfType<Competitors>();
    ASSERT_EQ(rivals.size(), before.size());
    for (size_t k = 0; k < rivals.size(); ++k) EXPECT_EQ(rivals[k]->CheckCount, before[k] + 1);
}

TEST(LevelStart, HandOverGivesTheOwnedPlotsToThePlayer) {
    testing::TempDir dir;
    LevelRun run(dir);
    run.Start();
    Island& island = run.IslandAt(2);
    // Changes the owner while the game is running, unlike a rival already beaten in the save:
    // colours, names and stored keys all have to follow at once.
    island.OwnerChange();
    // The market now wears the player's colour.
    auto* market = island.Market->GetComponent<Market>();
    ASSERT_NE(market, nullptr);
    ASSERT_FALSE(market->Meshes.empty());
    EXPECT_EQ(market->Meshes[0]->SharedMaterial.Get(), run.game->CompetitorsMaterials[0].Get());
    EXPECT_EQ(island.OriginalOwner, "Principal");
    EXPECT_EQ(run.store->GetString(SaveKeys::IslandState("Island3World01")), "Was Colonized");
    for (auto& g : island.ListGrounds) {
        if (g->Free) {
            EXPECT_EQ(run.store->GetString(SaveKeys::GroundOwner(g->Name)), "Principal") << g->Name;
        } else {
            EXPECT_FALSE(run.store->HasKey(SaveKeys::GroundOwner(g->Name)))
                << "locked plots stay as they are";
        }
    }
}

TEST(LevelStart, AntennasStandOnChosenNormalPlots) {
    testing::TempDir dir;
    LevelRun run(dir);
    run.Start();
    // Counts the antennas showing over all plots of the home island; more than one must show,
    // whichever plots carry them.
    int shown = 0;
    for (auto& g : run.IslandAt(0).ListGrounds)
        for (auto& a : g->AllAntenne) shown += a->activeSelf() ? 1 : 0;
    EXPECT_GT(shown, 1);
}

TEST(LevelStart, NothingOfTheWorldRunsBeforeTheControllerStarts) {
    testing::TempDir dir;
    LevelRun run(dir);
    // Loaded, not started: no commander exists, no plot has written its state.
    EXPECT_TRUE(run.scene.FindObjectsOfType<Character>(true).empty());
    // An empty store shows that loading alone writes nothing, so a level can be loaded without
    // touching the player's progress.
    EXPECT_EQ(run.store->Size(), 0u);
    EXPECT_FALSE(run.Record().World->activeSelf());
}

TEST(LevelStart, NavigationRestoreShowsWhatAStrikeHid) {
    testing::TempDir dir;
    LevelRun run(dir);
    run.Start();
    LevelGenerator& l = run.Record();
    Island& home = run.IslandAt(0);
    Ground* locked = nullptr;
    Ground* owned = nullptr;
    // The conditional picks which pointer is assigned, so after the loop each holds the last plot
    // of its kind. The ASSERT below makes sure the island has both.
    for (auto& g : home.ListGrounds) (g->Free ? owned : locked) = g.Get();
    ASSERT_TRUE(locked && owned);
    // A strike hid the water, a locked plot and a bridge, and an owned plot carves the mesh.
    l.Water->SetActive(false);
    locked->gameObject().SetActive(false);
    l.Bridge[1]->SetActive(false);
    // The obstacles go on an owned plot and on the bunker, the two places where the restore has to
    // switch carving off.
    auto& carve = owned->gameObject().AddComponent<NavObstacle>();
    auto& bunkerCarve = home.Bunker->AddComponent<NavObstacle>();
    run.game->ManageNavigation(true, nullptr);  // not a defined call: nothing happens
    // One hidden object is enough to show that the call above did nothing; the next call then has
    // something to restore.
    EXPECT_FALSE(l.Water->activeSelf());
    // One call has to show the water, the plot and the bridge again and switch off both obstacles.
    run.game->ManageNavigation(false, nullptr);
    EXPECT_TRUE(l.Water->activeSelf());
    EXPECT_TRUE(locked->gameObject().activeSelf());
    EXPECT_TRUE(l.Bridge[1]->activeSelf());
    EXPECT_FALSE(carve.enabled());
    EXPECT_FALSE(bunkerCarve.enabled());
}

TEST(LevelStart, TheHudWearsThePlayersColour) {
    testing::TempDir dir;
    LevelRun run(dir);
    GameObject& hat = run.scene.CreateObject("Hat");
    auto& img = hat.AddComponent<Image>();
    // Has to be set before the start, since the tint is looked for right after it with no further
    // call.
    run.game->IMG_HatPlayer = hat;
    run.Start();
    EXPECT_EQ(img.Tint, run.game->CompetitorsMaterials[0]->Color);
    // Needed beside the line above, which would also hold if the image and the material had both
    // stayed white.
    EXPECT_NE(img.Tint, Color::White());
}

// ---- broken content: one clear error, exit 2, the save untouched ----

int Shell(const std::string& cmd) {
    // std::system returns a wait status and not the exit code, so the code has to be unpacked.
    // Anything but a normal exit becomes -1, which cannot be mistaken for a code in 0..255.
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(LevelStart, BrokenContentStopsBeforeTheSave) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& content)> breakIt;
        const char* says;
    };
    // Replaces the first exact match, so the text has to follow the file's spacing and line
    // breaks. The ASSERT stops the edit when the level no longer holds it.
    auto edit = [](const fs::path& file, const std::string& from, const std::string& to) {
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        // The temporary stream closes at the end of this statement, so the whole text is written
        // before the program reads it.
        std::ofstream(file) << text;
    };
    const Case cases[] = {
        {"missing picture", [](const fs::path& c) { fs::remove(c / "levels/default/Map_Texture.png"); },
         "Map_Texture.png"},
        {"field of the wrong kind",
         [&](const fs::path& c) {
             edit(c / "levels/default/level.json", "\"OffSet\": 8.0", "\"OffSet\": \"wide\"");
         },
         "field \"OffSet\""},
        {"unknown template",
         [&](const fs::path& c) {
             edit(c / "levels/default/level.json", "\"Commander Boss\"", "\"Commander Bos\"");
         },
         "Commander Bos"},
        {"level record array shorter than the islands",
         [&](const fs::path& c) {
             // Takes the first price out of the array, which leaves it one entry shorter than the
             // number of islands.
             edit(c / "levels/default/level.json", "\"SoldierPrice\": [\n        100,",
                  "\"SoldierPrice\": [");
         },
         "SoldierPrice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        // The whole content folder is copied, so the fault stays in the temporary folder and the
        // other tests keep an intact level.
        fs::copy(DefaultContentDir(), dir / "content", fs::copy_options::recursive);
        c.breakIt(dir / "content");
        // A save with some progress in it.
        std::string save = dir.File("save.db");
        {
            // The store is let go at the end of this block, so the bytes taken below are those of
            // a finished save and not of one still open.
            StoreError e;
            auto s = Store::Open(save, e);
            ASSERT_TRUE(s) << e.message;
            s->SetInt("Money", 1234);
        }
        std::string before = testing::ReadFile(save);
        // The variable points the program at the damaged copy, and the error output goes to a file
        // so that its text and its line breaks can be checked.
        std::string cmd = "BRIDGEHEAD_CONTENT_DIR=" + (dir / "content").string() + " " BRIDGEHEAD_BINARY +
                          " --headless --seconds 1 --save " + save + " 2>" + dir.File("err.txt");
        EXPECT_EQ(Shell(cmd), 2);
        std::string err = testing::ReadFile(dir.File("err.txt"));
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_NE(err.find("level.json"), std::string::npos) << "names the file: " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // Compared inside EXPECT_TRUE so that a failure does not print the bytes of the database.
        EXPECT_TRUE(testing::ReadFile(save) == before) << "the save is untouched";
        // A file with this ending is how SQLite names its write-ahead log; one lying beside the
        // save would be a trace of the save having been opened.
        EXPECT_FALSE(testing::Exists(save + "-wal"));
    }
}

// Runs the command on the unmodified level and looks for a few facts in its summary, then gives it
// a folder that does not exist, which must end with the same status 2 as broken content.
TEST(LevelCheck, SummarisesTheDefaultLevel) {
    testing::TempDir dir;
    std::string cmd = std::string(BRIDGEHEAD_BINARY) + " level check " + DefaultLevelDir().string() + " >" +
                      dir.File("out.txt");
    ASSERT_EQ(Shell(cmd), 0);
    std::string out = testing::ReadFile(dir.File("out.txt"));
    EXPECT_NE(out.find("5 islands, 4 bridges"), std::string::npos) << out;
    EXPECT_NE(out.find("island 3 (Boss)"), std::string::npos) << out;
    EXPECT_NE(out.find("towers 1, plots 3, soldiers 2"), std::string::npos) << out;
    EXPECT_EQ(Shell(std::string(BRIDGEHEAD_BINARY) + " level check " + dir.File("nothing") + " 2>/dev/null"),
              2);
}

}  // namespace
}  // namespace bh
