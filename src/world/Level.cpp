/*
 * Turns a content folder and a level folder into a scene that is ready to start, or into a
 * one-line error. LoadLevel adds the engine services, reads the templates and the level, lets the
 * map generator lay out its tiles, links islands and bridges into the first LevelGenerators record
 * and then checks the result; the first problem ends the load. Later checks follow references that
 * earlier ones have tested, so their order matters. The game controller stays inactive until
 * StartLevel activates it, and DescribeLevel reads the same record, so it needs a load that
 * succeeded.
 */
#include "world/Level.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "platform/audio/Audio.h"
#include "platform/audio/Wav.h"
#include "platform/content/ContentFolder.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/services/Ads.h"
#include "platform/services/Analytics.h"
#include "platform/ui/UiService.h"

#include "economy/Ground.h"
#include "economy/GroundKinds.h"
#include "game/GameLayers.h"
#include "game/Island.h"
#include "rewards/MainRewardModel.h"
#include "rewards/RewardModel.h"
#include "rivals/Animals.h"
#include "war/Bridge.h"
#include "war/Prison.h"
#include "world/GameComponents.h"
#include "world/LevelKeys.h"
#include "world/MainGame.h"
#include "world/MapGenerator.h"
#include "world/TemplateCheck.h"

#ifndef BRIDGEHEAD_CONTENT_DIR
// The build may define these three itself; the values here apply only where it does not.
#define BRIDGEHEAD_CONTENT_DIR "content"
#endif
#ifndef BRIDGEHEAD_INSTALLED_CONTENT_DIR
#define BRIDGEHEAD_INSTALLED_CONTENT_DIR ""
#endif
#ifndef BRIDGEHEAD_CONTENT_FROM_PROGRAM
#define BRIDGEHEAD_CONTENT_FROM_PROGRAM "../share/bridgehead"
#endif

namespace bh {

namespace fs = std::filesystem;

fs::path DefaultContentDir() {
    return FindContentFolder(BRIDGEHEAD_CONTENT_FROM_PROGRAM,
                             {BRIDGEHEAD_CONTENT_DIR, BRIDGEHEAD_INSTALLED_CONTENT_DIR});
}

fs::path DefaultLevelDir() { return DefaultContentDir() / "levels" / "default"; }

namespace {

// Links one island root to what the generator put on it: its plots in generation order and, by
// plot type, the object each plot holds; the barn animals grazing on its plots are its animals.
void LinkIsland(Island& island, GameObject& root, const std::vector<Handle<GameObject>>& tiles) {
    // The plot list is rebuilt from the tiles, so plots named in the content do not stay in it.
    // ListAnimals is not cleared, which is why an animal is looked up before it is added.
    island.ListGrounds.clear();
    for (const auto& t : tiles) {
        GameObject* tile = t.Get();
        // The tiles of the whole map come in here; those that are direct children of this root are
        // the island's own.
        if (!tile || tile->transform().parent() != &root) continue;
        auto* g = tile->GetComponent<Ground>();
        if (!g) continue;
        g->Island = &root;
        island.ListGrounds.push_back(g);
        // IslandLink points to the Island field for this plot type and is null for types without
        // one. If two plots of such a type lie on one island, the later tile in generation order
        // wins.
        if (auto link = KindOf(g->Types).IslandLink) island.*link = g->HeldObject();
        for (Animals* animal : tile->GetComponentsInChildren<Animals>(true)) {
            animal->Island = &root;
            if (std::find(island.ListAnimals.begin(), island.ListAnimals.end(), &animal->gameObject()) ==
                island.ListAnimals.end())
                island.ListAnimals.push_back(&animal->gameObject());
        }
    }
}

}  // namespace

// Undoes the tile spacing to get whole cell numbers; rounding absorbs small float errors. With
// OffSet 10 and OriginalPosition.x 5, a tile at x 35, z 40 is in column (35 - 5) / 10 = 3 and row
// 40 / 10 - 1 = 3. Row 0 therefore lies one step up the z axis, and OriginalPosition.z plays no
// part. An OffSet of 0 counts as 1 to avoid dividing by zero.
MapCell CellOf(const MapGenerator& generator, Vec3 position) {
    const float step = generator.OffSet != 0 ? generator.OffSet : 1.0f;
    return {static_cast<int>(std::lround((position.x - generator.OriginalPosition.x) / step)),
            static_cast<int>(std::lround(position.z / step)) - 1};
}

std::string DescribeTile(const MapGenerator& generator, const GameObject& tile, const std::string& name) {
    const MapCell c = CellOf(generator, tile.transform().position());
    return "tile " + name + " (" + tile.name() + ", column " + std::to_string(c.column) + ", row " +
           std::to_string(c.row) + " of the map)";
}

// Works in three passes: it notes which island owns each plot's cell, tests every bridge tile
// against its four neighbour cells, then fills the record in island order. An error in the first
// two passes leaves record.Bridge as it was; a missing bridge found in the last pass leaves it
// filled up to the gap.
std::string MatchBridges(LevelGenerator& record, const MapGenerator& generator) {
    std::map<std::pair<int, int>, int> islandAt;  // a plot's cell: its island
    for (size_t i = 0; i < record.Islands.size(); ++i)
        for (const auto& t : generator.Tiles()) {
            GameObject* tile = t.Get();
            if (!tile || !tile->GetComponent<Ground>() ||
                tile->transform().parent() != record.Islands[i].Get())
                continue;
            const MapCell c = CellOf(generator, tile->transform().position());
            islandAt[{c.column, c.row}] = static_cast<int>(i);
        }
    // Entry i is the bridge tile from island i to island i + 1. The last entry stays null, as no
    // island follows the last one.
    std::vector<GameObject*> from(record.Islands.size(), nullptr);
    for (const auto& t : generator.Tiles()) {
        GameObject* tile = t.Get();
        Bridge* bridge = tile ? tile->GetComponent<Bridge>() : nullptr;
        if (!bridge) continue;
        const std::string named = "bridge " + DescribeTile(generator, *tile, bridge->Name);
        // Tested before the neighbours, because a message further down reads the name of the
        // bridge's island.
        if (!bridge->Island)
            return named + " belongs to no island: its cell of " + generator.Arrange_Bridges->Name() +
                   " marks no island's number";
        // The islands whose plots lie beside it, west, east, south and north.
        const MapCell c = CellOf(generator, tile->transform().position());
        std::vector<int> touched;
        // Diagonal cells do not count, and an island met on two sides is noted once.
        for (auto [dx, dz] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}})
            if (auto it = islandAt.find({c.column + dx, c.row + dz}); it != islandAt.end())
                if (std::find(touched.begin(), touched.end(), it->second) == touched.end())
                    touched.push_back(it->second);
        // The neighbours were found in compass order. Sorting puts the lower island first, so
        // island 2 to the west and island 1 to the east become 1, 2 and the bridge starts at 1.
        std::sort(touched.begin(), touched.end());
        auto list = [&] {
            std::string out;
            for (size_t k = 0; k < touched.size(); ++k)
                out += (k ? " and island " : "island ") + std::to_string(touched[k]);
            return out.empty() ? std::string("no island's plot") : "the plots of " + out;
        };
        // Islands 1 and 2 pass; 1 alone, 0 and 2, or 0, 1 and 2 together are refused.
        if (touched.size() != 2 || touched[1] != touched[0] + 1)
            return named + " touches " + list() +
                   ": a bridge lies between an island's plot and a plot of the next island";
        const int start = touched[0];
        if (bridge->Island.Get() != record.Islands[static_cast<size_t>(start)].Get())
            return named + " joins island " + std::to_string(start) + " to island " +
                   std::to_string(start + 1) + ", but its cell of " + generator.Arrange_Bridges->Name() +
                   " marks " + bridge->Island->name() + "; mark it island " + std::to_string(start);
        // The tile is kept rather than a mere flag, so the message can name both bridges and their
        // cells.
        if (GameObject* other = from[static_cast<size_t>(start)]) {
            const auto* first = other->GetComponent<Bridge>();
            return named + " and bridge " + DescribeTile(generator, *other, first->Name) +
                   " both join island " + std::to_string(start) + " to island " + std::to_string(start + 1) +
                   "; an island has one bridge to the next";
        }
        from[static_cast<size_t>(start)] = tile;
    }
    // Bridge b of the record leads from island b to island b + 1.
    record.Bridge.clear();
    // Three islands need bridges 0 and 1, and a single island needs none. Writing b + 1 < size
    // keeps the unsigned arithmetic from wrapping when there are no islands.
    for (size_t b = 0; b + 1 < record.Islands.size(); ++b) {
        if (!from[b])
            return "island " + std::to_string(b) + " has no bridge to island " + std::to_string(b + 1) +
                   ": put a bridge tile between their plots";
        record.Bridge.push_back(from[b]);
    }
    return {};
}

// Adds a service only where the scene lacks one, so services put in beforehand are kept and a
// second call adds no doubles. The collision rules are set again on every call.
void AddEngineServices(Scene& scene) {
    // Input first: it is read at the start of every frame, before anything else.
    if (!scene.FindService<Input>()) scene.AddService<Input>();
    if (!scene.FindService<UiService>()) scene.AddService<UiService>(scene);
    // Clips are registered only together with a new AudioService; whoever adds one beforehand must
    // register its clips too.
    if (!scene.FindService<AudioService>()) {
        // Headless runs play no sound, but sources still know how long each named clip lasts,
        // read from the same files the windowed game plays, so "is playing" behaves alike.
        auto& audio = scene.AddService<AudioService>();
        // A sound file with a problem is a warning and does not stop the level. The problem's text
        // is part of the key, so the same one is logged once however many scenes are set up.
        for (const std::string& problem : RegisterSoundClips(audio, DefaultContentDir() / "sounds"))
            log::Once("sound-file:" + problem, log::Level::Warning, problem);
    }
    if (!scene.FindService<Navigation>()) scene.AddService<Navigation>(scene);
    GameLayers::SetCollisions(PhysicsWorld::Of(scene));
    if (!scene.FindService<AdService>()) scene.AddService<AdService>();
    if (!scene.FindService<Analytics>()) scene.AddService<Analytics>().Initialize();
}

namespace {

// The references of the game controller a level must set: the counters along the top of the
// HUD, what coins fly to, and the effects' templates. The bars that come and go may be left out.
std::string MissingControllerReference(const MainGame& game) {
    const std::pair<const char*, bool> required[] = {
        {"Text_Money", bool(game.Text_Money)},
        {"Text_Bricks", bool(game.Text_Bricks)},
        {"Text_Diamonds", bool(game.Text_Diamonds)},
        {"Text_Soldiers", bool(game.Text_Soldiers)},
        {"Rect_Coins", bool(game.Rect_Coins)},
        {"Rect_Diamond", bool(game.Rect_Diamond)},
        {"RectFXText", bool(game.RectFXText)},
        {"FX_Text", bool(game.FX_Text)},
        {"FX_IMGMoney", bool(game.FX_IMGMoney)},
        {"CollectFX", bool(game.CollectFX)},
        {"AS", bool(game.AS)},
    };
    // Stops at the first null reference, so the order of the table decides which one is reported.
    for (const auto& [name, set] : required)
        if (!set) return std::string("MainGame: field \"") + name + "\": a reference is required, got null";
    return {};
}

// The sculpture the level record picks for an island's reward model must be one of its list.
std::string CheckRewardModel(const Island& island, int numberModels) {
    GameObject* holder = island.RewardModel.Get();
    auto* model = holder ? holder->GetComponentInChildren<RewardModel>(true) : nullptr;
    // An island may go without a reward model, and its NumberModels entry is then not tested.
    if (!model) return {};
    const int count = static_cast<int>(model->ListModels.size());
    if (count == 0) return "reward model: field \"ListModels\": expected at least one sculpture";
    // The number is an index into ListModels: with 3 sculptures 0 to 2 pass, while 3 and -1 are
    // refused.
    if (numberModels < 0 || numberModels >= count)
        return "MainGame: LevelGenerators[0]: field \"NumberModels\": " + std::to_string(numberModels) +
               " is past the reward model's " + std::to_string(count) + " sculptures (0.." +
               std::to_string(count - 1) + ")";
    return {};
}

// The cards panel's arrays run parallel to its cards.
std::string CheckRewardCards(const MainGame& game) {
    GameObject* panel = game.PanelRewardModel.Get();
    // A level may leave the panel out, but a panel that is set must carry its MainRewardModel.
    if (!panel) return {};
    auto* cards = panel->GetComponentInChildren<MainRewardModel>(true);
    if (!cards) return "MainGame: field \"PanelRewardModel\": the panel carries no MainRewardModel";
    const size_t n = cards->ListCards.size();
    const std::pair<const char*, size_t> arrays[] = {{"ValueCard", cards->ValueCard.size()},
                                                     {"ListBG", cards->ListBG.size()},
                                                     {"ColorClaim_Button", cards->ColorClaim_Button.size()}};
    // The sizes must match exactly: with 4 cards, an array of 5 is refused just like one of 3.
    for (const auto& [field, size] : arrays)
        if (size != n)
            return "MainRewardModel: field \"" + std::string(field) + "\": expected " + std::to_string(n) +
                   " entries, one per card of ListCards, got " + std::to_string(size);
    return {};
}

// Does the loading and checking for LoadLevel, which then brings the error onto one line. A failed
// check returns only its text, so the game pointer stays null on failure.
LevelLoad LoadAndCheckLevel(Scene& scene, const fs::path& contentDir, const fs::path& levelDir) {
    AddEngineServices(scene);
    ContentService* held = scene.FindService<ContentService>();
    auto& content = held ? *held : scene.AddService<ContentService>();
    // A ContentService already in the scene may have its types; they are registered only into an
    // empty registry.
    if (content.registry().Types().empty()) RegisterGameComponents(content.registry());
    ContentLibrary& library = content.library();
    if (LoadResult r = library.LoadDirectory(contentDir); !r) return {r.error};
    LoadResult level = library.LoadLevel(levelDir, scene);
    if (!level) return {level.error};
    const std::string where = LevelFileName(levelDir) + ": ";

    MainGame* game = nullptr;
    MapGenerator* generator = nullptr;
    // The search has to reach inactive objects, since the MainGame object must start inactive. The
    // first one found in the level's object order is taken.
    for (GameObject* o : level.objects) {
        if (!game) game = o->GetComponentInChildren<MainGame>(true);
        if (!generator) generator = o->GetComponentInChildren<MapGenerator>(true);
    }
    if (!game) return {where + "no object carries a MainGame"};
    // An active controller would not wait for StartLevel, which must come after the save is open.
    if (game->gameObject().activeSelf())
        return {where + "the MainGame object must start inactive (\"active\": false)"};
    if (game->LevelGenerators.empty())
        return {where + "MainGame: field \"LevelGenerators\": expected at least one record"};
    // Only the first record is filled and checked. This is a reference into the vector, so
    // LevelGenerators must not grow while it is in use.
    LevelGenerator& record = game->LevelGenerators.front();

    // Without a generator the level file has to supply the world root, islands and bridges itself,
    // and the checks after this block apply to them just the same.
    if (generator) {
        const std::string named = where + "map generator " + generator->gameObject().name() + ": ";
        std::vector<std::string> problems = generator->CheckInput();
        // Generation runs only on input that passed its check; either step reports just its first
        // problem.
        if (problems.empty()) problems = generator->Generate();
        if (!problems.empty()) return {named + problems.front()};
        if (generator->Islands.empty())
            return {named + "no island: picture " + generator->Point_Island->Name() +
                    " marks no pixel (alpha above 0)"};
        // Islands by island number; a number met twice or a gap in the numbers is a level fault.
        std::map<int, GameObject*> byNumber;
        // NameIsland runs parallel to Islands. The map sorts by number, so islands found in the
        // order 2, 0, 1 enter the record as 0, 1, 2.
        for (size_t k = 0; k < generator->Islands.size(); ++k) {
            int number = generator->NameIsland[k];
            GameObject* root = generator->Islands[k].Get();
            if (!root) continue;
            if (!byNumber.emplace(number, root).second)
                return {where + "map generator: two islands carry the number " + std::to_string(number)};
        }
        record.Islands.clear();
        for (auto& [number, root] : byNumber) {
            // The record's size is the next number expected. With islands 0 and 2, the record
            // holds one island when 2 comes up, so island 1 is reported missing.
            if (number != static_cast<int>(record.Islands.size()))
                return {where + "map generator: island numbers must run 0, 1, 2, ... without a gap; island " +
                        std::to_string(record.Islands.size()) + " is missing"};
            record.Islands.push_back(root);
            // A root without an Island component is passed over here and refused by the island
            // loop further down.
            if (auto* island = root->GetComponent<Island>()) LinkIsland(*island, *root, generator->Tiles());
        }
        if (std::string problem = MatchBridges(record, *generator); !problem.empty())
            return {named + problem};
        // Replaces any world root the level file set.
        record.World = generator->WorldRoot();
    }
    if (!record.World)
        return {where + "MainGame: field \"LevelGenerators[0].World\": expected the world root"};
    if (record.Islands.empty())
        return {where + "MainGame: field \"LevelGenerators[0].Islands\": a level needs at least one island"};
    if (record.World->activeSelf()) return {where + "the world root must start inactive"};
    for (const std::string& problem : CheckLevelRecord(record))
        return {where + "MainGame: LevelGenerators[0]: " + problem};
    // TypeCharacters and NumberModels are read by island number with no size test here, so both
    // need an entry for every island by now. The other per-island lists are tested against i
    // before they are read.
    for (size_t i = 0; i < record.Islands.size(); ++i) {
        auto* island = record.Islands[i]->GetComponent<Island>();
        std::string name = "island " + std::to_string(i);
        if (!island) return {where + name + " carries no Island"};
        if (!island->Market) return {where + name + " has no market"};
        if (!island->Bunker) return {where + name + " has no bunker"};
        if (!island->Point_Competitors) return {where + name + " has no spawn point"};
        auto type = record.TypeCharacters[i];
        // A boss island uses the one shared Boss template, so its slot in CommanderTemplates may
        // be empty; every other island needs a template at its own index.
        if (type != LevelGenerator::TypeCharacter::Boss &&
            (i >= game->CommanderTemplates.size() || !game->CommanderTemplates[i]))
            return {where + "MainGame: field \"CommanderTemplates\": no commander template for " + name};
        if (type == LevelGenerator::TypeCharacter::Boss && !game->Boss)
            return {where + "MainGame: field \"Boss\": no boss template for " + name};
        if (i >= game->CompetitorsMaterials.size() || !game->CompetitorsMaterials[i])
            return {where + "MainGame: field \"CompetitorsMaterials\": no owner material for " + name};
        // Every prisoner stands at a point of its own.
        const auto* prison = island->Prison ? island->Prison->GetComponentInChildren<Prison>(true) : nullptr;
        // A list shorter than the islands means no prisoners for the rest. Five prisoners and four
        // points are refused, four and four pass, and an island without a prison is not tested.
        const int prisoners = i < record.NumberPrisoners.size() ? record.NumberPrisoners[i] : 0;
        if (prison && prisoners > static_cast<int>(prison->PrisonersPoint.size()))
            return {where + "MainGame: LevelGenerators[0]: NumberPrisoners[" + std::to_string(i) + "] is " +
                    std::to_string(prisoners) + ", but the prison of " + name + " has " +
                    std::to_string(prison->PrisonersPoint.size()) +
                    " points (PrisonersPoint) to stand them at"};
        if (std::string problem = CheckRewardModel(*island, record.NumberModels[i]); !problem.empty())
            return {where + name + ": " + problem};
    }
    if (std::string problem = CheckRewardCards(*game); !problem.empty()) return {where + problem};
    for (const std::string& problem : CheckTemplates(*game)) return {where + problem};
    if (std::string missing = MissingControllerReference(*game); !missing.empty()) return {where + missing};
    if (std::string clash = FindKeyCollision(*game); !clash.empty()) return {where + clash};
    if (std::string wide = CheckRevengeVehicles(*game); !wide.empty()) return {where + wide};
    // The empty error text is what makes ok() true.
    return {"", game};
}

}  // namespace

LevelLoad LoadLevel(Scene& scene, const fs::path& contentDir, const fs::path& levelDir) {
    LevelLoad load = LoadAndCheckLevel(scene, contentDir, levelDir);
    // Names in the level's own checks come from the file too: the refusal stays one line.
    if (!load.ok()) load.error = OneLineError(std::move(load.error));
    return load;
}

std::string LevelFileName(const fs::path& levelDir) {
    // A folder gives the level.json inside it; any other path, one that does not exist included,
    // is taken as the file itself.
    return DisplayPath(fs::is_directory(levelDir) ? levelDir / "level.json" : levelDir);
}

void StartLevel(Scene&, MainGame& game) { game.gameObject().SetActive(true); }

// Reads the first record without testing it: the island components, the plots and the per-island
// and per-bridge lists must be in place, as they are meant to be after a successful load.
std::string DescribeLevel(const MainGame& game) {
    const LevelGenerator& l = game.LevelGenerators.front();
    std::ostringstream out;
    out << "level " << l.NameWorld << ": " << l.Islands.size() << " islands, " << l.Bridge.size()
        << " bridges\n";
    // Indexed by the value of TypeCharacter, so the names must stay in the order of that enum.
    const char* kinds[] = {"Principal", "Competitor", "Boss"};
    for (size_t i = 0; i < l.Islands.size(); ++i) {
        auto* island = l.Islands[i]->GetComponent<Island>();
        std::map<std::string, int> free, priced;
        // A count starts at 0 when its type is first met, so types without a plot are not printed;
        // the rest come out in alphabetical order.
        for (auto& g : island->ListGrounds) (g->Free ? free : priced)[std::string(KindOf(g->Types).Name)]++;
        out << "island " << i << " (" << kinds[static_cast<int>(l.TypeCharacters[i])]
            << "): " << island->ListGrounds.size() << " plots";
        out << "; free:";
        for (auto& [t, n] : free) out << " " << t << " " << n;
        out << "; for sale:";
        for (auto& [t, n] : priced) out << " " << t << " " << n;
        out << "; prices Normal " << l.MinPriceNormalGround[i] << ".." << l.MaxPriceNormalGround[i]
            << ", Stone " << l.MinPriceStoneGround[i] << ".." << l.MaxPriceStoneGround[i] << ", Tower "
            << l.MinPriceTowerGround[i] << ".." << l.MaxPriceTowerGround[i] << "\n";
        // The soldier limit is towers times capacity: 3 towers of 5 soldiers each print as 15. The
        // player's own island gets neither of these extra lines.
        if (l.TypeCharacters[i] == LevelGenerator::TypeCharacter::Competitor)
            out << "  its rival: up to " << l.LimiteGround[i] << " plots, " << l.LimiteBuilding[i]
                << " towers and " << l.LimiteBuilding[i] * l.CapacityTowers[i] << " soldiers ("
                << l.CapacityTowers[i] << " a tower, " << l.SoldierPrice[i] << " each)\n";
        else if (l.TypeCharacters[i] == LevelGenerator::TypeCharacter::Boss)
            out << "  its boss: health " << l.Bosses_Health[i] << "\n";
    }
    // The island numbers come from the bridge's place in the record, b to b + 1. The bridge's own
    // Island only decides whether the start is printed as an island or as "no island".
    for (size_t b = 0; b < l.Bridge.size(); ++b) {
        auto* bridge = l.Bridge[b]->GetComponent<Bridge>();
        auto* from = bridge && bridge->Island ? bridge->Island.Get() : nullptr;
        out << "bridge " << b << " (" << (bridge ? bridge->Name : "?") << ") from "
            << (from ? "island " + std::to_string(b) : std::string("no island")) << " to island " << b + 1
            << ": towers " << l.UnlockTowers[b] << ", plots " << l.UnlockGrounds[b] << ", soldiers "
            << l.UnlockSoldiers[b] << "\n";
    }
    return out.str();
}

}  // namespace bh
