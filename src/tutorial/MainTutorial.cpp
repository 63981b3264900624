#include "tutorial/MainTutorial.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/audio/Audio.h"
#include "platform/core/Scene.h"
#include "platform/physics/Colliders.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/Store.h"
#include "platform/ui/Widgets.h"

#include "economy/Character.h"
#include "economy/Ground.h"
#include "economy/Market.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "shell/AdManager.h"
#include "tutorial/GoalTracker.h"
#include "war/Bridge.h"
#include "war/Building.h"

namespace bh {

namespace {

// The stone the stone step keeps shown and outlined: place 7 of a plot's stones where it has that
// many, else its last.
constexpr size_t kTutorialStone = 7;
// The outline's colour, mixed into the stone's own.
constexpr Color kOutline{1.0f, 0.85f, 0.1f, 1};
// The soldier step waits while the player stands closer than this to the tower.
constexpr float kTowerDistance = 10.0f;
// The camera glides to a subject at this pace.
constexpr float kGuideSpeed = 4.0f;
// How far the hand moves as it taps (reference units).
constexpr float kHandTap = 18.0f;
// Seconds from the panel opening to its first typed character.
constexpr float kTypingDelay = 0.5f;

void SetActive(const Handle<GameObject>& o, bool value) {
    if (GameObject* g = o.Get(); g && g->activeSelf() != value) g->SetActive(value);
}

Text* LabelOf(const Handle<GameObject>& o) {
    GameObject* g = o.Get();
    return g ? g->GetComponent<Text>() : nullptr;
}

bool StoredAs(const Store& store, const std::string& key, std::string_view value) {
    return store.GetString(key) == value;
}

}  // namespace

// ============================== the component ==============================

void MainTutorial::Awake() {
    if (Store* store = SaveStore())
        store->SetString(SaveKeys::ActiveTutorial, ActiveTutorial ? SaveFlags::True : SaveFlags::False);
    ProvideTutorialSteps(scene(), *this, *this);
}

void MainTutorial::Start() {
    game_ = FindGameServices(scene());
    camera_ = FindCameraRequests(scene());
    guide_ = FindWayPoints(scene());
    AS = gameObject().GetComponent<AudioSource>();
    if (GameServices* game = game_.Get()) {
        Player = game->Principal();
        if (auto islands = game->Islands(); !islands.empty()) Island = islands.front();
    }
    if (Text* text = LabelOf(Text_Dialogue)) text->Value.clear();
    SetActive(PanelTutorial, false);
    Store* store = SaveStore();
    if (!ActiveTutorial || !store) return;
    const int step = store->GetInt(SaveKeys::Tutorial);
    if (step <= PrisonStep) StartRoutine(StartStep(1.0f, step));
}

Store* MainTutorial::SaveStore() const { return scene().FindService<Store>(); }

Character* MainTutorial::PlayerCharacter() const {
    GameObject* p = Player.Get();
    return p ? p->GetComponent<Character>() : nullptr;
}

std::vector<Ground*> MainTutorial::IslandGrounds() const {
    std::vector<Ground*> out;
    GameObject* island = Island.Get();
    auto* is = island ? island->GetComponent<bh::Island>() : nullptr;
    if (!is) return out;
    for (const auto& g : is->ListGrounds)
        if (Ground* ground = g.Get()) out.push_back(ground);
    return out;
}

// ============================== requests and confirmation ==============================

Routine MainTutorial::StartStep(float Timer, int step) {
    co_await Seconds(Timer);
    // The player may have done the step's action in the meantime (a restart on a tower site):
    // the next step is on its way then.
    if (Store* store = SaveStore(); !store || store->GetInt(SaveKeys::Tutorial) != step) co_return;
    switch (step) {
        case Stone:
            ManageStone();
            break;
        case Market:
            ManageMarket();
            break;
        case GroundStep:
            ManageGround();
            break;
        case Tower:
            ManageTower();
            break;
        case Soldier:
            ManageSoldier();
            break;
        case CapacityTower:
            ManageCapacityTower();
            break;
        case BridgeStep:
            ManageBridge();
            break;
        case PrisonStep:
            ManagePrison();
            break;
        default:
            break;
    }
}

// The callers' routines run on the callers' own objects: a step still waiting dies with its caller.
Routine MainTutorial::TutorialMarket(float Timer) {
    co_await Seconds(Timer);
    ManageMarket();
}
Routine MainTutorial::TutorialGround(float Timer) {
    co_await Seconds(Timer);
    ManageGround();
}
Routine MainTutorial::TutorialTower(float Timer) {
    co_await Seconds(Timer);
    ManageTower();
}
Routine MainTutorial::TutorialSoldier(float Timer) {
    co_await Seconds(Timer);
    ManageSoldier();
}
Routine MainTutorial::TutorialRewardModel(float Timer, Handle<GameObject> Model) {
    co_await Seconds(Timer);
    DefaultRewardModel = Model;
    SetStep(RewardModel);
    ShowPanels();
}

std::string MainTutorial::CounterText(int step) {
    return std::to_string(step + 1) + " / " + std::to_string(kSteps);
}

const std::string& MainTutorial::StepText(int step) const {
    static const std::string none;
    switch (step) {
        case Stone:
            return Text_Stone;
        case Market:
            return Text_Market;
        case GroundStep:
            return Text_Ground;
        case Tower:
            return Text_Tower;
        case Soldier:
            return Text_Soldier;
        case CapacityTower:
            return Text_CapacityTower;
        case BridgeStep:
            return Text_Bridge;
        case PrisonStep:
            return Text_Prison;
        case RewardModel:
            return Text_RewardModel;
        default:
            return none;
    }
}

void MainTutorial::SetStep(int step) { CurrentStep = step; }

void MainTutorial::ShowPanels() {
    Store* store = SaveStore();
    // The catapult may confirm the reward model's step before its panel shows: once the last
    // step is confirmed there is nothing left to show.
    if (!store || store->GetInt(SaveKeys::Tutorial) >= kSteps || CurrentStep < 0 || CurrentStep >= kSteps)
        return;
    const auto step = static_cast<size_t>(CurrentStep);
    if (GameObject* holder = Parent_Hand.Get()) {
        if (step < PositionHand.size())
            holder->transform().SetLocalPosition({PositionHand[step].x, PositionHand[step].y, 0});
        if (step < RotationHand.size()) holder->transform().SetLocalEulerAngles(RotationHand[step]);
    }
    TypedText = CurrentStep == GroundStep && GroundShort && !Text_GroundEarnMore.empty()
                    ? &Text_GroundEarnMore
                    : &StepText(CurrentStep);
    SetActive(Parent_Hand, true);
    OpenDialogue(CurrentStep);
    StartText[step] = true;
}

void MainTutorial::OpenDialogue(int counter) {
    if (Text* label = LabelOf(Valid_Text)) label->Value = CounterText(counter);
    if (Text* text = LabelOf(Text_Dialogue)) {
        text->Value.clear();
        if (TypedText) text->Value.reserve(TypedText->size());
    }
    if (GameObject* box = PanelDialogue.Get()) {
        box->transform().SetLocalScale({0.2f, 0.2f, 1});
        scene().tweens().Scale(*box, {1, 1, 1}, 0.2f);
    }
    SetActive(Valid_Button, false);
    SetActive(PanelTutorial, true);
    StartText.fill(false);
    Text_Length = 0;
    // The text starts typing half a second after the panel opens.
    Rate = Time().time() + kTypingDelay;
}

void MainTutorial::ShowSoldierHint() {
    if (Text_SoldierAway.empty()) return;
    SetStep(Soldier);
    TypedText = &Text_SoldierAway;
    // No hand: there is nothing to point at until he has stepped away.
    SetActive(Parent_Hand, false);
    OpenDialogue(Soldier);
    StartText[Soldier] = true;
}

void MainTutorial::Valid() {
    Store* store = SaveStore();
    int step = store ? store->GetInt(SaveKeys::Tutorial) : kSteps;
    // The player may finish a step's action while its panel is still up (after a restart he stands
    // on the tower site and goes on building): the panel's own step is confirmed, and as its goal is
    // reached already, it only frees him.
    if (CurrentStep >= Stone && CurrentStep <= Tower && step > CurrentStep && step < kSteps) {
        UnlockAndCameraBack();
        step = -1;
    }
    switch (step) {
        case Stone:
            Highlight(false);
            UnlockAndCameraBack();
            WayPoint(WayPointType::Stone, DefaultStone ? &DefaultStone->gameObject() : nullptr);
            if (AdManager* ads = AdManager::Instance.Get()) ads->ShowInterstitial();
            break;
        case Market:
            UnlockAndCameraBack();
            WayPoint(WayPointType::Market, DefaultMarket.Get());
            break;
        case GroundStep:
            UnlockAndCameraBack();
            WayPoint(WayPointType::Ground, DefaultGround ? GroundMarkerPoint(*DefaultGround) : nullptr);
            break;
        case Tower:
            UnlockAndCameraBack();
            WayPoint(WayPointType::Tower, DefaultTower ? &DefaultTower->gameObject() : nullptr);
            break;
        case Soldier:
            store->SetInt(SaveKeys::Tutorial, CapacityTower);
            StartRoutine(StartStep(0.0f, CapacityTower));
            break;
        case CapacityTower:
            store->SetInt(SaveKeys::Tutorial, BridgeStep);
            StartRoutine(StartStep(0.1f, BridgeStep));
            break;
        case BridgeStep:
            store->SetInt(SaveKeys::Tutorial, PrisonStep);
            StartRoutine(StartStep(0.1f, PrisonStep));
            break;
        case PrisonStep:
            if (Character* c = PlayerCharacter()) c->StopMove = false;
            if (CameraRequests* camera = camera_.Get(scene()))
                StartRoutine(camera->Frame(CameraKind::Character));
            store->SetInt(SaveKeys::Tutorial, RewardModel);
            break;
        case RewardModel:
            store->Group([&] {
                store->SetInt(SaveKeys::Tutorial, kSteps);
                store->SetString(SaveKeys::FirstRewardModel, SaveFlags::Done);
            });
            break;
        default:
            break;
    }
    SetActive(PanelTutorial, false);
    SetActive(Valid_Button, false);
    if (GameObject* box = PanelDialogue.Get()) box->transform().SetLocalScale({0, 0, 0});
    if (GameObject* hand = Hand.Get()) hand->transform().SetLocalPosition({0, 0, 0});
    if (Text* text = LabelOf(Text_Dialogue)) text->Value.clear();
    StartText.fill(false);
    Text_Length = 0;
    if (AudioSource* as = AS.Get()) as->Stop();
}

// ============================== steps of the level ==============================
// Each chooses its subject when it starts. The first island's plan guarantees a free stone plot, a
// plot for sale and tower plots.

void MainTutorial::StopAndLock() {
    if (Character* c = PlayerCharacter()) {
        c->Move(false);
        c->StopMove = true;
    }
}

void MainTutorial::Guide(GameObject* subject, Vec3 offset) {
    CameraRequests* camera = camera_.Get(scene());
    if (!subject || !camera) {
        // No camera to fly: the panel shows where the player stands.
        ShowPanels();
        return;
    }
    StartRoutine(camera->Frame(CameraKind::Guide, subject, {.SpeedFollow = kGuideSpeed, .Offset = offset}));
}

void MainTutorial::UnlockAndCameraBack() {
    if (Character* c = PlayerCharacter()) c->StopMove = false;
    if (CameraRequests* camera = camera_.Get(scene())) StartRoutine(camera->Frame(CameraKind::Character));
}

void MainTutorial::WayPoint(WayPointType type, GameObject* subject) {
    if (!subject) return;
    if (WayPoints* guide = guide_.Get(scene())) guide->ManageWayPoint(type, *subject);
}

void MainTutorial::Highlight(bool on) {
    if (!on) {
        for (auto& [stone, colour] : highlighted_)
            if (GameObject* s = stone.Get())
                if (auto* r = s->GetComponentInChildren<MeshRenderer>(true)) r->GetMaterial()->Color = colour;
        highlighted_.clear();
        return;
    }
    Ground* plot = DefaultStone.Get();
    if (!plot || plot->AllStones.empty()) return;
    const size_t keep = std::min(kTutorialStone, plot->AllStones.size() - 1);
    for (size_t i = 0; i < plot->AllStones.size(); ++i) {
        GameObject* s = plot->AllStones[i].Get();
        if (!s) continue;
        if (i != keep && s->activeSelf()) setAside_.push_back(s);
        s->SetActive(i == keep);
        if (i != keep) continue;
        // The renderer has no outline pass: the stone glows in the outline's yellow instead.
        if (auto* r = s->GetComponentInChildren<MeshRenderer>(true)) {
            Material* m = r->GetMaterial();
            highlighted_.emplace_back(s, m->Color);
            const Color c = m->Color;
            m->Color = {LerpF(c.r, kOutline.r, 0.6f), LerpF(c.g, kOutline.g, 0.6f),
                        LerpF(c.b, kOutline.b, 0.6f), c.a};
        }
    }
}

void MainTutorial::ManageStone() {
    Store* store = SaveStore();
    if (!store) return;
    SetStep(Stone);
    DefaultStone = nullptr;
    for (Ground* g : IslandGrounds())
        if (g->Types == Ground::Type::Stone &&
            StoredAs(*store, SaveKeys::GroundState(g->Name), SaveFlags::Unlocked)) {
            DefaultStone = g;
            break;
        }
    Ground* plot = DefaultStone.Get();
    SetActive(plot ? plot->Parent_Stone : Handle<GameObject>{}, true);
    Highlight(true);
    Guide(plot ? &plot->gameObject() : nullptr, OffSet_Stone);
    StopAndLock();
}

void MainTutorial::ManageMarket() {
    Store* store = SaveStore();
    if (!store) return;
    SetStep(Market);
    GameObject* island = Island.Get();
    auto* is = island ? island->GetComponent<bh::Island>() : nullptr;
    DefaultMarket = is ? is->Market : Handle<GameObject>{};
    StopAndLock();
    if (GameObject* m = DefaultMarket.Get())
        if (auto* market = m->GetComponentInChildren<bh::Market>(true))
            SetActive(market->Selling_Point, true);
    for (Ground* g : IslandGrounds())
        if (g->Types == Ground::Type::Stone &&
            StoredAs(*store, SaveKeys::GroundState(g->Name), SaveFlags::Unlocked))
            SetActive(g->Parent_Stone, true);
    // The stones the stone step put aside stand again: one stone alone would not pay for a plot.
    for (auto& stone : setAside_) SetActive(stone, true);
    setAside_.clear();
    Guide(DefaultMarket.Get(), OffSet_Market);
}

void MainTutorial::ManageGround() {
    Store* store = SaveStore();
    if (!store) return;
    SetStep(GroundStep);
    // The cheapest plot for sale. Our first island has no free tower plot, and a tower plot's frame
    // stays shut until the first tower stands: while no tower plot is owned, the cheapest tower
    // plot is the one taught, or the tower step would have no site.
    bool ownsTowerPlot = false;
    for (Ground* g : IslandGrounds())
        if (g->Types == Ground::Type::Tower &&
            StoredAs(*store, SaveKeys::GroundState(g->Name), SaveFlags::Unlocked))
            ownsTowerPlot = true;
    Ground* cheapest = nullptr;
    int lowest = std::numeric_limits<int>::max();
    for (Ground* g : IslandGrounds()) {
        if (!StoredAs(*store, SaveKeys::GroundState(g->Name), SaveFlags::Locked)) continue;
        if (!ownsTowerPlot && g->Types != Ground::Type::Tower) continue;
        if (g->Price < lowest) {
            lowest = g->Price;
            cheapest = g;
        }
    }
    DefaultGround = cheapest;
    // Short of its price, the panel tells him to earn more first (he may pay part now and the
    // rest later: the frame stays open for him).
    Character* player = PlayerCharacter();
    GroundShort = cheapest && player && player->Money < cheapest->Price;
    if (cheapest)
        for (auto* frame : cheapest->gameObject().GetComponentsInChildren<DetectCadre>(true))
            if (GameObject* p = Player.Get()) frame->OpenGroundGuide(*p);
    Guide(cheapest ? &cheapest->gameObject() : nullptr, OffSet_Ground);
    StopAndLock();
}

void MainTutorial::ManageTower() {
    Store* store = SaveStore();
    if (!store) return;
    SetStep(Tower);
    DefaultTower = TowerPlot(/*complete=*/false);
    if (Ground* tower = DefaultTower.Get()) {
        SetActive(tower->Building, true);
        Guide(&tower->gameObject(), OffSet_Tower);
    } else {
        ShowPanels();
    }
    StopAndLock();
}

Ground* MainTutorial::TowerPlot(bool complete) const {
    Store* store = SaveStore();
    if (!store) return nullptr;
    for (Ground* g : IslandGrounds())
        if (g->Types == Ground::Type::Tower &&
            StoredAs(*store, SaveKeys::GroundState(g->Name), SaveFlags::Unlocked) &&
            StoredAs(*store, SaveKeys::StatusBuilding(g->Name), SaveFlags::Complete) == complete)
            return g;
    return nullptr;
}

void MainTutorial::ManageSoldier() {
    if (Ground* complete = TowerPlot(/*complete=*/true)) DefaultTower = complete;
    Ground* tower = DefaultTower.Get();
    GameObject* player = Player.Get();
    if (tower && player &&
        PlanarDistance(player->transform().position(), tower->transform().position()) < kTowerDistance) {
        // He stands at the tower he has just finished: the step begins once he walks away, so
        // that the camera has somewhere to fly. The panel tells him so meanwhile.
        CalculeTowerDistance = true;
        return;
    }
    SetStep(Soldier);
    Guide(tower ? &tower->gameObject() : nullptr, OffSet_Soldier);
    if (GameObject* site = tower ? tower->Building.Get() : nullptr)
        if (auto* building = site->GetComponent<Building>()) {
            if (Collider* trigger = building->TriggerPurchaseSoldier.Get()) trigger->SetEnabled(true);
            SetActive(building->Purchase_Point, true);
        }
    StopAndLock();
}

void MainTutorial::ManageCapacityTower() {
    SetStep(CapacityTower);
    Ground* tower = TowerPlot(/*complete=*/true);
    Guide(tower ? &tower->gameObject() : nullptr, OffSet_CapacityTower);
    if (GameObject* site = tower ? tower->Building.Get() : nullptr)
        if (auto* building = site->GetComponent<Building>()) SetActive(building->CapacityFlag, true);
    StopAndLock();
}

void MainTutorial::ManageBridge() {
    SetStep(BridgeStep);
    GameObject* island = Island.Get();
    auto* is = island ? island->GetComponent<bh::Island>() : nullptr;
    DefaultBridge = is ? is->Bridge : Handle<GameObject>{};
    // Past the tutorial's look: the bridge shows whether it is open.
    if (GameObject* b = DefaultBridge.Get())
        if (auto* bridge = b->GetComponent<Bridge>()) bridge->UpdateProgress();
    Guide(DefaultBridge.Get(), OffSet_Bridge);
    if (Character* c = PlayerCharacter()) c->Move(false);
}

void MainTutorial::ManagePrison() {
    SetStep(PrisonStep);
    // The prison of the first island past the home island that has one (the second island of our
    // chain holds none).
    DefaultPrison = nullptr;
    if (GameServices* game = game_.Get())
        for (const auto& root : game->Islands())
            if (auto* is = root ? root->GetComponent<bh::Island>() : nullptr;
                is && root != Island && is->Prison) {
                DefaultPrison = is->Prison;
                break;
            }
    Guide(DefaultPrison.Get(), OffSet_Prison);
}

// ============================== typing ==============================

void MainTutorial::Update() {
    if (CalculeTowerDistance) {
        Ground* tower = DefaultTower.Get();
        GameObject* player = Player.Get();
        if (!tower || !player ||
            PlanarDistance(player->transform().position(), tower->transform().position()) >= kTowerDistance) {
            CalculeTowerDistance = false;
            SetActive(PanelTutorial, false);
            StartText.fill(false);
            StartRoutine(StartStep(0.0f, Soldier));
        } else if (!PanelTutorial || !PanelTutorial->activeSelf()) {
            // The panel tells him to step away, once no other step's panel is up (the tower's may
            // still be, when the tower stood before he confirmed it).
            ShowSoldierHint();
        }
    }
    // The hand taps toward the subject while the panel shows.
    if (GameObject* hand = Hand.Get(); hand && PanelTutorial && PanelTutorial->activeSelf())
        hand->transform().SetLocalPosition({0, kHandTap * std::fabs(std::sin(Time().time() * 4.0f)), 0});
    const auto typing = std::find(StartText.begin(), StartText.end(), true);
    const float now = Time().time();
    if (typing == StartText.end() || now < Rate) return;
    const std::string& text = TypedText ? *TypedText : StepText(static_cast<int>(typing - StartText.begin()));
    Text* label = LabelOf(Text_Dialogue);
    if (Text_Length < static_cast<int>(text.size())) {
        AudioSource* as = AS.Get();
        if (as && !as->isPlaying())
            if (GameServices* game = game_.Get()) game->ManageSound(as, SoundClip::Clip_Typing);
        // Typed by time, not by frame: every character due since the last frame comes now, so a
        // panel reads at the same pace on a slow renderer as on a fast one. The first character
        // comes at once, the clock starting from it.
        if (Text_Length == 0) Rate = now;
        while (Text_Length < static_cast<int>(text.size()) && Rate <= now) {
            if (label) label->Value.push_back(text[static_cast<size_t>(Text_Length)]);
            ++Text_Length;
            Rate += TimerWriteText > 0 ? TimerWriteText : 0;
        }
        return;
    }
    if (AudioSource* as = AS.Get()) as->Stop();
    StartRoutine(ShowValidButton(0.5f));
    *typing = false;
    Text_Length = 0;
}

Routine MainTutorial::ShowValidButton(float Timer) {
    co_await Seconds(Timer);
    // The soldier step's hint has no button: he goes on by stepping away.
    if (PanelTutorial && PanelTutorial->activeSelf() && TypedText != &Text_SoldierAway)
        SetActive(Valid_Button, true);
}

}  // namespace bh
