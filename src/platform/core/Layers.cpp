#include "platform/core/Layers.h"

#include <array>

namespace bh {

namespace {
const std::array<std::string, Layers::Count>& Table() {
    static const std::array<std::string, Layers::Count> table = [] {
        std::array<std::string, Layers::Count> t;
        t[0] = "Default";
        t[1] = "TransparentFX";
        t[2] = "Ignore Raycast";
        t[Layers::Water] = "Water";
        t[5] = "UI";
        t[Layers::Character] = "Character";
        t[Layers::Competitors] = "Competitors";
        t[Layers::Logger] = "Logger";
        for (int i = Layers::IslandBase; i < Layers::Count; ++i)
            t[i] = "Island " + std::to_string(i - Layers::IslandBase);
        t[Layers::Boss] = "Boss";
        return t;
    }();
    return table;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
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

int Layers::IslandLayer(int number) {
    if (number < 0) return -1;
    return NameToLayer("Island " + std::to_string(number));
}

}  // namespace bh
