#pragma once
// What the war flow asks of a rival commander whose island it attacks, so that the war knows the
// rival by this role alone (the rival's class lives above the war). The rival brings out its
// defenders, pairs them with the player's soldiers, fights in person, and takes the result.
// Its count of soldiers, name and picture are read through its commander view (game/Commanders.h).

#include <span>
#include <string_view>

#include "platform/core/GameObject.h"

namespace bh {

class Island;

class RivalAtWar {
  public:
    virtual ~RivalAtWar() = default;

    // ---- the start ----
    // Freezes the economy and brings out one defender per stored soldier at the island's bunker.
    virtual void ManageWarArrangement() = 0;
    // This war's defenders, in creation order (a gone one reads as null).
    virtual std::span<const Handle<GameObject>> Defenders() const = 0;
    // Pairs defender k with the player's soldier k, the rest guard the rival.
    virtual void ManageSoldiers(std::span<const Handle<GameObject>> PlayerSoldiers) = 0;

    // ---- fighting in person ----
    // The nearest of the player's dueling soldiers becomes the rival's own opponent.
    virtual void SearchSoldiers(std::span<const Handle<GameObject>> PlayerSoldiers) = 0;
    // The chosen soldier reached the rival: it boxes it in person.
    virtual void ManageFightWithSoldier(GameObject* Soldier) = 0;
    // Boxing now, and the player's soldier it goes for or fights (null when none).
    virtual bool Fighting() const = 0;
    virtual GameObject* Opponent() const = 0;

    // ---- the result (inside the war's group of writes) ----
    // The player's soldiers are all gone: the rival's revenge on the towers of Launch and the
    // bridge site BridgeSite begins.
    virtual void CompetitorWinWar(const Island& Launch, std::string_view BridgeSite) = 0;
    // The rival's soldiers are all gone: it leaves by the escape scene Value ("Destroy",
    // "Helicopter", "Jetski", "Boat").
    virtual void CompetitorLoseWar(std::string_view Value) = 0;
    // The revenge is over: the rival resumes its economy.
    virtual void FinishedWar() = 0;
};

// The rival that `o` is; null for anything else (a boss, the player).
inline RivalAtWar* RivalAtWarOf(const GameObject* o) { return o ? o->GetComponent<RivalAtWar>() : nullptr; }

}  // namespace bh
