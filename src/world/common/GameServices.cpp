/*
 * Keeps one GameServicesRef per scene as a scene service and turns names into enum values.
 * ProvideGameServices stores the ref, FindGameServices hands out a copy or an empty one, and
 * GameServicesRef::Get falls back on that lookup.
 */
#include "world/common/GameServices.h"

#include "platform/core/Scene.h"

namespace bh {

namespace {
struct GameServicesEntry : SceneService {
    GameServicesRef ref;
};
}  // namespace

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

GameServices* GameServicesRef::Get(const Scene& scene) {
    // A ref that still resolves skips the lookup; an empty one searches again at each call.
    if (!Get()) *this = FindGameServices(scene);
    return Get();
}

void ProvideGameServices(Scene& scene, Component& owner, GameServices& api) {
    auto* entry = scene.FindService<GameServicesEntry>();
    if (!entry) entry = &scene.AddService<GameServicesEntry>();
    // Providing again replaces the entry's ref.
    entry->ref = GameServicesRef(owner, &api);
}

GameServicesRef FindGameServices(const Scene& scene) {
    auto* entry = scene.FindService<GameServicesEntry>();
    return entry ? entry->ref : GameServicesRef{};
}

}  // namespace bh
