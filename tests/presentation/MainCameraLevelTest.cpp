// The camera director on the default level: the level's rig carries it, the controller holds it,
// and it follows the player's own commander although every rival is tagged "Player" as well.
#include <gtest/gtest.h>

#include "platform/core/Camera.h"
#include "platform/core/Scene.h"

#include "presentation/MainCamera.h"
#include "support/DefaultLevel.h"
#include "world/MainGame.h"
#include "world/common/GameLayers.h"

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

    // He is in the middle of the view, and stays there as he walks.
    level.Script("goto \"Island 0/Plot Market/Unlocked/Market\" 3");
    level.Frames(180);
    Vec3 screen = cam->Camera->WorldToScreenPoint(principal->transform().position());
    EXPECT_NEAR(screen.x / Camera::ScreenWidth(), 0.5f, 0.05f);
    EXPECT_NEAR(screen.y / Camera::ScreenHeight(), 0.5f, 0.05f);
}

}  // namespace
}  // namespace bh
