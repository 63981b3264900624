#pragma once
// A stand-in level made in code, for the rendering benchmark: a chain of islands of box tiles in the owners'
// colours joined by bridges, water, towers, stones, soldiers, the player's commander (tagged "Player", layer
// 8, walking by the stick) and a HUD with counters, a progress bar, a button and floating texts. It uses
// engine components only, on the game's layers (it names them: GameLayers::Register).

namespace bh {

class Scene;

struct ShowcaseDef {
    int Islands = 4;
    int IslandRadius = 7;  // tiles from the centre to the shore
    int SoldiersPerIsland = 24;
    bool Hud = true;
};

void BuildShowcase(Scene& scene, const ShowcaseDef& def = {});

}  // namespace bh
