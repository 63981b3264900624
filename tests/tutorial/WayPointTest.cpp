// The guide marker on the default level: over its goal while the goal is on the screen, pinned to
// the screen's edge with its arrow and the whole distance once it is not, and only ever one.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Camera.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"

#include "support/DefaultLevel.h"
#include "tutorial/WayPoint.h"
#include "world/MainGame.h"

namespace bh {
namespace {

// Checks the guide marker's place, arrow, text and count against values worked out from the
// camera, the screen size and the player's position. SetUp starts the level and keeps pointers
// into it. A test then asks ManageWayPoint for a marker, runs a frame so that the marker can place
// itself, and reads it through the small helpers. The helpers start from CurrentWayPoint on each
// call, so they follow a replaced marker, but they need one to be shown.
class GuideMarker : public ::testing::Test {
  protected:
    testing::DefaultLevel level;
    WayPoints* guide = nullptr;
    GameObject* player = nullptr;
    Camera* camera = nullptr;

    void SetUp() override {
        level.Start(30);
        guide = FindWayPoints(level.scene()).Get();
        player = level.game().Principal();
        camera = Camera::Main(level.scene());
        // A fatal failure in SetUp keeps the test body from running, so the tests use these three
        // pointers without checking them again.
        ASSERT_NE(guide, nullptr);
        ASSERT_NE(player, nullptr);
        ASSERT_NE(camera, nullptr);
    }
    // A goal at a point of the world.
    GameObject& GoalAt(Vec3 at) {
        GameObject& goal = level.scene().CreateObject("Goal");
        goal.transform().SetPosition(at);
        return goal;
    }
    WayPoint& Marker() { return *guide->CurrentWayPoint()->GetComponent<WayPoint>(); }
    Vec2 MarkerAt() { return guide->CurrentWayPoint()->GetComponent<RectTransform>()->screenPosition(); }
    // Half the drawn width and height, the distance a pinned marker keeps from the edge: a marker
    // 80 wide stands 40 in from the left.
    Vec2 Margins() {
        ScreenRect r = Marker().Default_WayPoint->GetComponent<RectTransform>()->screenRect();
        return {r.width * 0.5f, r.height * 0.5f};
    }
    std::string Distance() { return Marker().TextDistance->GetComponent<Text>()->Value; }
};

TEST_F(GuideMarker, OverAGoalOnTheScreenWithoutItsArrow) {
    const Vec3 at = player->transform().position() + Vec3{3, 0, 2};
    guide->ManageWayPoint(WayPointType::Market, GoalAt(at));
    level.Frames(1);
    const Vec3 screen = camera->WorldToScreenPoint(at);
    // The offset is scaled with the interface before it is added to the camera's point: at a scale
    // of 2, an offset of 10 moves the marker by 20.
    const Vec2 offset = Marker().OffSet * UiScale();
    EXPECT_NEAR(MarkerAt().x, screen.x + offset.x, 1.0f);
    EXPECT_NEAR(MarkerAt().y, screen.y + offset.y, 1.0f);
    EXPECT_FALSE(Marker().OffScreen());
    EXPECT_EQ(Marker().IMG_WayPoint->GetComponent<Image>()->Sprite, Marker().WayPoint_Market);
}

TEST_F(GuideMarker, AGoalOffTheScreenPinsItToTheEdgeWithTheArrowTowardItAndTheWholeDistance) {
    const Vec3 from = player->transform().position();
    const float w = static_cast<float>(Camera::ScreenWidth()), h = static_cast<float>(Camera::ScreenHeight());
    const struct {
        const char* where;
        Vec3 offset;  // from the player
        float arrow;  // the arrow's turn on the screen, counter-clockwise from up
        char edge;    // l, r, t, b
    } cases[] = {
        {"far to the right", {150, 0, 0}, -90, 'r'},
        {"far to the left", {-150, 0, 0}, 90, 'l'},
        {"far ahead", {0, 0, 400}, 0, 't'},
        {"straight behind the camera", {0, 0, -120}, 180, 'b'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const Vec3 at = from + c.offset;
        guide->ManageWayPoint(WayPointType::Bridge, GoalAt(at));
        level.Frames(1);
        ASSERT_TRUE(Marker().OffScreen());
        const Vec2 m = Margins(), p = Marker().Position;
        switch (c.edge) {
            case 'l':
                EXPECT_FLOAT_EQ(p.x, m.x);
                break;
            case 'r':
                EXPECT_FLOAT_EQ(p.x, w - m.x);
                break;
            case 't':
                EXPECT_FLOAT_EQ(p.y, h - m.y);
                break;
            case 'b':
                EXPECT_FLOAT_EQ(p.y, m.y);
                break;
        }
        EXPECT_EQ(Distance(), std::to_string(static_cast<int>(PlanarDistance(at, from))) + " m");
        float turn = Marker().Direction->transform().localEulerAngles().z;
        if (turn > 180) turn -= 360;
        EXPECT_NEAR(std::fabs(std::remainder(turn - c.arrow, 360.0f)), 0.0f, 1.0f) << turn;
    }
}

// A goal still on the screen, close to its edge: the badge is held inside the screen by its margins
// but shows no arrow (the arrow says "off the screen", and it is not).
TEST_F(GuideMarker, AGoalNearTheEdgeButOnTheScreenHasNoArrow) {
    const float w = static_cast<float>(Camera::ScreenWidth());
    const Vec3 from = player->transform().position();
    // Step out to the right until the goal's screen point lies inside the margin but on the screen.
    Vec3 at = from;
    for (float dx = 0; dx < 60; dx += 0.25f) {
        const Vec3 p = camera->WorldToScreenPoint(from + Vec3{dx, 0, 0});
        if (p.x > w - 20 && p.x < w - 2) {
            at = from + Vec3{dx, 0, 0};
            break;
        }
    }
    ASSERT_NE(at.x, from.x) << "no point near the right edge";
    guide->ManageWayPoint(WayPointType::Ground, GoalAt(at));
    level.Frames(1);
    EXPECT_LT(Marker().Position.x, w - 20) << "held inside the margins";
    EXPECT_FALSE(Marker().OffScreen());
}

// A panel (the tutorial's, a purchase, a result) hides the marker, which comes back with the goal
// unchanged once the panel is gone.
TEST_F(GuideMarker, ItHidesWhileAPanelShows) {
    guide->ManageWayPoint(WayPointType::Bridge, GoalAt(player->transform().position() + Vec3{150, 0, 0}));
    level.Frames(1);
    ASSERT_TRUE(Marker().OffScreen());
    GameObject& panel = *level.game().PanelPurchaseSoldiers;
    panel.SetActive(true);
    level.Frames(1);
    EXPECT_FALSE(Marker().Badge->activeSelf());
    EXPECT_FALSE(Marker().OffScreen()) << "no arrow over the panel either";
    panel.SetActive(false);
    level.Frames(1);
    EXPECT_TRUE(Marker().Badge->activeSelf());
    EXPECT_TRUE(Marker().OffScreen());
}

TEST_F(GuideMarker, ANewRequestReplacesTheMarkerAndRemovingLeavesNone) {
    guide->ManageWayPoint(WayPointType::Stone, GoalAt({0, 0, 0}));
    // Kept only to compare addresses; the object itself is not used after the second request.
    GameObject* first = guide->CurrentWayPoint();
    guide->ManageWayPoint(WayPointType::Tower, GoalAt({10, 0, 0}));
    level.Frames(1);
    EXPECT_NE(guide->CurrentWayPoint(), first);
    EXPECT_EQ(level.scene().FindObjectsOfType<WayPoint>(true).size(), 1u);
    guide->DestroyWayPoint();
    level.Frames(1);
    EXPECT_EQ(guide->CurrentWayPoint(), nullptr);
    EXPECT_TRUE(level.scene().FindObjectsOfType<WayPoint>(true).empty());
    guide->DestroyWayPoint();  // none shown: nothing happens
}

}  // namespace
}  // namespace bh
