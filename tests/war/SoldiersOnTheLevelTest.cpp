// The soldier templates on the default level: both sides wear their commanders' looks, the
// player's soldier meets the first bridge's deck for real (its trigger), which sends its defender
// running, and the duel ends with both gone and both counts one lower.
#include <gtest/gtest.h>

#include "platform/app/Frame.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/Store.h"

#include "economy/Character.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "game/WarServices.h"
#include "support/CountingWar.h"
#include "support/DefaultLevel.h"
#include "war/Bridge.h"
#include "war/EnemySoldiers.h"
#include "war/PrincipalSoldiers.h"
#include "world/MainGame.h"

namespace bh {
namespace {

constexpr const char* kBridge = "ObjectWorld0155";  // from the home island to island 1

TEST(SoldiersOnTheLevel, CrossTheFirstBridgeInTheirColoursAndDuel) {
    testing::DefaultLevel level;
    level.store().SetString(SaveKeys::BridgeState(kBridge), SaveFlags::Unlocked);
    level.store().SetString(SaveKeys::StatusBuilding(kBridge), SaveFlags::Complete);
    // Open for good, as during its war: no recount can lock it again under the soldiers.
    level.store().SetString(SaveKeys::BridgeUnlockedForever(kBridge), SaveFlags::True);
    level.store().SetString(SaveKeys::ActiveTutorial, SaveFlags::False);  // else the tutorial's look bars it
    level.Start(2);
    Scene& scene = level.scene();
    GameObject& flow = scene.CreateObject("War");
    auto& war = flow.AddComponent<testing::CountingWar>();
    war.Principal = war.Opponent = 1;
    WarServicesRef::Provide(scene, war, war);

    auto& islands = level.game().Level().Islands;
    GameObject* player = &level.game().PrincipalCharacter->gameObject();
    GameObject* rival = islands[1]->GetComponent<Island>()->Island_Owner.Get();
    ASSERT_NE(rival, nullptr);
    auto* content = scene.FindService<ContentService>();
    ASSERT_NE(content, nullptr);
    GameObject* tplSoldier = content->library().FindTemplate("Soldier Player");
    GameObject* tplDefender = content->library().FindTemplate("Soldier Enemy");
    ASSERT_NE(tplSoldier, nullptr);
    ASSERT_NE(tplDefender, nullptr);

    const Vec3 home = player->transform().position();
    const Vec3 bunker = rival->transform().position();
    auto& s = *scene.Instantiate(*tplSoldier, home, Quat{}).GetComponent<PrincipalSoldiers>();
    s.Captain = player;
    auto& d = *scene.Instantiate(*tplDefender, bunker, Quat{}).GetComponent<EnemySoldiers>();
    d.Captain = rival;
    Handle<GameObject> so = &s.gameObject(), de = &d.gameObject();
    s.StartRoutine(s.ManageDirection("Enemy", de, {}));
    d.StartRoutine(d.ManageDirection("Enemy", so));
    level.Frames(2);

    auto look = [](GameObject* o) {
        return o->transform().Find("Model/Body")->GetComponent<MeshRenderer>()->SharedMaterial.Get();
    };
    EXPECT_EQ(look(so.Get()), player->GetComponent<Character>()->Mesh_Material.Get());
    EXPECT_NE(look(de.Get()), look(so.Get())) << "the defender wears its rival's look";

    const Vec3 defenderAt = de->transform().position();
    int frames = 0;
    while (!s.CheckBridge && frames++ < 60 * 40) level.Frames(1);
    ASSERT_TRUE(s.CheckBridge) << "the soldier crossed the bridge's deck";
    EXPECT_LT(PlanarDistance(de->transform().position(), defenderAt), 0.01f)
        << "the defender waited till then";
    while ((so || de) && frames++ < 60 * 80) level.Frames(1);
    if (so && de)  // where the duel stalled, to see what stands between them
        ADD_FAILURE() << "left at x " << so->transform().position().x << " and "
                      << de->transform().position().x << ", path status "
                      << int(so->GetComponent<NavAgent>()->PathStatus());
    EXPECT_FALSE(so);
    EXPECT_FALSE(de);
    EXPECT_EQ(war.Principal, 0);
    EXPECT_EQ(war.Opponent, 0);
    EXPECT_EQ(war.Decisions, 1);
}

}  // namespace
}  // namespace bh
