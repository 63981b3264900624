#pragma once
// The player's craft sent after a rival's escape craft by water: his fighter aircraft after a
// jetski, his boat after a boat (game/Escapes.h has the craft and the player's answers). Its one
// missile's hit ends the escape; the hunter then goes the way it goes.

#include "platform/core/GameObject.h"

namespace bh {

class EscapeHunter {
  public:
    virtual ~EscapeHunter() = default;
    // Sets out after Prey on behalf of Player (his commander), whose colours it takes.
    virtual void Hunt(Handle<GameObject> Player, Handle<GameObject> Prey) = 0;
    // Its missile hit: the boat is gone at once, the aircraft flies on and leaves by itself.
    virtual void Quit() = 0;
};

}  // namespace bh
