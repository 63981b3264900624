#include <gtest/gtest.h>

#include "platform/app/Frame.h"
#include "platform/core/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/render/FollowCamera.h"

namespace bh {
namespace {

TEST(FollowCamera, FindsThePlayersCommanderAndKeepsItInView) {
    Scene scene;
    // A rival is tagged "Player" too; only layer 8 is the player's commander.
    GameObject& rival = scene.CreateObject("Rival");
    rival.SetTag("Player");
    rival.SetLayer(Layers::Competitors);
    GameObject& commander = scene.CreateObject("Principal");
    commander.SetTag("Player");
    commander.SetLayer(Layers::Character);
    commander.transform().SetPosition({5, 0, 5});
    GameObject& cam = scene.CreateObject("Main Camera");
    cam.AddComponent<Camera>();
    auto& follow = cam.AddComponent<FollowCamera>();
    RunFrame(scene, 1.0 / 60);
    EXPECT_EQ(follow.Target.Get(), &commander);
    // From above and behind, looking at him: he is in the middle of the screen.
    Vec3 at = cam.transform().position();
    EXPECT_GT(at.y, commander.transform().position().y);
    EXPECT_LT(at.z, commander.transform().position().z);
    Vec3 screen = cam.GetComponent<Camera>()->WorldToScreenPoint(commander.transform().position());
    EXPECT_NEAR(screen.x, Camera::ScreenWidth() * 0.5f, 1.0f);
    EXPECT_NEAR(screen.y, Camera::ScreenHeight() * 0.5f, 1.0f);
    // He walks away; the camera eases after him and catches up.
    commander.transform().SetPosition({5, 0, 25});
    RunFrame(scene, 1.0 / 60);
    float gap = PlanarDistance(cam.transform().position(), commander.transform().position() + follow.Offset);
    EXPECT_GT(gap, 1.0f) << "eased, not snapped";
    for (int i = 0; i < 180; ++i) RunFrame(scene, 1.0 / 60);
    EXPECT_LT(PlanarDistance(cam.transform().position(), commander.transform().position() + follow.Offset),
              0.05f);
}

}  // namespace
}  // namespace bh
