// MainGame: the war a finished bridge starts, from the soldiers at the doors to the result panel,
// and its replay when the game was quit in the middle of it.
//
// Sections: helpers | starting | sending the soldiers | deciding | ending | replay
//
// What a decided war writes is one group of writes of the store: after a kill the save holds the
// whole win (or loss) or none of it, so the next start either replays the war or shows it won.

#include <algorithm>

#include "platform/audio/Audio.h"
#include "platform/core/Scene.h"
#include "platform/render/Texture.h"
#include "platform/services/Analytics.h"
#include "platform/store/Store.h"
#include "platform/ui/Widgets.h"

#include "economy/Character.h"
#include "economy/Ground.h"
#include "game/Commanders.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "rivals/Competitors.h"
#include "war/Boss.h"
#include "war/Bridge.h"
#include "war/Building.h"
#include "war/PrincipalSoldiers.h"
#include "world/MainGame.h"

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
bh::Boss* BossOf(const Handle<GameObject>& islandObject) {
    Island* island = IslandOf(islandObject);
    return island && island->Island_Owner ? island->Island_Owner->GetComponent<bh::Boss>() : nullptr;
}
Bridge* BridgeOf(const Handle<GameObject>& islandObject) {
    Island* island = IslandOf(islandObject);
    return island && island->Bridge ? island->Bridge->GetComponent<Bridge>() : nullptr;
}
// The finished towers of an island the store knows as bought, in plot order.
struct FinishedTower {
    Ground* Plot;
    Building* Site;
};
std::vector<FinishedTower> FinishedTowers(const Island& island, const Store& store) {
    std::vector<FinishedTower> towers;
    for (const Handle<Ground>& g : island.ListGrounds) {
        Ground* ground = g.Get();
        if (!ground || ground->Types != Ground::Type::Tower) continue;
        if (store.GetString(SaveKeys::GroundState(ground->Name)) != SaveFlags::Unlocked) continue;
        if (store.GetString(SaveKeys::StatusBuilding(ground->Name)) != SaveFlags::Complete) continue;
        if (auto* b = ground->Building ? ground->Building->GetComponent<Building>() : nullptr)
            towers.push_back({ground, b});
    }
    return towers;
}
// The one place a player's soldier is made: its template at a door, unrotated, its captain the
// player's commander.
GameObject* SpawnSoldier(Scene& scene, const Handle<GameObject>& Template, Vec3 At, GameObject& Captain) {
    GameObject* t = Template.Get();
    if (!t) return nullptr;
    GameObject& o = scene.Instantiate(*t, At, Quat::Identity());
    if (auto* soldier = o.GetComponent<PrincipalSoldiers>()) soldier->Captain = &Captain;
    return &o;
}
PrincipalSoldiers* SoldierOf(const Handle<GameObject>& o) {
    return o ? o->GetComponent<PrincipalSoldiers>() : nullptr;
}
const Competitors* AsRival(const GameObject* o) { return o ? o->GetComponent<Competitors>() : nullptr; }
Competitors* AsRival(GameObject* o) { return o ? o->GetComponent<Competitors>() : nullptr; }
// The war's sound source gives up its looping clip (the marching steps).
void StopLoop(AudioSource* source) {
    if (!source) return;
    source->Stop();
    source->Clip.clear();
    source->SetLoop(false);
}
// "Escape Scenario" as a scene: 0 "Destroy", 1 "Helicopter", 2 "Jetski", 3 "Boat", 4 the
// tower shot ending as "Destroy"; any other value reads as 0.
std::string_view EscapeScene(int value) {
    switch (value) {
        case 1:
            return "Helicopter";
        case 2:
            return "Jetski";
        case 3:
            return "Boat";
        default:
            return "Destroy";
    }
}
}  // namespace

void MainGame::StartWar(GameObject*) { ManageWarArrangement(); }

// ============================== starting ==============================

void MainGame::ManageWarArrangement() {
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
    if (target == islands.size() || !IslandOf(islands[target - 1])) return;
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
    for (const FinishedTower& tower : FinishedTowers(*launch, store))
        doors.push_back(tower.Site->DoorPoint_Soldiers
                            ? tower.Site->DoorPoint_Soldiers->transform().position()
                            : tower.Site->transform().position());
    if (doors.empty()) {
        Bridge* bridge = BridgeOf(Soldiers_Launch);
        GameObject* site = bridge && bridge->Building ? bridge->Building.Get() : nullptr;
        doors.push_back(site ? site->transform().position() : launch->transform().position());
    }
    player->LengthSoldiers = store.GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal));
    // The soldiers about to be made report their blows and deaths to this war.
    WarServicesRef::Provide(scene(), *this, *this);
    for (int k = 0; k < player->LengthSoldiers; ++k)
        ListSoldiers.push_back(SpawnSoldier(scene(), Soldiers, doors[static_cast<size_t>(k) % doors.size()],
                                            player->gameObject()));
    SoldierRoles.assign(ListSoldiers.size(), SoldierRole::None);
    SoldierPoints.assign(ListSoldiers.size(), {});
    ManageWar(true, "");
}

// The versus panel: each commander's Icon on a cloth in its colour over its soldier count, the VS
// on both colours; the enemy counter takes the opponent's Icon and the badge its colour.
void MainGame::ManagePanelFight() {
    auto tint = [](const Handle<GameObject>& o, const Material* m) {
        if (GameObject* g = o.Get(); g && m)
            if (auto* image = g->GetComponent<Image>()) image->Tint = m->Color;
    };
    auto picture = [](const Handle<GameObject>& o, const Texture* icon) {
        if (GameObject* g = o.Get(); g && icon)
            if (auto* image = g->GetComponent<Image>()) image->Sprite = icon->Name();
    };
    auto count = [](const Handle<GameObject>& o, int n) {
        if (GameObject* g = o.Get())
            if (auto* text = g->GetComponent<Text>()) text->Value = std::to_string(n);
    };
    if (Character* player = PrincipalCharacter.Get()) {
        const Material* colour = player->Original_Material.Get();
        tint(ClothFighter_01, colour);
        tint(VS_01, colour);
        picture(Soldiers_IconFight_01, player->Icon.Get());
        count(Text_FightSoldiers_01, player->LengthSoldiers);
    }
    Island* target = IslandOf(Occupied_Island);
    GameObject* opponent = target ? target->Island_Owner.Get() : nullptr;
    if (!opponent) return;
    const auto view = ViewCommander(*opponent);
    const Material* colour = view ? view->OwnerMaterial() : nullptr;
    const Texture* icon = nullptr;
    int soldiers = 0;
    if (auto* rival = opponent->GetComponent<Competitors>()) {
        icon = rival->Icon.Get();
        soldiers = SaveStore().GetInt(SaveKeys::LengthSoldiers(rival->Name));
    } else if (auto* boss = opponent->GetComponent<bh::Boss>()) {
        icon = boss->Icon.Get();
        soldiers = boss->Health;
    }
    tint(IMG_HatEnemy, colour);
    tint(ClothFighter_02, colour);
    tint(VS_02, colour);
    picture(Soldiers_IconFight_02, icon);
    picture(Soldiers_Icon_Opponent, icon);
    count(Text_FightSoldiers_02, soldiers);
}

void MainGame::ManageWar(bool Value, std::string_view Result) {
    if (Value) {
        ManagePanelFight();
        ManageSound(AS.Get(), SoundClip::Clip_StartWar);
        Show(Panel_Fight, true);
        StartRoutine(StartOfWar(3));
        return;
    }
    Show(Bar_EnemySoldiers, false);
    FreeStandingPoints();
    // Whoever never reached the bridge goes 1 s later; soldiers across it walk on to their tower.
    for (auto& s : ListSoldiers) {
        PrincipalSoldiers* soldier = SoldierOf(s);
        if (s && !(soldier && soldier->CheckBridge)) scene().Destroy(s.Get(), 1.0f);
    }
    ListSoldiers.clear();
    SoldierRoles.clear();
    SoldierPoints.clear();
    Soldiers_Launch = {};
    Occupied_Island = {};
    if (Result == "Win")
        StartRoutine(ManagePanelResult(2, PanelYouWin, true, "Win"));
    else if (Result == "Lose")
        StartRoutine(ManagePanelResult(2, PanelYouLose, true, "Lose"));
}

Routine MainGame::StartOfWar(float Timer) {
    co_await Seconds(Timer);
    // The soldiers march to their own steps until the fighting drowns them.
    if (AudioSource* source = AS.Get(); source && !Clip_FootSteps.empty()) {
        source->Clip = Clip_FootSteps;
        source->SetLoop(true);
        source->Play();
    }
    Show(Panel_Fight, false);
    ManageStartOfWar();
    if (WarIsOn() && !WarDecided) Show(Bar_EnemySoldiers, true);
}

// ============================== sending the soldiers ==============================

void MainGame::ManageStartOfWar() {
    Competitors* rival = RivalOf(Occupied_Island);
    if (rival) rival->ManageWarArrangement();
    Island* target = IslandOf(Occupied_Island);
    std::vector<FinishedTower> towers =
        target ? FinishedTowers(*target, SaveStore()) : std::vector<FinishedTower>{};
    size_t t = 0;
    const size_t defenders = rival ? rival->ListSoldiers.size() : 0;
    bh::Boss* boss = BossOf(Occupied_Island);
    // Against a boss, as many soldiers as it has health stand in its rings.
    const size_t ringed = boss ? static_cast<size_t>(std::max(0, boss->Health)) : 0;
    for (size_t k = 0; k < ListSoldiers.size(); ++k) {
        PrincipalSoldiers* soldier = SoldierOf(ListSoldiers[k]);
        if (k < ringed) {
            SoldierRoles[k] = SoldierRole::Boss;
            if (soldier) soldier->Types = PrincipalSoldiers::Type::Boss;
            if (k == 0 && MainCamera && ListSoldiers[0])
                StartRoutine(MainCamera->ManageSoldier(0, ListSoldiers[0]));
            continue;
        }
        if (k < defenders) {
            SoldierRoles[k] = SoldierRole::Enemy;
            if (soldier) {
                soldier->Types = PrincipalSoldiers::Type::Enemy;
                soldier->StartRoutine(soldier->ManageDirection("Enemy", rival->ListSoldiers[k], Vec3{}));
            }
            if (k == 0 && MainCamera && ListSoldiers[0])
                StartRoutine(MainCamera->ManageSoldier(0, ListSoldiers[0]));
            continue;
        }
        // Surplus soldiers occupy the enemy towers in turn; without a tower they stay out of
        // the fight and still count.
        if (towers.empty()) continue;
        SoldierRoles[k] = SoldierRole::Tower;
        for (auto& point : towers[t].Site->PointSoldiers)
            if (point && point->CompareTag("Empty")) {
                point->SetTag("Full");
                SoldierPoints[k] = point;
                break;
            }
        if (soldier) {
            soldier->Types = PrincipalSoldiers::Type::Tower;
            soldier->PointTower = SoldierPoints[k];
            soldier->StartRoutine(soldier->ManageDirection("Tower", &towers[t].Plot->gameObject(), Vec3{}));
        }
        t = (t + 1) % towers.size();
    }
    if (rival) rival->ManageSoldiers(ListSoldiers);
    if (boss) boss->MatrixSoldier(ListSoldiers);
    CalculateResultFight();
}

void MainGame::FreeStandingPoints() {
    for (auto& point : SoldierPoints)
        if (GameObject* p = point.Get()) p->SetTag("Empty");
    std::fill(SoldierPoints.begin(), SoldierPoints.end(), Handle<GameObject>{});
}

// ============================== deciding ==============================

void MainGame::SoldierFell(GameObject* Soldier) {
    if (!WarIsOn() || !Soldier) return;
    if (auto it = std::find(ListSoldiers.begin(), ListSoldiers.end(), Handle<GameObject>(Soldier));
        it != ListSoldiers.end()) {
        size_t k = static_cast<size_t>(it - ListSoldiers.begin());
        if (GameObject* p = SoldierPoints[k].Get()) p->SetTag("Empty");
        SoldierPoints[k] = {};
        LowerLengthSoldiers(WarSide::Principal);
    } else {
        LowerLengthSoldiers(WarSide::Opponent);
    }
    scene().Destroy(Soldier);
    CalculateResultFight();
}

void MainGame::LowerLengthSoldiers(WarSide Side) {
    if (!WarIsOn() || WarDecided) return;
    if (Side == WarSide::Principal) {
        if (Character* player = PrincipalCharacter.Get(); player && player->LengthSoldiers > 0)
            --player->LengthSoldiers;
    } else if (Competitors* rival = RivalOf(Occupied_Island); rival && rival->LengthSoldiers > 0) {
        --rival->LengthSoldiers;
    }
}

void MainGame::ManageFightWithSoldier(GameObject* Rival, GameObject* Soldier) {
    if (Competitors* rival = AsRival(Rival)) rival->ManageFightWithSoldier(Soldier);
}

void MainGame::SearchSoldiers(GameObject* Rival) {
    if (Competitors* rival = AsRival(Rival); rival && WarIsOn() && !WarDecided)
        rival->SearchSoldiers(ListSoldiers);
}

bool MainGame::IsFight(const GameObject* Rival) const {
    const Competitors* rival = AsRival(Rival);
    return rival && rival->IsFight;
}

GameObject* MainGame::SoldiersEnemy(const GameObject* Rival) const {
    const Competitors* rival = AsRival(Rival);
    return rival ? rival->SoldiersEnemy.Get() : nullptr;
}

void MainGame::CalculateSoldiers(GameObject* BossObject) {
    if (auto* boss = BossObject ? BossObject->GetComponent<bh::Boss>() : nullptr) boss->CalculateSoldiers();
}

void MainGame::UpdateHealth(GameObject* BossObject, int Number) {
    if (auto* boss = BossObject ? BossObject->GetComponent<bh::Boss>() : nullptr) boss->UpdateHealth(Number);
}

int MainGame::BossHealth(const GameObject* BossObject) const {
    const auto* boss = BossObject ? BossObject->GetComponent<bh::Boss>() : nullptr;
    return boss ? boss->Health : 0;
}

void MainGame::CalculateResultFight() {
    Character* player = PrincipalCharacter.Get();
    Competitors* rival = RivalOf(Occupied_Island);
    bh::Boss* boss = BossOf(Occupied_Island);
    if (!WarIsOn() || WarDecided || !player || (!rival && !boss)) return;
    // Against a boss its health stands for the rival's count.
    const int p = player->LengthSoldiers;
    const int e = rival ? rival->LengthSoldiers : boss->Health;
    UpdateSoldiers(static_cast<float>(p));
    UpdateEnemySoldiers(static_cast<float>(e));
    if (boss) {
        DecideAgainstBoss(*boss, p, e);
        return;
    }
    Store& store = SaveStore();
    if (p <= 0 && e > 0) {
        WarDecided = true;
        Island* launch = IslandOf(Soldiers_Launch);
        Bridge* bridge = BridgeOf(Soldiers_Launch);
        store.Group([&] {
            PlayerLoseWar();
            if (launch) rival->CompetitorWinWar(*launch, bridge ? bridge->Name : std::string());
        });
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

void MainGame::DecideAgainstBoss(bh::Boss& boss, int p, int h) {
    Store& store = SaveStore();
    if (p <= 0 && h > 0) {
        WarDecided = true;
        Bridge* bridge = BridgeOf(Soldiers_Launch);
        // The boss walks to the bridge and blows it up; its blast ends the war as lost.
        store.Group([&] {
            PlayerLoseWar();
            boss.BossWinWar(bridge ? &bridge->gameObject() : nullptr, bridge ? bridge->Name : std::string());
        });
    } else if (h <= 0) {
        WarDecided = true;
        Island* target = IslandOf(Occupied_Island);
        store.Group([&] {
            if (target) target->OwnerChange();
            PlayerWinWar();
            boss.BossLoseWar();
            store.SetInt(SaveKeys::StartWar, 0);
        });
    }
}

void MainGame::PlayerWinWar() {
    Store& store = SaveStore();
    Character* player = PrincipalCharacter.Get();
    StopLoop(AS.Get());
    // His Model stays shown: every escape scene ends as "Destroy", which shows it again at once,
    // and the commander's Model is his whole object, whose hiding would also end his contacts
    // and routines. The escape vehicles will hide a body of his instead.
    store.SetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal), player->LengthSoldiers);
    store.SetInt(SaveKeys::EscapeScenario, 0);
    if (Bridge* bridge = BridgeOf(Soldiers_Launch)) bridge->UnlockedForever();
    // After the hand-over, so the conquered island's towers take their share.
    player->UpdateCapacityTowers();
}

void MainGame::PlayerLoseWar() {
    Store& store = SaveStore();
    Character* player = PrincipalCharacter.Get();
    StopLoop(AS.Get());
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
    const bool won = Result == "Win";
    ManageSound(AS.Get(), won ? SoundClip::Clip_Win : SoundClip::Clip_Lose);
    if (auto* analytics = scene().FindService<Analytics>())
        analytics->NewProgressionEvent(won ? ProgressionStatus::Complete : ProgressionStatus::Fail,
                                       Level().NameWorld);
}

// ============================== replay ==============================

void MainGame::FinishHalfStoredWin() {
    Store& store = SaveStore();
    const auto& islands = Level().Islands;
    for (size_t j = 1; j < islands.size(); ++j) {
        Island* island = IslandOf(islands[j]);
        if (!island || store.GetString(SaveKeys::IslandState(island->Island_Name)) != SaveFlags::WasColonized)
            continue;
        const std::string rival = SaveKeys::CompetitorsName(Level().NameWorld, static_cast<int>(j));
        Bridge* bridge = BridgeOf(islands[j - 1]);
        const bool dead = store.GetString(SaveKeys::CommanderState(rival)) == SaveFlags::Death;
        const bool forever =
            !bridge || store.GetString(SaveKeys::BridgeUnlockedForever(bridge->Name)) == SaveFlags::True;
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
            ManageWarArrangement();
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
