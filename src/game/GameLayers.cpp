#include "game/GameLayers.h"

#include <string>

#include "platform/core/Layers.h"

namespace bh {

void GameLayers::Register() {
    Layers::SetName(Water, "Water");
    Layers::SetName(Character, "Character");
    Layers::SetName(Competitors, "Competitors");
    Layers::SetName(Logger, "Logger");
    Layers::SetName(Sculpture, "Sculpture");
    for (int i = IslandBase; i < Layers::Count; ++i)
        if (i != Boss) Layers::SetName(i, "Island " + std::to_string(i - IslandBase));
    Layers::SetName(Boss, "Boss");
}

int GameLayers::IslandLayer(int number) {
    if (number < 0) return -1;
    return Layers::NameToLayer("Island " + std::to_string(number));
}

}  // namespace bh
