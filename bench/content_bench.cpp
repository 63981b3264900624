// Content loading and world generation on a synthetic level larger than the default one:
// a 40 x 40 tile map (five islands of 8 x 8 plots, bridges between them, water elsewhere),
// plot templates with a frame, a floor, a border and four stone places, read from files.
//
//   bench_content --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "platform/content/ContentLibrary.h"
#include "platform/core/Scene.h"

#include "world/GameComponents.h"
#include "world/MapGenerator.h"

namespace {

namespace fs = std::filesystem;
using namespace bh;

// The layout below reaches column 39 and row 27, so more islands or a wider spacing need a larger
// side to keep the pixels in range.
constexpr int kSide = 40;
constexpr int kIslands = 5;

// These three must equal the MapColors in level.json, which stand in the same order as the
// templates in Map: plot, bridge, sea. Change a colour in both places.
const Rgba8 kPlot{0, 255, 0, 255};
const Rgba8 kBridge{255, 0, 0, 255};
const Rgba8 kSea{0, 0, 255, 255};

// Puts an island's number into the alpha channel in steps of 26: 0 gives 13, 1 gives 39, 4 gives
// 117. Dividing by 26 without remainder gives the number back. Numbers up to 9 fit, as 9 gives
// 247; 10 would wrap round to 17.
Rgba8 Mark(int number) { return {255, 255, 255, static_cast<uint8_t>(26 * number + 13)}; }

void Save(const Texture& t, const fs::path& p) { SavePicture(t, p.string()); }

// Writes the content folder once per process.
const fs::path& Content() {
    // The static's initialiser runs at the first call only, so both benchmarks and the clean-up in
    // main share one folder.
    static const fs::path root = [] {
        fs::path dir = fs::temp_directory_path() / ("bh_content_bench_" + std::to_string(::getpid()));
        // A process id can come round again, so a folder left by an earlier run is cleared first.
        fs::remove_all(dir);
        fs::create_directories(dir / "templates");
        fs::create_directories(dir / "levels/big");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before anything reads it. The refs in "Plot" are names or paths of its own children,
        // such as "Stones/Stone 1", so a renamed child needs its ref changed too.
        std::ofstream(dir / "templates/tiles.json") << R"({
  "materials": [ { "name": "Grass", "Color": "#40a040" }, { "name": "Sea", "Color": "#2040c0" } ],
  "templates": [
    { "name": "Stone", "components": [ { "type": "MeshRenderer", "Shape": 2, "Material": "Grass" } ] },
    { "name": "Plot", "components": [
        { "type": "Ground", "Types": 1, "ObjectLocked": { "ref": "Locked" }, "ObjectUnlocked": { "ref": "Unlocked" },
          "Floor": { "ref": "Floor" }, "Border": { "ref": "Border" }, "Parent_Stone": { "ref": "Stones" },
          "AllStones": [ { "ref": "Stones/Stone 1" }, { "ref": "Stones/Stone 2" }, { "ref": "Stones/Stone 3" },
                         { "ref": "Stones/Stone 4" } ] },
        { "type": "MeshRenderer", "Shape": 5, "Size": [10, 1, 10], "Material": "Grass" } ],
      "children": [
        { "name": "Locked" }, { "name": "Unlocked", "active": false },
        { "name": "Floor", "components": [ { "type": "MeshRenderer", "Material": "Grass" } ] },
        { "name": "Border", "components": [ { "type": "MeshRenderer", "Material": "Grass" } ] },
        { "name": "Stones", "children": [
            { "template": "Stone", "name": "Stone 1", "position": [-2, 0, -2] },
            { "template": "Stone", "name": "Stone 2", "position": [2, 0, -2] },
            { "template": "Stone", "name": "Stone 3", "position": [-2, 0, 2] },
            { "template": "Stone", "name": "Stone 4", "position": [2, 0, 2] } ] } ] },
    { "name": "Bridge Tile", "components": [ { "type": "Bridge", "ObjectLocked": { "ref": "Locked" } } ],
      "children": [ { "name": "Locked" }, { "name": "Unlocked" } ] },
    { "name": "Sea", "components": [ { "type": "MeshRenderer", "Shape": 5, "Material": "Sea" } ] },
    { "name": "Water" }, { "name": "Bridges" }, { "name": "World" }, { "name": "Spawn" },
    { "name": "Island", "components": [ { "type": "Island" } ] }
  ]
})";
        Texture islands(kSide, kSide), spawns(kSide, kSide), map(kSide, kSide), arrangeI(kSide, kSide),
            arrangeB(kSide, kSide);
        // Sea goes everywhere first; plots and bridges then overwrite it. The result is 320 plots,
        // 16 bridge tiles and 1264 of sea.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) map.SetPixel32(x, y, kSea);
        for (int i = 0; i < kIslands; ++i) {
            // Three islands to a row: island 1 starts at (16, 4) and island 4 at (16, 20). Columns
            // repeat every 12 tiles, 8 of island and 4 of gap.
            int x0 = 4 + (i % 3) * 12, y0 = 4 + (i / 3) * 16;
            // One pixel marks the island's first corner, and the spawn mark lies one tile further
            // in on both axes.
            islands.SetPixel32(x0, y0, Mark(i));
            spawns.SetPixel32(x0 + 1, y0 + 1, Mark(i));
            for (int y = y0; y < y0 + 8; ++y)
                for (int x = x0; x < x0 + 8; ++x) {
                    map.SetPixel32(x, y, kPlot);
                    arrangeI.SetPixel32(x, y, Mark(i));
                }
            // The four tiles of the gap to the right, in the island's fifth row: for island 0
            // these are columns 12 to 15 of row 8, up to island 1 at column 16. The last island
            // gets none. Each tile carries the number of the island it starts from.
            for (int x = x0 + 8; x < x0 + 12 && i + 1 < kIslands; ++x) {
                map.SetPixel32(x, y0 + 4, kBridge);
                arrangeB.SetPixel32(x, y0 + 4, Mark(i));
            }
        }
        fs::path level = dir / "levels/big";
        Save(islands, level / "islands.png");
        Save(spawns, level / "spawns.png");
        Save(map, level / "map.png");
        Save(arrangeI, level / "arrange_islands.png");
        Save(arrangeB, level / "arrange_bridges.png");
        // The picture names here must match those saved above, and the template names those in
        // tiles.json.
        std::ofstream(level / "level.json") << R"({ "objects": [ { "name": "Generator", "components": [ {
  "type": "MapGenerator",
  "Point_Island": "islands.png", "Point_Competitors": "spawns.png", "Map_Texture": "map.png",
  "Arrange_Islands": "arrange_islands.png", "Arrange_Bridges": "arrange_bridges.png",
  "MapColors": ["#00ff00", "#ff0000", "#0000ff"],
  "Map": [ { "template": "Plot" }, { "template": "Bridge Tile" }, { "template": "Sea" } ],
  "Parent_Water": { "template": "Water" }, "Parent_Bridge": { "template": "Bridges" },
  "Parent_World": { "template": "World" }, "Parent_Island": { "template": "Island" },
  "Parent_Competitors": { "template": "Spawn" }, "World": "Big", "OffSet": 10 } ] } ] })";
        return dir;
    }();
    return root;
}

// Files to a built world: templates, pictures, the level, and the generator's Start.
void BM_LoadAndGenerate(benchmark::State& state) {
    // Fetched before the loop, so writing the files is not timed.
    const fs::path& root = Content();
    size_t objects = 0;
    for (auto _ : state) {
        // Everything is built anew in each pass, so no templates or objects carry over. Destroying
        // it, the scene first and the registry last, falls inside the timed loop too.
        ComponentRegistry registry;
        RegisterGameComponents(registry);
        ContentLibrary library(registry);
        Scene scene;
        // The templates are loaded first because the level refers to them by name; if that fails,
        // the level is not tried.
        if (!library.LoadDirectory(root) || !library.LoadLevel(root / "levels/big", scene)) {
            state.SkipWithError("content failed to load");
            return;
        }
        scene.RunStarts();
        // Counted after the starts, so that the generated objects are included; the counter
        // reports the last pass.
        objects = scene.ObjectCount();
        benchmark::DoNotOptimize(objects);
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_LoadAndGenerate)->Unit(benchmark::kMillisecond);

// Files only: parsing, templates and pictures, no world yet.
void BM_LoadOnly(benchmark::State& state) {
    // The same steps as in BM_LoadAndGenerate but without RunStarts, so the difference between the
    // two is the cost of generating the world and tearing it down.
    const fs::path& root = Content();
    for (auto _ : state) {
        ComponentRegistry registry;
        RegisterGameComponents(registry);
        ContentLibrary library(registry);
        Scene scene;
        if (!library.LoadDirectory(root) || !library.LoadLevel(root / "levels/big", scene)) {
            state.SkipWithError("content failed to load");
            return;
        }
    }
}
BENCHMARK(BM_LoadOnly)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out in place of BENCHMARK_MAIN so that the content folder can be removed after the last
// benchmark.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // With an error code a failed removal does not throw. If no benchmark has asked for the
    // folder, Content() writes it here just before it is removed.
    fs::remove_all(Content(), ec);
    return 0;
}
