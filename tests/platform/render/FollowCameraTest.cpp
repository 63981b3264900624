#include <gtest/gtest.h>

#include "platform/app/Frame.h"
#include "platform/core/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerFinder.h"
#include "platform/core/Scene.h"
#include "platform/render/FollowCamera.h"

namespace bh {
namespace {

TEST(FollowCamera, FindsThePlayersCommanderAndKeepsItInView) {
    Scene scene;
    GameObject& rival = scene.CreateObject("Rival");
    GameObject& commander = scene.CreateObject("Principal");
    commander.transform().SetPosition({5, 0, 5});
    GameObject& cam = scene.CreateObject("Main Camera");
    cam.AddComponent<Camera>();
    auto& follow = cam.AddComponent<FollowCamera>();
    // The game says who the player is; the camera asks only while it holds no one.
    int asked = 0;
    GameObject* answer = nullptr;
    scene.AddService<PlayerFinder>([&](Scene&) {
        ++asked;
        return answer;
    });
    RunFrame(scene, 1.0 / 60);
    EXPECT_FALSE(follow.Target) << "no player yet";
    answer = &commander;
    RunFrame(scene, 1.0 / 60);
    EXPECT_EQ(follow.Target.Get(), &commander);
    int askedOnce = asked;
    answer = &rival;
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
    EXPECT_EQ(asked, askedOnce) << "held, not searched for every frame";
    // Gone: the next answer is taken.
    scene.Destroy(&commander);
    RunFrame(scene, 1.0 / 60);
    RunFrame(scene, 1.0 / 60);
    EXPECT_EQ(follow.Target.Get(), &rival);
}

}  // namespace
}  // namespace bh
