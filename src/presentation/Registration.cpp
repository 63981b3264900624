/*
 * Registers the camera rig under the name content files use and gives the ranges of its number
 * fields, finding the Vec3 ones by type in the rig's own field list.
 */
#include "presentation/Registration.h"

#include <limits>
#include <tuple>
#include <type_traits>

#include "platform/content/ComponentRegistry.h"

#include "presentation/MainCamera.h"

namespace bh {

void RegisterPresentationComponents(ComponentRegistry& registry) {
    registry.Register<MainCamera>("MainCamera");
    constexpr double kAnyInt = std::numeric_limits<int>::max();
    constexpr double kFar = 10'000;
    // -kAnyInt - 1 is the lowest int, which a double holds exactly, so both masks admit every bit
    // pattern, -1 included.
    registry.SetRanges({
        {"MainCamera", "Everthing_Mask", -kAnyInt - 1, kAnyInt},
        {"MainCamera", "UI_Mask", -kAnyInt - 1, kAnyInt},
        {"MainCamera", "WideScreenOffSet", 0.2, 2},
        {"MainCamera", "IslandMargin", 0, 1000},
    });
    // Every offset of the rig (its Vec3 fields), however many kinds it frames.
    std::apply(
        [&](auto... f) {
            auto one = [&](auto field) {
                using M = std::remove_cvref_t<decltype(std::declval<MainCamera&>().*(field.member))>;
                // Decided at compile time for each field, so a Vec3 added to Fields() gets its
                // range with no change here.
                if constexpr (std::is_same_v<M, Vec3>)
                    registry.SetRange("MainCamera", field.name, -kFar, kFar);
            };
            (one(f), ...);
        },
        MainCamera::Fields());
}

}  // namespace bh
