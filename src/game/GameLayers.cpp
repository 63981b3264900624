/*
 * Fills the engine's layer name table and reads it back, so that an island number becomes a layer
 * through its name rather than by arithmetic.
 */
#include "game/GameLayers.h"

#include <string>

#include "platform/core/Layers.h"
#include "platform/physics/Physics.h"

namespace bh {

void GameLayers::Register() {
    Layers::SetName(Water, "Water");
    Layers::SetName(Character, "Character");
    Layers::SetName(Competitors, "Competitors");
    Layers::SetName(Logger, "Logger");
    Layers::SetName(Sculpture, "Sculpture");
    Layers::SetName(Soldier, "Soldier");
    // Index 26 would be "Island 14" (26 - 12), so the loop skips it and leaves it to Boss.
    for (int i = IslandBase; i < Layers::Count; ++i)
        if (i != Boss) Layers::SetName(i, "Island " + std::to_string(i - IslandBase));
    Layers::SetName(Boss, "Boss");
}

void GameLayers::SetCollisions(PhysicsWorld& physics) { physics.IgnoreLayerCollision(Soldier, Soldier); }

int GameLayers::IslandLayer(int number) {
    if (number < 0) return -1;
    return Layers::NameToLayer("Island " + std::to_string(number));
}

}  // namespace bh
