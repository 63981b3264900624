#pragma once
// A level from its files to its first frame:
//   LoadLevel   reads the templates under content/ and the level directory into a scene, lays
//               the world out with the map generator and links what it built (every island's
//               market, bunker, bridge, prison, reward model, brick table, plots and spawn
//               point) into the level design record. Nothing wakes yet; the save is not touched.
//   StartLevel  switches the game controller on, once the save is open: it creates the
//               commanders, names and prices, and before the first frame the world sets itself up.
// A bad file or an inconsistent level gives one error naming the file and the problem.

#include <filesystem>
#include <string>
#include <vector>

namespace bh {

class Scene;
class MainGame;
class ComponentRegistry;
class GameObject;
class MapGenerator;
struct LevelGenerator;
struct Vec3;

struct LevelLoad {
    std::string error;  // empty when the level is ready to start
    MainGame* game = nullptr;
    bool ok() const { return error.empty(); }
};

// The content root: BRIDGEHEAD_CONTENT_DIR when set, else beside the program, in its install or
// in the source tree it was built from (platform/content/ContentFolder.h says in which order).
std::filesystem::path DefaultContentDir();
std::filesystem::path DefaultLevelDir();

// The engine services a level runs with: input, HUD, sound, navigation, advertising, analytics.
void AddEngineServices(Scene& scene);

// A bad level gives one line, naming the file, without the program's name: the broken file, a
// value out of its range, a marker picture of the wrong size, no island, a bridge of no island,
// a required reference left null.
LevelLoad LoadLevel(Scene& scene, const std::filesystem::path& contentDir,
                    const std::filesystem::path& levelDir);
// Switches the loaded level on. The scene must hold the store by now.
void StartLevel(Scene& scene, MainGame& game);

// A tile's cell on the map, as the marker pictures have it: column 0, row 0 at the bottom left.
struct MapCell {
    int column = 0, row = 0;
};
MapCell CellOf(const MapGenerator& generator, Vec3 position);
// A tile as every finding names it: its save name (the tile counter, as its keys have it), its
// template and its cell: "tile ObjectWorld0112 (Plot Tower, column 7, row 3 of the map)".
std::string DescribeTile(const MapGenerator& generator, const GameObject& tile, const std::string& name);
// Hands the record its bridges by where they lie: a bridge joins the two islands whose plots lie
// beside it, and bridge b of the record is the one from island b to island b + 1. A bridge beside
// fewer or other islands, two bridges between the same islands, a bridge whose Arrange_Bridges
// cell marks another island, or an island with no bridge to the next is one line (empty: none).
std::string MatchBridges(LevelGenerator& record, const MapGenerator& generator);

// What `bridgehead level check` prints: islands, plots per type and per island, free and priced,
// bridges and their targets, price ranges.
std::string DescribeLevel(const MainGame& game);
// What stops the level from being played to its end, one line each naming the island and the tile:
// a bridge that asks for more towers, plots or soldiers than its island's land offers (plots cut
// off from the spawn point by water do not count), a market or a bridge's near end cut off.
std::vector<std::string> LevelProblems(const MainGame& game);
// The level file of a level folder (or the file itself), as messages name it.
std::string LevelFileName(const std::filesystem::path& levelDir);
// What the level allows but will not play well, one line each: a rival island whose plot order
// cannot bring its rival to its plot, tower and soldier limits.
std::vector<std::string> LevelWarnings(const MainGame& game);
// The revenge vehicles of the rival templates: a ground vehicle's agent wider than the narrowest
// bridge walkway refuses the level (the refusal's text; empty when none); a missile that does not
// outrun its vehicle or turns wider than it is fired from is a warning.
std::string CheckRevengeVehicles(const MainGame& game);
std::vector<std::string> RevengeWarnings(const MainGame& game);

}  // namespace bh
