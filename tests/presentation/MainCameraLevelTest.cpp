// The camera director on the default level: the level's rig carries it, the controller holds it,
// and it follows the player's own commander although every rival is tagged "Player" as well.
#include <algorithm>
#include <string>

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
    // A second's walk from the spawn, which keeps him well inside the island's outer plots.
    level.host().SetStick(0.7f, 0.7f);
    for (int i = 0; i < 60; ++i) {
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

// By the shore the camera keeps to the island: with him on the nearest plots, the foot of the screen
// still shows the island's near edge, not the sea beyond it, and he stays on the screen.
TEST(MainCameraOnTheDefaultLevel, ByTheShoreTheViewKeepsToTheIsland) {
    struct Screen {
        int w, h;
    };
    const int w0 = Camera::ScreenWidth(), h0 = Camera::ScreenHeight();
    for (Screen s : {Screen{540, 960}, Screen{1280, 720}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Camera::SetScreenSize(s.w, s.h);
        testing::DefaultLevel level;
        level.Start(2);
        Island* home = level.game().Islands()[0]->GetComponent<Island>();
        float minX = 1e30f, maxX = -1e30f, minZ = 1e30f;
        for (size_t i = 0; i < home->PlotCount(); ++i) {
            const Vec3 p = home->PlotAt(i)->Object->transform().position();
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z);
        }
        auto* cam = level.scene().FindObjectOfType<MainCamera>();
        ASSERT_NE(cam, nullptr);
        GameObject* principal = level.game().Principal();
        // On the middle plot of the near row, then on its corner plot.
        for (float x : {(minX + maxX) * 0.5f, minX}) {
            principal->transform().SetPosition({x, 0, minZ});
            level.Frames(240);
            const Vec3 him = cam->Camera->WorldToScreenPoint(principal->transform().position());
            EXPECT_GT(him.x, 0.0f);
            EXPECT_LT(him.x, static_cast<float>(s.w));
            EXPECT_GT(him.y, 0.0f);
            EXPECT_LT(him.y, static_cast<float>(s.h));
            // The ground at the middle of the screen's foot, a tenth of the way up.
            const Ray ray = cam->Camera->ScreenPointToRay({s.w * 0.5f, s.h * 0.1f});
            ASSERT_LT(ray.direction.y, 0.0f);
            const Vec3 ground = ray.GetPoint(-ray.origin.y / ray.direction.y);
            // The near row's plots reach half a plot (3.9) nearer than their centres, the beach to
            // some 6 more; framed on him, the foot of a tall screen lies 18 beyond, in the sea.
            EXPECT_GT(ground.z, minZ - 9.5f) << "the foot of the screen shows the sea, at x " << x;
        }
    }
    Camera::SetScreenSize(w0, h0);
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
