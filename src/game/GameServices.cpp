#include "game/GameServices.h"

#include "platform/core/Scene.h"

namespace bh {

std::optional<Envirenement> EnvirenementByName(std::string_view text) {
    if (text == "World") return Envirenement::World;
    if (text == "Screen") return Envirenement::Screen;
    return std::nullopt;
}

std::optional<CollectKind> CollectKindByName(std::string_view text) {
    if (text == "Coins") return CollectKind::Coins;
    if (text == "Diamond") return CollectKind::Diamond;
    return std::nullopt;
}

}  // namespace bh
