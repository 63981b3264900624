#pragma once
// What a reward model answers to the commander who walks into it, so that he reaches it without
// knowing its class. Its entry volume sits on it or below it and is tagged "RewardModel".

#include "platform/core/GameObject.h"

namespace bh {

class RewardSite {
  public:
    virtual ~RewardSite() = default;
    // The player's commander walked into the model's entry volume: he takes the catapult's seat
    // and the game begins (nothing while the model cannot be played).
    virtual void Detected() = 0;
};

// The reward model that `o` (a model, or its entry volume) belongs to; null for anything else.
inline RewardSite* RewardSiteOf(GameObject* o) { return o ? o->GetComponentInParent<RewardSite>() : nullptr; }

}  // namespace bh
