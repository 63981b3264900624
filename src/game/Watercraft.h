#pragma once
// The escapes by water as the rival and the player's side see them. A beaten rival runs to a
// jetski or a boat launched from the farthest plot of its island it can reach, climbs aboard and
// heads out to sea; the player answers the jetski with his fighter aircraft and the boat with his
// own boat, whose one missile ends the war. The craft are vehicles; the commanders reach them
// through these interfaces alone:
//   EscapeCraft   the rival's craft: where it is boarded, where its driver sits, setting out
//   EscapeHunter  the player's craft sent after it

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace bh {

class EscapeCraft {
  public:
    virtual ~EscapeCraft() = default;
    // Where the rival climbs aboard (its Point_Competitor); the craft itself without one.
    virtual GameObject& BoardingPoint() = 0;
    // Where the rival sits (its Point_Steering), and his local position there.
    virtual GameObject& Seat() = 0;
    virtual Vec3 SeatPosition() const = 0;
    // The rival is aboard: it heads out to sea, straight out from its island.
    virtual void ManageDirection() = 0;
    // The player's missile hit it: it blows up and is gone.
    virtual void Explode() = 0;
};

class EscapeHunter {
  public:
    virtual ~EscapeHunter() = default;
    // Sets out after Prey on behalf of Player (his commander), who is painted on it.
    virtual void Hunt(Handle<GameObject> Player, Handle<GameObject> Prey) = 0;
    // Its missile hit: it is gone.
    virtual void Quit() = 0;
};

inline EscapeCraft* EscapeCraftOf(GameObject* o) { return o ? o->GetComponent<EscapeCraft>() : nullptr; }
inline EscapeHunter* EscapeHunterOf(GameObject* o) { return o ? o->GetComponent<EscapeHunter>() : nullptr; }

}  // namespace bh
