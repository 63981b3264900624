// The camera director on the default level: the level's rig carries it, the controller holds it,
// and it follows the player's own commander although every rival is tagged "Player" as well.
#include <algorithm>

#include <gtest/gtest.h>

#include "platform/app/SessionHost.h"
#include "platform/core/Camera.h"
#include "platform/core/Scene.h"

#include "economy/Ground.h"
#include "game/GameLayers.h"
#include "game/Island.h"
#include "presentation/MainCamera.h"
#include "support/DefaultLevel.h"
#include "war/Bridge.h"
#include "world/MainGame.h"

namespace bh {
namespace {

TEST(MainCameraOnTheDefaultLevel, FollowsThePlayersCommanderAndIsTheControllersCamera) {
    testing::DefaultLevel level;
    // A rival's body tagged "Player" that stands first in the scene: "the first object tagged
    // Player" would be it.
    GameObject& decoy = level.scene().CreateObject("Rival Decoy");
    decoy.SetTag("Player");
    decoy.SetLayer(GameLayers::Competitors);
    level.Start(2);
    Scene& scene = level.scene();
    GameObject* principal = level.game().Principal();
    ASSERT_NE(principal, nullptr);
    ASSERT_EQ(scene.FindWithTag("Player"), &decoy);

    auto* cam = scene.FindObjectOfType<MainCamera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(level.game().MainCamera.Get(), static_cast<CameraRequests*>(cam));
    EXPECT_EQ(cam->CameraFollows(), principal);
    EXPECT_EQ(Camera::Main(scene), cam->Camera.Get()) << "its camera draws the game";

    // He is in the middle of the view, and stays there as he walks; the rig glides after him and
    // never moves further in a frame than he does, so the view never jumps.
    Vec3 lastRig = cam->transform().position(), lastHim = principal->transform().position();
    float rigWidest = 0, hisWidest = 0;
    level.host().SetStick(0.7f, 0.7f);
    for (int i = 0; i < 240; ++i) {
        level.Frames(1);
        Vec3 rig = cam->transform().position(), him = principal->transform().position();
        rigWidest = std::max(rigWidest, Distance(lastRig, rig));
        hisWidest = std::max(hisWidest, Distance(lastHim, him));
        lastRig = rig;
        lastHim = him;
    }
    EXPECT_GT(rigWidest, 0.01f) << "it moved";
    EXPECT_LE(rigWidest, hisWidest + 1e-4f) << "a jump";
    level.host().SetStick(0, 0);
    level.Frames(180);
    Vec3 screen = cam->Camera->WorldToScreenPoint(principal->transform().position());
    EXPECT_NEAR(screen.x / Camera::ScreenWidth(), 0.5f, 0.05f);
    EXPECT_NEAR(screen.y / Camera::ScreenHeight(), 0.5f, 0.05f);
}

}  // namespace
}  // namespace bh

namespace bh {
namespace {

TEST(MainCameraOnTheDefaultLevel, ABlownUpBridgeIsFramedForThreeSecondsThenThePlayerAgain) {
    testing::DefaultLevel level;
    level.Start(2);
    auto* cam = level.scene().FindObjectOfType<MainCamera>();
    ASSERT_NE(cam, nullptr);
    GameObject* bridge = level.game().Islands()[0]->GetComponent<Island>()->Bridge.Get();
    ASSERT_NE(bridge, nullptr);
    bridge->GetComponent<Bridge>()->ExplodeBridge();
    level.Frames(2);
    EXPECT_EQ(cam->CameraFollows(), bridge);
    float before = Distance(cam->transform().position(), bridge->transform().position() + cam->OffSet);
    level.Frames(60);
    EXPECT_LT(Distance(cam->transform().position(), bridge->transform().position() + cam->OffSet), before)
        << "on its way to the bridge";
    level.Frames(60 * 2 - 10);
    EXPECT_EQ(cam->CameraFollows(), bridge);
    level.Frames(20);
    EXPECT_EQ(cam->CameraFollows(), level.game().Principal());
}

}  // namespace
}  // namespace bh
