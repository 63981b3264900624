// MainGame: the war a finished bridge starts, from the soldiers at the doors to the result panel,
// and its replay when the game was quit in the middle of it.
//
// Sections: helpers | starting | sending the soldiers | deciding | ending | stand-ins | replay
//
// What a decided war writes is one group of writes of the store: after a kill the save holds the
// whole win (or loss) or none of it, so the next start either replays the war or shows it won.

#include <algorithm>

#include "economy/Character.h"
#include "economy/Ground.h"
#include "platform/audio/Audio.h"
#include "platform/core/Scene.h"
#include "platform/store/Store.h"
#include "platform/ui/Widgets.h"
#include "rivals/Competitors.h"
#include "war/Bridge.h"
#include "war/Building.h"
#include "world/MainGame.h"
#include "world/common/Island.h"
#include "world/common/SaveKeys.h"

namespace bh {

// ============================== helpers ==============================

namespace {
void Show(const Handle<GameObject>& o, bool Value) {
    if (GameObject* g = o.Get(); g && g->activeSelf() != Value) g->SetActive(Value);
}
Island* IslandOf(const Handle<GameObject>& o) { return o ? o->GetComponent<Island>() : nullptr; }
Competitors* RivalOf(const Handle<GameObject>& islandObject) {
    Island* island = IslandOf(islandObject);
    return island && island->Island_Owner ? island->Island_Owner->GetComponent<Competitors>() : nullptr;
}
Bridge* BridgeOf(const Handle<GameObject>& islandObject) {
    Island* island = IslandOf(islandObject);
    return island && island->Bridge ? island->Bridge->GetComponent<Bridge>() : nullptr;
}
// The finished towers of an island the store knows as bought, in plot order.
std::vector<Building*> FinishedTowers(const Island& island, const Store& store) {
    std::vector<Building*> towers;
    for (const Handle<Ground>& g : island.ListGrounds) {
        Ground* ground = g.Get();
        if (!ground || ground->Types != Ground::Type::Tower) continue;
        if (store.GetString(SaveKeys::GroundState(ground->Name)) != SaveFlags::Unlocked) continue;
        if (store.GetString(SaveKeys::StatusBuilding(ground->Name)) != SaveFlags::Complete) continue;
        if (auto* b = ground->Building ? ground->Building->GetComponent<Building>() : nullptr) towers.push_back(b);
    }
    return towers;
}
// The one place a player's soldier is made: its template at a door, unrotated. The soldiers' own
// class takes its links here (its SetData: the captain, the war's islands) once it exists.
GameObject* SpawnSoldier(Scene& scene, const Handle<GameObject>& Template, Vec3 At) {
    GameObject* t = Template.Get();
    return t ? &scene.Instantiate(*t, At, Quat::Identity()) : nullptr;
}
// "Escape Scenario" as a scene: 0 "Destroy", 1 "Helicopter", 2 "Jetski", 3 "Boat", 4 the
// tower shot ending as "Destroy"; any other value reads as 0.
std::string_view EscapeScene(int value) {
    switch (value) {
        case 1: return "Helicopter";
        case 2: return "Jetski";
        case 3: return "Boat";
        default: return "Destroy";
    }
}
}  // namespace

void MainGame::StartWar(GameObject*) { ManageWarArrengement(); }

// ============================== starting ==============================

void MainGame::ManageWarArrengement() {
    Store& store = SaveStore();
    Character* player = PrincipalCharacter.Get();
    if (WarIsOn() || !player) return;
    // The island to take: the first of the chain not yet colonized, from the one before it.
    const auto& islands = Level().Islands;
    size_t target = islands.size();
    for (size_t i = 0; i + 1 < islands.size(); ++i) {
        Island* next = IslandOf(islands[i + 1]);
        if (next && store.GetString(SaveKeys::IslandState(next->Island_Name)) != SaveFlags::WasColonized) {
            target = i + 1;
            break;
        }
    }
    // Nothing to take, or a boss's island: the boss's war is not in the game yet, and starting
    // one would leave the player frozen for good (the war would be replayed at every start). The
    // finished bridge stays open; nothing is stored.
    if (target == islands.size() || !IslandOf(islands[target - 1]) ||
        (target < Level().TypeCharacters.size() && Level().TypeCharacters[target] == LevelGenerator::TypeCharacter::Boss))
        return;
    player->StartRoutine(player->FreezePlayer(0, true));
    store.SetInt(SaveKeys::StartWar, 1);
    WarDecided = false;
    ListSoldiers.clear();
    SoldierRoles.clear();
    SoldierPoints.clear();
    Soldiers_Launch = islands[target - 1];
    Occupied_Island = islands[target];
    Island* launch = IslandOf(Soldiers_Launch);
    // No finished tower, no door: the soldiers gather at the launch bridge's site.
    std::vector<Vec3> doors;
    for (Building* tower : FinishedTowers(*launch, store))
        doors.push_back(tower->DoorPoint_Soldiers ? tower->DoorPoint_Soldiers->transform().position()
                                                  : tower->transform().position());
    if (doors.empty()) {
        Bridge* bridge = BridgeOf(Soldiers_Launch);
        GameObject* site = bridge && bridge->Building ? bridge->Building.Get() : nullptr;
        doors.push_back(site ? site->transform().position() : launch->transform().position());
    }
    player->LengthSoldiers = store.GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal));
    for (int k = 0; k < player->LengthSoldiers; ++k)
        ListSoldiers.push_back(SpawnSoldier(scene(), Soldiers, doors[static_cast<size_t>(k) % doors.size()]));
    SoldierRoles.assign(ListSoldiers.size(), SoldierRole::None);
    SoldierPoints.assign(ListSoldiers.size(), {});
    ManageWar(true, "");
}

void MainGame::ManageWar(bool Value, std::string_view Result) {
    if (Value) {
        auto tint = [](const Handle<GameObject>& o, const Handle<Material>& m) {
            if (GameObject* g = o.Get(); g && m)
                if (auto* image = g->GetComponent<Image>()) image->Tint = m->Color;
        };
        if (Competitors* rival = RivalOf(Occupied_Island)) {
            tint(IMG_HatEnemy, rival->Original_Material);
            tint(ClothFighter_02, rival->Original_Material);
        }
        if (Character* player = PrincipalCharacter.Get()) tint(ClothFighter_01, player->Original_Material);
        ManageSound(AS.Get(), SoundClip::Clip_StartWar);
        Show(Panel_Fight, true);
        StartRoutine(StartOfWar(3));
        return;
    }
    Show(Bar_EnemySoldiers, false);
    FreeStandingPoints();
    for (auto& s : ListSoldiers)
        if (GameObject* o = s.Get()) scene().Destroy(o, 1.0f);
    ListSoldiers.clear();
    SoldierRoles.clear();
    SoldierPoints.clear();
    Soldiers_Launch = {};
    Occupied_Island = {};
    if (Result == "Win") StartRoutine(ManagePanelResult(2, PanelYouWin, true, "Win"));
    else if (Result == "Lose") StartRoutine(ManagePanelResult(2, PanelYouLose, true, "Lose"));
}

Routine MainGame::StartOfWar(float Timer) {
    co_await Seconds(Timer);
    Show(Panel_Fight, false);
    ManageStartOfWar();
    if (WarIsOn() && !WarDecided) Show(Bar_EnemySoldiers, true);
}

// ============================== sending the soldiers ==============================

void MainGame::ManageStartOfWar() {
    Competitors* rival = RivalOf(Occupied_Island);
    if (rival) rival->ManageWarArrengement();
    Island* target = IslandOf(Occupied_Island);
    std::vector<Building*> towers = target ? FinishedTowers(*target, SaveStore()) : std::vector<Building*>{};
    size_t t = 0;
    const size_t defenders = rival ? rival->ListSoldiers.size() : 0;
    for (size_t k = 0; k < ListSoldiers.size(); ++k) {
        if (k < defenders) {
            SoldierRoles[k] = SoldierRole::Enemy;
            if (k == 0 && MainCamera && ListSoldiers[0])
                StartRoutine(MainCamera->ManageSoldier(0, ListSoldiers[0]));
            continue;
        }
        // Surplus soldiers occupy the enemy towers in turn; without a tower they stay out of
        // the fight and still count.
        if (towers.empty()) continue;
        SoldierRoles[k] = SoldierRole::Tower;
        for (auto& point : towers[t]->PointSoldiers)
            if (point && point->CompareTag("Empty")) {
                point->SetTag("Full");
                SoldierPoints[k] = point;
                break;
            }
        t = (t + 1) % towers.size();
    }
    if (rival) rival->ManageSoldiers(ListSoldiers);
    CalculeResultFight();
    if (WarIsOn() && !WarDecided) StartRoutine(StandInDuels());
}

void MainGame::FreeStandingPoints() {
    for (auto& point : SoldierPoints)
        if (GameObject* p = point.Get()) p->SetTag("Empty");
    std::fill(SoldierPoints.begin(), SoldierPoints.end(), Handle<GameObject>{});
}

// ============================== deciding ==============================

void MainGame::SoldierFell(GameObject* Soldier) {
    if (!WarIsOn() || !Soldier) return;
    Character* player = PrincipalCharacter.Get();
    if (auto it = std::find(ListSoldiers.begin(), ListSoldiers.end(), Handle<GameObject>(Soldier));
        it != ListSoldiers.end()) {
        size_t k = static_cast<size_t>(it - ListSoldiers.begin());
        if (GameObject* p = SoldierPoints[k].Get()) p->SetTag("Empty");
        SoldierPoints[k] = {};
        if (player && player->LengthSoldiers > 0) --player->LengthSoldiers;
    } else if (Competitors* rival = RivalOf(Occupied_Island); rival && rival->LengthSoldiers > 0) {
        --rival->LengthSoldiers;
    }
    scene().Destroy(Soldier);
    CalculeResultFight();
}

void MainGame::CalculeResultFight() {
    Character* player = PrincipalCharacter.Get();
    Competitors* rival = RivalOf(Occupied_Island);
    if (!WarIsOn() || WarDecided || !player || !rival) return;
    const int p = player->LengthSoldiers;
    const int e = rival->LengthSoldiers;
    UpdateSoldiers(static_cast<float>(p));
    UpdateEnemySoldiers(static_cast<float>(e));
    Store& store = SaveStore();
    if (p <= 0 && e > 0) {
        WarDecided = true;
        Island* launch = IslandOf(Soldiers_Launch);
        Bridge* bridge = BridgeOf(Soldiers_Launch);
        store.Group([&] {
            PlayerLoseWar();
            if (launch) rival->CompetitorWinWar(*launch, bridge ? bridge->Name : std::string());
        });
        StartRoutine(StandInRevenge());
    } else if (e <= 0) {
        WarDecided = true;
        Island* target = IslandOf(Occupied_Island);
        const int escape = store.GetInt(SaveKeys::EscapeScenario);
        // Escape scene 4's tower shot needs a soldier at an enemy tower; without one the camera
        // simply stays with the player.
        if (escape == 4 && MainCamera)
            for (size_t k = 0; k < SoldierPoints.size(); ++k)
                if (SoldierPoints[k] && ListSoldiers[k]) {
                    StartRoutine(MainCamera->ManageTower(0, ListSoldiers[k]));
                    break;
                }
        // The rival's loss ends the war's scenes ("Destroy"), so the player's bookkeeping, which
        // reads the war's islands, comes first.
        store.Group([&] {
            if (target) target->OwnerChange();
            PlayerWinWar();
            rival->CompetitorLoseWar(EscapeScene(escape));
            store.SetInt(SaveKeys::StartWar, 0);
        });
    }
}

void MainGame::PlayerWinWar() {
    Store& store = SaveStore();
    Character* player = PrincipalCharacter.Get();
    if (AudioSource* source = AS.Get()) source->Stop();
    store.SetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal), player->LengthSoldiers);
    store.SetInt(SaveKeys::EscapeScenario, 0);
    if (Bridge* bridge = BridgeOf(Soldiers_Launch)) bridge->UnlockedForever();
    // After the hand-over, so the conquered island's towers take their share.
    player->UpdateCapacityTowers();
}

void MainGame::PlayerLoseWar() {
    Store& store = SaveStore();
    Character* player = PrincipalCharacter.Get();
    if (AudioSource* source = AS.Get()) source->Stop();
    store.SetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal), player->LengthSoldiers);
    player->UpdateCapacityTowers();
    store.SetInt(SaveKeys::StartWar, 0);
}

// ============================== ending ==============================

void MainGame::FinishedWar(std::string_view Result) {
    if (!WarIsOn()) return;
    if (Character* player = PrincipalCharacter.Get()) {
        Show(player->Model, true);
        Show(player->BrickHolder, true);
        Show(player->CarryBag, true);
        player->StartRoutine(player->FreezePlayer(0, false));
    }
    ManageWar(false, Result);
}

Routine MainGame::ManagePanelResult(float Timer, Handle<GameObject> Object, bool Value, std::string Result) {
    co_await Seconds(Timer);
    Show(Object, Value);
    if (!Value) co_return;
    StartRoutine(ManagePanelResult(2, Object, false, ""));
    ManageSound(AS.Get(), Result == "Win" ? SoundClip::Clip_Win : SoundClip::Clip_Lose);
}

// ============================== stand-ins ==============================

// Until the soldiers fight for themselves: pair k duels in turn, a second apart; the defender
// falls first, then the player's soldier, so equal counts leave the player the last one standing.
// Soldiers beyond the pairs never fall.
Routine MainGame::StandInDuels() {
    for (size_t k = 0; WarIsOn() && !WarDecided; ++k) {
        co_await Seconds(1);
        Competitors* rival = RivalOf(Occupied_Island);
        if (!rival || WarDecided) co_return;
        GameObject* defender = k < rival->ListSoldiers.size() ? rival->ListSoldiers[k].Get() : nullptr;
        if (defender) SoldierFell(defender);
        if (WarDecided || !WarIsOn()) co_return;
        co_await Seconds(0.5f);
        GameObject* soldier = k < ListSoldiers.size() ? ListSoldiers[k].Get() : nullptr;
        if (soldier && !WarDecided) SoldierFell(soldier);
        if (!defender && !soldier) co_return;  // nothing left to pair: only the soldiers' classes can go on
    }
}

// Until the revenge vehicles exist: the player's finished towers on the launch island explode
// one a second in plot order, then the bridge blows up 1 s later, and the war ends as lost as the
// vehicle's last call back would end it; the rival then resumes its economy.
Routine MainGame::StandInRevenge() {
    Island* launch = IslandOf(Soldiers_Launch);
    std::vector<Handle<Building>> towers;
    if (launch)
        for (const Handle<Ground>& g : launch->ListGrounds)
            if (Ground* ground = g.Get(); ground && ground->Types == Ground::Type::Tower && ground->Building)
                if (auto* b = ground->Building->GetComponent<Building>(); b && b->IsStanding()) towers.push_back(b);
    Handle<Bridge> bridge = BridgeOf(Soldiers_Launch);
    Handle<Competitors> rival = RivalOf(Occupied_Island);
    for (auto& t : towers) {
        co_await Seconds(1);
        if (Building* b = t.Get()) b->StartRoutine(b->ExplodeTower(0));
    }
    co_await Seconds(1);
    FinishedWar("Lose");
    if (Bridge* b = bridge.Get()) b->ExplodBridge();
    if (Competitors* r = rival.Get()) r->FinishedWar();
}

// ============================== replay ==============================

void MainGame::FinishHalfStoredWin() {
    Store& store = SaveStore();
    const auto& islands = Level().Islands;
    for (size_t j = 1; j < islands.size(); ++j) {
        Island* island = IslandOf(islands[j]);
        if (!island || store.GetString(SaveKeys::IslandState(island->Island_Name)) != SaveFlags::WasColonized) continue;
        const std::string rival = SaveKeys::CompetitorsName(Level().NameWorld, static_cast<int>(j));
        Bridge* bridge = BridgeOf(islands[j - 1]);
        const bool dead = store.GetString(SaveKeys::CommanderState(rival)) == SaveFlags::Death;
        const bool forever = !bridge || store.GetString(SaveKeys::BridgeUnlockedForever(bridge->Name)) == SaveFlags::True;
        if (dead && forever) continue;
        store.Group([&] {
            store.SetString(SaveKeys::CommanderState(rival), SaveFlags::Death);
            if (bridge) bridge->UnlockedForever();
            store.SetInt(SaveKeys::StartWar, 0);
        });
    }
}

Routine MainGame::CheckDataWar() {
    co_await Seconds(1);
    Store& store = SaveStore();
    const auto& islands = Level().Islands;
    for (size_t j = 1; j < islands.size(); ++j) {
        Island* island = IslandOf(islands[j]);
        if (!island || island->OriginalOwner == SaveKeys::Principal) continue;
        Bridge* bridge = BridgeOf(islands[j - 1]);
        if (bridge && store.GetString(SaveKeys::BridgeState(bridge->Name)) == SaveFlags::Unlocked) {
            ManageWarArrengement();
        } else {
            store.SetInt(SaveKeys::StartWar, 0);
            if (bridge && bridge->Building)
                if (auto* site = bridge->Building->GetComponent<Building>()) site->ResetBridge();
        }
        co_return;
    }
    store.SetInt(SaveKeys::StartWar, 0);
}

}  // namespace bh
