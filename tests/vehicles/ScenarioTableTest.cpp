// The scenario table: the stored "Attack Scenario" and "Escape Scenario" values as rows, and a
// test-only vehicle that a row of its own launches on the default level.
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/store/Store.h"

#include "game/SaveKeys.h"
#include "game/VehicleScenarios.h"
#include "presentation/MainCamera.h"
#include "support/DefaultLevel.h"
#include "world/MainGame.h"

namespace bh {
namespace {

using enum ScenarioKey;

TEST(ScenarioTable, EveryStoredValueHasItsRowAndAttacksCycleThroughTheFourVehicles) {
    testing::DefaultLevel level;  // the game's folders have registered their rows
    struct Case {
        ScenarioKey key;
        int value;
        std::string_view vehicle, scene;
        int next;
        bool towerShot;
    };
    for (const Case& c :
         {Case{Attack, 0, "Cannon", "", 1, false}, Case{Attack, 1, "Jeep", "", 2, false},
          Case{Attack, 2, "Tank", "", 3, false}, Case{Attack, 3, "FighterAircraft", "", 0, false},
          Case{Escape, 0, "", "Destroy", -1, false}, Case{Escape, 1, "Helicopter", "Helicopter", -1, false},
          Case{Escape, 2, "Jetski", "Jetski", -1, false}, Case{Escape, 3, "Boat", "Boat", -1, false},
          Case{Escape, 4, "", "Destroy", -1, true}}) {
        SCOPED_TRACE(std::string(ScenarioSaveKey(c.key)) + " " + std::to_string(c.value));
        const VehicleScenario* row = FindScenario(c.key, c.value);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Vehicle, c.vehicle);
        EXPECT_EQ(row->Scene, c.scene);
        EXPECT_EQ(row->Next, c.next);
        EXPECT_EQ(row->TowerShot, c.towerShot);
    }
    for (int value : {-1, 4, 5})
        EXPECT_EQ(FindScenario(Attack, value), nullptr) << "an attack value without a vehicle sends none";
    EXPECT_EQ(FindScenario(Escape, 5), nullptr);
    EXPECT_EQ(ScenarioSaveKey(Attack), "Attack Scenario");
    EXPECT_EQ(ScenarioSaveKey(Escape), "Escape Scenario");
}

// A vehicle that only remembers its orders: what a new vehicle class needs to be launched.
class DummyVehicle : public Behaviour<DummyVehicle>, public ScenarioVehicle {
  public:
    void SetData(const VehicleOrders& Orders) override {
        Given = Orders;
        ++Calls;
    }
    VehicleOrders Given;
    int Calls = 0;
};

TEST(ScenarioTable, ADummyVehicleIsLaunchedByItsOwnRowWithItsOrdersFramedAndTheCounterMovesOn) {
    // Its row: sent by "Attack Scenario" 70, framed the way the camera frames a tank half a second
    // after it is made.
    const VehicleScenario row{.Key = Attack,
                              .Value = 70,
                              .Vehicle = "DummyVehicle",
                              .Next = 71,
                              .Camera = CameraKind::Tank,
                              .CameraMove = {.Delay = 0.5f, .Look = true}};
    RegisterVehicleScenarios(std::span(&row, 1));
    ASSERT_NE(FindScenario(Attack, 70), nullptr);

    testing::DefaultLevel level;
    level.Start(2);
    Scene& scene = level.scene();
    Store& store = level.store();
    GameObject& original = scene.CreateObject("DummyVehicle");  // takes no steps: a template as it is
    original.AddComponent<DummyVehicle>();
    GameObject& other = scene.CreateObject("Tank");
    other.SetActive(false);
    const std::vector<Handle<GameObject>> templates{&other, &original};
    GameObject* rival = &scene.CreateObject("Rival");
    const VehicleOrders orders{.Captain = rival, .PlayerPrincipal = level.game().Principal()};

    GameObject* vehicle =
        LaunchScenario(scene, store, *FindScenario(Attack, 70), templates, Vec3{3, 0, -4}, orders);
    ASSERT_NE(vehicle, nullptr);
    EXPECT_NE(vehicle, &original) << "a copy is launched, the template stays";
    EXPECT_EQ(vehicle->transform().position(), (Vec3{3, 0, -4}));
    auto* dummy = vehicle->GetComponent<DummyVehicle>();
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->Calls, 1);
    EXPECT_EQ(dummy->Given.Captain.Get(), rival);
    EXPECT_EQ(dummy->Given.PlayerPrincipal.Get(), level.game().Principal());
    EXPECT_EQ(store.GetInt(SaveKeys::AttackScenario), 71);
    // The camera frames it by its row's kind once the delay is over.
    auto* camera = scene.FindObjectOfType<MainCamera>(true);
    ASSERT_NE(camera, nullptr);
    level.Frames(15);
    EXPECT_NE(camera->CameraFollows(), vehicle) << "not before its delay";
    level.Frames(30);
    EXPECT_EQ(camera->CameraFollows(), vehicle);
    EXPECT_TRUE(camera->Follows(CameraKind::Tank));
    // A vehicle gone before its framing starts takes the request with it.
    store.SetInt(SaveKeys::AttackScenario, 70);
    GameObject* second = LaunchScenario(scene, store, *FindScenario(Attack, 70), templates, Vec3{}, orders);
    ASSERT_NE(second, nullptr);
    scene.Destroy(second);
    level.Frames(45);
    EXPECT_EQ(camera->CameraFollows(), vehicle);

    // Without its template nothing is made and the counter stays.
    store.SetInt(SaveKeys::AttackScenario, 70);
    EXPECT_EQ(
        LaunchScenario(scene, store, *FindScenario(Attack, 70), std::span(&templates[0], 1), Vec3{}, orders),
        nullptr);
    EXPECT_EQ(store.GetInt(SaveKeys::AttackScenario), 70);
    // A row that sends no vehicle (an escape that ends on the spot) makes nothing either.
    EXPECT_EQ(LaunchScenario(scene, store, *FindScenario(Escape, 0), templates, Vec3{}, orders), nullptr);
}

}  // namespace
}  // namespace bh
