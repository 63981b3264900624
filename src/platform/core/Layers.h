#pragma once
// The project's layer table: names for the 32 layers of scene objects.
//
// The commanders and workers sit on fixed layers that the logic tests (8 the player's commander,
// 9 a rival, 10 a worker, 26 a boss). Each island's content sits on the layer named
// "Island " + its number, at index number + 12; an island's camera mask resolves through that
// name. Index 26 belongs to the boss, so "Island 14" has no layer.

#include <string>
#include <string_view>

namespace bh {

class Layers {
public:
    static constexpr int Default = 0;
    static constexpr int Water = 4;
    static constexpr int Character = 8;
    static constexpr int Competitors = 9;
    static constexpr int Logger = 10;
    static constexpr int Boss = 26;
    static constexpr int IslandBase = 12;
    static constexpr int Count = 32;

    // Index of the layer with that name, or -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    // The name of a layer; empty for an unnamed or out-of-range index.
    static std::string LayerToName(int layer);
    // Layer of the island with that number ("Island " + number), or -1 when there is none.
    static int IslandLayer(int number);
};

}  // namespace bh
