// MainGame: level start-up, island hand-over and rival wake-ups.
//
// Sections: phases | commanders | islands, bridges, prices | world, prisons, reward models |
//           services

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavObstacle.h"
#include "platform/nav/Navigation.h"
#include "platform/services/Analytics.h"
#include "platform/store/Store.h"
#include "platform/ui/Widgets.h"

#include "economy/Character.h"
#include "economy/Ground.h"
#include "economy/GroundKinds.h"
#include "game/Island.h"
#include "game/IslandRules.h"
#include "game/SaveKeys.h"
#include "rewards/RewardModel.h"
#include "rivals/Competitors.h"
#include "shell/AdManager.h"
#include "war/Boss.h"
#include "war/Bridge.h"
#include "war/Prison.h"
#include "world/MainGame.h"

namespace bh {

// ============================== phases ==============================

void MainGame::Awake() {
    // Level() takes the front of this list, which is undefined for an empty one, so nothing below
    // may run without a record. Start repeats the test, since it is called even after this early
    // return.
    if (LevelGenerators.empty()) {
        log::Error("MainGame has no level design record; the level is not set up");
        return;
    }
    MainCamera = FindCameraRequests(scene());
    // Registered before any commander is spawned, so the spawned objects can find the game's
    // services.
    ProvideGameServices(scene(), *this, *this);
    ManageWarFlow();
    // Must come before ManageIslands: it fills PrincipalCharacter and each Island_Owner, and an
    // owner still empty there is read as a beaten rival.
    ManageCharacters();
    ManageIslands();
    ManageBridge();
    ManageIslandPrice();
}

void MainGame::Start() {
    if (LevelGenerators.empty()) return;
    ManageWorld();
    ManagePrison();
    ManageRewardModel();
    if (WarFlow* war = War.Get()) {
        war->FinishHalfStoredWin();
        // Read after FinishHalfStoredWin, so that whatever it stores counts here. A stored 1 runs
        // CheckDataWar as a routine on the flow; another value starts no war.
        if (SaveStore().GetInt(SaveKeys::StartWar) == 1) war->StartRoutine(war->CheckDataWar());
    }
    // Advertising and analytics are optional: a scene without them starts the level all the same.
    if (AdManager* ads = AdManager::Instance.Get()) ads->Reload();
    if (auto* analytics = scene().FindService<Analytics>())
        analytics->NewProgressionEvent(ProgressionStatus::Start, Level().NameWorld);
}

void MainGame::OnApplicationQuit() {
    // The owner materials are shared assets: leave them white for the next level.
    for (auto& m : CompetitorsMaterials)
        if (Material* mat = m.Get()) mat->Color = Color::White();
}

// The scene must hold a Store: set-up cannot go on without one, so callers get a reference and do
// not test it.
Store& MainGame::SaveStore() const { return *scene().FindService<Store>(); }

GameObject* MainGame::Principal() const {
    // Null until ManageCharacters has spawned the player, and for good in a level without one.
    Character* p = PrincipalCharacter.Get();
    return p ? &p->gameObject() : nullptr;
}

// ============================== commanders ==============================

GameObject* MainGame::Spawn(const GameObject& original, size_t island) {
    // The commander appears at the island's Point_Competitors if it has one, else at the island's
    // own position.
    auto* is = Level().Islands[island]->GetComponent<Island>();
    Vec3 at = is && is->Point_Competitors ? is->Point_Competitors->transform().position()
                                          : Level().Islands[island]->transform().position();
    return &scene().Instantiate(original, at, Quat::Identity());
}

Material* MainGame::ManageColors(size_t island, Handle<MeshRenderer> smr) {
    MeshRenderer* r = smr.Get();
    if (!r) return nullptr;
    // An island beyond the list, or a skin without a texture, only misses its owner colour; the
    // commander still gets its skin copy below.
    if (island < CompetitorsMaterials.size()) {
        Material* skin = r->SharedMaterial.Get();
        Texture* tex = skin ? skin->MainTexture.Get() : nullptr;
        // This entry is the same material ManageCharacters hands out as the owner's, so everything
        // that uses it takes the new colour.
        if (tex && CompetitorsMaterials[island]) CompetitorsMaterials[island]->Color = tex->GetPixel(0, 0);
    }
    return r->GetMaterial();
}

void MainGame::ManageCharacters() {
    LevelGenerator& l = Level();
    Store& store = SaveStore();
    // Islands and the level's per-island lists share the index i: TypeCharacters, Bosses_Health,
    // LimiteGround and the rest need an entry for every island, even where its commander does not
    // use the value.
    for (size_t i = 0; i < l.Islands.size(); ++i) {
        auto* island = l.Islands[i]->GetComponent<Island>();
        if (!island) continue;
        Handle<Material> owner =
            i < CompetitorsMaterials.size() ? CompetitorsMaterials[i] : Handle<Material>{};
        // Built from the level's name and the island's index, so the same commander finds its
        // stored state again in the next run.
        std::string name = SaveKeys::CompetitorsName(l.NameWorld, static_cast<int>(i));
        switch (l.TypeCharacters[i]) {
            case LevelGenerator::TypeCharacter::Boss: {
                // A boss stored as dead is not spawned. Its island keeps no owner here, and
                // ManageIslands then gives it to the player.
                if (store.GetString(SaveKeys::CommanderState(name)) == SaveFlags::Death || !Boss) break;
                GameObject* o = Spawn(*Boss, i);
                // Inside this class Boss means the template field, so the component class needs
                // its namespace.
                auto* b = o->GetComponent<bh::Boss>();
                if (!b) break;
                Material* skin = ManageColors(i, b->SMR);
                b->Name = name;
                b->Original_Material = owner;
                b->Mesh_Material = skin;
                b->Island = l.Islands[i];
                // Health is listed by island, not by boss: a boss on island 3 reads entry 3 even
                // if it is the level's only one.
                b->DefaultHealth = l.Bosses_Health[i];
                island->Island_Owner = o;
                break;
            }
            case LevelGenerator::TypeCharacter::Competitor: {
                // The test for a stored death comes first, as for a boss. A missing template
                // leaves the island without a commander too.
                if (store.GetString(SaveKeys::CommanderState(name)) == SaveFlags::Death ||
                    i >= CommanderTemplates.size() || !CommanderTemplates[i])
                    break;
                GameObject* o = Spawn(*CommanderTemplates[i], i);
                auto* c = o->GetComponent<Competitors>();
                if (!c) break;
                Material* skin = ManageColors(i, c->SMR);
                c->Name = name;
                c->Original_Material = owner;
                c->Mesh_Material = skin;
                c->Island = l.Islands[i];
                // A rival's limits and soldier price come from the level's lists at its island's
                // index.
                c->ManagePlayerData(0, l.LimiteGround[i], l.LimiteBuilding[i], l.CapacityTowers[i],
                                    l.SoldierPrice[i]);
                island->Island_Owner = o;
                break;
            }
            case LevelGenerator::TypeCharacter::Principal: {
                // No stored death is looked up here: the player's commander is spawned at every
                // start.
                if (i >= CommanderTemplates.size() || !CommanderTemplates[i]) break;
                GameObject* o = Spawn(*CommanderTemplates[i], i);
                auto* p = o->GetComponent<Character>();
                if (!p) break;
                Material* skin = ManageColors(i, p->SMR);
                // A fixed name, the same in every level, unlike the names of rivals and bosses,
                // which contain the level's.
                p->Name = std::string(SaveKeys::Principal);
                p->Original_Material = owner;
                p->Mesh_Material = skin;
                p->Island = l.Islands[i];
                // Zeros where a rival gets the level's limits, so the list entries for the
                // player's island have no effect.
                p->ManagePlayerData(0, 0, 0, 0, 0);
                // Only after ManageColors: it has just written the player's colour into this owner
                // material, and an earlier read would tint the hat with the old one.
                if (GameObject* hat = IMG_HatPlayer.Get())
                    if (auto* img = hat->GetComponent<Image>(); img && owner) img->Tint = owner->Color;
                // From here on Principal() and ManageIslands can find the player.
                PrincipalCharacter = p;
                if (GameObject* icon = Soldiers_Icon_Principal.Get())
                    if (auto* img = icon->GetComponent<Image>(); img && p->Icon)
                        img->Sprite = p->Icon->Name();
                break;
            }
        }
    }
}

// ============================== islands, bridges, prices ==============================

void MainGame::ManageIslands() {
    LevelGenerator& l = Level();
    // Null when no player was spawned; the islands that fall to the player then have no owner
    // object, only the name.
    GameObject* player = PrincipalCharacter ? &PrincipalCharacter->gameObject() : nullptr;
    for (size_t i = 0; i < l.Islands.size(); ++i) {
        auto* island = l.Islands[i]->GetComponent<Island>();
        if (!island) continue;
        // The first island is the player's whatever its commander type says. The continue also
        // skips the naming below, which is for islands 1 and up.
        if (i == 0) {
            island->OriginalOwner = std::string(SaveKeys::Principal);
            island->Island_Owner = player;
            continue;
        }
        // Set by ManageCharacters for a commander that is still alive. If the rival of island 1 is
        // stored as dead and that of island 2 is not, island 1 goes to the player and island 2
        // keeps its rival's name.
        if (island->Island_Owner) {
            island->OriginalOwner = SaveKeys::CompetitorsName(l.NameWorld, static_cast<int>(i));
        } else {
            // Its rival or boss was beaten in an earlier run: the island is the player's.
            island->OriginalOwner = std::string(SaveKeys::Principal);
            island->Island_Owner = player;
        }
        island->Island_Name = IslandNameOf(l, i);
    }
}

void MainGame::ManageBridge() {
    LevelGenerator& l = Level();
    for (size_t b = 0; b < l.Bridge.size(); ++b) {
        auto* bridge = l.Bridge[b] ? l.Bridge[b]->GetComponent<Bridge>() : nullptr;
        if (!bridge) continue;
        // The three thresholds are listed by bridge, not by island: bridge 0 reads entry 0 of each
        // list.
        bridge->UnlockTower = l.UnlockTowers[b];
        bridge->UnlockGround = l.UnlockGrounds[b];
        bridge->UnlockSoldier = l.UnlockSoldiers[b];
    }
}

void MainGame::ManageIslandPrice() {
    Store& store = SaveStore();
    // The prices follow from the level's ranges alone, so they are drawn up at every start: each
    // plot's FullPrice, which its tag measures the part paid against. Price takes them only on the
    // first start; later a plot reads its stored remaining price.
    const bool first = !store.HasKey(SaveKeys::GenerateIslandPrice);
    LevelGenerator& l = Level();
    for (size_t i = 0; i < l.Islands.size(); ++i) {
        auto* island = l.Islands[i]->GetComponent<Island>();
        if (!island) continue;
        // One entry for each plot of ListGrounds, in its order, because the prices come back by
        // the same index. An unset plot is entered as free with type -1 instead of being dropped,
        // which would shift those after it.
        std::vector<PricedPlot> plots;
        for (auto& g : island->ListGrounds)
            plots.push_back(g ? PricedPlot{static_cast<int>(g->Types), g->Free} : PricedPlot{-1, true});
        auto prices = DrawUpPrices(plots, {l.MinPriceNormalGround[i], l.MaxPriceNormalGround[i]},
                                   {l.MinPriceStoneGround[i], l.MaxPriceStoneGround[i]},
                                   {l.MinPriceTowerGround[i], l.MaxPriceTowerGround[i]});
        // A plot may come back without a price; it keeps the values it has.
        for (size_t k = 0; k < prices.size(); ++k)
            if (Ground* g = prices[k] ? island->ListGrounds[k].Get() : nullptr) {
                g->FullPrice = *prices[k];
                if (first) g->Price = *prices[k];
            }
    }
    // Marked only after every island is done. The flag was read once before the loop, so all
    // islands of this start are treated alike.
    if (first) store.SetString(SaveKeys::GenerateIslandPrice, SaveFlags::Done);
}

// ============================== world, prisons, reward models ==============================

void MainGame::ManageWorld() {
    // The world goes on before the bake, since surfaces of a world still switched off would be
    // left out.
    if (GameObject* world = Level().World.Get()) world->SetActive(true);
    // The walkable surfaces of the world exist from now on.
    if (auto* nav = scene().FindService<Navigation>()) nav->Bake();
}

void MainGame::ManagePrison() {
    LevelGenerator& l = Level();
    for (size_t i = 0; i < l.Islands.size(); ++i) {
        auto* island = l.Islands[i]->GetComponent<Island>();
        // Most set-up data is optional per island: one without a prison is passed over, and its
        // NumberPrisoners entry is not read.
        if (!island || !island->Prison) continue;
        if (auto* prison = island->Prison->GetComponentInChildren<Prison>(true))
            prison->SetDataPrisoners(l.NumberPrisoners[i],
                                     SaveKeys::LoggerGroupName(l.NameWorld, static_cast<int>(i)));
    }
}

void MainGame::ManageRewardModel() {
    LevelGenerator& l = Level();
    for (size_t i = 0; i < l.Islands.size(); ++i) {
        auto* island = l.Islands[i]->GetComponent<Island>();
        // As with the prisons, an island without a reward model is skipped, but its NumberModels
        // entry keeps its place in the list.
        if (!island || !island->RewardModel) continue;
        if (auto* model = island->RewardModel->GetComponentInChildren<RewardModel>(true))
            model->SetData(l.NumberModels[i]);
    }
}

// ============================== services ==============================

void MainGame::ManageNavigation(bool Value, Ground* AvoidGround) {
    // Only the restore after a missile strike (false, no ground) is defined; anything else is a
    // caller's mistake and does nothing.
    if (Value || AvoidGround) return;
    LevelGenerator& l = Level();
    if (GameObject* water = l.Water.Get()) water->SetActive(true);
    Store& store = SaveStore();
    auto obstacleOff = [](GameObject* o) {
        // On the object or above it.
        for (; o; o = o->transform().parent())
            if (auto* obstacle = o->GetComponent<NavObstacle>()) {
                // Stops at the first obstacle found on the way up, so one on a higher parent,
                // which may cover more than this object, stays on.
                obstacle->SetEnabled(false);
                return;
            }
    };
    for (auto& h : l.Islands) {
        auto* island = h ? h->GetComponent<Island>() : nullptr;
        if (!island) continue;
        for (auto& g : island->ListGrounds) {
            Ground* ground = g.Get();
            if (!ground) continue;
            // The stored state decides, not what the scene shows now. A plot in any state other
            // than these two is left as it is.
            std::string state = store.GetString(SaveKeys::GroundState(ground->Name));
            if (state == SaveFlags::Locked)
                ground->gameObject().SetActive(true);
            else if (state == SaveFlags::Unlocked)
                obstacleOff(&ground->gameObject());
        }
        for (const GroundKind& kind : GroundKinds())
            if (kind.ObstacleOffOnRestore && kind.IslandLink)
                if (GameObject* obj = (island->*kind.IslandLink).Get()) obstacleOff(obj);
    }
    for (auto& b : l.Bridge)
        if (GameObject* bridge = b.Get()) bridge->SetActive(true);
}

void MainGame::ManageLoggers(LoggerOrder Type) {
    // An order comes at a war's start or end, or when the player empties a table: never a frame's.
    for (GameObject* o : scene().FindGameObjectsWithTag("Logger"))
        if (Worker* worker = WorkerOf(o)) worker->Order(Type);
}

void MainGame::ManageCompetitors() {
    for (auto& h : Level().Islands) {
        auto* island = h ? h->GetComponent<Island>() : nullptr;
        // Passes over islands that belong to the player from the start of the level, and those
        // with no owner object now.
        if (!island || island->OriginalOwner == std::string(SaveKeys::Principal) || !island->Island_Owner)
            continue;
        // The owner can be something other than a rival; without a Competitors component there is
        // nothing to wake.
        if (auto* rival = island->Island_Owner->GetComponent<Competitors>()) rival->CheckIsland();
    }
}

}  // namespace bh
