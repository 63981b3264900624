/*
 * Builds a level's objects from marker pictures, and can check that input beforehand. Generate
 * makes the roots, then the islands, their spawn points and the tiles, and last hands everything
 * to the world root and the scene. Island numbers tie the passes together: NameIsland[i] is the
 * number of Islands[i], and later passes look a cell's number up there, so the island passes must
 * come first. Position is shared too: each walk moves it and the placing code reads it. CheckInput
 * and UnknownMapColour change nothing and return text; Generate does not call them.
 */
#include "world/MapGenerator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

#include "economy/Ground.h"
#include "game/GameLayers.h"
#include "game/Island.h"
#include "war/Bridge.h"

namespace bh {

namespace {

// The number of the marker in the same cell of an arrangement picture; none when the picture is
// missing or smaller than the map (a cell it does not cover belongs to no island).
std::optional<int> CellNumber(const Texture* picture, int x, int y) {
    if (!picture || !picture->Contains(x, y)) return std::nullopt;
    // A transparent cell inside the picture still yields a number, 0, which is not the same as
    // none: it matches an island whose marker alpha is above 0 but below 0.1.
    return MapGenerator::MarkerNumber(picture->GetPixel(x, y).a);
}

}  // namespace

// The cast drops the fraction, so 0.39 gives 3. A faint 0.05 gives 0, yet the passes still take it
// for a marker because its alpha is above 0.
int MapGenerator::MarkerNumber(float alpha) { return static_cast<int>(alpha * 10.0f); }

// When a level-building step has already called Generate, the call here returns an empty list and
// nothing is logged, so that step has to handle the problems itself.
void MapGenerator::Start() {
    for (const std::string& problem : Generate())
        log::Once("mapgen:" + gameObject().name() + ":" + problem, log::Level::Warning,
                  "map generator " + gameObject().name() + ": " + problem);
}

namespace {
// Eight bytes hold the #, six hex digits and the closing zero. Alpha is left out, so colours that
// differ in alpha alone print alike.
std::string Hex(Color c) {
    const Rgba8 p = ToRgba8(c);
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", p.r, p.g, p.b);
    return text;
}
// The largest difference in a single channel, alpha included: (200, 100, 50, 255) against (190,
// 103, 50, 255) gives 10, not the sum 13.
int ChannelGap(Color a, Color b) {
    const Rgba8 x = ToRgba8(a), y = ToRgba8(b);
    return std::max({std::abs(x.r - y.r), std::abs(x.g - y.g), std::abs(x.b - y.b), std::abs(x.a - y.a)});
}
}  // namespace

// Scans from the bottom row up and returns at the first bad pixel, so one call names one pixel
// even when many are wrong.
std::string MapGenerator::UnknownMapColour(const Texture& map) const {
    for (int y = 0; y < map.Height(); ++y)
        for (int x = 0; x < map.Width(); ++x) {
            const Color c = map.GetPixel(x, y);
            if (c.a <= 0) continue;  // water: no tile
            // The size stands for "no entry yet", and 256 is one above the largest channel gap, so
            // the first entry compared replaces both unless it matches.
            size_t nearest = MapColors.size();
            int gap = 256;
            for (size_t k = 0; k < MapColors.size(); ++k) {
                if (SameColor(MapColors[k], c)) {
                    gap = -1;
                    break;
                }
                // Strictly smaller, so of two equally near colours the earlier entry is named.
                if (int g = ChannelGap(MapColors[k], c); g < gap) gap = g, nearest = k;
            }
            if (gap < 0) continue;
            std::string where = "picture " + map.Name() + ", pixel (column " + std::to_string(x) + ", row " +
                                std::to_string(y) + " from the bottom) is " + Hex(c);
            if (nearest == MapColors.size()) return where + ", and MapColors is empty";
            const std::string tile = nearest < Map.size() && Map[nearest] ? ", " + Map[nearest]->name() : "";
            const std::string known =
                Hex(MapColors[nearest]) + " (MapColors[" + std::to_string(nearest) + "]" + tile + ")";
            if (gap <= kNearMiss)
                return where + ", " + std::to_string(gap) + " off " + known +
                       ": a near miss places no tile; paint the pixel " + Hex(MapColors[nearest]) +
                       " or transparent for water";
            return where + ", which is no colour of MapColors (the nearest is " + known +
                   "); paint it a colour of MapColors, or transparent for water";
        }
    return {};
}

std::vector<std::string> MapGenerator::CheckInput() const {
    std::vector<std::string> problems;
    auto size = [](const Texture& t) {
        return std::to_string(t.Width()) + " x " + std::to_string(t.Height());
    };
    // Stays null when the field is unset; the loop then reports the missing picture and skips the
    // size comparisons, which need it.
    const Texture* map = Map_Texture.Get();
    for (auto [picture, name] :
         {std::pair{Point_Island.Get(), "Point_Island"},
          std::pair{Point_Competitors.Get(), "Point_Competitors"},
          std::pair{Map_Texture.Get(), "Map_Texture"}, std::pair{Arrange_Islands.Get(), "Arrange_Islands"},
          std::pair{Arrange_Bridges.Get(), "Arrange_Bridges"}}) {
        if (!picture)
            problems.push_back(std::string("field \"") + name + "\": a marker picture is required, got null");
        else if (map && (picture->Width() != map->Width() || picture->Height() != map->Height()))
            problems.push_back(
                std::string("field \"") + name + "\": " +
                (picture->Name().empty() ? std::string("the picture") : "picture " + picture->Name()) +
                " is " + size(*picture) + " pixels; the marker pictures must be the size of Map_Texture (" +
                size(*map) + ")");
    }
    for (auto [tpl, name] :
         {std::pair{&Parent_Water, "Parent_Water"}, std::pair{&Parent_Bridge, "Parent_Bridge"},
          std::pair{&Parent_World, "Parent_World"}, std::pair{&Parent_Island, "Parent_Island"},
          std::pair{&Parent_Competitors, "Parent_Competitors"}})
        if (!*tpl)
            problems.push_back(std::string("field \"") + name + "\": a template is required, got null");
    if (Parent_Island && !Parent_Island->GetComponent<Island>())
        problems.push_back("field \"Parent_Island\": the island template carries no Island component");
    // The pixel scan runs when nothing above has failed. The tile templates are checked after it,
    // so a missing one does not hide a bad pixel.
    if (map && problems.empty())
        if (std::string colour = UnknownMapColour(*map); !colour.empty()) problems.push_back(colour);
    for (size_t i = 0; i < MapColors.size(); ++i)
        if (i >= Map.size() || !Map[i]) {
            problems.push_back("field \"Map[" + std::to_string(i) +
                               "]\": a tile template is required for MapColors[" + std::to_string(i) +
                               "], got " + (i >= Map.size() ? "none" : "null"));
            // One report is enough: with three colours and one template, Map[1] is named and
            // Map[2] is not. Templates beyond the last colour are ignored.
            break;
        }
    return problems;
}

std::vector<std::string> MapGenerator::Generate() {
    std::vector<std::string> problems;
    if (generated_) return problems;
    // Set before the work starts, so a run that met problems also counts as done and is not
    // retried.
    generated_ = true;
    Scene& s = scene();
    // Everything is built below an inactive stand at the origin and handed to its final parent at
    // the end, so no tile wakes before it sits where it belongs: below an inactive world root,
    // nothing wakes until the level switches the world on.
    GameObject& stand = s.CreateObject("(map generator)", nullptr, /*active=*/false);

    // Walks a picture with the grid rule from the running position.
    auto walk = [&](const Texture& picture, const std::function<void(int, int, Color)>& cell) {
        for (int y = 0; y < picture.Height(); ++y) {
            // z moves before a row's first cell, x after each cell. With OriginalPosition.x at -4,
            // OffSet 2 and z starting at 0, the cell in column 3 of row 1 lies at x 2, z 4.
            Position.x = OriginalPosition.x;
            Position.z += OffSet;
            for (int x = 0; x < picture.Width(); ++x) {
                cell(x, y, picture.GetPixel(x, y));
                Position.x += OffSet;
            }
        }
    };
    // Without a parent the copy goes below the stand. A missing template gives null, which callers
    // must test for.
    auto copy = [&](const Handle<GameObject>& tpl, const char* field, Vec3 at,
                    GameObject* parent) -> GameObject* {
        if (!tpl) {
            problems.push_back(std::string(field) + " is not set");
            return nullptr;
        }
        return &s.Instantiate(*tpl, at, Quat::Identity(), parent ? parent : &stand);
    };
    // A null root passes silently, since copy has already reported the missing template.
    auto islandOf = [&](GameObject* root, const char* what) -> Island* {
        Island* island = root ? root->GetComponent<Island>() : nullptr;
        if (root && !island)
            problems.push_back(std::string("Parent_Island has no Island component; ") + what);
        return island;
    };

    // 1. Roots.
    GameObject* water = copy(Parent_Water, "Parent_Water", {}, nullptr);
    GameObject* bridges = copy(Parent_Bridge, "Parent_Bridge", {}, nullptr);
    GameObject* world = copy(Parent_World, "Parent_World", {}, nullptr);
    if (world) world->SetName(World);
    waterRoot_ = water;
    bridgeRoot_ = bridges;
    worldRoot_ = world;

    // 2. Island roots, one per marked pixel, numbered by its alpha.
    Islands.clear();
    NameIsland.clear();
    if (!Point_Island) problems.push_back("Point_Island is not set");
    if (Point_Island) {
        const Texture& markers = *Point_Island;
        for (int y = 0; y < markers.Height(); ++y)
            for (int x = 0; x < markers.Width(); ++x) {
                float a = markers.GetPixel(x, y).a;
                if (a <= 0) continue;
                GameObject* root = copy(Parent_Island, "Parent_Island", {}, nullptr);
                if (!root) continue;
                root->SetLayer(GameLayers::Logger);
                Islands.emplace_back(root);
                // Both lists grow together, or their indices would no longer pair. Two markers may
                // share a number; each keeps its own root.
                NameIsland.push_back(MarkerNumber(a));
            }
    }

    // 3. Island placement: the k-th marked pixel places the k-th root.
    if (Point_Island && !Islands.empty()) {
        // This pass visits the same picture in the same order with the same alpha test as the one
        // that made the roots, so k meets each root at its own marker. Change one loop and the
        // other must follow.
        size_t k = 0;
        walk(*Point_Island, [&](int, int, Color c) {
            if (c.a <= 0 || k >= Islands.size()) return;
            GameObject* root = Islands[k].Get();
            int number = NameIsland[k];
            ++k;
            // Ground tiles copy this layer later, so it must be final before the tile pass.
            root->SetLayer(number + GameLayers::IslandBase);
            root->transform().SetPosition(Position);
            // The name comes before the mask, which is looked up by it.
            root->SetName("Island " + std::to_string(number));
            if (Island* island = islandOf(root, "no island mask was set"))
                island->Mask = Layers::NameToLayer(root->name());
        });
    }

    // 4. Spawn points: every root with the marker's number gets one.
    Position = Vec3::Zero();
    if (!Point_Competitors) problems.push_back("Point_Competitors is not set");
    if (Point_Competitors) {
        walk(*Point_Competitors, [&](int, int, Color c) {
            if (c.a <= 0) return;
            int number = MarkerNumber(c.a);
            for (size_t i = 0; i < Islands.size(); ++i) {
                // The scan goes on after a match, so roots that share a number each get a point.
                if (NameIsland[i] != number) continue;
                GameObject* root = Islands[i].Get();
                GameObject* point = copy(Parent_Competitors, "Parent_Competitors", Position, root);
                if (!point) continue;
                // With several markers of one number, the last in picture order stays linked; the
                // earlier points remain below the root.
                if (Island* island = islandOf(root, "a spawn point was not linked"))
                    island->Point_Competitors = point;
            }
        });
    }

    // 5. Tiles.
    Position = Vec3::Zero();
    tiles_.clear();
    if (!Map_Texture) problems.push_back("Map_Texture is not set");
    if (Map_Texture) {
        const Texture& map = *Map_Texture;
        for (auto [picture, name] : {std::pair{Arrange_Islands.Get(), "Arrange_Islands"},
                                     std::pair{Arrange_Bridges.Get(), "Arrange_Bridges"}}) {
            if (!picture)
                problems.push_back(std::string(name) + " is not set; its tiles belong to no island");
            else if (picture->Width() != map.Width() || picture->Height() != map.Height())
                problems.push_back(std::string(name) +
                                   " is not the size of Map_Texture; cells outside it belong to no island");
        }
        if (Map.size() < MapColors.size())
            problems.push_back(
                "Map has fewer templates than MapColors has colours; the others place nothing");
        // Counts placed tiles of all kinds, so it is also the tile's index in tiles_. Empty cells
        // use up no number.
        int t = 0;
        walk(map, [&](int x, int y, Color c) {
            size_t match = 0;
            while (match < MapColors.size() && !SameColor(MapColors[match], c)) ++match;
            // Matching no entry is what leaves a cell empty; alpha has no test of its own here. If
            // a colour is listed twice, the first entry wins.
            if (match == MapColors.size()) return;  // no tile here
            if (match >= Map.size() || !Map[match]) {
                problems.push_back("no template in Map[" + std::to_string(match) + "]");
                return;
            }
            GameObject& tile = s.Instantiate(*Map[match], Position, Quat::Identity(), &stand);
            if (Ground* ground = tile.GetComponent<Ground>()) {
                // With World "Sea" and t at 5 this gives "ObjectSea5". Bridges and water share the
                // counter, so ground numbers can have gaps.
                ground->Name = "Object" + World + std::to_string(t);
                std::optional<int> number = CellNumber(Arrange_Islands.Get(), x, y);
                // If several islands share the number, the tile ends below the last of them. With
                // no match it stays on the stand.
                for (size_t i = 0; number && i < Islands.size(); ++i) {
                    if (NameIsland[i] != *number) continue;
                    GameObject* root = Islands[i].Get();
                    tile.SetLayer(root->layer());
                    tile.transform().SetParent(root);
                }
            } else if (Bridge* bridge = tile.GetComponent<Bridge>()) {
                std::optional<int> number = CellNumber(Arrange_Bridges.Get(), x, y);
                for (size_t i = 0; number && i < Islands.size(); ++i) {
                    if (NameIsland[i] != *number) continue;
                    GameObject* root = Islands[i].Get();
                    bridge->Island = root;
                    tile.SetName("Bridge " + root->name());
                    // An island holds one bridge: a later tile with the same number replaces the
                    // link, while the earlier tile still points at the island.
                    if (Island* island = islandOf(root, "a bridge was not linked")) island->Bridge = &tile;
                }
                // Unlike ground, a bridge is not moved below its island and takes no layer from
                // it; the links above are what tie the two.
                if (bridges) tile.transform().SetParent(bridges);
                bridge->Name = "Object" + World + std::to_string(t);
            } else if (water) {
                // A tile with neither Ground nor Bridge counts as water, whatever its colour.
                tile.transform().SetParent(water);
            }
            tiles_.emplace_back(&tile);
            ++t;
        });
    }

    // 6. Everything under the world root.
    if (world) {
        // These moves happen while the world root is still below the inactive stand, so they wake
        // nothing even if that root is active.
        if (water) water->transform().SetParent(world);
        if (bridges) bridges->transform().SetParent(world);
        for (const auto& root : Islands)
            if (root) root->transform().SetParent(world);
    }
    Position = Vec3::Zero();
    // What is left on the stand (the world root, tiles of no island, roots without a world root)
    // becomes a root of the scene, in creation order.
    while (stand.transform().childCount() > 0) stand.transform().GetChild(0).transform().SetParent(nullptr);
    // The loop above has emptied the stand, so destroying it takes nothing that was built.
    s.DestroyImmediate(&stand);

    // One report per kind of problem.
    std::vector<std::string> unique;
    // Keeps the first of equal texts, in the order met: five island markers without a
    // Parent_Island add five equal lines, returned as one.
    for (auto& p : problems)
        if (std::find(unique.begin(), unique.end(), p) == unique.end()) unique.push_back(std::move(p));
    return unique;
}

}  // namespace bh
