// One of a rival's soldiers: the wait, the run at its partner, the bodyguards, the blows, the
// walk home and the death.
//
// Sections: start | orders | per-frame step | blows | death

#include "war/EnemySoldiers.h"

#include "platform/core/Scene.h"
#include "platform/time/Time.h"

#include "war/PrincipalSoldiers.h"

namespace bh {

namespace {
// Slightly less than the 1.0 at which the partner stops and opens the duel, so the defender covers
// the last step itself.
constexpr float kBoxingReach = 0.9f;  // a paired defender boxes its partner from within this
constexpr float kGuardReach = 1.0f;   // a bodyguard keeps this plus its offset
constexpr float kHomeReach = 3.0f;    // arrival at the tower it returns to

Vec3 At(const GameObject& o) { return o.transform().position(); }
}  // namespace

// ============================== start ==============================

void EnemySoldiers::Awake() {
    // Both are fetched in Awake so that they are in hand before an order plays a clip or moves the
    // agent.
    MA = &soldier::EnsurePlayer(gameObject());
    NMA = gameObject().GetComponent<NavAgent>();
}

void EnemySoldiers::Start() {
    war_ = FindWarServices(scene());
    // Waits until Start because the colours come from Captain, which the rival sets after the
    // soldier has been spawned.
    ManageColors();
    // An order may already have chosen a clip by now; idling is only for a soldier that has none.
    if (clip_ == soldier::Clip::None) Play(soldier::Clip::Idle);
}

void EnemySoldiers::ManageColors() { soldier::TakeColours(Captain.Get(), Meshes, DefaultColor); }

PrincipalSoldiers* EnemySoldiers::Partner() const {
    GameObject* e = Enemy_.Get();
    return e ? e->GetComponent<PrincipalSoldiers>() : nullptr;
}

void EnemySoldiers::Play(soldier::Clip clip) {
    soldier::Play(MA.Get(), clip_, clip);
    // Update measures the pose from this moment, so each call restarts the figure's motion.
    // Callers therefore play a clip on a change of state, not every frame.
    clipStart_ = Time().time();
}

void EnemySoldiers::StopHere() { soldier::StopAgent(NMA.Get()); }

void EnemySoldiers::Steer(const GameObject* target) { soldier::WalkTo(NMA.Get(), gameObject(), target); }

// ============================== orders ==============================

Routine EnemySoldiers::ManageDirection(std::string Value, Handle<GameObject> Target) {
    // Value and Target are taken by value because the routine outlives the call: references could
    // dangle by the time it resumes.
    co_await NextFrame();
    if (Value == "Enemy") {
        Play(soldier::Clip::Idle);
        Enemy_ = Target;  // it stands at the bunker until its partner touches the bridge
    } else if (Value == "Captain") {
        Play(soldier::Clip::Idle);
        Captain = Target;
        GoToCaptain = true;
        if (NavAgent* agent = NMA.Get(); agent && !agent->enabled()) agent->SetEnabled(true);
    }
}

void EnemySoldiers::EnemyCheckBridge() {
    if (dead_) return;
    Play(soldier::Clip::Run);
    // The "Enemy" order leaves the agent as it was, so it may still be disabled when the run
    // begins.
    if (NavAgent* agent = NMA.Get(); agent && !agent->enabled()) agent->SetEnabled(true);
    GoToEnemy = true;
    FollowSoldiers = true;
}

void EnemySoldiers::FinishWar(GameObject* ToTower) {
    if (dead_) return;
    if (!ToTower) {  // no tower left to go back to: it vanishes where it stands
        scene().Destroy(&gameObject());
        return;
    }
    Tower = ToTower;
    GoToTower = true;
    // Update tests GoToCaptain before GoToTower, so a bodyguard that kept this flag would go on
    // guarding and never reach ManageTower.
    GoToCaptain = false;
    Play(soldier::Clip::Run);
    // One call is enough because a plot stands still; ManageTower afterwards only watches for
    // arrival.
    Steer(ToTower);
}

// ============================== per-frame step ==============================

void EnemySoldiers::Update() {
    if (!dead_) {
        if (GoToEnemy)
            ManageEnemy();
        else if (GoToCaptain)
            ManageCaptain();
        else if (GoToTower)
            ManageTower();
    }
    // Stands outside the death check and runs in every mode, with the seconds since the clip began
    // as its position in the clip.
    soldier::Pose(Model.Get(), clip_, Time().time() - clipStart_);
}

void EnemySoldiers::ManageEnemy() {
    GameObject* partner = Enemy_.Get();
    if (!partner) {
        GoToEnemy = false;
        StopHere();
        Play(soldier::Clip::Idle);
        return;
    }
    if (PlanarDistance(At(gameObject()), At(*partner)) <= kBoxingReach) {
        // Only the clip starts here. The blows are opened by the partner's own Boxing(0), which
        // calls HitFromEnemy on this soldier.
        Play(soldier::Clip::Boxing);
        GoToEnemy = false;
        StopHere();
        soldier::Face(gameObject(), partner);
    } else {
        Steer(partner);
    }
}

void EnemySoldiers::ManageCaptain() {
    GameObject* rival = Captain.Get();
    if (!rival) return;
    // With an offset of 0.4 the guard stops at 1.4, and with 0 at 1.0, so guards with different
    // offsets keep different distances.
    const float keep = OffSetDistanceCaptain + kGuardReach;
    WarServices* war = war_.Get(scene());
    // A rival without an opponent (none chosen, or the one chosen is gone) is not boxing.
    GameObject* opponent = war ? war->SoldiersEnemy(rival) : nullptr;
    // A missing war service leaves opponent null, so testing it first also protects the call
    // through war.
    const bool rivalBoxing = opponent && war->IsFight(rival);
    if (rivalBoxing) {
        if (PlanarDistance(At(gameObject()), At(*opponent)) > keep) {
            // Run lets the clip start once per chase, while Steer below is repeated each frame to
            // follow a moving target.
            if (!Run) {
                Play(soldier::Clip::Run);
                Run = true;
            }
            Steer(opponent);
        } else if (!IsFight_) {
            Play(soldier::Clip::Boxing);
            IsFight_ = true;
            Run = false;
            StopHere();
            soldier::Face(gameObject(), opponent);
        }
        return;
    }
    if (PlanarDistance(At(gameObject()), At(*rival)) > keep) {
        if (!Run) {
            Play(soldier::Clip::Run);
            Run = true;
        }
        Steer(rival);
    } else if (Run || IsFight_) {
        // Reached once after a run or a fight. A guard already in range when ordered has both
        // flags false and simply keeps the idle clip from its order.
        Play(soldier::Clip::Idle);
        Run = false;
        IsFight_ = false;
        StopHere();
        soldier::Face(gameObject(), rival);
    }
}

void EnemySoldiers::ManageTower() {
    GameObject* tower = Tower.Get();
    // A plot that has disappeared counts as arrival, so the soldier does not walk on without a
    // goal.
    if (!tower || PlanarDistance(At(gameObject()), At(*tower)) <= kHomeReach) {
        GoToTower = false;
        scene().Destroy(&gameObject());
    }
}

// ============================== blows ==============================

Routine EnemySoldiers::HitFromEnemy(float Timer) {
    co_await Seconds(Timer);
    Play(soldier::Clip::Hit);
    // Each blow schedules the answer, which keeps the duel going. With the default timers this
    // soldier punches 0.5 s after being hit, and the partner feels it 0.3 s later, 0.8 s in all.
    // No health is taken here.
    StartRoutine(Boxing(HitTimer));
    if (!bled_) {
        bled_ = true;
        soldier::ShowBlood(FX_Blood.Get(), DefaultColor);
    }
    if (GameObject* partner = Enemy_.Get()) {
        soldier::Face(gameObject(), partner);
        soldier::Face(*partner, &gameObject());
    }
}

Routine EnemySoldiers::Boxing(float Timer) {
    co_await Seconds(Timer);
    Play(soldier::Clip::Boxing);
    if (PrincipalSoldiers* partner = Partner(); partner && !partner->IsDeath) {
        // Started on the partner, not on this soldier, so the pending blow belongs to the partner
        // and ends when the partner stops its routines.
        partner->StartRoutine(partner->HitFromEnemy(BoxingTimer));
        soldier::Face(gameObject(), &partner->gameObject());
        soldier::Face(partner->gameObject(), &gameObject());
    }
}

// ============================== death ==============================

void EnemySoldiers::Death() {
    if (dead_) return;
    // Set before the rest so that a repeated call returns early and Update stops steering.
    dead_ = true;
    soldier::SpawnSplat(*this, FX_Splat, At(gameObject()), DefaultColor, SplatLifetime);
    // Drops any punch or hit still waiting on its timer, so none lands after the death.
    StopAllRoutines();
    scene().Destroy(&gameObject());
}

}  // namespace bh
