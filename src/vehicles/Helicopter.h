#pragma once
// The rival's escape helicopter. It waits at its height over the landing spot until the rival
// waves it down (Board), comes down to its landing height, takes the rival aboard and flies off
// along +z: it climbs to its flight height while it speeds up from SpeedForward (20) toward
// MaxSpeed (50) at Acceleration (20 a second, so 50 is reached 1.5 s into the flight). A second
// after it lifts off the player's launcher comes out (game/Escapes.h). Its flight ends
// PointEscape.z beyond where it was made (at height PointEscape.y): a helicopter that was never
// hit ends the escape there itself. At the hit it bursts into its parts, each thrown with a force
// and a spin, and is gone with the rival.

#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include "game/Escapes.h"

namespace bh {

class Helicopter : public Behaviour<Helicopter>, public EscapeCraft {
  public:
    // ---- editor-set ----
    std::vector<Handle<GameObject>> AllPart;     // the body's parts: painted, blown apart
    std::vector<Handle<GameObject>> FX_Explode;  // the first is the burst shown at the hit
    Handle<GameObject> Point_Competitor;         // where the rival climbs aboard
    float SpeedUP = 8;                           // climb speed in flight
    float SpeedDown = 12;                        // descent speed onto the landing spot
    float SpeedForward = 20;                     // flight speed now (its start value)
    float MaxSpeed = 50;                         // flight speed it speeds up to
    float Acceleration = 20;                     // how fast, a second
    float LandHeight = 2;                        // it takes the rival aboard at this height
    Vec3 PointEscape{0, 30, 600};                // y: flight height; z: flight length from its spawn

    static constexpr auto Fields() {
        return std::tuple{Field{"AllPart", &Helicopter::AllPart},
                          Field{"FX_Explode", &Helicopter::FX_Explode},
                          Field{"Point_Competitor", &Helicopter::Point_Competitor},
                          Field{"SpeedUP", &Helicopter::SpeedUP},
                          Field{"SpeedDown", &Helicopter::SpeedDown},
                          Field{"SpeedForward", &Helicopter::SpeedForward},
                          Field{"MaxSpeed", &Helicopter::MaxSpeed},
                          Field{"Acceleration", &Helicopter::Acceleration},
                          Field{"LandHeight", &Helicopter::LandHeight},
                          Field{"PointEscape", &Helicopter::PointEscape}};
    }

    // ---- EscapeCraft ----
    // Paints its parts in the rival's colour; its flight's end is set from where it stands now.
    void SetData(const EscapeOrders& Orders) override;
    GameObject* BoardingPoint() override { return Point_Competitor.Get(); }
    float BoardingDistance() const override { return 1; }
    // The rival waves it down (TakeOffThePlane).
    void Board() override { TakeOffThePlane(); }
    void Explode() override;

    void TakeOffThePlane() { TakeOff = true; }
    void FixedUpdate() override;

    // ---- state ----
    bool TakeOff = false;    // coming down to the rival
    bool Go = false;         // flying off with it
    bool IsExplode = false;  // hit
    Vec3 EscapePoint() const { return escape_; }

  private:
    // Aboard at its landing height: it lifts off.
    void Escape();
    // The end of its flight with no hit: the escape ends all the same.
    void EndOfFlight();

    EscapeOrders data_;
    Vec3 escape_{};
    float startSpeed_ = 20;
};

}  // namespace bh
