/*
 * Lets code ask who a commander is without knowing its class. Each class registers a viewer
 * function for its layer, and ViewCommander picks the function by the object's layer;
 * FindCommander and VisitorOf build on that. An object on a layer without a viewer gives an empty
 * result.
 */
#include "game/Commanders.h"

#include <array>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace bh {

namespace {
constexpr int kLayers = 32;
// Built on first use, so a registration made during static initialisation finds the table ready.
std::array<CommanderViewer, kLayers>& Viewers() {
    static std::array<CommanderViewer, kLayers> viewers{};
    return viewers;
}
}  // namespace

void RegisterCommanderViewer(int layer, CommanderViewer viewer) {
    if (layer < 0 || layer >= kLayers || !viewer) {
        log::Once("commander-layer", log::Level::Error,
                  "commander registered on layer " + std::to_string(layer) + ", outside 0..31");
        return;
    }
    CommanderViewer& slot = Viewers()[static_cast<size_t>(layer)];
    if (slot && slot != viewer)
        log::Once("commander-layer-twice", log::Level::Error,
                  "two commander classes registered on layer " + std::to_string(layer));
    // The later registration wins; registering the same viewer again is silent.
    slot = viewer;
}

std::optional<CommanderView> ViewCommander(GameObject& o) {
    int layer = o.layer();
    if (layer < 0 || layer >= kLayers) return std::nullopt;
    CommanderViewer viewer = Viewers()[static_cast<size_t>(layer)];
    return viewer ? viewer(o) : std::nullopt;
}

std::optional<CommanderView> FindCommander(const Scene& scene, std::string_view ownerName) {
    // Stops at the first match, so a viewer that returns a view must also set its Name.
    for (GameObject* o : scene.FindGameObjectsWithTag("Player"))
        if (auto v = ViewCommander(*o); v && *v->Name == ownerName) return v;
    return std::nullopt;
}

Visitor VisitorOf(GameObject& o) {
    if (!o.CompareTag("Player")) return Visitor::None;
    auto commander = ViewCommander(o);
    if (!commander) return Visitor::None;
    if (commander->Kind == CommanderKind::Principal) return Visitor::Player;
    if (commander->Kind == CommanderKind::Competitor) return Visitor::Rival;
    return Visitor::None;
}

void ParkBricks(GameObject* holder, GameObject* point) {
    if (!holder || !point) return;
    // Parented first, because the local values below are relative to the new parent.
    holder->transform().SetParent(point, false);
    holder->transform().SetLocalPosition({});
    holder->transform().SetLocalRotation(Quat::Identity());
    holder->transform().SetLocalScale({1, 1, 1});
}

}  // namespace bh
