#pragma once
// When a walk to a target counts as over. Every commander and vehicle that walks somewhere by its
// navigation agent asks the same question, so that a walk that cannot end (no way there, a path
// that stops short) ends anyway.

#include "platform/core/GameObject.h"

namespace bh {

class NavAgent;

struct ArrivalCheck {
    float Within = 0.1f;   // planar distance from the target that counts as reached
    float GiveUp = 30.0f;  // seconds after the walk began when it ends regardless
};

// True when the walk of `walker` to `target`, begun at game time StartedAt, is over at game time
// Now: the target is gone, or the walker stands within Within of it (heights ignored), or its
// agent (enabled) has reached the end of its path or stands at the end of a path that stops
// short of the target, or more than GiveUp seconds have passed. A null agent is no agent.
bool Arrived(const GameObject& walker, const GameObject* target, const NavAgent* agent, float StartedAt,
             float Now, ArrivalCheck check = {});

}  // namespace bh
