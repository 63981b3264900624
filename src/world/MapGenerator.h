#pragma once
// Lays a level out from marker pictures: island roots, the commanders' spawn points, and a grid
// of tiles (ground plots, bridges, water) parented to their islands, named, layered and linked.
//
// Pictures are read with (0, 0) at the bottom left, rows outer, columns inner. A marker's number
// is its alpha x 10 cut to a whole number, so 0.25 and 0.2 both mean island 2. The grid rule of
// every pass: at the start of each row x = OriginalPosition.x and z grows by OffSet; after each
// column x grows by OffSet; y stays. The cell at row r, column c of a pass that starts from the
// running position (x0, y0, z0) lies at (OriginalPosition.x + c * OffSet, y0, z0 + (r + 1) * OffSet).

#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Texture.h"

namespace bh {

class MapGenerator : public Behaviour<MapGenerator> {
  public:
    // ---- editor-set ----
    Handle<Texture> Point_Island;       // island roots and their numbers
    Handle<Texture> Point_Competitors;  // spawn points, by island number
    Handle<Texture> Map_Texture;        // the tile map: a colour per tile template
    Handle<Texture> Arrange_Islands;    // island number of each ground tile
    Handle<Texture> Arrange_Bridges;    // island number of each bridge tile
    std::vector<Color> MapColors;
    std::vector<Handle<GameObject>> Map;  // tile template for each entry of MapColors
    Handle<GameObject> Parent_Water;
    Handle<GameObject> Parent_Bridge;
    Handle<GameObject> Parent_World;
    Handle<GameObject> Parent_Island;
    Handle<GameObject> Parent_Competitors;
    std::string World;  // joined into tile names
    float OffSet = 1.0f;
    Vec3 OriginalPosition;
    Vec3 Position;  // the running position; at start its y and z are the island pass's base

    // ---- working lists ----
    std::vector<Handle<GameObject>> Islands;  // island roots in creation order
    std::vector<int> NameIsland;              // their numbers, same order

    static constexpr auto Fields() {
        return std::tuple{Field{"Point_Island", &MapGenerator::Point_Island},
                          Field{"Point_Competitors", &MapGenerator::Point_Competitors},
                          Field{"Map_Texture", &MapGenerator::Map_Texture},
                          Field{"Arrange_Islands", &MapGenerator::Arrange_Islands},
                          Field{"Arrange_Bridges", &MapGenerator::Arrange_Bridges},
                          Field{"MapColors", &MapGenerator::MapColors},
                          Field{"Map", &MapGenerator::Map},
                          Field{"Parent_Water", &MapGenerator::Parent_Water},
                          Field{"Parent_Bridge", &MapGenerator::Parent_Bridge},
                          Field{"Parent_World", &MapGenerator::Parent_World},
                          Field{"Parent_Island", &MapGenerator::Parent_Island},
                          Field{"Parent_Competitors", &MapGenerator::Parent_Competitors},
                          Field{"World", &MapGenerator::World},
                          Field{"OffSet", &MapGenerator::OffSet},
                          Field{"OriginalPosition", &MapGenerator::OriginalPosition},
                          Field{"Position", &MapGenerator::Position}};
    }

    // Builds the world once; later calls do nothing. Start calls it, and so may a level-building
    // step that needs the world before the first frame. Returns the problems met (a missing
    // template or picture, a colour with no template, pictures of different sizes); what they
    // touch is skipped and the rest is built. Start logs them.
    std::vector<std::string> Generate();
    // What a level needs of its generator before it builds: the five pictures set and each the
    // size of Map_Texture, every Parent_* template set, a template for each entry of MapColors.
    // Returns the problems met, each naming the field (and the picture's file). Generate does not
    // ask this (a generator made in code may build from part of its input); the level loader does.
    // Every pixel of Map_Texture is transparent (water) or a colour of MapColors: a pixel of
    // another colour places nothing, so the level loader refuses it.
    std::vector<std::string> CheckInput() const;
    // The first pixel of `map` that is neither transparent nor a colour of MapColors, as one line
    // naming it, its colour and the nearest colour of MapColors (a near miss: at most kNearMiss
    // off in every channel); empty when there is none.
    std::string UnknownMapColour(const Texture& map) const;
    static constexpr int kNearMiss = 24;
    bool generated() const { return generated_; }

    // What the last Generate made, for the level-building step.
    GameObject* WaterRoot() const { return waterRoot_.Get(); }
    GameObject* BridgeRoot() const { return bridgeRoot_.Get(); }
    GameObject* WorldRoot() const { return worldRoot_.Get(); }
    const std::vector<Handle<GameObject>>& Tiles() const {
        return tiles_;
    }  // placed tiles, in tile-counter order

    // alpha x 10, cut to a whole number.
    static int MarkerNumber(float alpha);

    void Start() override;

  private:
    bool generated_ = false;
    Handle<GameObject> waterRoot_;
    Handle<GameObject> bridgeRoot_;
    Handle<GameObject> worldRoot_;
    std::vector<Handle<GameObject>> tiles_;
};

}  // namespace bh
