#include <gtest/gtest.h>

#include "platform/content/ComponentRegistry.h"
#include "platform/core/Scene.h"

#include "economy/Character.h"
#include "game/Commanders.h"
#include "game/GameLayers.h"
#include "game/OwnerColors.h"
#include "rivals/Competitors.h"
#include "war/Boss.h"
#include "world/GameComponents.h"

namespace bh {
namespace {

// One commander of each kind, tagged "Player" on its layer, as the game creates them.
struct ThreeCommanders : ::testing::Test {
    Scene scene;
    Material player{}, rival{}, boss{};
    GameObject& playerObject = Commander("Player", GameLayers::Character);
    GameObject& rivalObject = Commander("Rival", GameLayers::Competitors);
    GameObject& bossObject = Commander("Boss", GameLayers::Boss);

    static void SetUpTestSuite() {
        ComponentRegistry registry;
        RegisterGameComponents(registry);  // the folders register their commanders here
    }
    GameObject& Commander(const char* name, int layer) {
        GameObject& o = scene.CreateObject(name);
        o.SetTag("Player");
        o.SetLayer(layer);
        return o;
    }
    void SetUp() override {
        auto& p = playerObject.AddComponent<Character>();
        p.Name = "Principal";
        p.Original_Material = &player;
        auto& r = rivalObject.AddComponent<Competitors>();
        r.Name = "CompetitorsWorld011";
        r.Original_Material = &rival;
        r.Money = 7;
        auto& b = bossObject.AddComponent<Boss>();
        b.Name = "CompetitorsWorld013";
        b.Original_Material = &boss;
    }
};

TEST_F(ThreeCommanders, EachLayerGivesItsKindAndPointsIntoTheCommander) {
    struct Case {
        GameObject* object;
        CommanderKind kind;
        Material* owner;
        bool economy;
    };
    for (const Case& c : {Case{&playerObject, CommanderKind::Principal, &player, true},
                          Case{&rivalObject, CommanderKind::Competitor, &rival, true},
                          Case{&bossObject, CommanderKind::Boss, &boss, false}}) {
        SCOPED_TRACE(c.object->name());
        auto view = ViewCommander(*c.object);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->Kind, c.kind);
        EXPECT_EQ(view->Object, c.object);
        EXPECT_EQ(view->OwnerMaterial(), c.owner);
        EXPECT_EQ(view->Money != nullptr, c.economy) << "a boss keeps no money";
        // A change through the view is a change of the commander.
        *view->Name = "Renamed";
        EXPECT_EQ(FindCommander(scene, "Renamed")->Object, c.object);
        *view->Name = "Again";
    }
}

TEST_F(ThreeCommanders, TheViewChargesTheRivalsOwnStack) {
    auto view = ViewCommander(rivalObject);
    ASSERT_TRUE(view && view->LengthBricks);
    view->ChargeBrick(10);
    view->ChargeBrick(-3);
    EXPECT_EQ(rivalObject.GetComponent<Competitors>()->LengthBricks, 7);
    ViewCommander(bossObject)->ChargeBrick(10);  // a boss carries nothing: no effect, no crash
}

TEST_F(ThreeCommanders, OwnersAreFoundByNameAndOthersAreNoCommander) {
    EXPECT_EQ(OwnerMaterial(scene, "Principal"), &player);
    EXPECT_EQ(OwnerMaterial(scene, "CompetitorsWorld011"), &rival);
    EXPECT_EQ(OwnerMaterial(scene, "CompetitorsWorld013"), &boss);
    EXPECT_EQ(OwnerMaterial(scene, "CompetitorsWorld012"), nullptr);
    EXPECT_EQ(OwnerMaterial(scene, ""), nullptr);

    // A commander class on the wrong layer, an object on a commander layer without its class, an
    // untagged commander: none of them is a commander anyone owns things by.
    GameObject& misplaced = Commander("Misplaced", GameLayers::Competitors);
    misplaced.AddComponent<Character>().Name = "Misplaced";
    EXPECT_FALSE(ViewCommander(misplaced));
    EXPECT_FALSE(ViewCommander(Commander("Empty", GameLayers::Character)));
    EXPECT_FALSE(ViewCommander(Commander("Plot", 0)));
    playerObject.SetTag("Untagged");
    EXPECT_EQ(OwnerMaterial(scene, "Principal"), nullptr);
}

}  // namespace
}  // namespace bh
