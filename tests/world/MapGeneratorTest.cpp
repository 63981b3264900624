#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/content/ContentLibrary.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"

#include "economy/Ground.h"
#include "game/GameLayers.h"
#include "game/Island.h"
#include "support/TempDir.h"
#include "war/Bridge.h"
#include "world/GameComponents.h"
#include "world/MapGenerator.h"

namespace bh {
namespace {

constexpr Rgba8 kNone{0, 0, 0, 0};
constexpr Rgba8 kPlot{0, 255, 0, 255};
constexpr Rgba8 kBridge{255, 0, 0, 255};
constexpr Rgba8 kSea{0, 0, 255, 255};
constexpr Rgba8 kOdd{9, 9, 9, 255};  // in no colour table

// A marker pixel whose alpha is `a` as a picture stores it.
Rgba8 Mark(float a) { return {255, 255, 255, ToByte(a)}; }

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Templates in a scene of their own (below an inactive holder, as the content library keeps
// them), a generator in the game scene, and pictures written pixel by pixel.
class MapGeneratorTest : public ::testing::Test {
  protected:
    MapGeneratorTest() {
        GameLayers::Register();  // as the game does with its components: islands' masks are named layers
        GameObject& holder = templates.CreateObject("Templates", nullptr, false);
        auto tpl = [&](const char* name) -> GameObject& { return templates.CreateObject(name, &holder); };
        gen = &scene.CreateObject("Generator").AddComponent<MapGenerator>();
        gen->Parent_Water = &tpl("Water");
        gen->Parent_Bridge = &tpl("Bridges");
        gen->Parent_World = &tpl("World Root");
        GameObject& island = tpl("Island Root");
        island.AddComponent<Island>();
        gen->Parent_Island = &island;
        gen->Parent_Competitors = &tpl("Spawn");
        GameObject& plot = tpl("Plot");
        plot.SetLayer(3);
        plot.AddComponent<Ground>();
        GameObject& bridge = tpl("Bridge Tile");
        bridge.AddComponent<Bridge>();
        GameObject& sea = tpl("Sea");
        gen->MapColors = {ToColor(kPlot), ToColor(kBridge), ToColor(kSea)};
        gen->Map = {&plot, &bridge, &sea};
        gen->World = "Alpha";
        gen->OffSet = 2;
    }

    // Rows are given top row first, as one looks at a picture.
    Texture* Picture(std::vector<std::vector<Rgba8>> rowsTopDown) {
        int h = static_cast<int>(rowsTopDown.size());
        int w = static_cast<int>(rowsTopDown[0].size());
        pictures.push_back(std::make_unique<Texture>(w, h));
        Texture* t = pictures.back().get();
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x) t->SetPixel32(x, h - 1 - r, rowsTopDown[r][x]);
        return t;
    }

    std::vector<GameObject*> Roots() const {
        std::vector<GameObject*> out;
        for (const auto& h : gen->Islands) out.push_back(h.Get());
        return out;
    }
    GameObject* World() const { return scene.Find(gen->World); }

    Scene templates;
    Scene scene;
    MapGenerator* gen = nullptr;
    std::vector<std::unique_ptr<Texture>> pictures;
};

TEST_F(MapGeneratorTest, MarkerAlphaTimesTenCutIsTheIslandNumber) {
    // 0.25 and 0.2 are both island 2: 2.5 is cut to 2.
    const struct {
        float alpha;
        int number;
    } cases[] = {{0.05f, 0}, {0.2f, 2}, {0.25f, 2}, {0.3f, 3}, {0.99f, 9}, {1.0f, 10}};
    std::vector<Rgba8> row;
    for (const auto& c : cases) row.push_back(Mark(c.alpha));
    row.push_back(kNone);  // alpha 0 marks nothing
    gen->Point_Island = Picture({row});
    EXPECT_TRUE(gen->Generate().size() > 0);  // no spawn or map picture: reported, not fatal

    ASSERT_EQ(gen->Islands.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int n = cases[i].number;
        GameObject* root = gen->Islands[i].Get();
        EXPECT_EQ(gen->NameIsland[i], n) << cases[i].alpha;
        EXPECT_EQ(root->name(), "Island " + std::to_string(n));
        EXPECT_EQ(root->layer(), n + 12);
        EXPECT_EQ(root->GetComponent<Island>()->Mask, n + 12);
        EXPECT_EQ(root->transform().parent(), World());
    }
}

TEST_F(MapGeneratorTest, IslandRootsFollowTheGridFromTheEditorPosition) {
    gen->OriginalPosition = {5, 0, 0};
    gen->Position = {-40, 7, 100};  // its x is ignored: each row starts at OriginalPosition.x
    // Bottom-left origin: the marker in the top row of a two-row picture is in row 1.
    gen->Point_Island = Picture({{kNone, kNone, Mark(0.1f)}, {Mark(0.05f), kNone, kNone}});
    gen->Generate();
    std::vector<GameObject*> roots = Roots();
    ASSERT_EQ(roots.size(), 2u);
    // Rows outer, columns inner: the bottom row's marker comes first.
    EXPECT_EQ(roots[0]->name(), "Island 0");
    ExpectNear(roots[0]->transform().position(), {5, 7, 102});
    EXPECT_EQ(roots[1]->name(), "Island 1");
    ExpectNear(roots[1]->transform().position(), {9, 7, 104});
    EXPECT_EQ(gen->Position, Vec3::Zero());  // the running position ends reset
}

TEST_F(MapGeneratorTest, SpawnPointsAndTilesStartFromTheOrigin) {
    gen->OriginalPosition = {3, 0, 0};
    gen->Position = {0, 50, 50};  // only the island pass starts here
    gen->Point_Island = Picture({{Mark(0.1f)}});
    gen->Point_Competitors = Picture({{kNone, Mark(0.1f)}});
    gen->Map_Texture = Picture({{kSea, kSea}, {kSea, kSea}});
    gen->Arrange_Islands = Picture({{kNone, kNone}, {kNone, kNone}});
    gen->Arrange_Bridges = Picture({{kNone, kNone}, {kNone, kNone}});
    EXPECT_TRUE(gen->Generate().empty());

    GameObject* root = Roots().at(0);
    Island* island = root->GetComponent<Island>();
    ASSERT_TRUE(island->Point_Competitors);
    GameObject* spawn = island->Point_Competitors.Get();
    EXPECT_EQ(spawn->name(), "Spawn");
    EXPECT_EQ(spawn->transform().parent(), root);
    ExpectNear(spawn->transform().position(), {5, 0, 2});

    // The first cell is at (OriginalPosition.x, 0, OffSet); the last at one more step each way.
    const auto& tiles = gen->Tiles();
    ASSERT_EQ(tiles.size(), 4u);
    ExpectNear(tiles[0]->transform().position(), {3, 0, 2});
    ExpectNear(tiles[3]->transform().position(), {5, 0, 4});
    EXPECT_EQ(tiles[0]->name(), "Sea");
    EXPECT_EQ(tiles[0]->transform().parent(), gen->WaterRoot());
}

TEST_F(MapGeneratorTest, TilesAreNamedByACounterOfPlacedTiles) {
    gen->Point_Island = Picture({{kNone, Mark(0.1f)}});
    // One row: plot, sea, plot, a colour with no template, bridge, plot of no island.
    gen->Map_Texture = Picture({{kPlot, kSea, kPlot, kOdd, kBridge, kPlot}});
    const Rgba8 one = Mark(0.1f);
    gen->Arrange_Islands = Picture({{one, kNone, one, kNone, kNone, Mark(0.7f)}});
    gen->Arrange_Bridges = Picture({{kNone, kNone, kNone, kNone, one, kNone}});
    gen->Generate();

    const auto& tiles = gen->Tiles();
    ASSERT_EQ(tiles.size(), 5u);  // the unmatched colour left its cell empty
    GameObject* root = Roots().at(0);
    Ground* g0 = tiles[0]->GetComponent<Ground>();
    Ground* g2 = tiles[2]->GetComponent<Ground>();
    Ground* g5 = tiles[4]->GetComponent<Ground>();
    ASSERT_TRUE(g0 && g2 && g5);
    // The counter counts the water tile too, and skips the empty cell.
    EXPECT_EQ(g0->Name, "ObjectAlpha0");
    EXPECT_EQ(g2->Name, "ObjectAlpha2");
    Bridge* bridge = tiles[3]->GetComponent<Bridge>();
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->Name, "ObjectAlpha3");
    EXPECT_EQ(g5->Name, "ObjectAlpha4");
    // The unmatched cell sits between tiles 2 and 3: bridge at column 4.
    ExpectNear(tiles[3]->transform().position(), {8, 0, 2});

    // Plots of island 1 join it and take its layer; a plot of no island keeps neither.
    EXPECT_EQ(tiles[0]->transform().parent(), root);
    EXPECT_EQ(tiles[0]->layer(), 13);
    EXPECT_EQ(tiles[4]->transform().parent(), nullptr);
    EXPECT_EQ(tiles[4]->layer(), 3);
    EXPECT_EQ(tiles[1]->transform().parent(), gen->WaterRoot());

    // The bridge is linked both ways and named after its island.
    EXPECT_EQ(tiles[3]->name(), "Bridge Island 1");
    EXPECT_EQ(bridge->Island.Get(), root);
    EXPECT_EQ(root->GetComponent<Island>()->Bridge.Get(), tiles[3].Get());
    EXPECT_EQ(tiles[3]->transform().parent(), gen->BridgeRoot());

    // Roots end below the world root in order: water, bridges, islands.
    GameObject* world = World();
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->transform().childCount(), 3u);
    EXPECT_EQ(&world->transform().GetChild(0), gen->WaterRoot());
    EXPECT_EQ(&world->transform().GetChild(1), gen->BridgeRoot());
    EXPECT_EQ(&world->transform().GetChild(2), root);
}

TEST_F(MapGeneratorTest, ABridgeOfNoIslandStillJoinsTheBridgeRoot) {
    gen->Point_Island = Picture({{Mark(0.1f)}});
    gen->Map_Texture = Picture({{kBridge}});
    gen->Arrange_Islands = Picture({{kNone}});
    gen->Arrange_Bridges = Picture({{Mark(0.5f)}});
    gen->Generate();
    GameObject* tile = gen->Tiles().at(0).Get();
    EXPECT_EQ(tile->name(), "Bridge Tile");
    EXPECT_EQ(tile->transform().parent(), gen->BridgeRoot());
    EXPECT_EQ(tile->GetComponent<Bridge>()->Name, "ObjectAlpha0");
    EXPECT_FALSE(tile->GetComponent<Bridge>()->Island);
    EXPECT_FALSE(Roots().at(0)->GetComponent<Island>()->Bridge);
}

TEST_F(MapGeneratorTest, TwoIslandsWithOneNumberShareItsMarkers) {
    gen->Point_Island = Picture({{Mark(0.2f), Mark(0.25f)}});
    gen->Point_Competitors = Picture({{Mark(0.2f), kNone}});
    gen->Map_Texture = Picture({{kPlot, kBridge}});
    gen->Arrange_Islands = Picture({{Mark(0.2f), kNone}});
    gen->Arrange_Bridges = Picture({{kNone, Mark(0.25f)}});
    gen->Generate();

    std::vector<GameObject*> roots = Roots();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->name(), "Island 2");
    EXPECT_EQ(roots[1]->name(), "Island 2");
    // Each gets a spawn point of its own from the one marker.
    Island* a = roots[0]->GetComponent<Island>();
    Island* b = roots[1]->GetComponent<Island>();
    ASSERT_TRUE(a->Point_Competitors && b->Point_Competitors);
    EXPECT_NE(a->Point_Competitors.Get(), b->Point_Competitors.Get());
    EXPECT_EQ(a->Point_Competitors->transform().parent(), roots[0]);
    EXPECT_EQ(b->Point_Competitors->transform().parent(), roots[1]);
    // A tile has one parent: it is handed to each in turn and stays with the last.
    const auto& tiles = gen->Tiles();
    EXPECT_EQ(tiles[0]->transform().parent(), roots[1]);
    // Both islands take the bridge as theirs; the bridge names the last.
    EXPECT_EQ(a->Bridge.Get(), tiles[1].Get());
    EXPECT_EQ(b->Bridge.Get(), tiles[1].Get());
    EXPECT_EQ(tiles[1]->GetComponent<Bridge>()->Island.Get(), roots[1]);
}

TEST_F(MapGeneratorTest, ColoursMatchWithinOneStepOfAByte) {
    gen->MapColors = {Color{0.5f, 0.5f, 0.5f, 1}};  // 127.5: stored pictures say 128
    gen->Map = {gen->Map[2]};
    gen->Point_Island = Picture({{Mark(0.1f)}});
    gen->Map_Texture =
        Picture({{Rgba8{128, 128, 128, 255}, Rgba8{127, 128, 128, 255}, Rgba8{128, 128, 128, 254}}});
    gen->Arrange_Islands = Picture({{kNone, kNone, kNone}});
    gen->Arrange_Bridges = Picture({{kNone, kNone, kNone}});
    gen->Generate();
    ASSERT_EQ(gen->Tiles().size(), 1u);
    ExpectNear(gen->Tiles()[0]->transform().position(), {0, 0, 2});
}

TEST_F(MapGeneratorTest, RunsOnceAndReportsWhatItCouldNotBuild) {
    gen->Parent_Competitors = nullptr;
    gen->Map = {gen->Map[0]};  // three colours, one template
    gen->Point_Island = Picture({{Mark(0.1f)}});
    gen->Point_Competitors = Picture({{Mark(0.1f)}});
    gen->Map_Texture = Picture({{kPlot, kSea, kSea}});
    gen->Arrange_Islands = Picture({{Mark(0.1f)}});  // smaller than the map
    gen->Arrange_Bridges = Picture({{kNone, kNone, kNone}});
    std::vector<std::string> problems = gen->Generate();
    auto mentions = [&](const std::string& s) {
        for (const auto& p : problems)
            if (p.find(s) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(mentions("Parent_Competitors is not set"));
    EXPECT_TRUE(mentions("Arrange_Islands is not the size of Map_Texture"));
    EXPECT_TRUE(mentions("no template in Map[2]"));
    EXPECT_EQ(problems.size(), 4u);  // each once, however many cells it touched
    EXPECT_EQ(gen->Tiles().size(), 1u);

    // Start after an explicit Generate builds nothing more.
    size_t objects = scene.ObjectCount();
    scene.RunStarts();
    EXPECT_EQ(scene.ObjectCount(), objects);
    EXPECT_TRUE(gen->generated());
}

// What the level loader asks of a generator before it builds: every picture, of the map's size,
// every root template, a tile template for each colour. Generate itself builds from less.
TEST_F(MapGeneratorTest, CheckInputNamesEachFieldALevelMustSet) {
    gen->Point_Island = Picture({{Mark(0.1f)}});  // 1 x 1, the map is 3 x 1
    gen->Point_Competitors = Picture({{kNone, kNone, kNone}});
    gen->Map_Texture = Picture({{kPlot, kSea, kSea}});
    gen->Arrange_Islands = Picture({{kNone, kNone, kNone}, {kNone, kNone, kNone}});  // 3 x 2
    gen->Parent_World = nullptr;
    gen->Map[1] = nullptr;
    std::vector<std::string> problems = gen->CheckInput();
    const std::vector<std::string> expected = {
        "field \"Point_Island\": the picture is 1 x 1 pixels; the marker pictures must be the size of "
        "Map_Texture (3 x 1)",
        "field \"Arrange_Islands\": the picture is 3 x 2 pixels; the marker pictures must be the size of "
        "Map_Texture (3 x 1)",
        "field \"Arrange_Bridges\": a marker picture is required, got null",
        "field \"Parent_World\": a template is required, got null",
        "field \"Map[1]\": a tile template is required for MapColors[1], got null",
    };
    EXPECT_EQ(problems, expected);
    EXPECT_FALSE(gen->generated()) << "checking builds nothing";

    gen->Arrange_Islands = Picture({{kNone, kNone, kNone}});
    gen->Arrange_Bridges = Picture({{kNone, kNone, kNone}});
    gen->Point_Island = Picture({{Mark(0.1f), kNone, kNone}});
    gen->Parent_World = gen->Parent_Water;
    gen->Map[1] = gen->Map[0];
    EXPECT_EQ(gen->CheckInput(), std::vector<std::string>{});
}

class Woken : public Behaviour<Woken> {
  public:
    bool awake = false;
    void Awake() override { awake = true; }
};

TEST_F(MapGeneratorTest, NothingWakesBeforeItsWorldIsSwitchedOn) {
    gen->Parent_World->SetActive(false);  // the level keeps its world asleep until set up
    gen->Map[0]->AddComponent<Woken>();   // on the plot template
    gen->Point_Island = Picture({{Mark(0.1f)}});
    gen->Map_Texture = Picture({{kPlot, kPlot}});
    gen->Arrange_Islands = Picture({{Mark(0.1f), kNone}});
    gen->Arrange_Bridges = Picture({{kNone, kNone}});
    gen->Generate();
    Woken* onIsland = gen->Tiles().at(0)->GetComponent<Woken>();
    Woken* loose = gen->Tiles().at(1)->GetComponent<Woken>();
    EXPECT_FALSE(onIsland->awake);
    EXPECT_TRUE(loose->awake);  // a plot of no island is a root of the scene
    // The generator's own stand is gone; the world root is a root of the scene.
    EXPECT_EQ(scene.Roots().size(), 3u);  // the generator, the world root, the loose plot
    GameObject* world = gen->WorldRoot();
    EXPECT_EQ(world->transform().parent(), nullptr);
    world->SetActive(true);
    EXPECT_TRUE(onIsland->awake);
}

// The same generator configured from content files: templates, pictures and a level.
TEST(MapGeneratorContent, BuildsTheWorldFromALevelFile) {
    testing::TempDir dir;
    auto save = [&](const std::string& name, std::vector<Rgba8> row) {
        Texture t(static_cast<int>(row.size()), 1);
        for (size_t x = 0; x < row.size(); ++x) t.SetPixel32(static_cast<int>(x), 0, row[x]);
        ASSERT_TRUE(SavePicture(t, (dir / name).string()));
    };
    save("islands.png", {Mark(0.05f), kNone, Mark(0.1f)});
    save("spawns.png", {Mark(0.05f), kNone, Mark(0.1f)});
    save("map.png", {kPlot, kBridge, kPlot});
    save("arrange_islands.png", {Mark(0.05f), kNone, Mark(0.1f)});
    save("arrange_bridges.png", {kNone, Mark(0.05f), kNone});
    dir.Write("level.json", R"({
      "templates": [
        { "name": "Water" }, { "name": "Bridges" }, { "name": "World" }, { "name": "Spawn" },
        { "name": "Island", "components": [ { "type": "Island" } ] },
        { "name": "Plot", "components": [ { "type": "Ground", "Types": 1 } ] },
        { "name": "Bridge", "components": [ { "type": "Bridge" } ], "children": [ { "name": "Locked" } ] }
      ],
      "objects": [ { "name": "Generator", "components": [ {
          "type": "MapGenerator",
          "Point_Island": "islands.png", "Point_Competitors": "spawns.png", "Map_Texture": "map.png",
          "Arrange_Islands": "arrange_islands.png", "Arrange_Bridges": "arrange_bridges.png",
          "MapColors": ["#00ff00", "#ff0000"], "Map": [ { "template": "Plot" }, { "template": "Bridge" } ],
          "Parent_Water": { "template": "Water" }, "Parent_Bridge": { "template": "Bridges" },
          "Parent_World": { "template": "World" }, "Parent_Island": { "template": "Island" },
          "Parent_Competitors": { "template": "Spawn" },
          "World": "Chain", "OffSet": 10, "OriginalPosition": [0, 0, 0], "Position": [0, 0, 0]
      } ] } ]
    })");
    ComponentRegistry registry;
    RegisterGameComponents(registry);
    ContentLibrary library(registry);
    Scene scene;
    LoadResult r = library.LoadLevel(dir.path(), scene);
    ASSERT_TRUE(r.ok()) << r.error;
    scene.RunStarts();  // the generator builds in Start

    GameObject* world = scene.Find("Chain");
    ASSERT_NE(world, nullptr);
    GameObject* home = scene.Find("Chain/Island 0");
    GameObject* next = scene.Find("Chain/Island 1");
    ASSERT_TRUE(home && next);
    Island* homeIsland = home->GetComponent<Island>();
    EXPECT_EQ(homeIsland->Mask, Layers::NameToLayer("Island 0"));
    ASSERT_TRUE(homeIsland->Bridge);
    EXPECT_EQ(homeIsland->Bridge->name(), "Bridge Island 0");
    EXPECT_EQ(homeIsland->Bridge->GetComponent<Bridge>()->Name, "ObjectChain1");
    EXPECT_NE(homeIsland->Bridge->transform().Find("Locked"), nullptr);
    ExpectNear(next->GetComponent<Island>()->Point_Competitors->transform().position(), {20, 0, 10});
    Ground* plot = next->GetComponentInChildren<Ground>();
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->Name, "ObjectChain2");
    EXPECT_EQ(plot->Types, Ground::Type::Stone);
    EXPECT_EQ(plot->gameObject().layer(), 13);
}

}  // namespace
}  // namespace bh
