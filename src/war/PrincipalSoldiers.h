#pragma once
// One of the player's soldiers in a war. The war flow spawns it at a tower door, sets Captain
// (the player's commander), and gives it a role with ManageDirection; from then on the soldier
// runs on the navigation mesh and settles its own end:
//
//   "Enemy"   runs at its paired defender (Enemy), boxes it from within 1 and dies with it on the
//             second blow it receives: both counts -1, then the decision.
//   "Tower"   runs to the enemy tower's plot (Tower); within 3 it takes the standing point the war
//             flow gave it (PointTower), cheers and is removed 10 s later, still counted. With no
//             point it is removed on arrival, still counted. The point is freed ("Empty") when the
//             soldier is removed, whenever that is.
//   "Captain" leaves its defender (removed, no count) and comes for the rival; within 1 the rival
//             boxes it (WarServices::ManageFightWithSoldier) and it dies on the second blow: both
//             counts -1, the rival picks its next opponent, then the decision.
//   "Boss"    runs at speed 20 to its ring point, stands facing the boss and is killed by the
//             boss's strikes (Death): the player's count -1, the boss's health -1, the decision.
//
// The counts and the decision belong to the war flow (game/WarServices.h); the soldier
// only reports. Entering a trigger tagged "Bridge" sets CheckBridge (survivors of a won war are
// those that crossed) and, for a paired soldier, sends its defender running at it.
//
// Sections: data | roles | per-frame step | blows | death | bridge

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/nav/NavAgent.h"
#include "platform/render/MeshRenderer.h"

#include "game/WarServices.h"
#include "war/SoldierLook.h"

namespace bh {

class EnemySoldiers;

class PrincipalSoldiers : public Behaviour<PrincipalSoldiers> {
  public:
    enum class Type : int { Normal = 0, Enemy = 1, Tower = 2, Boss = 3, MergeSoldier = 4 };

    // ---- editor-set ----
    Handle<GameObject> FX_Blood;               // child effect shown on the first blow received
    std::vector<Handle<GameObject>> FX_Splat;  // templates: one is spawned on death
    std::vector<Handle<MeshRenderer>> Meshes;  // take the captain's look
    Handle<GameObject> Model;                  // the figure the clips pose
    float BoxingTimer = 0.3f;                  // seconds from a punch to the opponent's reaction
    float HitTimer = 0.5f;                     // seconds from being hit to punching back
    float SplatLifetime = 4;                   // seconds a splat lies on the ground

    // ---- set by the war flow ----
    Handle<GameObject> Captain;     // the player's commander, set at spawn
    Handle<GameObject> Tower;       // role "Tower": the target tower's ground plot
    Handle<GameObject> PointTower;  // role "Tower": the standing point taken there, tagged "Full"
    Type Types = Type::Normal;      // the war flow sets it with the role (Captain keeps Enemy)

    // ---- state others read ----
    int Health = 2;
    bool InFight = false;
    bool CheckBridge = false;
    bool IsDeath = false;

    static constexpr auto Fields() {
        return std::tuple{Field{"FX_Blood", &PrincipalSoldiers::FX_Blood},
                          Field{"FX_Splat", &PrincipalSoldiers::FX_Splat},
                          Field{"Meshes", &PrincipalSoldiers::Meshes},
                          Field{"Model", &PrincipalSoldiers::Model},
                          Field{"BoxingTimer", &PrincipalSoldiers::BoxingTimer},
                          Field{"HitTimer", &PrincipalSoldiers::HitTimer},
                          Field{"SplatLifetime", &PrincipalSoldiers::SplatLifetime}};
    }

    // ---- roles ----
    // Gives the role Value ("Enemy", "Tower", "Captain", "Boss") with its target Object (the
    // defender, the tower's plot, the rival, the boss) and, for "Boss", the ring point; takes
    // effect at the end of the current frame. An unknown role changes nothing.
    Routine ManageDirection(std::string Value, Handle<GameObject> Target, Vec3 ValueTargetPoint);
    const std::string& TypeValue() const { return TypeValue_; }
    GameObject* Enemy() const { return Enemy_.Get(); }

    // ---- blows ----
    Routine Boxing(float Timer);             // punch the paired defender after Timer s
    Routine HitFromEnemy(float Timer);       // hit by the defender after Timer s
    Routine HitFromCompetitor(float Timer);  // hit by the rival, every HitTimer s from Timer s
    Routine HitFromBoss(float Timer);        // the boss's blows, which only animate

    // Dies now by its role (see above); a second call does nothing.
    void Death();

    // The clip playing, as the soldier chose it.
    soldier::Clip CurrentClip() const { return clip_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnDestroy() override;

  private:
    void ManageEnemy();
    void ManageTower();
    void ManageCompetitor();
    void ManageBoss();
    void ManageColors();
    void CheckHealth(int Number);
    void Bleed();
    void Play(soldier::Clip clip);
    void StopHere();
    void RunTo(const GameObject* target);
    EnemySoldiers* Defender() const;
    WarServices* War();

    Handle<GameObject> Enemy_;
    Handle<GameObject> DefaultCompetitor;
    Handle<GameObject> DefaultBoss;
    Handle<NavAgent> NMA;
    Handle<VertexAnimation> MA;
    std::string TypeValue_;
    Vec3 TargetPoint;
    bool GoToEnemy = false, GoToTower = false, GoToCompetitor = false, GoToBoss = false;
    bool bled_ = false;
    Color DefaultColor = Color::White();
    soldier::Clip clip_ = soldier::Clip::None;
    float clipStart_ = 0;
    WarServicesRef war_;
};

}  // namespace bh
