// One of the player's soldiers: roles, the run, the blows, the death and the bridge.
//
// Sections: start | roles | per-frame step | blows | death | bridge

#include "war/PrincipalSoldiers.h"

#include "platform/core/Scene.h"
#include "platform/physics/Colliders.h"
#include "platform/time/Time.h"

#include "war/EnemySoldiers.h"

namespace bh {

namespace {
constexpr float kDuelReach = 1.0f;   // a duel or the rival's fight starts within this
// Between this and 1.0 the destination is renewed every frame. Farther out, the soldier keeps
// heading for the place given with its order: at distance 6 nothing is updated, at 3 it follows
// the target.
constexpr float kChaseReach = 4.0f;  // within this the soldier steers at its moving target
constexpr float kTowerReach = 3.0f;  // arrival at an enemy tower's plot
constexpr float kRingReach = 0.1f;   // arrival at a ring point around the boss
constexpr float kBossRunSpeed = 20.0f;
constexpr float kTowerCheer = 10.0f;  // seconds a soldier cheers at a tower point
constexpr float kBossVictoryCheer = 5.0f;
constexpr float kBossDeathSpread = 0.5f;  // soldiers the boss kills fall within this many seconds

Vec3 At(const GameObject& o) { return o.transform().position(); }
}  // namespace

// ============================== start ==============================

void PrincipalSoldiers::Awake() {
    // Fetched in Awake so that a role given right after spawning finds the animation player and
    // the agent ready.
    MA = &soldier::EnsurePlayer(gameObject());
    NMA = gameObject().GetComponent<NavAgent>();
}

void PrincipalSoldiers::Start() {
    war_ = FindWarServices(scene());
    // A role given in the frame the soldier was made is already in hand; health is reset only
    // for a soldier still without one.
    if (TypeValue_.empty()) Health = 2;
    ManageColors();
    // A clip already started by a role is kept.
    if (clip_ == soldier::Clip::None) Play(soldier::Clip::Idle);
}

void PrincipalSoldiers::ManageColors() { soldier::TakeColours(Captain.Get(), Meshes, DefaultColor); }

// Can be null when no war service is found, so each caller tests the result.
WarServices* PrincipalSoldiers::War() { return war_.Get(scene()); }

// Null when the paired object is gone or carries no EnemySoldiers, which lets the blows and the
// death carry on without a defender.
EnemySoldiers* PrincipalSoldiers::Defender() const {
    GameObject* e = Enemy_.Get();
    return e ? e->GetComponent<EnemySoldiers>() : nullptr;
}

void PrincipalSoldiers::Play(soldier::Clip clip) {
    soldier::Play(MA.Get(), clip_, clip);
    // Restarts the clock from which Update poses the figure.
    clipStart_ = Time().time();
}

void PrincipalSoldiers::StopHere() { soldier::StopAgent(NMA.Get()); }

void PrincipalSoldiers::RunTo(const GameObject* target) { soldier::WalkTo(NMA.Get(), gameObject(), target); }

// ============================== roles ==============================

Routine PrincipalSoldiers::ManageDirection(std::string Value, Handle<GameObject> Object,
                                           Vec3 ValueTargetPoint) {
    // The arguments are copies because the routine resumes after its caller has returned.
    co_await NextFrame();
    if (Value == "Enemy") {
        Play(soldier::Clip::Run);
        Enemy_ = Object;
        RunTo(Object.Get());
        GoToEnemy = true;
    } else if (Value == "Tower") {
        Play(soldier::Clip::Run);
        Tower = Object;
        RunTo(Object.Get());
        GoToTower = true;
    } else if (Value == "Captain") {
        Play(soldier::Clip::Run);
        // GoToEnemy is tested first in Update and would otherwise hide the new run at the rival.
        GoToEnemy = false;
        InFight = false;
        DefaultCompetitor = Object;
        // A fresh 2, whatever the duel had cost, so the rival needs two blows.
        Health = 2;
        // The defender it leaves vanishes without changing the rival's count.
        if (EnemySoldiers* defender = Defender()) defender->Death();
        // Cleared only after Defender() has used it above; from here on no blow or death can reach
        // the old partner.
        Enemy_ = {};
        StopAllRoutines();  // the blows of the duel it leaves; this routine ends here anyway
        RunTo(Object.Get());
        GoToCompetitor = true;
    } else if (Value == "Boss") {
        Play(soldier::Clip::Run);
        GoToEnemy = false;
        DefaultBoss = Object;
        Health = 5;
        if (NavAgent* agent = NMA.Get()) agent->Speed = kBossRunSpeed;
        // This routine is itself among those stopped, so nothing below may wait.
        StopAllRoutines();
        TargetPoint = ValueTargetPoint;
        if (NavAgent* agent = NMA.Get()) {
            if (!agent->enabled()) agent->SetEnabled(true);
            // Only x and z come from the ring point; the soldier's own height is kept so that the
            // goal lies at its level.
            agent->SetDestination({TargetPoint.x, At(gameObject()).y, TargetPoint.z});
        }
        GoToBoss = true;
    } else {
        // An unknown text leaves before the role is stored, so the previous role stays in force.
        co_return;
    }
    // The stored role decides later whether lost health kills, what Death reports to the war, and
    // whether touching the bridge wakes a defender.
    TypeValue_ = Value;
}

// ============================== per-frame step ==============================

void PrincipalSoldiers::Update() {
    if (!IsDeath) {
        if (GoToEnemy)
            ManageEnemy();
        else if (GoToTower)
            ManageTower();
        else if (GoToCompetitor)
            ManageCompetitor();
        else if (GoToBoss)
            ManageBoss();
    }
    // Also runs after death, because a soldier that felled the boss stays in the scene for a while
    // and its victory clip must keep moving.
    soldier::Pose(Model.Get(), clip_, Time().time() - clipStart_);
}

void PrincipalSoldiers::ManageEnemy() {
    GameObject* enemy = Enemy_.Get();
    if (!enemy) {  // its defender is gone: nobody left to fight, it stands
        GoToEnemy = false;
        StopHere();
        Play(soldier::Clip::Idle);
        return;
    }
    const float d = PlanarDistance(At(gameObject()), At(*enemy));
    if (d <= kDuelReach) {
        // Cleared so that the duel opens once; otherwise every frame in reach would start another
        // chain of blows.
        GoToEnemy = false;
        InFight = true;
        StopHere();
        soldier::Face(gameObject(), enemy);
        // The opening punch. From here the two sides keep each other going: Boxing starts the
        // defender's HitFromEnemy, that starts its Boxing, and that starts HitFromEnemy here.
        StartRoutine(Boxing(0));
    } else if (d <= kChaseReach) {
        RunTo(enemy);
    }
}

void PrincipalSoldiers::ManageTower() {
    GameObject* tower = Tower.Get();
    if (!tower || PlanarDistance(At(gameObject()), At(*tower)) <= kTowerReach) {
        // Arrival is handled once, since a second pass would place the soldier again and restart
        // its cheer.
        GoToTower = false;
        GameObject* point = PointTower.Get();
        if (!tower || !point) {  // no standing point for it: gone at once, still counted
            scene().Destroy(&gameObject());
            return;
        }
        StopHere();
        transform().SetPosition(At(*point));
        transform().SetRotation(point->transform().localRotation());
        transform().SetLocalScale(point->transform().localScale());
        Play(soldier::Clip::Victory);
        // The standing point stays taken during the 10 seconds of cheering and is released by
        // OnDestroy.
        scene().Destroy(&gameObject(), kTowerCheer);
    }
}

void PrincipalSoldiers::ManageCompetitor() {
    GameObject* rival = DefaultCompetitor.Get();
    if (!rival) {
        GoToCompetitor = false;
        StopHere();
        Play(soldier::Clip::Idle);
        return;
    }
    const float d = PlanarDistance(At(gameObject()), At(*rival));
    if (d <= kDuelReach) {
        GoToCompetitor = false;
        StopHere();
        // The war service learns of the contact before the first blow, which may already touch the
        // counts through Death.
        if (WarServices* war = War()) war->ManageFightWithSoldier(rival, &gameObject());
        soldier::Face(gameObject(), rival);
        // In this fight the soldier only receives blows. With 2 health the first leaves 1, and the
        // second, HitTimer seconds later, leaves 0 and kills it.
        StartRoutine(HitFromCompetitor(0));
    } else if (d <= kChaseReach) {
        RunTo(rival);
    }
}

void PrincipalSoldiers::ManageBoss() {
    const Vec3 here = At(gameObject());
    NavAgent* agent = NMA.Get();
    // In a crowded ring the agents may shoulder one another off the exact point: an agent that
    // reached its destination has arrived too.
    if (PlanarDistance(here, TargetPoint) > kRingReach && !(agent && agent->enabled() && agent->HasReached()))
        return;
    GoToBoss = false;
    Play(soldier::Clip::Idle);
    StopHere();
    // Snaps to the exact ring point in x and z, removing the up to 0.1 of tolerance or a larger
    // shove by neighbours, and keeps the current height.
    transform().SetPosition({TargetPoint.x, here.y, TargetPoint.z});
    soldier::Face(gameObject(), DefaultBoss.Get());
    if (WarServices* war = War(); war && DefaultBoss) war->CalculateSoldiers(DefaultBoss.Get());
    // Starts a chain of hits that renews itself until the routines are stopped; health alone does
    // not end it in this role.
    StartRoutine(HitFromBoss(0));
}

// ============================== blows ==============================

void PrincipalSoldiers::Bleed() {
    // The blood effect is shown for the first blow only, whichever opponent deals it.
    if (bled_) return;
    bled_ = true;
    soldier::ShowBlood(FX_Blood.Get(), DefaultColor);
}

Routine PrincipalSoldiers::Boxing(float Timer) {
    co_await Seconds(Timer);
    Play(soldier::Clip::Boxing);
    if (EnemySoldiers* defender = Defender()) {
        // Runs on the defender, so its own Death cancels a blow that has not landed yet.
        defender->StartRoutine(defender->HitFromEnemy(BoxingTimer));
        soldier::Face(gameObject(), &defender->gameObject());
        soldier::Face(defender->gameObject(), &gameObject());
    }
}

Routine PrincipalSoldiers::HitFromEnemy(float Timer) {
    co_await Seconds(Timer);
    Play(soldier::Clip::Hit);
    // The counterpunch is scheduled before CheckHealth below. If this blow kills, Death stops all
    // routines and the counterpunch goes with them; in the reverse order a dead soldier would
    // still punch.
    StartRoutine(Boxing(HitTimer));
    Bleed();
    if (EnemySoldiers* defender = Defender()) {
        soldier::Face(gameObject(), &defender->gameObject());
        soldier::Face(defender->gameObject(), &gameObject());
    }
    CheckHealth(1);
}

Routine PrincipalSoldiers::HitFromCompetitor(float Timer) {
    co_await Seconds(Timer);
    Play(soldier::Clip::Hit);
    // Queues the next blow before the health check, so that a fatal one cancels it.
    StartRoutine(HitFromCompetitor(HitTimer));
    Bleed();
    soldier::Face(gameObject(), DefaultCompetitor.Get());
    CheckHealth(1);
}

Routine PrincipalSoldiers::HitFromBoss(float Timer) {
    co_await Seconds(Timer);
    Play(soldier::Clip::Hit);
    StartRoutine(HitFromBoss(HitTimer));
    Bleed();
    soldier::Face(gameObject(), TypeValue_ == "Captain" ? DefaultCompetitor.Get() : DefaultBoss.Get());
    CheckHealth(1);
}

void PrincipalSoldiers::CheckHealth(int Number) {
    Health -= Number;
    // Only these two roles die from lost health. In the "Boss" role the count may pass 5, 0 and
    // below without effect, and Death has to be called from outside the blows.
    if (Health <= 0 && (TypeValue_ == "Enemy" || TypeValue_ == "Captain")) Death();
}

// ============================== death ==============================

void PrincipalSoldiers::Death() {
    if (IsDeath) return;
    // Set before the calls to the war and the defender, so that a call coming back here does not
    // count the same death twice.
    IsDeath = true;
    StopAllRoutines();
    GoToEnemy = GoToTower = GoToCompetitor = GoToBoss = false;
    StopHere();
    WarServices* war = War();
    float removeAfter = 0;
    if (TypeValue_ == "Enemy") {
        // The defender's own Death changes no count, so both sides' losses are entered here. The
        // result is calculated last, once each side has been lowered.
        if (war) war->LowerLengthSoldiers(WarSide::Opponent);
        if (EnemySoldiers* defender = Defender()) defender->Death();
        if (war) {
            war->LowerLengthSoldiers(WarSide::Principal);
            war->CalculateResultFight();
        }
    } else if (TypeValue_ == "Captain") {
        if (war) {
            war->LowerLengthSoldiers(WarSide::Opponent);
            // Skipped when the rival is gone, while both counts are still lowered and the result
            // still calculated.
            if (GameObject* rival = DefaultCompetitor.Get()) war->SearchSoldiers(rival);
            war->LowerLengthSoldiers(WarSide::Principal);
            war->CalculateResultFight();
        }
    } else if (TypeValue_ == "Boss") {
        GameObject* boss = DefaultBoss.Get();
        if (war) {
            war->LowerLengthSoldiers(WarSide::Principal);
            if (boss) war->UpdateHealth(boss, 1);
            war->CalculateResultFight();
        }
        // The boss's health is read after UpdateHealth, so this soldier's own share is included.
        // The one that finds it at 0 or below cheers for 5 seconds; the others go within half a
        // second, each after its own random delay.
        if (war && boss && war->BossHealth(boss) <= 0) {
            Play(soldier::Clip::Victory);
            removeAfter = kBossVictoryCheer;
        } else {
            removeAfter = OwnRandom().Range(0.0f, kBossDeathSpread);
        }
    }
    // The splat appears at once, even when the body is removed later. For roles other than "Boss"
    // the delay stays 0.
    soldier::SpawnSplat(*this, FX_Splat, At(gameObject()), DefaultColor, SplatLifetime);
    scene().Destroy(&gameObject(), removeAfter);
}

// Covers every way of being removed, after the cheer as well as by death. Only a point tagged
// "Full" is changed.
void PrincipalSoldiers::OnDestroy() {
    // The standing point it took is free again for the next attack.
    if (GameObject* point = PointTower.Get(); point && point->CompareTag("Full")) point->SetTag("Empty");
}

// ============================== bridge ==============================

void PrincipalSoldiers::OnTriggerEnter(Collider& other) {
    if (CheckBridge || !other.gameObject().CompareTag("Bridge")) return;
    // Set in any role, so further bridge colliders are ignored and the defender is sent running at
    // most once.
    CheckBridge = true;
    if (TypeValue_ == "Enemy")
        if (EnemySoldiers* defender = Defender()) defender->EnemyCheckBridge();
}

}  // namespace bh
