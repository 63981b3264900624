#pragma once
// One of a rival's soldiers in a war. The rival spawns it at its bunker, sets Captain (the rival)
// and gives it an order with ManageDirection:
//
//   "Enemy"   paired with the player's soldier Object: it stands idle until that soldier touches
//             the bridge (EnemyCheckBridge), then runs at it and boxes it from within 0.9. It takes
//             no damage: it dies with its partner (Death, called by the partner), changing no count.
//   "Captain" a bodyguard of the rival Object, keeping 1 + OffSetDistanceCaptain from him (the rival
//             sets 0, 0.2 or 0.4). While the rival boxes it closes in on the rival's opponent and
//             boxes too (harmlessly); otherwise it follows the rival. A rival with no opponent, or
//             whose opponent is gone, counts as not boxing.
//
// After a won defence FinishWar sends it back to a tower plot, where it vanishes within 3; with no
// tower to go to it vanishes at once.
//
// Sections: data | orders | per-frame step | blows | death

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

class PrincipalSoldiers;

class EnemySoldiers : public Behaviour<EnemySoldiers> {
  public:
    // ---- editor-set ----
    Handle<GameObject> FX_Blood;               // child effect shown on the first blow received
    std::vector<Handle<GameObject>> FX_Splat;  // templates: one is spawned on death
    std::vector<Handle<MeshRenderer>> Meshes;  // take the rival's look
    Handle<GameObject> Model;                  // the figure the clips pose
    float BoxingTimer = 0.3f;
    float HitTimer = 0.5f;
    float SplatLifetime = 4;

    // ---- set by the rival ----
    Handle<GameObject> Captain;       // the rival commander, set at spawn
    float OffSetDistanceCaptain = 0;  // a bodyguard's extra keeping distance

    static constexpr auto Fields() {
        return std::tuple{Field{"FX_Blood", &EnemySoldiers::FX_Blood},
                          Field{"FX_Splat", &EnemySoldiers::FX_Splat},
                          Field{"Meshes", &EnemySoldiers::Meshes},
                          Field{"Model", &EnemySoldiers::Model},
                          Field{"BoxingTimer", &EnemySoldiers::BoxingTimer},
                          Field{"HitTimer", &EnemySoldiers::HitTimer},
                          Field{"SplatLifetime", &EnemySoldiers::SplatLifetime}};
    }

    // ---- orders ----
    // "Enemy": pairs with the player's soldier Object; "Captain": guards the rival Object. Takes
    // effect at the end of the current frame; another text changes nothing.
    Routine ManageDirection(std::string Value, Handle<GameObject> Target);
    // The partner has touched the bridge: run at it.
    void EnemyCheckBridge();
    // Walk back to the tower plot Object and vanish there (at once when there is none).
    void FinishWar(GameObject* ToTower);

    // ---- blows ----
    Routine Boxing(float Timer);        // punch the partner after Timer s
    Routine HitFromEnemy(float Timer);  // hit by the partner after Timer s

    // Removed now, with a splat in the rival's colour; no count changes. A second call does
    // nothing.
    void Death();

    GameObject* Enemy() const { return Enemy_.Get(); }
    bool IsFight() const { return IsFight_; }
    bool IsDeath() const { return dead_; }
    soldier::Clip CurrentClip() const { return clip_; }

    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    void ManageEnemy();
    void ManageCaptain();
    void ManageTower();
    void ManageColors();
    void Play(soldier::Clip clip);
    void StopHere();
    void Steer(const GameObject* target);
    PrincipalSoldiers* Partner() const;

    Handle<GameObject> Enemy_;
    Handle<GameObject> Tower;
    Handle<NavAgent> NMA;
    Handle<VertexAnimation> MA;
    bool GoToEnemy = false, GoToTower = false, GoToCaptain = false;
    bool IsFight_ = false, Run = false, FollowSoldiers = false;
    bool bled_ = false, dead_ = false;
    Color DefaultColor = Color::White();
    soldier::Clip clip_ = soldier::Clip::None;
    float clipStart_ = 0;
    WarServicesRef war_;
};

}  // namespace bh
