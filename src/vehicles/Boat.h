#pragma once
// The boats. Kind Enemy is the rival's escape boat: launched on the farthest plot of the rival's
// island the rival can reach, it heads straight out to sea once he is aboard, as the jetski does.
// Kind Player is the player's answer: it sets out from the bridge of his launch island, chases
// the rival's boat (turning toward it each frame and running along its heading), fires its one
// missile once it is ShotLine beyond the line it set out from, then breaks away at half speed
// until its missile's hit removes it.
//
// The line is counted from where it sets out, so that it lies over the level's sea wherever the
// islands are; and a chase that never gets there (a boat held back by its target) fires after
// ShotGiveUp anyway, so that every escape by boat ends.

#include <cstdint>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"

#include "game/Escapes.h"
#include "game/Watercraft.h"

namespace bh {

class Boat : public Behaviour<Boat>, public EscapeCraft, public EscapeHunter {
  public:
    enum class Type : int32_t { Enemy = 0, Player = 1 };

    // ---- editor-set ----
    Handle<GameObject> Missile;     // the player's: template, kind Boat
    Handle<GameObject> FX_Explode;  // template of its explosion
    Handle<GameObject> Point_Missile;
    Handle<GameObject> Point_Competitor, Point_Steering;
    float Speed = 12;                                // units per second (halved breaking away)
    std::vector<Handle<MeshRenderer>> Meshs;         // painted in the owner's colour
    std::vector<Handle<MeshRenderer>> Boat_Soldier;  // the player's crew, dressed as he is
    Type Types = Type::Enemy;
    float SeaHeight = 0;    // the height it runs at
    float FarZ = 1900;      // how far out it heads
    float Lift = 0;         // the player's: raised by this as it sets out
    float ShotLine = 60;    // the player's: how far beyond its start (in z) it fires
    float ShotGiveUp = 20;  // the player's: the longest it chases before it fires anyway

    static constexpr auto Fields() {
        return std::tuple{Field{"Missile", &Boat::Missile},
                          Field{"FX_Explode", &Boat::FX_Explode},
                          Field{"Point_Missile", &Boat::Point_Missile},
                          Field{"Point_Competitor", &Boat::Point_Competitor},
                          Field{"Point_Steering", &Boat::Point_Steering},
                          Field{"Speed", &Boat::Speed},
                          Field{"Meshs", &Boat::Meshs},
                          Field{"Boat_Soldier", &Boat::Boat_Soldier},
                          Field{"Types", &Boat::Types},
                          Field{"SeaHeight", &Boat::SeaHeight},
                          Field{"FarZ", &Boat::FarZ},
                          Field{"Lift", &Boat::Lift},
                          Field{"ShotLine", &Boat::ShotLine},
                          Field{"ShotGiveUp", &Boat::ShotGiveUp}};
    }

    // ---- EscapeCraft (the rival's): its captain and plot ----
    void SetData(const EscapeOrders& Orders) override;
    GameObject* BoardingPoint() override { return Point_Competitor.Get(); }
    float BoardingDistance() const override { return 4; }
    // The rival stands at its wheel and it sets out.
    void Board() override;
    void Explode() override;
    // Out to sea: straight out from its island.
    void ManageDirection();
    // ---- EscapeHunter (the player's) ----
    void Hunt(Handle<GameObject> Player, Handle<GameObject> Prey) override;
    void Quit() override;

    void Update() override;

    // ---- state ----
    Handle<GameObject> Captain, DefaultGround, Target;
    Vec3 TargetPoint{};
    bool GoToPoint = false, FollowTarget = false, FollowFakePoint = false, Shot = false;
    // The z it fires at, and when it set out.
    float ShotZ = 0, SetOutAt = 0;
    bool Exploded() const { return exploded_; }

  private:
    Routine Fire(float Timer);
    void Paint();
    bool exploded_ = false;
};

}  // namespace bh
