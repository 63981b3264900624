#pragma once
// A worker as the prison that holds it, the stone it smashes and the controller that orders it
// see it, without knowing its class. Workers are freed prisoners: they gather bricks for the
// player on his newest island and carry them to its brick table.

#include <string>

#include "platform/core/GameObject.h"

namespace bh {

// The controller's orders to every worker (ManageLoggers).
enum class LoggerOrder {
    Escape,                  // a war starts: into the bunker
    Mission,                 // a war is over: back to work 10 s later
    BricksWareHouseIsEmpty,  // the player emptied a brick table: loaded workers go there again
};

class Worker {
  public:
    virtual ~Worker() = default;
    // The prison names its prisoner: its group's key name (every worker of one prison carries it)
    // and its place among the prison's prisoners (its own load is stored under both).
    virtual void SetPrisoner(std::string Group, int Index) = 0;
    // The prison opened: the worker is free and works for the player from now on.
    virtual void ReleaseHim(Handle<GameObject> ObjectIsland) = 0;
    // A stone it smashed gives it Length bricks.
    virtual void ChargeBrick(int Length) = 0;
    virtual void Order(LoggerOrder Type) = 0;
};

inline Worker* WorkerOf(GameObject* o) { return o ? o->GetComponent<Worker>() : nullptr; }

// A brick table as the workers who fill it and the player who empties it see it.
class BrickStock {
  public:
    virtual ~BrickStock() = default;
    virtual int Stock() const = 0;        // bricks on the table
    virtual int Capacity() const = 0;     // what it takes at most (MaxStorage)
    virtual int Places() const = 0;       // brick places it can show
    virtual int PlacesShown() const = 0;  // places shown now
    // Where workers unload; the table itself when it has no such point.
    virtual GameObject* DischargePoint() = 0;
    // A delivery of Value bricks by Object; only a worker's counts, and never beyond Capacity.
    // Returns the bricks the table took.
    virtual int ChargeBricks(GameObject& Object, int Value) = 0;
};

inline BrickStock* BrickStockOf(GameObject* o) {
    return o ? o->GetComponentInChildren<BrickStock>(true) : nullptr;
}

}  // namespace bh
