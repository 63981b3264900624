#pragma once
// The rival's jetski, one of its escapes by water. It is launched on the farthest plot of the
// rival's island the rival can reach; once the rival is aboard it heads straight out to sea, away
// from its island (x of the island, z FarZ), at the sea's height, until the missile of the
// player's fighter aircraft blows it up.

#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"

#include "game/Escapes.h"

namespace bh {

class Jetski : public Behaviour<Jetski>, public EscapeCraft {
  public:
    // ---- editor-set ----
    Handle<GameObject> FX_Explode;  // template of its explosion
    Handle<GameObject> Point_Competitor, Point_Steering;
    float Speed = 12;                         // units per second
    std::vector<Handle<MeshRenderer>> Meshs;  // painted in the rival's colour
    float SeaHeight = 0;                      // the height it runs at
    float FarZ = 1900;                        // how far out it heads

    static constexpr auto Fields() {
        return std::tuple{Field{"FX_Explode", &Jetski::FX_Explode},
                          Field{"Point_Competitor", &Jetski::Point_Competitor},
                          Field{"Point_Steering", &Jetski::Point_Steering},
                          Field{"Speed", &Jetski::Speed},
                          Field{"Meshs", &Jetski::Meshs},
                          Field{"SeaHeight", &Jetski::SeaHeight},
                          Field{"FarZ", &Jetski::FarZ}};
    }

    // ---- EscapeCraft: the rival (its captain), the player and its plot ----
    void SetData(const EscapeOrders& Orders) override;
    GameObject* BoardingPoint() override { return Point_Competitor.Get(); }
    float BoardingDistance() const override { return 4; }
    // The rival sits at the steering point and it sets out.
    void Board() override;
    void Explode() override;
    // Out to sea: straight out from its island.
    void ManageDirection();

    void Update() override;

    // ---- state ----
    Handle<GameObject> Captain, PlayerPrincipal, DefaultGround;
    Vec3 TargetPoint{};
    bool GoToPoint = false;
    bool Exploded() const { return exploded_; }

  private:
    bool exploded_ = false;
};

}  // namespace bh
