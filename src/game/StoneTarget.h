#pragma once
// A stone as the commanders and workers who smash it see it, without knowing its class.

#include "platform/core/GameObject.h"

namespace bh {

class StoneTarget {
  public:
    virtual ~StoneTarget() = default;
    // Smashed and not yet whole again: touching it does nothing.
    virtual bool IsSmashed() const = 0;
    // The stone is smashed by Object (a commander or a worker), which gets its bricks.
    virtual void SmashingStones(GameObject& Smasher) = 0;
};

inline StoneTarget* StoneTargetOf(GameObject* o) { return o ? o->GetComponent<StoneTarget>() : nullptr; }

}  // namespace bh
