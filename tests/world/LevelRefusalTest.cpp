// Broken or hostile level content: each kind of fault is a refusal in one line that names the
// file and the problem, in the process (LoadLevel), from `bridgehead level check` and at the
// game's start (exit status 2, before any save is made).

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/content/ComponentRegistry.h"
#include "platform/core/Scene.h"
#include "platform/render/Texture.h"

#include "game/IslandRules.h"
#include "world/GameComponents.h"
#include "world/Level.h"
#include "world/LevelCopy.h"

namespace bh {
namespace {

namespace fs = std::filesystem;
using testing::LevelCopy;

// Rewrites a picture of the level folder pixel by pixel (or at another size).
void Repaint(const LevelCopy& copy, const std::string& name, int w, int h,
             Rgba8 (*pixel)(const Texture&, int, int)) {
    // The old picture is loaded whole before its file is overwritten, because pixel keeps reading
    // from it while the new one, saved under the same name, is filled in.
    std::unique_ptr<Texture> old = LoadPicture(copy.File(name).string());
    ASSERT_NE(old, nullptr);
    // A width or height of 0 keeps the old one, so a caller that changes only the colours passes
    // 0, 0, while 1, 1 shrinks the picture to a single pixel.
    Texture t(w ? w : old->Width(), h ? h : old->Height());
    for (int y = 0; y < t.Height(); ++y)
        for (int x = 0; x < t.Width(); ++x) t.SetPixel32(x, y, pixel(*old, x, y));
    ASSERT_TRUE(SavePicture(t, copy.File(name).string()));
}

Rgba8 Clear(const Texture&, int, int) { return {0, 0, 0, 0}; }
Rgba8 Keep(const Texture& old, int x, int y) { return old.GetPixel32(x, y); }
// Island 9's number (alpha 247 / 255 x 10 cut is 9): the default level has five islands.
Rgba8 NoSuchIsland(const Texture&, int, int) { return {255, 255, 255, 247}; }

// A plain open for reading on a FIFO waits for a writer that never comes, so a loader that did not
// look at the kind of file first would hang here instead of refusing.
void ReplaceByFifo(const fs::path& file) {
    // The name has to be free first: mkfifo fails on a path that already exists.
    fs::remove(file);
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
}

// Puts inner between matching runs of brackets: Nested(2, "1") gives [[1]]. As the brackets match,
// the text stays well-formed JSON and only its depth or its kind can be refused.
std::string Nested(int depth, const std::string& inner = "") {
    return std::string(static_cast<size_t>(depth), '[') + inner +
           std::string(static_cast<size_t>(depth), ']');
}

// One fault and the words its refusal must hold. Both tests that walk the table give breakIt a
// fresh copy of the level, so a case relies on nothing an earlier one did.
struct Case {
    const char* name;
    // May hold ASSERTs, which return from this function only; the caller has to ask
    // HasFatalFailure before it goes on.
    std::function<void(const LevelCopy&)> breakIt;
    // The in-process test looks for every entry, the test of the program for the first one only,
    // so the first must suit the output of both the check and the start.
    std::vector<std::string> says;
};

// The table is built at the first call and shared by both tests. The lambdas capture nothing, so a
// case can run any number of times.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        // ---- values: nesting, kinds, ranges ----
        {"a deeply nested value in a field of the wrong kind",
         [](const LevelCopy& c) {
             // 200000 levels are far past the limit of 100. The refusal must be about the depth,
             // with a line number, and not about the kind: the reader has to stop before the field
             // is looked at.
             c.Edit("level.json", R"("OffSet":\s*8\.0)", "\"OffSet\": " + Nested(200000));
         },
         {"level.json: line ", "nested deeper than 100 levels"}},
        {"a nested value within the limit is shown as a short excerpt",
         [](const LevelCopy& c) {
             // 90 levels stay below the limit of 100, so the value gets as far as the check of its
             // kind. Written out it is 181 characters, which the message has to cut short with
             // dots.
             c.Edit("level.json", R"("OffSet":\s*8\.0)", "\"OffSet\": " + Nested(90, "1"));
         },
         {"field \"OffSet\": expected a number, got [[[[", "..."}},
        {"a number beyond a double",
         [](const LevelCopy& c) { c.Edit("level.json", R"("OffSet":\s*8\.0)", "\"OffSet\": 1e999"); },
         {"level.json: not valid JSON", "1e999"}},
        {"a number beyond a float",
         [](const LevelCopy& c) { c.Edit("level.json", R"("OffSet":\s*8\.0)", "\"OffSet\": 1e300"); },
         {"field \"OffSet\": expected a number within the range of a float"}},
        {"a grid step of zero",
         [](const LevelCopy& c) { c.Edit("level.json", R"("OffSet":\s*8\.0)", "\"OffSet\": 0"); },
         {"field \"OffSet\": expected a number in 0.01..1000, got 0"}},
        {"a negative size",
         [](const LevelCopy& c) { c.Edit("level.json", R"("Size":\s*\[\s*432\.0)", "\"Size\": [-432.0"); },
         {"Water: component MeshRenderer: field \"Size[0]\": expected a number in 0..10000, got -432"}},
        {"a plot kind that does not exist (in a template file)",
         [](const LevelCopy& c) {
             // The templates lie in the content folder and not in the level folder, hence the full
             // path in place of a bare name.
             c.Edit(c.content() / "templates/plots.json", R"("Types":\s*2)", "\"Types\": 99");
         },
         {"plots.json: ", "field \"Types\": expected a number in 0..8, got 99"}},
        {"a revenge vehicle wider than the bridges it crosses",
         [](const LevelCopy& c) {
             // The check is against another object's size: a radius of 1.8 makes the vehicle 3.6
             // across, more than the walkway's 3, while the 0.9 it replaces makes 1.8 and fits.
             c.Edit(c.content() / "templates/vehicles.json", R"("Radius":\s*0\.9)", "\"Radius\": 1.8");
         },
         {"vehicle template Jeep: field \"NavAgent.Radius\": 1.8", "too wide for a bridge walkway 3"}},
        {"an extreme minimum price",
         [](const LevelCopy& c) {
             // The lowest int still parses, so it is the range that has to refuse it. The
             // replacement ends where the pattern ends, so the rest of the array stays and index 0
             // is the one named.
             c.Edit("level.json", R"("MinPriceNormalGround":\s*\[\s*20)",
                    "\"MinPriceNormalGround\": [-2147483648");
         },
         {"field \"MinPriceNormalGround[0]\": expected a number in 0..1000000000, got -2147483648"}},
        {"a negative soldier price",
         [](const LevelCopy& c) {
             c.Edit("level.json", R"("SoldierPrice":\s*\[\s*100)", "\"SoldierPrice\": [-100");
         },
         {"field \"SoldierPrice[0]\"", "got -100"}},
        {"a negative plot limit",
         [](const LevelCopy& c) {
             // The leading 0 is written back unchanged, which puts the bad value at index 1 and
             // lets the case check that the message counts entries from 0.
             c.Edit("level.json", R"("LimiteGround":\s*\[\s*0,\s*4)", "\"LimiteGround\": [0, -4");
         },
         {"field \"LimiteGround[1]\"", "got -4"}},
        {"a reward model's sculpture past its list",
         [](const LevelCopy& c) {
             // The fifth entry belongs to island 4. A value of 3 is the first one past a list of
             // three, whose indexes are 0 to 2, so an off-by-one in the check would show here.
             c.Edit("level.json", R"("NumberModels":\s*\[\s*0,\s*0,\s*0,\s*0,\s*1)",
                    "\"NumberModels\": [0, 0, 0, 0, 3");
         },
         {"island 4: ", "field \"NumberModels\": 3 is past the reward model's 3 sculptures (0..2)"}},
        {"reward cards whose values do not run parallel to them",
         [](const LevelCopy& c) { c.Edit("level.json", R"("ValueCard":\s*\[\s*4,)", "\"ValueCard\": ["); },
         // (one value short of however many cards the level offers)
         {"MainRewardModel: field \"ValueCard\": expected ", " entries, one per card of ListCards, got "}},
        {"a minimum price above the maximum",
         [](const LevelCopy& c) {
             // 99 is an ordinary price by itself and is wrong only beside the maximum of 60, so
             // this case reaches the comparison of two fields.
             c.Edit("level.json", R"("MinPriceStoneGround":\s*\[\s*30)", "\"MinPriceStoneGround\": [99");
         },
         {"field \"MinPriceStoneGround[0]\": the minimum price 99 is above the maximum 60"}},
        {"an owner kind that does not exist",
         [](const LevelCopy& c) {
             c.Edit("level.json", R"("TypeCharacters":\s*\[\s*0,\s*1)", "\"TypeCharacters\": [0, 7");
         },
         {"field \"TypeCharacters[1]\": expected a number in 0..2, got 7"}},
        {"a newline in a name stays on one line",
         [](const LevelCopy& c) {
             // In the raw string \n stays two characters, a JSON escape, so the line break appears
             // only once the name is decoded. The unknown key is what causes the refusal; the name
             // is then quoted in it and must come out with \x0a.
             c.Edit("level.json", R"("name":\s*"Generator",)", R"("name": "Gene\nrator", "bogus": 1,)");
         },
         {"Gene\\x0arator: unknown key \"bogus\""}},

        // ---- pictures ----
        {"a marker picture of 1 x 1",
         [](const LevelCopy& c) { Repaint(c, "Point_Island.png", 1, 1, Keep); },
         {"field \"Point_Island\": picture ", "Point_Island.png is 1 x 1 pixels",
          "the size of Map_Texture (29 x 5)"}},
        {"a spawn picture of another size than the map",
         [](const LevelCopy& c) { Repaint(c, "Point_Competitors.png", 29, 6, Keep); },
         {"field \"Point_Competitors\"", "is 29 x 6 pixels"}},
        {"no island marked",
         [](const LevelCopy& c) { Repaint(c, "Point_Island.png", 0, 0, Clear); },
         {"no island: picture ", "Point_Island.png marks no pixel"}},
        {"bridges of no island",
         [](const LevelCopy& c) { Repaint(c, "Arrange_Bridges.png", 0, 0, NoSuchIsland); },
         {"bridge tile ObjectWorld01", "belongs to no island", "Arrange_Bridges.png"}},
        {"a picture failing its checksum",
         [](const LevelCopy& c) {
             std::string png = c.Read("Map_Texture.png");
             size_t data = testing::PngChunkData(png, "IDAT");
             // Without this stop, npos + 3 would wrap round to 2 and the flip below would hit the
             // PNG signature, which is a different fault.
             ASSERT_NE(data, std::string::npos);
             // Flipping a bit always changes the byte, whatever it held. The file's length and
             // chunk layout stay as they were, so the checksum is what gives the damage away.
             png[data + 3] = static_cast<char>(png[data + 3] ^ 0x10);
             c.Write("Map_Texture.png", png);
         },
         {"Map_Texture.png: damaged: the IDAT chunk", "fails its checksum (CRC)", "(named by ",
          "level.json: Generator: component MapGenerator: field \"Map_Texture\")"}},
        {"a picture cut short",
         [](const LevelCopy& c) {
             std::string png = c.Read("Point_Island.png");
             // The front half still begins with the PNG signature but has lost the closing IEND
             // chunk, so the file passes for a picture until it ends too early.
             c.Write("Point_Island.png", png.substr(0, png.size() / 2));
         },
         {"Point_Island.png: cut short", "field \"Point_Island\")"}},

        // ---- references that must be set ----
        {"a marker picture set to null",
         [](const LevelCopy& c) {
             c.Edit("level.json", R"("Point_Island":\s*"Point_Island.png")", "\"Point_Island\": null");
         },
         {"field \"Point_Island\": a marker picture is required, got null"}},
        {"the island template set to null",
         [](const LevelCopy& c) {
             // The pattern runs to the first closing brace, which takes in the whole reference
             // only as long as that object holds no other object.
             c.Edit("level.json", R"("Parent_Island":\s*\{[^}]*\})", "\"Parent_Island\": null");
         },
         {"field \"Parent_Island\": a template is required, got null"}},
        {"a tile template set to null",
         [](const LevelCopy& c) { c.Edit("level.json", R"("Map":\s*\[\s*\{[^}]*\})", "\"Map\": [null"); },
         {"field \"Map[0]\": a tile template is required for MapColors[0], got null"}},
        {"a controller template set to null",
         [](const LevelCopy& c) { c.Edit("level.json", R"("FX_Text":\s*\{[^}]*\})", "\"FX_Text\": null"); },
         {"MainGame: field \"FX_Text\": a reference is required, got null"}},
        {"a HUD counter set to null",
         [](const LevelCopy& c) {
             c.Edit("level.json", R"("Text_Money":\s*\{[^}]*\})", "\"Text_Money\": null");
         },
         {"MainGame: field \"Text_Money\": a reference is required, got null"}},

        // ---- files of the wrong kind, paths out of the folder ----
        {"the level file is a directory",
         [](const LevelCopy& c) {
             // The file must be gone before a directory can take its name.
             fs::remove(c.File("level.json"));
             fs::create_directory(c.File("level.json"));
         },
         {"level.json: is a directory, not a file"}},
        {"the level file is a FIFO",
         [](const LevelCopy& c) { ReplaceByFifo(c.File("level.json")); },
         {"level.json: is not a regular file (a FIFO)"}},
        {"a template file is a FIFO",
         [](const LevelCopy& c) {
             // This is an additional file that no field of the level names; lying among the
             // templates is enough for it to be refused.
             ASSERT_EQ(mkfifo((c.content() / "templates/extra.json").c_str(), 0600), 0);
         },
         {"extra.json: is not a regular file (a FIFO)"}},
        {"a picture is a directory",
         [](const LevelCopy& c) {
             fs::remove(c.File("Map_Texture.png"));
             fs::create_directory(c.File("Map_Texture.png"));
         },
         {"picture \"Map_Texture.png\": is a directory, not a file"}},
        {"a picture is a FIFO",
         [](const LevelCopy& c) { ReplaceByFifo(c.File("Point_Island.png")); },
         {"picture \"Point_Island.png\": is not a regular file (a FIFO)"}},
        {"a picture is a device",
         [](const LevelCopy& c) {
             fs::remove(c.File("Arrange_Islands.png"));
             // The link leads to a device that never reaches an end of file, so the kind of the
             // link's target has to be known before anything is read.
             fs::create_symlink("/dev/zero", c.File("Arrange_Islands.png"));
         },
         {"picture \"Arrange_Islands.png\": is not a regular file (a device)"}},
        {"a picture path climbing out of the level folder",
         [](const LevelCopy& c) {
             // The message is about the way the path is written and not about a missing file, so
             // the refusal does not depend on what lies at the other end.
             c.Edit("level.json", R"("Map_Texture":\s*"Map_Texture.png")",
                    R"("Map_Texture": "../default/Map_Texture.png")");
         },
         {"field \"Map_Texture\": picture \"../default/Map_Texture.png\": a picture is named by a path "
          "below"}},
        {"an absolute picture path",
         [](const LevelCopy& c) {
             // The absolute path leads to the very picture the level already uses, so the file is
             // there and only the form of its name can be refused.
             c.Edit("level.json", R"("Map_Texture":\s*"Map_Texture.png")",
                    "\"Map_Texture\": \"" + fs::absolute(c.File("Map_Texture.png")).string() + "\"");
         },
         {"field \"Map_Texture\": picture \"/", "not absolute"}},
        {"a mesh path out of the content folder",
         [](const LevelCopy& c) {
             // The Mesh key is added beside the existing material, which leaves the rest of the
             // component as it was.
             c.Edit("level.json", R"("Material":\s*"Water")",
                    R"("Material": "Water", "Mesh": "../../etc/passwd")");
         },
         {"component MeshRenderer: field \"Mesh\": expected a path below the content folder"}},
        // ---- the structure of the commander and worker templates, and the prisoners' points ----
        {"a worker's stack slot out of order",
         [](const LevelCopy& c) {
             // The first entry of the list now leads to another slot than child 0 of the holder,
             // so list order and child order no longer agree.
             c.Edit(c.content() / "templates/workers.json", R"("Model/Back/BrickHolder/Slot 0")",
                    R"("Model/Back/BrickHolder/Slot 1")");
         },
         {"template Worker: ListBrick[0] is not child 0 of BrickHolder"}},
        {"a rival's brick holder off its follow anchor",
         [](const LevelCopy& c) {
             // The anchor now names another part of the model, one the holder does not hang under.
             c.Edit(c.content() / "templates/commanders.json",
                    R"("BrickFollowBody":\s*\{\s*"ref":\s*"Model/Back")",
                    R"("BrickFollowBody": {"ref": "Model/Stand")");
         },
         {"BrickHolder does not hang under BrickFollowBody"}},
        {"the player's outline on at the start",
         [](const LevelCopy& c) {
             // The type is part of the pattern because "enabled" alone could match some other
             // component.
             c.Edit(c.content() / "templates/commanders.json", R"("type":\s*"Outline",\s*"enabled":\s*false)",
                    R"("type": "Outline", "enabled": true)");
         },
         {"template Commander Player: the outline is on"}},
        {"more prisoners than the prison has points",
         [](const LevelCopy& c) {
             // The third entry belongs to island 2: its 4 prisoners fit the 5 points, 9 do not.
             c.Edit("level.json", R"("NumberPrisoners":\s*\[\s*0,\s*0,\s*4)",
                    R"("NumberPrisoners": [0, 0, 9)");
         },
         {"NumberPrisoners[2] is 9, but the prison of island 2 has 5 points"}},
    };
    return cases;
}

TEST(LevelRefusal, EachFaultIsRefusedInOneLineNamingTheFileAndTheProblem) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Each case gets its own copy, so faults do not pile up and a message cannot stem from the
        // case before.
        LevelCopy copy;
        c.breakIt(copy);
        // A failed ASSERT in breakIt has only left breakIt. Going on would load a level that may
        // not be broken and blame the loader for accepting it.
        if (::testing::Test::HasFatalFailure()) return;
        Scene scene;
        LevelLoad load = copy.Load(scene);
        ASSERT_FALSE(load.ok());
        EXPECT_TRUE(testing::IsOneLineNamingAFile(load.error));
        // The limit catches a message that quotes a faulty value whole: the deepest case puts
        // 400000 brackets into the file.
        EXPECT_LT(load.error.size(), 600u) << load.error;
        for (const std::string& part : c.says)
            EXPECT_NE(load.error.find(part), std::string::npos) << load.error;
    }
}

TEST(LevelRefusal, TheProgramExitsWithStatus2AndOneLineBeforeAnySave) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        LevelCopy copy;
        c.breakIt(copy);
        if (::testing::Test::HasFatalFailure()) return;
        // Both runs have ended before the first check, as the list is built before the loop
        // begins. Check and Start must agree on status, line count and fault.
        for (const testing::Run& run : {copy.Check(), copy.Start()}) {
            EXPECT_EQ(run.status, 2) << run.err;
            EXPECT_TRUE(testing::IsOneLineNamingAFile(run.err));
            EXPECT_NE(run.err.find(c.says.front()), std::string::npos) << run.err;
        }
        // Asked after both runs, so a save made by either of them would show.
        EXPECT_FALSE(testing::Exists(copy.SaveFile())) << "no save is made for a level that does not load";
    }
}

// `level check` reads every model the level draws as the game would: a number the OBJ reader
// would take for 0 is refused with the model's file and line.
TEST(LevelRefusal, LevelCheckRefusesAModelWithANumberThatIsNotFinite) {
    struct ModelCase {
        const char* word;
        const char* says;
    };
    // -1e39 is finite as a double but beyond the largest float, about 3.4e38, so it has to be
    // refused like a written infinity.
    const ModelCase cases[] = {{"nan", "line 4: the vertex holds 'nan', not a finite number"},
                               {"inf", "line 4: the vertex holds 'inf'"},
                               {"-1e39", "line 4: the vertex holds '-1e39'"}};
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.word);
        LevelCopy copy;
        const fs::path model = copy.content() / "models" / "Brick.obj";
        std::string text = testing::ReadFile(model.string());
        // The first vertex (line 4) "v 0.5000 ...": its x becomes the word.
        const size_t x = text.find("\nv ") + 3;
        // This also covers a failed search, where npos + 3 wraps round to 2: the text there would
        // have to match as well. It stops the case if the model no longer begins with this vertex.
        ASSERT_EQ(text.compare(x, 7, "0.5000 "), 0);
        // Six characters are replaced although seven were compared: the space has to stay, or the
        // word would run into the y value.
        text.replace(x, 6, c.word);
        testing::WriteFile(model.string(), text);
        const testing::Run run = copy.Check();
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find("models/Brick.obj: " + std::string(c.says)), std::string::npos) << run.err;
        // Exactly one line break means one line of output, ended properly.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

// The counterpart of the refusals: as the copy loads and passes the check when nothing is edited,
// a refusal above comes from the edit.
TEST(LevelRefusal, TheUntouchedCopyLoads) {
    LevelCopy copy;
    Scene scene;
    LevelLoad load = copy.Load(scene);
    ASSERT_TRUE(load.ok()) << load.error;
    EXPECT_EQ(copy.Check().status, 0);
}

// Every number a content file may write has a range, so a new numeric field cannot slip in
// unchecked; the ranges are set on the registry the level loads with.
TEST(LevelRefusal, EveryNumericFieldOfTheGameHasARange) {
    ComponentRegistry registry;
    RegisterGameComponents(registry);
    // Comparing with an empty list, rather than asking whether it is empty, makes a failure print
    // the fields that lack a range.
    EXPECT_EQ(registry.UnrangedFields(), std::vector<std::string>{});
    EXPECT_THROW(registry.SetRange("Ground", "Name", 0, 1), std::logic_error);  // text, not a number
    // A misspelt component or a field of the wrong kind throws while the registry is being set up,
    // so a range cannot silently apply to nothing.
    EXPECT_THROW(registry.SetRange("Nothing", "Types", 0, 1), std::logic_error);
    EXPECT_THROW(registry.SetContentPath("Ground", "Types"), std::logic_error);
}

// The pricing rule holds at the ends of an int: no overflow, every price within its range.
TEST(LevelRefusal, PricesAtTheEndsOfAnIntDoNotOverflow) {
    const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Three plots of kind 0, none of them free, share the first range, which here spans every int.
    std::vector<PricedPlot> plots(3, PricedPlot{0, false});
    std::vector<std::optional<int>> prices = DrawUpPrices(plots, {lo, hi}, {0, 0}, {hi - 1, hi});
    ASSERT_EQ(prices.size(), 3u);
    EXPECT_EQ(prices[0], lo);
    // The step is a third of the range: 4294967295 / 3 = 1431655765, so the second price is
    // -715827883. The difference alone does not fit an int, hence the long long.
    EXPECT_EQ(prices[1], static_cast<int>(lo + ((static_cast<long long>(hi) - lo) / 3)));
    EXPECT_GT(*prices[2], *prices[1]);
    // Kind 2 draws from the third range, which is only 1 wide. A third of that cuts to 0, yet the
    // second price is one higher, and the third stays at the maximum instead of stepping past the
    // end of an int.
    plots = {{2, false}, {2, false}, {2, false}};
    prices = DrawUpPrices(plots, {0, 0}, {0, 0}, {hi - 1, hi});
    EXPECT_EQ(prices[0], hi - 1);
    EXPECT_EQ(prices[1], hi);
    EXPECT_EQ(prices[2], hi);
}

}  // namespace
}  // namespace bh
