/*
 * Keeps the layer names in one table, built on first use with the engine's four names, and looks
 * them up by index or name.
 */
#include "platform/core/Layers.h"

#include <array>

namespace bh {

namespace {
std::array<std::string, Layers::Count>& Table() {
    static std::array<std::string, Layers::Count> table = [] {
        std::array<std::string, Layers::Count> t;
        t[Layers::Default] = "Default";
        t[Layers::TransparentFX] = "TransparentFX";
        t[Layers::IgnoreRaycast] = "Ignore Raycast";
        t[Layers::UI] = "UI";
        return t;
    }();
    return table;
}
}  // namespace

void Layers::SetName(int layer, std::string_view name) {
    if (layer < 0 || layer >= Count || name.empty()) return;
    Table()[layer] = std::string(name);
}

int Layers::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so without this an empty name would match the first of
    // them, index 3 at start-up.
    if (name.empty()) return -1;
    const auto& t = Table();
    for (int i = 0; i < Count; ++i)
        if (t[i] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= Count) return {};
    return Table()[layer];
}

}  // namespace bh
