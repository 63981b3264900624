#pragma once
// What a building site (a tower on its plot, or the site of a bridge) answers to the commanders
// who walk into it and to the controller's purchase panel, so that they reach it without knowing
// its class. The site's trigger volumes sit on it or below it.

#include "platform/core/GameObject.h"

#include "game/GameServices.h"

namespace bh {

class BuildingSite {
  public:
    virtual ~BuildingSite() = default;
    // Which counter and bar the site feeds: a tower's or a bridge's.
    virtual BuildingCounter SiteKind() const = 0;
    // The stored status of the site reads "Complete".
    virtual bool IsComplete() const = 0;
    // The finished building stands in the scene now, whatever the store says (a lost war stores
    // the towers unbuilt before the revenge blows them up).
    virtual bool IsStanding() const = 0;
    // After Timer seconds the finished tower blows up and the site is empty again (a missile's
    // hit runs it on itself).
    virtual Routine ExplodeTower(float Timer) = 0;
    // A commander starts (true) or stops (false) laying bricks here.
    virtual void Detected(bool Value, GameObject* Object) = 0;
    // Bricks still to lay to finish the site, as its counter shows them and as a builder is sent
    // with: the last piece is never laid on its own (laying the one before it finishes the site),
    // so one piece missing is none to lay; a full site still unfinished (a save from before) takes
    // one more brick.
    virtual int BricksToFinish() const = 0;
    // Soldiers stationed in the tower.
    virtual int StationedSoldiers() const = 0;
    // Adds Value soldiers to the stationed count (0 only refreshes the label) and stores it.
    virtual void UpdateCapacity(int Value) = 0;
    // The stationed count back to 0, stored.
    virtual void ResetCapacity() = 0;
};

// The site that `o` (a site, or one of its trigger volumes) belongs to; null for anything else.
inline BuildingSite* BuildingSiteOf(GameObject* o) {
    return o ? o->GetComponentInParent<BuildingSite>() : nullptr;
}
// The object that carries that site.
inline GameObject* BuildingSiteObject(GameObject* o) {
    for (; o; o = o->transform().parent())
        if (o->GetComponent<BuildingSite>()) return o;
    return nullptr;
}

}  // namespace bh
