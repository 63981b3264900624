#pragma once
// A collect effect: a coin or diamond that flies to its HUD icon.
//   "Screen": a HUD icon (a reward coin) that flies across the screen to the target anchor and,
//             when it carries the collect type "Coins", pays its value to the player on landing.
//   "World":  a world object (a coin from the market) that flies to the point 10 units in front
//             of the main camera under the target's screen position; it is only shown.
// Either way it waits its delay, flies until it lands, then destroys itself.

#include <string>
#include <tuple>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include "game/GameServices.h"

namespace bh {

class Camera;

class Collect : public Behaviour<Collect> {
  public:
    // ---- editor-set ----
    Handle<GameObject> World;    // the world-effect body
    Handle<GameObject> Coins;    // its coin look
    Handle<GameObject> Diamond;  // its diamond look

    // ---- handed over by SetData ----
    Handle<GameObject> Target;  // the HUD anchor it flies to
    bh::Environment Environment = bh::Environment::Screen;
    CollectKind CollectType = CollectKind::None;  // Coins when landing pays money
    CollectKind Types = CollectKind::None;        // the look of a world effect: Coins or Diamond
    int CollectValue = 0;                         // money paid on landing
    float Speed = 0;                              // 10 x the speed handed in
    Vec3 EndPosition{};                           // the aim point of the last frame

    static constexpr auto Fields() {
        return std::tuple{Field{"World", &Collect::World}, Field{"Coins", &Collect::Coins},
                          Field{"Diamond", &Collect::Diamond}};
    }

    // Hands a new effect its flight: it starts after Timer seconds.
    void SetData(bh::Environment Where, CollectKind Type, CollectKind ValueCollectType,
                 Handle<GameObject> ObjectTarget, float Timer, int ValueCollect, float ValueSpeed,
                 Color DefaultColor);
    // The same by the texts content uses ("Screen"/"World", "Coins"/"Diamond"); an effect handed
    // an unknown place cannot fly and is destroyed.
    void SetData(const std::string& Environment, const std::string& Type, const std::string& ValueCollectType,
                 Handle<GameObject> ObjectTarget, float Timer, int ValueCollect, float ValueSpeed,
                 Color DefaultColor);

    void Start() override;
    void Update() override;

    bool flying() const { return flying_; }

  private:
    void Land();
    Camera* MainCamera();

    GameServicesRef game_;
    Handle<Camera> camera_;  // looked up once: a scene walk a frame per effect would show
    double flightAt_ = 0;    // game time the flight starts
    bool handed_ = false;    // SetData ran: an effect without it stays where it is
    bool flying_ = false;
    bool aimed_ = false;  // EndPosition holds a real aim point
    bool landed_ = false;
};

}  // namespace bh
