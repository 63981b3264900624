#pragma once
// What the shared objects of the economy ask of a rival commander who walks in, and what a rival
// asks of the thing it walked to, so that neither knows the other's class. A market sells a
// rival's load, a plot's frame opens for it, a tower site takes its bricks; each serves a rival
// only while the rival is heading there (its walking flag) for that very thing.

#include "platform/core/GameObject.h"

namespace bh {

class RivalEconomy {
  public:
    virtual ~RivalEconomy() = default;

    // ---- where the rival is heading: each decision sets one, the thing that serves it clears it ----
    bool GoToMarket = false;
    bool GoToGround = false;
    bool GoToCraft = false;
    bool GoToBuilding = false;
    Handle<GameObject> Available_Ground;    // the plot chosen for purchase
    Handle<GameObject> Available_Building;  // the tower site chosen for building
    Handle<GameObject> Available_Stone;     // the stone chosen for smashing

    // Starts (true) or stops (false) walking.
    virtual void Move(bool Value) = 0;
    // Credits Length money, one a brick, and stores it (nothing when it carries no brick).
    virtual void SellBrick(int Length) = 0;
    // Takes Length bricks off the stack and stores the count.
    virtual void DischargeBrick(int Length) = 0;
    // Stores the money (a plot took its price from it).
    virtual void SaveDataMoney() = 0;
    // Runs the current mission again.
    virtual void ManageMissions() = 0;
};

// The rival that `o` is; null for anything else.
inline RivalEconomy* RivalEconomyOf(GameObject& o) { return o.GetComponent<RivalEconomy>(); }

// A thing that serves a rival who reaches it: it is served on entering the thing's trigger volume,
// and also on arriving at the end of its walk, so that a rival that set out from inside the volume
// (and so never enters it) does not stand there forever.
class RivalService {
  public:
    virtual ~RivalService() = default;
    // Does what the thing does for a rival that walks in; nothing when the rival is not heading
    // here.
    virtual void ServeRival(GameObject& Rival) = 0;
};

}  // namespace bh
