#pragma once
// What the soldiers of a war ask of the war flow: the counts a death lowers, the decision after
// it, and the opponent's side of a fight (the rival's boxing and choice of its next opponent, the
// boss's ready count and health). The war flow (war/WarFlow.h) offers itself with
// ServiceRef<WarServices>::Provide when a war is set up; soldiers take it once at
// start (FindWarServices) and keep it. With no war flow in the scene a soldier still runs, boxes
// and dies, and nothing is counted.
//
// Who counts: a soldier's death lowers the counts through LowerLengthSoldiers, then asks
// CalculateResultFight; a defender's death changes no count (its partner counted for both).

#include "platform/core/GameObject.h"

#include "game/ServiceRef.h"

namespace bh {

// The two sides of a war: the player's soldiers, and the rival's (or the boss's health).
enum class WarSide { Principal, Opponent };

class WarServices {
  public:
    virtual ~WarServices() = default;

    // ---- counts and the decision ----
    // One soldier fewer on that side: the player's LengthSoldiers, or the rival's.
    virtual void LowerLengthSoldiers(WarSide Side) = 0;
    // Compares the counts and decides the war (WarFlow::CalculateResultFight).
    virtual void CalculateResultFight() = 0;

    // ---- the rival fighting in person ----
    // The player's soldier `Soldier` reached the rival `Rival`: the rival starts boxing it.
    virtual void ManageFightWithSoldier(GameObject* Rival, GameObject* Soldier) = 0;
    // The soldier the rival fought died: the rival picks its next opponent.
    virtual void SearchSoldiers(GameObject* Rival) = 0;
    // The rival is boxing (its IsFight), and the player's soldier it chases or fights (its
    // SoldiersEnemy, or null). Read by its bodyguards every frame.
    virtual bool IsFight(const GameObject* Rival) const = 0;
    virtual GameObject* SoldiersEnemy(const GameObject* Rival) const = 0;

    // ---- the boss ----
    // One more soldier stands at its ring point (Boss::CalculateSoldiers).
    virtual void CalculateSoldiers(GameObject* Boss) = 0;
    // The boss loses Number health (Boss::UpdateHealth), and what it has left.
    virtual void UpdateHealth(GameObject* Boss, int Number) = 0;
    virtual int BossHealth(const GameObject* Boss) const = 0;

    // ---- a beaten rival's escape (game/Escapes.h) ----
    // Every soldier the player still has in the war is removed at once.
    virtual void DestroySoldiers() {}
    // The escape is over (its craft hit, or its flight ended): the war ends as won, the player's
    // commander is shown and free again and the next rival wakes. Once only; nothing outside a war.
    virtual void FinishEscape() {}
};

using WarServicesRef = ServiceRef<WarServices>;
inline WarServicesRef FindWarServices(const Scene& scene) { return WarServicesRef::Find(scene); }

}  // namespace bh
