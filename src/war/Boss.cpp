// The boss's war: the rings, the strikes, its health and size, and the two endings.
//
// Sections: start | the fight | the result | walking

#include "war/Boss.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/core/Scene.h"
#include "platform/core/Tween.h"
#include "platform/nav/NavAgent.h"
#include "platform/store/Store.h"
#include "platform/time/Time.h"

#include "game/Arrival.h"
#include "game/CameraRequests.h"
#include "game/Commanders.h"
#include "game/GameServices.h"
#include "game/Island.h"
#include "game/Revenge.h"
#include "game/SaveKeys.h"
#include "war/Bridge.h"
#include "war/PrincipalSoldiers.h"
#include "war/SoldierLook.h"

namespace bh {

namespace {
// Within 0.1 counts as arrived; a walk that cannot end (no path) ends after 30 s anyway.
constexpr ArrivalCheck kWalk{.Within = 0.1f, .GiveUp = 30.0f};
constexpr float kFirstRing = 2.0f;  // radius of the first ring; each next one is 1 farther out

Vec3 At(const GameObject& o) { return o.transform().position(); }
}  // namespace

// ============================== start ==============================

void Boss::Start() {
    if (MeshRenderer* smr = SMR.Get(); smr && Mesh_Material) smr->SetSharedMaterial(Mesh_Material.Get());
    Health = DefaultHealth;
    // Measured before any strike has shrunk the model. DownScale and the return home both work
    // from this size, and only y is read because Update scales evenly.
    if (GameObject* m = Model.Get()) fullScale_ = m->transform().localScale().y;
    scaleFrom_ = scaleTo_ = fullScale_;
}

// Without an Animator the fight runs on and only the poses are lost.
void Boss::SetBool(std::string_view Name, bool Value) {
    if (auto* am = gameObject().GetComponent<Animator>()) am->SetBool(Name, Value);
}

// EnsureAgent returns a reference, so callers use this pointer without a null check.
NavAgent* Boss::Agent() { return &soldier::EnsureAgent(gameObject(), Speed); }

// ============================== the fight ==============================

void Boss::MatrixSoldier(std::span<const Handle<GameObject>> PlayerSoldiers) {
    // The counters are reset together with the lists, because HitSoldiers compares them to tell
    // whether the new formation is complete.
    Point_Soldiers.clear();
    ListSoldiers.clear();
    LengthSoldier = 0;
    NumberSoldiersChecking = 0;
    for (const Handle<GameObject>& s : PlayerSoldiers)
        if (auto* soldier = s ? s->GetComponent<PrincipalSoldiers>() : nullptr;
            soldier && soldier->Types == PrincipalSoldiers::Type::Boss)
            ListSoldiers.push_back(s);
    // An editor value of 0 would otherwise make the ring size 0 and divide by zero below.
    const int circle = std::max(1, LengthCircle);
    const int count = static_cast<int>(ListSoldiers.size());
    const Vec3 centre = At(gameObject());
    const Quat facing = transform().rotation();
    // Twelve soldiers with LengthCircle 5 give rings of 5, 5 and 2 at radii 2, 3 and 4, spaced 72,
    // 72 and 180 degrees apart.
    for (int placed = 0, ring = 0; placed < count; ++ring) {
        const int n = std::min(count - placed, circle);
        // Whole-number division leaves the remainder in the last gap: a ring of 7 steps by 51
        // degrees and closes with 54.
        const int step = 360 / n;  // whole degrees, as the rings were drawn
        const float radius = kFirstRing + static_cast<float>(ring);
        for (int i = 0; i < n; ++i, ++placed)
            Point_Soldiers.push_back(centre + facing * Quat::Euler(0, static_cast<float>(step * i), 0) *
                                                  Vec3{0, 0, radius});
    }
    // There is one point for each listed soldier, so the same index serves both lists.
    // LengthSoldier becomes the number of arrivals the strikes wait for.
    for (size_t k = 0; k < ListSoldiers.size(); ++k) {
        auto* soldier = ListSoldiers[k]->GetComponent<PrincipalSoldiers>();
        soldier->StartRoutine(soldier->ManageDirection("Boss", &gameObject(), Point_Soldiers[k]));
        ++LengthSoldier;
    }
    // Turning comes last, so the rings are laid out from the heading the boss had before it.
    if (GameServices* game = FindGameServices(scene()).Get()) soldier::Face(gameObject(), game->Principal());
}

void Boss::CalculateSoldiers() {
    // True only for the first arrival after MatrixSoldier, so the music, camera and repeating blow
    // start once per formation.
    if (NumberSoldiersChecking == 0) {
        Boxing = true;
        SetBool("Boxing", true);
        if (GameServices* game = FindGameServices(scene()).Get())
            if (AudioSource* source = game->SoundSource()) {
                // Whatever the source was playing, loop included, ends before the battle clip is
                // requested.
                source->Stop();
                source->Clip.clear();
                source->SetLoop(false);
                game->ManageSound(source, SoundClip::Clip_Batle);
            }
        if (CameraRequests* camera = FindCameraRequests(scene()).Get())
            StartRoutine(camera->Frame(CameraKind::Competitor, gameObject()));
        // It turns to the camera over a second as the fight begins.
        scene().tweens().LocalRotate(gameObject(), Vec3{0, 180, 0}, 1);
        // Its boxing: a blow every HitTimer s, each a strike (which waits for the last soldier).
        InvokeRepeating("HitSoldiers", HitTimer, HitTimer);
    }
    // Counted after the test above, which needs to see 0 on the first arrival.
    ++NumberSoldiersChecking;
}

void Boss::HitSoldiers() {
    // The timer starts with the first arrival, so blows that fall before the last soldier stands
    // ready pass without effect.
    if (!Boxing || NumberSoldiersChecking < LengthSoldier) return;
    // Stays 0 when the commander or his count cannot be found, and the strike then kills nobody.
    int left = 0;
    if (GameServices* game = FindGameServices(scene()).Get())
        if (GameObject* principal = game->Principal())
            if (auto view = ViewCommander(*principal); view && view->LengthSoldiers)
                left = *view->LengthSoldiers;
    // With LengthCircle 5 and 3 soldiers left, the strike takes 3.
    int k = std::min(std::max(1, LengthCircle), left);
    DownScale(static_cast<float>(k));
    for (Handle<GameObject>& entry : ListSoldiers) {
        if (k <= 0 || !Boxing) break;  // a kill that ended the war stops the strike
        auto* soldier = entry ? entry->GetComponent<PrincipalSoldiers>() : nullptr;
        // Emptied entries and soldiers already dead are passed over without using up the strike's
        // quota.
        if (!soldier || soldier->IsDeath) continue;
        // The entry is emptied, not erased, so this loop stays valid and the list keeps its order.
        // The soldier pointer was fetched beforehand and is still good for Death.
        entry = {};
        --k;
        soldier->Death();
    }
    // The others close ranks on the first points.
    size_t i = 0;
    // The index i moves on only for entries still held, so the points fill from the innermost
    // ring: if the first 5 of 7 die, the sixth and seventh take the first two points.
    for (Handle<GameObject>& entry : ListSoldiers)
        if (GameObject* s = entry.Get(); s && i < Point_Soldiers.size()) {
            const Vec3 p = Point_Soldiers[i++];
            // Each walks into its gap over 0.5 to 1.5 s, facing the boss.
            scene().tweens().Move(*s, {p.x, At(*s).y, p.z}, Rand().Range(0.5f, 1.5f));
            soldier::Face(*s, &gameObject());
        }
}

void Boss::UpdateHealth(int Number) {
    // The blood effect is started by the first loss only, in the boss's original colour, or white
    // when it has no such material.
    if (!bled_) {
        bled_ = true;
        soldier::ShowBlood(FX_Blood.Get(), Original_Material ? Original_Material->Color : Color::White());
    }
    // Only the number changes here. The size follows DownScale, and the ending comes through
    // BossLoseWar.
    Health -= Number;
}

// With a full scale of 3 and 20 health, a strike of 5 takes off 3 * 2/3 / 20 * 5 = 0.5, so a model
// at 3 goes to 2.5 over 3 s. Once the result would be 1 or less, it settles at 1 in half a second.
void Boss::DownScale(float Number) {
    // Full health at full size, the last point at a third of it.
    const float s = fullScale_ * 2 / 3 / static_cast<float>(std::max(1, DefaultHealth)) * Number;
    const float now = Model ? Model->transform().localScale().y : fullScale_;
    if (now - s > fullScale_ / 3)
        ScaleTo(now - s, 3);
    else
        ScaleTo(fullScale_ / 3, 0.5f);
}

// Only sets up the change, which Update carries out. Starting from the model's present size lets a
// new call replace a running one without a jump.
void Boss::ScaleTo(float Scale, float Seconds) {
    scaleFrom_ = Model ? Model->transform().localScale().y : Scale;
    scaleTo_ = Scale;
    scaleTime_ = 0;
    scaleLength_ = Seconds;
}

// ============================== the result ==============================

void Boss::BossWinWar(GameObject* BridgeObject, std::string_view BridgeSite) {
    // Clearing the flag also stops a strike that is still going through its list, while
    // CancelInvoke ends the repeating blow.
    Boxing = false;
    SetBool("Boxing", false);
    CancelInvoke();
    // Kept for later: Update tests arrival against it, and ExplodeBridge looks it up again after
    // its delay.
    Bridge = BridgeObject;
    // Without a site name nothing is stored, but the walk to the bridge still goes ahead.
    if (Store* store = scene().FindService<Store>(); store && !BridgeSite.empty()) {
        store->SetInt(SaveKeys::LengthBricksBuilding(BridgeSite), 0);
        store->SetString(SaveKeys::StatusBuilding(BridgeSite), "");
    }
    if (CameraRequests* camera = FindCameraRequests(scene()).Get())
        StartRoutine(camera->Frame(CameraKind::Competitor, gameObject()));
    if (BridgeObject) ManageDirection(At(*BridgeObject));
    // From here Update watches for the arrival, timed from the start that ManageDirection has just
    // recorded.
    GoToBridge = true;
    // The player runs for the bunker of the island he attacked from.
    auto* bridge = BridgeObject ? BridgeObject->GetComponent<bh::Bridge>() : nullptr;
    auto* launch = bridge && bridge->Island ? bridge->Island->GetComponent<bh::Island>() : nullptr;
    if (GameServices* game = FindGameServices(scene()).Get(); game && launch && launch->Bunker)
        if (auto* runner = game->Principal() ? game->Principal()->GetComponent<BunkerRunner>() : nullptr)
            runner->ManageEscape(launch->Bunker);
}

void Boss::BossLoseWar() {
    Boxing = false;
    CancelInvoke();
    SetBool("Boxing", false);
    SetBool("Death", true);
    // Stored before FinishedWar and ManageCompetitors run, so a read of the store from either
    // finds the boss already dead.
    if (Store* store = scene().FindService<Store>())
        store->SetString(SaveKeys::CommanderState(Name), SaveFlags::Death);
    GameServices* game = FindGameServices(scene()).Get();
    if (game) game->FinishedWar("Win");
    if (game) game->ManageCompetitors();
    if (CameraRequests* camera = FindCameraRequests(scene()).Get())
        StartRoutine(camera->Frame(CameraKind::Character, {}, {.Delay = 2}));
    // The 3 s outlast the 2 s camera delay above, whose routine was started on this boss.
    scene().Destroy(&gameObject(), 3.0f);
}

// ============================== walking ==============================

void Boss::ManageDirection(Vec3 Point) {
    NavAgent* agent = Agent();
    if (!agent->enabled()) agent->SetEnabled(true);
    agent->SetDestination({Point.x, At(gameObject()).y, Point.z});
    // Restarts the give-up clock, so the walk to the bridge and the walk home each get their full
    // 30 s.
    walkStarted_ = Time().time();
    Move(true);
}

void Boss::Move(bool Value) {
    SetBool("Run", Value);
    NavAgent* agent = Agent();
    if (Value) {
        agent->Resume();
    } else {
        soldier::StopAgent(agent);
    }
}

void Boss::Update() {
    // Scaling comes before the early return below because the boss shrinks while it stands and
    // fights, with neither walk flag set.
    if (GameObject* m = Model.Get(); m && scaleTime_ < scaleLength_) {
        // Capping the time makes the last fraction exactly 1, so the model lands on scaleTo_ and
        // the test above then turns false. That test also keeps a zero length out of the division.
        scaleTime_ = std::min(scaleLength_, scaleTime_ + Time().deltaTime());
        const float s = scaleFrom_ + (scaleTo_ - scaleFrom_) * (scaleTime_ / scaleLength_);
        m->transform().SetLocalScale({s, s, s});
    }
    if (!GoToBridge && !ReturnToIsland) return;
    NavAgent* agent = Agent();
    auto arrived = [&](const GameObject* target) {
        return Arrived(gameObject(), target, agent, walkStarted_, Time().time(), kWalk);
    };
    if (GoToBridge) {
        if (arrived(Bridge.Get())) {
            // Cleared first, so the mine is planted once and the next Update goes on to the walk
            // home that ManageExplodeBridge begins.
            GoToBridge = false;
            ManageExplodeBridge();
        }
    } else if (auto* island = Island ? Island->GetComponent<bh::Island>() : nullptr;
               arrived(island ? island->Point_Competitors.Get() : nullptr)) {
        ReturnToIsland = false;
        ManageReturnToIsland();
    }
}

void Boss::ManageExplodeBridge() {
    if (GameObject* bridge = Bridge.Get()) {
        if (GameObject* mine = LandMine.Get())
            DefaultLandMine = &scene().Instantiate(*mine, At(*bridge), Quat::Identity());
        if (CameraRequests* camera = FindCameraRequests(scene()).Get())
            StartRoutine(camera->Frame(CameraKind::Bridge, bridge, kBridgeFraming));
    }
    // The routine waits on its own while the boss is already sent home, so the blast happens
    // behind it.
    StartRoutine(ExplodeBridge(1));
    auto* island = Island ? Island->GetComponent<bh::Island>() : nullptr;
    if (GameObject* home = island ? island->Point_Competitors.Get() : nullptr) ManageDirection(At(*home));
    ReturnToIsland = true;
}

Routine Boss::ExplodeBridge(float Timer) {
    co_await Seconds(Timer);
    // Everything from here on runs after the wait. The bridge and the mine are therefore looked up
    // again through their handles, as either may have gone meanwhile.
    Health = DefaultHealth;
    if (GameServices* game = FindGameServices(scene()).Get()) game->FinishedWar("Lose");
    if (GameObject* b = Bridge.Get())
        if (auto* bridge = b->GetComponent<bh::Bridge>()) bridge->ExplodeBridge();
    if (GameObject* mine = DefaultLandMine.Get()) scene().Destroy(mine);
}

void Boss::ManageReturnToIsland() {
    transform().SetLocalRotation(Quat::Identity());
    // Growing back takes a second and goes on in Update after the boss has stopped walking.
    ScaleTo(fullScale_, 1);
    auto* island = Island ? Island->GetComponent<bh::Island>() : nullptr;
    // The agent is stopped before the boss is set exactly on its home point. That last move is
    // tiny after a normal arrival, but can be long when the walk ended by giving up.
    Move(false);
    if (GameObject* home = island ? island->Point_Competitors.Get() : nullptr)
        transform().SetPosition(At(*home));
}

}  // namespace bh
