// The war flow, from the soldiers at the doors to the result panel, and its replay when the game
// was quit in the middle of it.
//
// Sections: helpers | starting | sending the soldiers | deciding | ending | escapes | replay

#include "war/WarFlow.h"

#include <algorithm>

#include "platform/audio/Audio.h"
#include "platform/core/Scene.h"
#include "platform/render/Texture.h"
#include "platform/services/Analytics.h"
#include "platform/store/Store.h"
#include "platform/ui/Widgets.h"

#include "game/BarnAnimals.h"
#include "game/Commanders.h"
#include "game/Island.h"
#include "game/IslandTowers.h"
#include "game/RivalAtWar.h"
#include "game/SaveKeys.h"
#include "game/VehicleScenarios.h"
#include "war/Boss.h"
#include "war/Bridge.h"
#include "war/Building.h"
#include "war/PrincipalSoldiers.h"

namespace bh {

// ============================== helpers ==============================

namespace {
// Calls SetActive only when the state really changes; an empty handle is passed over.
void Show(const Handle<GameObject>& o, bool Value) {
    if (GameObject* g = o.Get(); g && g->activeSelf() != Value) g->SetActive(Value);
}
// For parts that a commander's view may lack: a null pointer is passed over like an empty handle.
void Show(const Handle<GameObject>* o, bool Value) {
    if (o) Show(*o, Value);
}
Island* IslandOf(const Handle<GameObject>& o) { return o ? o->GetComponent<Island>() : nullptr; }
// This lookup and those built on it give null at the first missing link, so they can be asked
// about an empty island handle, as they are once a war has been cleared away.
GameObject* OwnerOf(const Handle<GameObject>& islandObject) {
    Island* island = IslandOf(islandObject);
    return island ? island->Island_Owner.Get() : nullptr;
}
RivalAtWar* RivalOf(const Handle<GameObject>& islandObject) { return RivalAtWarOf(OwnerOf(islandObject)); }
bh::Boss* BossOf(const Handle<GameObject>& islandObject) {
    GameObject* owner = OwnerOf(islandObject);
    return owner ? owner->GetComponent<bh::Boss>() : nullptr;
}
// The bridge belongs to the island it starts from, so the way to island j is found on island j -
// 1.
Bridge* BridgeOf(const Handle<GameObject>& islandObject) {
    Island* island = IslandOf(islandObject);
    return island && island->Bridge ? island->Bridge->GetComponent<Bridge>() : nullptr;
}
Building* SiteOf(const PlotFacts& plot) { return plot.Site ? plot.Site->GetComponent<Building>() : nullptr; }
// The one place a player's soldier is made: its template at a door, unrotated, its captain the
// player's commander.
GameObject* SpawnSoldier(Scene& scene, const Handle<GameObject>& Template, Vec3 At, GameObject& Captain) {
    // Without a template the result is null, and the caller still stores it, so the list keeps one
    // entry per counted soldier.
    GameObject* t = Template.Get();
    if (!t) return nullptr;
    GameObject& o = scene.Instantiate(*t, At, Quat::Identity());
    if (auto* soldier = o.GetComponent<PrincipalSoldiers>()) soldier->Captain = &Captain;
    return &o;
}
PrincipalSoldiers* SoldierOf(const Handle<GameObject>& o) {
    return o ? o->GetComponent<PrincipalSoldiers>() : nullptr;
}
RivalAtWar* AsRival(const GameObject* o) { return RivalAtWarOf(o); }
// The war's sound source gives up its looping clip (the marching steps).
void StopLoop(AudioSource* source) {
    if (!source) return;
    source->Stop();
    source->Clip.clear();
    source->SetLoop(false);
}
// The escape row of the stored "Escape Scenario"; a value without a row reads as 0.
const VehicleScenario* EscapeRow(int value) {
    // The result can still be null if row 0 is missing too, which the caller has to check.
    const VehicleScenario* row = FindScenario(ScenarioKey::Escape, value);
    return row ? row : FindScenario(ScenarioKey::Escape, 0);
}
}  // namespace

// Needs a Store service in the scene: the result is dereferenced at once.
Store& WarFlow::SaveStore() const { return *scene().FindService<Store>(); }
GameServices* WarFlow::Game() { return game_.Get(scene()); }
std::span<const Handle<GameObject>> WarFlow::Islands() {
    GameServices* game = Game();
    return game ? game->Islands() : std::span<const Handle<GameObject>>{};
}

namespace {
// The player's commander as the war sees him: his view, or none before he exists.
std::optional<CommanderView> PlayerView(GameServices* game) {
    GameObject* principal = game ? game->Principal() : nullptr;
    return principal ? ViewCommander(*principal) : std::nullopt;
}
// His (or a rival's) LengthSoldiers; 0 for a commander without one.
int Soldiers(const CommanderView& view) { return view.LengthSoldiers ? *view.LengthSoldiers : 0; }
}  // namespace

// ============================== starting ==============================

void WarFlow::ManageWarArrangement() {
    Store& store = SaveStore();
    const std::optional<CommanderView> player = PlayerView(Game());
    // A call during a war, or before the player's commander exists, changes nothing.
    if (WarIsOn() || !player) return;
    // The island to take: the first of the chain not yet colonized, from the one before it.
    const auto islands = Islands();
    // The list's size stands for "no island found". With island 1 colonized and island 2 not,
    // target becomes 2 and the launch island is 1; index 0 is never a target because nothing comes
    // before it.
    size_t target = islands.size();
    for (size_t i = 0; i + 1 < islands.size(); ++i) {
        Island* next = IslandOf(islands[i + 1]);
        if (next && store.GetString(SaveKeys::IslandState(next->Island_Name)) != SaveFlags::WasColonized) {
            target = i + 1;
            break;
        }
    }
    if (target == islands.size() || !IslandOf(islands[target - 1])) return;
    player->FreezePlayer(true);
    // Stored before any soldier exists, and set back to 0 when the outcome is stored, so a game
    // quit in between still has the mark of an unfinished war.
    store.SetInt(SaveKeys::StartWar, 1);
    WarDecided = false;
    // Gives this war its own number, by which a time cap left over from an earlier war can tell
    // that it is no longer meant.
    ++warNumber_;
    ListSoldiers.clear();
    SoldierRoles.clear();
    SoldierPoints.clear();
    Soldiers_Launch = islands[target - 1];
    Occupied_Island = islands[target];
    BarnAnimals::WarStarted(scene(), Soldiers_Launch.Get());
    Island* launch = IslandOf(Soldiers_Launch);
    // No finished tower, no door: the soldiers gather at the launch bridge's site.
    std::vector<Vec3> doors;
    // A tower without a building component adds no door; a building without a door point offers
    // its own position.
    for (const PlotFacts& tower : FinishedTowers(*launch, store))
        if (Building* site = SiteOf(tower))
            doors.push_back(site->DoorPoint_Soldiers ? site->DoorPoint_Soldiers->transform().position()
                                                     : site->transform().position());
    if (doors.empty()) {
        Bridge* bridge = BridgeOf(Soldiers_Launch);
        GameObject* site = bridge && bridge->Building ? bridge->Building.Get() : nullptr;
        doors.push_back(site ? site->transform().position() : launch->transform().position());
    }
    // The stored count is copied to the commander, and fighting lowers only that live copy. The
    // store gets the new number when the war is decided, so a war broken off halfway starts again
    // with all its soldiers.
    const int soldiers = store.GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal));
    if (player->LengthSoldiers) *player->LengthSoldiers = soldiers;
    // The soldiers about to be made report their blows and deaths to this war.
    WarServicesRef::Provide(scene(), *this, *this);
    // Soldiers are dealt to the doors in turn: 5 soldiers at 2 doors take doors 0, 1, 0, 1, 0. The
    // list above always has at least one door, so the remainder is defined.
    for (int k = 0; k < soldiers; ++k)
        ListSoldiers.push_back(SpawnSoldier(scene(), Content.Soldiers,
                                            doors[static_cast<size_t>(k) % doors.size()], *player->Object));
    // The three lists run in parallel, with index k the same soldier in each. They must have equal
    // length before the roles are given out, as that step writes by index.
    SoldierRoles.assign(ListSoldiers.size(), SoldierRole::None);
    SoldierPoints.assign(ListSoldiers.size(), {});
    // The workers run into their bunker.
    if (GameServices* game = Game()) game->ManageLoggers(LoggerOrder::Escape);
    ManageWar(true, "");
}

// The versus panel: each commander's Icon on a cloth in its colour over its soldier count, the VS
// on both colours; the enemy counter takes the opponent's Icon and the badge its colour.
void WarFlow::ManagePanelFight() {
    // The three helpers below leave a widget as it is when the object, its component or the new
    // picture or colour is missing.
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
    auto icon = [](const CommanderView& view) { return view.Icon ? view.Icon->Get() : nullptr; };
    const WarContent& c = Content;
    if (const std::optional<CommanderView> player = PlayerView(Game())) {
        const Material* colour = player->OwnerMaterial();
        tint(c.ClothFighter_01, colour);
        tint(c.VS_01, colour);
        picture(c.Soldiers_IconFight_01, icon(*player));
        count(c.Text_FightSoldiers_01, Soldiers(*player));
    }
    GameObject* opponent = OwnerOf(Occupied_Island);
    if (!opponent) return;
    const auto view = ViewCommander(*opponent);
    const Material* colour = view ? view->OwnerMaterial() : nullptr;
    const Texture* opponentIcon = view ? icon(*view) : nullptr;
    // A rival's number comes from the store, a boss's from its health; an opponent that is neither
    // shows 0.
    int soldiers = 0;
    if (RivalAtWarOf(opponent) && view)
        soldiers = SaveStore().GetInt(SaveKeys::LengthSoldiers(*view->Name));
    else if (auto* boss = opponent->GetComponent<bh::Boss>())
        soldiers = boss->Health;
    tint(c.IMG_HatEnemy, colour);
    tint(c.ClothFighter_02, colour);
    tint(c.VS_02, colour);
    picture(c.Soldiers_IconFight_02, opponentIcon);
    picture(c.Soldiers_Icon_Opponent, opponentIcon);
    count(c.Text_FightSoldiers_02, soldiers);
}

// With Value true it shows the versus panel and begins the fight 3 s later. With false it clears
// the war's state and brings up the panel for Result 2 s later; a Result other than "Win" or
// "Lose" clears without a panel.
void WarFlow::ManageWar(bool Value, std::string_view Result) {
    GameServices* game = Game();
    if (Value) {
        ManagePanelFight();
        if (game) game->ManageSound(game->SoundSource(), SoundClip::Clip_StartWar);
        Show(Content.Panel_Fight, true);
        StartRoutine(StartOfWar(3));
        return;
    }
    Show(Content.Bar_EnemySoldiers, false);
    // Has to run before the lists are cleared, since SoldierPoints is the only record here of
    // which points this war took.
    FreeStandingPoints();
    // Whoever never reached the bridge goes 1 s later; soldiers across it walk on to their tower.
    for (auto& s : ListSoldiers) {
        PrincipalSoldiers* soldier = SoldierOf(s);
        if (s && !(soldier && soldier->CheckBridge)) scene().Destroy(s.Get(), 1.0f);
    }
    ListSoldiers.clear();
    SoldierRoles.clear();
    SoldierPoints.clear();
    // With both islands empty, the lookups for the rival, the boss and the bridge find nothing, so
    // a late report cannot reach the old opponent.
    Soldiers_Launch = {};
    Occupied_Island = {};
    if (Result == "Win")
        StartRoutine(ManagePanelResult(2, Content.PanelYouWin, true, "Win"));
    else if (Result == "Lose")
        StartRoutine(ManagePanelResult(2, Content.PanelYouLose, true, "Lose"));
}

Routine WarFlow::StartOfWar(float Timer) {
    co_await Seconds(Timer);
    // The soldiers march to their own steps until the fighting drowns them.
    GameServices* game = Game();
    // Without a sound source or a clip the march is silent and the war starts all the same.
    if (AudioSource* source = game ? game->SoundSource() : nullptr;
        source && !Content.Clip_FootSteps.empty()) {
        source->Clip = Content.Clip_FootSteps;
        source->SetLoop(true);
        source->Play();
    }
    Show(Content.Panel_Fight, false);
    ManageStartOfWar();
    // Sending the soldiers can decide the war at once, for instance when the player has none, and
    // then the counter stays hidden.
    if (WarIsOn() && !WarDecided) Show(Content.Bar_EnemySoldiers, true);
}

// ============================== sending the soldiers ==============================

void WarFlow::ManageStartOfWar() {
    // The rival arranges its side first, because its defenders are read just below to be paired
    // with the soldiers.
    RivalAtWar* rival = RivalOf(Occupied_Island);
    if (rival) rival->ManageWarArrangement();
    Island* target = IslandOf(Occupied_Island);
    // Only towers with a building component are kept, so the loop below can use the site of each
    // without checking.
    std::vector<PlotFacts> towers;
    if (target)
        for (const PlotFacts& tower : FinishedTowers(*target, SaveStore()))
            if (SiteOf(tower)) towers.push_back(tower);
    size_t t = 0;
    const std::span<const Handle<GameObject>> defenders =
        rival ? rival->Defenders() : std::span<const Handle<GameObject>>{};
    bh::Boss* boss = BossOf(Occupied_Island);
    // Against a boss, as many soldiers as it has health stand in its rings.
    const size_t ringed = boss ? static_cast<size_t>(std::max(0, boss->Health)) : 0;
    CameraRequests* camera = camera_.Get(scene());
    // Roles go by index: the boss's rings first, then one soldier per defender, then the towers.
    // With 5 soldiers and 3 defenders, soldiers 0 to 2 fight and 3 and 4 go to towers. A boss with
    // health 3 takes 0 to 2 in the same way.
    for (size_t k = 0; k < ListSoldiers.size(); ++k) {
        PrincipalSoldiers* soldier = SoldierOf(ListSoldiers[k]);
        if (k < ringed) {
            // Ring soldiers get no direction here; the boss receives the whole list after the
            // loop.
            SoldierRoles[k] = SoldierRole::Boss;
            if (soldier) soldier->Types = PrincipalSoldiers::Type::Boss;
            if (k == 0 && camera && ListSoldiers[0])
                StartRoutine(camera->Frame(CameraKind::Soldier, ListSoldiers[0]));
            continue;
        }
        if (k < defenders.size()) {
            SoldierRoles[k] = SoldierRole::Enemy;
            if (soldier) {
                soldier->Types = PrincipalSoldiers::Type::Enemy;
                soldier->StartRoutine(soldier->ManageDirection("Enemy", defenders[k], Vec3{}));
            }
            if (k == 0 && camera && ListSoldiers[0])
                StartRoutine(camera->Frame(CameraKind::Soldier, ListSoldiers[0]));
            continue;
        }
        // Surplus soldiers occupy the enemy towers in turn; without a tower they stay out of
        // the fight and still count.
        if (towers.empty()) continue;
        SoldierRoles[k] = SoldierRole::Tower;
        // Changing the tag reserves the point, so the next soldier sent to this tower takes
        // another one. When no point is "Empty", the handle stays empty and the soldier is sent
        // without a point.
        for (auto& point : SiteOf(towers[t])->PointSoldiers)
            if (point && point->CompareTag("Empty")) {
                point->SetTag("Full");
                SoldierPoints[k] = point;
                break;
            }
        if (soldier) {
            // The point is set before the direction is given, so the soldier has it by the time
            // the role takes effect.
            soldier->Types = PrincipalSoldiers::Type::Tower;
            soldier->PointTower = SoldierPoints[k];
            soldier->StartRoutine(soldier->ManageDirection("Tower", towers[t].Object, Vec3{}));
        }
        // Goes round the towers: with 2 towers, three surplus soldiers get 0, 1 and 0.
        t = (t + 1) % towers.size();
    }
    if (rival) rival->ManageSoldiers(ListSoldiers);
    if (boss) boss->MatrixSoldier(ListSoldiers);
    // One count before the first blow, so that a side starting with nobody is decided now;
    // otherwise no death would come to trigger it.
    CalculateResultFight();
}

void WarFlow::FreeStandingPoints() {
    for (auto& point : SoldierPoints)
        if (GameObject* p = point.Get()) p->SetTag("Empty");
    // Forgetting the points makes a second call harmless: it cannot mark as "Empty" a point that
    // someone else has taken since.
    std::fill(SoldierPoints.begin(), SoldierPoints.end(), Handle<GameObject>{});
}

// ============================== deciding ==============================

void WarFlow::SoldierFell(GameObject* Soldier) {
    // The side is told by the list: a soldier found in it is the player's, any other counts for
    // the opponent. The entry stays in the list after the fall, so the indices of the others still
    // match their roles and points. Each soldier has to report only once, as every report lowers a
    // count.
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
    // Comes after the count is lowered, so the decision sees this death.
    CalculateResultFight();
}

// Counts stop moving once the war is decided and never go below 0. For a boss the opponent's side
// finds no owner here and nothing changes, since its strength is its health, lowered through
// UpdateHealth.
void WarFlow::LowerLengthSoldiers(WarSide Side) {
    if (!WarIsOn() || WarDecided) return;
    GameObject* owner = Side == WarSide::Principal
                            ? (Game() ? Game()->Principal() : nullptr)
                            : (RivalOf(Occupied_Island) ? OwnerOf(Occupied_Island) : nullptr);
    if (const auto view = owner ? ViewCommander(*owner) : std::nullopt; view && Soldiers(*view) > 0)
        --*view->LengthSoldiers;
}

void WarFlow::ManageFightWithSoldier(GameObject* Rival, GameObject* Soldier) {
    if (RivalAtWar* rival = AsRival(Rival)) rival->ManageFightWithSoldier(Soldier);
}

void WarFlow::SearchSoldiers(GameObject* Rival) {
    // Once the war is decided, a rival is given no new opponent, even if its last fight ends
    // later.
    if (RivalAtWar* rival = AsRival(Rival); rival && WarIsOn() && !WarDecided)
        rival->SearchSoldiers(ListSoldiers);
}

bool WarFlow::IsFight(const GameObject* Rival) const {
    const RivalAtWar* rival = AsRival(Rival);
    return rival && rival->Fighting();
}

GameObject* WarFlow::SoldiersEnemy(const GameObject* Rival) const {
    const RivalAtWar* rival = AsRival(Rival);
    return rival ? rival->Opponent() : nullptr;
}

void WarFlow::CalculateSoldiers(GameObject* BossObject) {
    // An object that is null or carries no boss is ignored, here and in the two methods below.
    if (auto* boss = BossObject ? BossObject->GetComponent<bh::Boss>() : nullptr) boss->CalculateSoldiers();
}

void WarFlow::UpdateHealth(GameObject* BossObject, int Number) {
    if (auto* boss = BossObject ? BossObject->GetComponent<bh::Boss>() : nullptr) boss->UpdateHealth(Number);
}

int WarFlow::BossHealth(const GameObject* BossObject) const {
    const auto* boss = BossObject ? BossObject->GetComponent<bh::Boss>() : nullptr;
    return boss ? boss->Health : 0;
}

void WarFlow::CalculateResultFight() {
    GameServices* game = Game();
    const std::optional<CommanderView> player = PlayerView(game);
    RivalAtWar* rival = RivalOf(Occupied_Island);
    bh::Boss* boss = BossOf(Occupied_Island);
    // Every death leads here, so this check keeps the outcome from being handled twice. It also
    // guarantees the player and the opponent that the code below uses without asking again.
    if (!WarIsOn() || WarDecided || !player || (!rival && !boss)) return;
    // Against a boss its health stands for the rival's count.
    const int p = Soldiers(*player);
    int e = boss ? boss->Health : 0;
    if (rival)
        if (const auto view = ViewCommander(*OwnerOf(Occupied_Island))) e = Soldiers(*view);
    game->UpdateSoldiers(static_cast<float>(p));
    game->UpdateEnemySoldiers(static_cast<float>(e));
    if (boss) {
        DecideAgainstBoss(*boss, p, e);
        return;
    }
    Store& store = SaveStore();
    // Losing needs an opponent still standing. If both sides reach 0 together, say p = 0 and e =
    // 0, the second branch is taken and the player wins.
    if (p <= 0 && e > 0) {
        // Set before the outcome is carried out, so that a report arriving during it finds the war
        // decided and stops at the check above.
        WarDecided = true;
        Island* launch = IslandOf(Soldiers_Launch);
        Bridge* bridge = BridgeOf(Soldiers_Launch);
        // The player's loss and the rival's win are stored as one change, so a restart does not
        // find only one of them.
        store.Group([&] {
            PlayerLoseWar();
            if (launch) rival->CompetitorWinWar(*launch, bridge ? bridge->Name : std::string());
        });
    } else if (e <= 0) {
        WarDecided = true;
        Island* target = IslandOf(Occupied_Island);
        // Read here because the group below sets the stored choice back to 0.
        const VehicleScenario* escape = EscapeRow(store.GetInt(SaveKeys::EscapeScenario));
        // The tower shot needs a soldier at an enemy tower; without one the camera simply stays
        // with the player.
        if (CameraRequests* camera = camera_.Get(scene()); escape && escape->TowerShot && camera)
            for (size_t k = 0; k < SoldierPoints.size(); ++k)
                if (SoldierPoints[k] && ListSoldiers[k]) {
                    // Takes the first soldier that holds a standing point and still exists, then
                    // stops, so only one shot is requested.
                    StartRoutine(camera->Frame(CameraKind::Tower, ListSoldiers[k]));
                    break;
                }
        // The rival's loss ends the war's scenes ("Destroy"), so the player's bookkeeping, which
        // reads the war's islands, comes first.
        store.Group([&] {
            if (target) target->OwnerChange();
            PlayerWinWar();
            // A rival's escape takes the card the player paid for; a boss's win leaves it.
            store.SetInt(SaveKeys::EscapeScenario, 0);
            // Without an escape row the rival goes by "Destroy", so the war still gets its end.
            rival->CompetitorLoseWar(escape ? escape->Scene : std::string_view("Destroy"));
            store.SetInt(SaveKeys::StartWar, 0);
        });
        // The escape ends whatever happens to its craft or its answer.
        if (WarIsOn()) StartRoutine(EscapeTimeCap(EscapeCap, warNumber_));
    }
}

// Follows the same rule as against a rival, with h the boss's health: the player loses only while
// the boss still has some, and 0 against 0 is a win. The caller has already checked that the war
// is on and undecided.
void WarFlow::DecideAgainstBoss(bh::Boss& boss, int p, int h) {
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
        // The island changes hands first, because the player's capacity is worked out again in
        // PlayerWinWar and should include it.
        store.Group([&] {
            if (target) target->OwnerChange();
            PlayerWinWar();
            boss.BossLoseWar();
            store.SetInt(SaveKeys::StartWar, 0);
        });
    }
}

// The player must exist, which the deciding code has checked. The survivors, still in the live
// count, become the stored number: starting with 10 and losing 4 stores 6. StartWar is left to the
// caller, who clears it as the last step of the group.
void WarFlow::PlayerWinWar() {
    Store& store = SaveStore();
    GameServices* game = Game();
    const std::optional<CommanderView> player = PlayerView(game);
    StopLoop(game ? game->SoundSource() : nullptr);
    store.SetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal), Soldiers(*player));
    if (Bridge* bridge = BridgeOf(Soldiers_Launch)) bridge->UnlockedForever();
    // After the hand-over, so the conquered island's towers take their share.
    player->UpdateCapacityTowers();
}

// Unlike the win, this clears StartWar itself. The stored number of soldiers becomes 0, since a
// loss is decided only when none are left.
void WarFlow::PlayerLoseWar() {
    Store& store = SaveStore();
    GameServices* game = Game();
    const std::optional<CommanderView> player = PlayerView(game);
    StopLoop(game ? game->SoundSource() : nullptr);
    store.SetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal), Soldiers(*player));
    player->UpdateCapacityTowers();
    store.SetInt(SaveKeys::StartWar, 0);
}

// ============================== ending ==============================

void WarFlow::FinishedWar(std::string_view Result) {
    // Several endings can lead here; the first one clears the war and the others stop at this
    // line.
    if (!WarIsOn()) return;
    if (const std::optional<CommanderView> player = PlayerView(Game())) {
        Show(player->Model, true);
        Show(player->BrickHolder, true);
        Show(player->CarryBag, true);
        // Undoes the freeze from the start of the war; without it the player could not move again.
        player->FreezePlayer(false);
    }
    // Needs the launch island, so it must come before ManageWar, which empties that handle.
    BarnAnimals::WarEnded(scene(), Soldiers_Launch.Get());
    // Won or lost (a rival's or a boss's loss ends it as won), the workers go back to work 10 s on.
    if (GameServices* game = Game()) game->ManageLoggers(LoggerOrder::Mission);
    ManageWar(false, Result);
}

// Runs twice for each result. The first run shows the panel after 2 s, plays the sound, reports
// the outcome and starts a second run with Value false, which hides the panel 2 s later. The panel
// is therefore up from about 2 s to 4 s after the end of the war.
Routine WarFlow::ManagePanelResult(float Timer, Handle<GameObject> Panel, bool Value, std::string Result) {
    co_await Seconds(Timer);
    Show(Panel, Value);
    if (!Value) co_return;
    StartRoutine(ManagePanelResult(2, Panel, false, ""));
    // Any text but "Win" is treated as a loss; the hiding run never gets this far, so its empty
    // text does not matter.
    const bool won = Result == "Win";
    if (GameServices* game = Game())
        game->ManageSound(game->SoundSource(), won ? SoundClip::Clip_Win : SoundClip::Clip_Lose);
    if (auto* analytics = scene().FindService<Analytics>())
        analytics->NewProgressionEvent(won ? ProgressionStatus::Complete : ProgressionStatus::Fail,
                                       Content.NameWorld);
}

// ============================== escapes ==============================

void WarFlow::DestroySoldiers() {
    // Removes the objects without touching the counts or the list, whose handles are checked
    // wherever they are used.
    for (auto& s : ListSoldiers)
        if (GameObject* o = s.Get()) scene().Destroy(o);
}

void WarFlow::FinishEscape() {
    // Both the end of the escape and its time cap may arrive here; whichever comes second finds no
    // war and does nothing.
    if (!WarIsOn()) return;
    FinishedWar("Win");
    if (CameraRequests* camera = camera_.Get(scene()))
        StartRoutine(camera->Frame(CameraKind::Character, {}, {.Delay = 2, .Immediately = true}));
    if (GameServices* game = Game()) game->ManageCompetitors();
}

Routine WarFlow::EscapeTimeCap(float Timer, int War) {
    co_await Seconds(Timer);
    // If war 1's cap runs out after war 2 has begun, 1 differs from 2 and the new war is left
    // alone.
    if (War == warNumber_) FinishEscape();
}

// ============================== replay ==============================

void WarFlow::FinishHalfStoredWin() {
    Store& store = SaveStore();
    const auto islands = Islands();
    // Starts at 1 because each island is checked together with the bridge on the one before it.
    // Every island is looked at, not just the first, and those not colonized are skipped.
    for (size_t j = 1; j < islands.size(); ++j) {
        Island* island = IslandOf(islands[j]);
        if (!island || store.GetString(SaveKeys::IslandState(island->Island_Name)) != SaveFlags::WasColonized)
            continue;
        const std::string rival = SaveKeys::CompetitorsName(Content.NameWorld, static_cast<int>(j));
        Bridge* bridge = BridgeOf(islands[j - 1]);
        const bool dead = store.GetString(SaveKeys::CommanderState(rival)) == SaveFlags::Death;
        // With no bridge there is nothing left to unlock, so that half counts as done.
        const bool forever =
            !bridge || store.GetString(SaveKeys::BridgeUnlockedForever(bridge->Name)) == SaveFlags::True;
        // A win stored in full is left untouched. If either half is missing, both are written
        // again, together with the end of the war.
        if (dead && forever) continue;
        store.Group([&] {
            store.SetString(SaveKeys::CommanderState(rival), SaveFlags::Death);
            if (bridge) bridge->UnlockedForever();
            store.SetInt(SaveKeys::StartWar, 0);
        });
    }
}

Routine WarFlow::CheckDataWar() {
    co_await Seconds(1);
    Store& store = SaveStore();
    const auto islands = Islands();
    // Only the first island the player does not own matters, as the chain is taken in order; the
    // loop ends with it either way.
    for (size_t j = 1; j < islands.size(); ++j) {
        Island* island = IslandOf(islands[j]);
        if (!island || island->OriginalOwner == SaveKeys::Principal) continue;
        Bridge* bridge = BridgeOf(islands[j - 1]);
        // An unlocked bridge means the war can be fought, so it is arranged again from the
        // beginning with the stored number of soldiers. Otherwise the war mark is cleared and the
        // bridge's site is reset.
        if (bridge && store.GetString(SaveKeys::BridgeState(bridge->Name)) == SaveFlags::Unlocked) {
            ManageWarArrangement();
        } else {
            store.SetInt(SaveKeys::StartWar, 0);
            if (bridge && bridge->Building)
                if (auto* site = bridge->Building->GetComponent<Building>()) site->ResetBridge();
        }
        co_return;
    }
    // Reached when no island is left to take, so a war mark still stored has no war to belong to.
    store.SetInt(SaveKeys::StartWar, 0);
}

}  // namespace bh
