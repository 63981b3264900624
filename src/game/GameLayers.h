#pragma once
// The layers the game's logic tests. Commanders and workers sit on fixed layers (8 the player's
// commander, 9 a rival, 10 a worker, 26 a boss); a reward model's cubes on 7 (what the catapult
// aims at); soldiers on 11, whose bodies do not meet each
// other (nothing answers a soldier touching a soldier, and a war's crowd would make those pairs
// most of the physics step); each island's content sits on the layer named
// "Island " + its number, at index number + 12 (index 26 belongs to the boss, so "Island 14" has
// no layer). Content files name layers by these names.

namespace bh {

struct GameLayers {
    static constexpr int Water = 4;
    static constexpr int Character = 8;
    static constexpr int Competitors = 9;
    static constexpr int Logger = 10;
    static constexpr int Sculpture = 7;
    static constexpr int Soldier = 11;
    static constexpr int IslandBase = 12;
    static constexpr int Boss = 26;

    // Names the game's layers in the engine's table (platform/core/Layers.h). Runs with the
    // registration of the game's components (world/GameComponents.cpp); running it again is
    // harmless.
    static void Register();
    // The layer pairs whose bodies do not meet, set in a level's physics world.
    static void SetCollisions(class PhysicsWorld& physics);
    // Layer of the island with that number, or -1 when there is none.
    static int IslandLayer(int number);
};

}  // namespace bh
