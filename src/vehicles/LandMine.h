#pragma once
// The land mine a revenge vehicle (or a boss) leaves on the player's bridge before it blows up:
// its light blinks, its alpha rising from 0 in half a second, then pulsing between 0.1 and 0.99
// about once a second, until whoever dropped it removes it.

#include <tuple>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"

namespace bh {

class LandMine : public Behaviour<LandMine> {
  public:
    // ---- editor-set ----
    Handle<MeshRenderer> Signal;     // the blinking light
    Color Signal_Color{1, 0, 0, 1};  // its colour; the blinking writes the alpha

    static constexpr auto Fields() {
        return std::tuple{Field{"Signal", &LandMine::Signal}, Field{"Signal_Color", &LandMine::Signal_Color}};
    }

    void Start() override { Alert_Signal = true; }
    void Update() override;

    float Transparency = 0;  // the light's alpha now
    bool Alert_Signal = false;

  private:
    bool rising_ = true;
};

}  // namespace bh
