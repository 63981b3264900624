// The market's selling spot is its whole yellow mat: standing anywhere on it, even at its corners
// and edges, sells; a step off it, beside the stall, does not.
#include <string>

#include <gtest/gtest.h>

#include "platform/app/SceneNames.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/Store.h"

#include "economy/Character.h"
#include "game/SaveKeys.h"
#include "support/DefaultLevel.h"
#include "world/MainGame.h"

namespace bh {
namespace {

TEST(MarketMat, EveryPointOfTheMatSellsAndBesideItNothingDoes) {
    testing::DefaultLevel level;
    level.store().SetInt(SaveKeys::LengthBrick(SaveKeys::Principal), 1000);
    level.Start(2);
    GameObject* mat =
        FindNamed(level.scene(), "Island 0/Plot Market/Unlocked/Market/Selling_Spot", 0, false).object;
    ASSERT_NE(mat, nullptr);
    const Vec3 size = mat->GetComponent<MeshRenderer>()->Size;
    const Vec3 centre = mat->transform().position();
    Character* player = level.game().PrincipalCharacter.Get();
    ASSERT_NE(player, nullptr);
    const Vec3 away = player->transform().position();
    // His feet at the point: a few moments there, then back to the spawn plot to end the visit.
    auto sellsAt = [&](float x, float z) {
        player->transform().SetPosition({centre.x + x, away.y, centre.z + z});
        const int before = player->LengthBricks;
        level.Frames(60);
        const bool sold = player->LengthBricks < before;
        player->transform().SetPosition(away);
        level.Frames(10);
        return sold;
    };
    const float hx = size.x / 2, hz = size.z / 2;
    const struct {
        const char* where;
        float x, z;
        bool sells;
    } points[] = {
        {"the middle", 0, 0, true},
        {"the near left corner", -hx + 0.05f, -hz + 0.05f, true},
        {"the near right corner", hx - 0.05f, -hz + 0.05f, true},
        {"the far left corner", -hx + 0.05f, hz - 0.05f, true},
        {"the far right corner", hx - 0.05f, hz - 0.05f, true},
        {"the near edge's middle", 0, -hz + 0.05f, true},
        {"beside the stall, a step left of the mat", -hx - 1.6f, 0, false},
        {"beside the stall, a step right of the mat", hx + 1.6f, 0, false},
    };
    for (const auto& p : points) EXPECT_EQ(sellsAt(p.x, p.z), p.sells) << p.where;
}

}  // namespace
}  // namespace bh
