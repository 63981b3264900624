// Where a beaten rival's helicopter lands: the first unlocked plain plot of its island, in plot
// order, 20 to 30 (planar, both ends included) from the rival.
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/store/Store.h"

#include "economy/Ground.h"
#include "game/SaveKeys.h"
#include "rivals/Competitors.h"
#include "support/DefaultLevel.h"

namespace bh {
namespace {

TEST(EscapeLanding, TheFirstUnlockedPlainPlotTwentyToThirtyAwayInPlotOrder) {
    testing::DefaultLevel level;  // its store; the plots are made here, held inactive
    Scene& scene = level.scene();
    Store& store = level.store();
    struct Plot {
        const char* name;
        Ground::Type type;
        bool bought;
        float x;  // from the rival at the origin (with a height that does not count)
    };
    struct Case {
        const char* name;
        std::vector<Plot> plots;
        std::optional<float> lands;  // the x of the plot it lands on; none: no spot
    };
    const Case cases[] = {
        {"just short and just beyond",
         {{"a", Ground::Type::Normal, true, 19.9f}, {"b", Ground::Type::Normal, true, 30.1f}},
         std::nullopt},
        {"exactly 20", {{"a", Ground::Type::Normal, true, 19.9f}, {"b", Ground::Type::Normal, true, 20}}, 20},
        {"exactly 30", {{"a", Ground::Type::Normal, true, 30}}, 30},
        {"the first in plot order, not the nearest",
         {{"a", Ground::Type::Normal, true, 28}, {"b", Ground::Type::Normal, true, 22}},
         28},
        {"only a plain plot that is bought",
         {{"a", Ground::Type::Tower, true, 25},
          {"b", Ground::Type::Stone, true, 25},
          {"c", Ground::Type::Normal, false, 25},
          {"d", Ground::Type::Normal, true, 26}},
         26},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& islandObject = scene.CreateObject("Island", nullptr, false);
        Island& island = islandObject.AddComponent<Island>();
        for (const Plot& p : c.plots) {
            const std::string name = std::string(p.name) + std::to_string(++n);
            GameObject& o = scene.CreateObject(name, &islandObject, false);
            o.transform().SetPosition({p.x, 3, 0});
            Ground& g = o.AddComponent<Ground>();
            g.Name = name;
            g.Types = p.type;
            island.ListGrounds.push_back(&g);
            store.SetString(SaveKeys::GroundState(name), p.bought ? SaveFlags::Unlocked : SaveFlags::Locked);
        }
        const std::optional<Vec3> spot = Competitors::LandingSpot(island, store, {0, 0, 0});
        ASSERT_EQ(spot.has_value(), c.lands.has_value());
        if (spot) {
            EXPECT_FLOAT_EQ(spot->x, *c.lands);
        }
    }
}

}  // namespace
}  // namespace bh
