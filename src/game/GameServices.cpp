/*
 * Matches texts to enum values exactly, case included; "None" is not an accepted text, so it gives
 * an empty result, not CollectKind::None.
 */
#include "game/GameServices.h"

#include "platform/core/Scene.h"

namespace bh {

std::optional<Environment> EnvironmentByName(std::string_view text) {
    if (text == "World") return Environment::World;
    if (text == "Screen") return Environment::Screen;
    return std::nullopt;
}

std::optional<CollectKind> CollectKindByName(std::string_view text) {
    if (text == "Coins") return CollectKind::Coins;
    if (text == "Diamond") return CollectKind::Diamond;
    return std::nullopt;
}

}  // namespace bh
