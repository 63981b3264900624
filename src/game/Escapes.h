#pragma once
// A beaten rival's escape and the player's answer to it, as the rival, the craft, the answering
// vehicles and their missiles see each other.
//   EscapeCraft     the craft a rival flees in (the helicopter; the jetski and the boat): where
//                   the rival climbs aboard, its departure, its end at the answer's hit
//   EscapeServices  the level's escape content (the craft templates and the player's answering
//                   vehicles) and the player's answers: the launcher against a helicopter, ...
// The war's side (the player's soldiers cleared, the war closed as won) is the war flow's, through
// WarServices (game/WarServices.h). An escape ends at the hit of the player's answer or, whatever
// happens to it, at its craft's end of flight or the war's time cap: the win, the next rival's
// waking and the rival's removal come then, never before.

#include <string_view>

#include "platform/core/GameObject.h"

#include "game/ServiceRef.h"

namespace bh {

// What a craft is handed right after it is made.
struct EscapeOrders {
    Handle<GameObject> PlayerPrincipal;  // the player's commander
    Handle<GameObject> Competitor;       // the fleeing rival
    Handle<GameObject> WaterGround;      // the plot it is launched from (a boat, a jetski); may be empty
    Handle<GameObject> LaunchIsland;     // the island the player launched his war from
    Handle<GameObject> BridgeHead;       // the far end of its bridge (the bridge's Point_Competitors)
};

// The component on a craft template's root.
class EscapeCraft {
  public:
    virtual ~EscapeCraft() = default;
    virtual void SetData(const EscapeOrders& Orders) = 0;
    // Where the rival climbs aboard, and within what planar distance of it it has.
    virtual GameObject* BoardingPoint() = 0;
    virtual float BoardingDistance() const = 0;
    // The rival is there: the craft takes it away.
    virtual void Board() = 0;
    // The answer's missile reached it: it bursts, with the rival aboard.
    virtual void Explode() = 0;
};

inline EscapeCraft* EscapeCraftOf(const GameObject* o) {
    return o ? o->GetComponent<EscapeCraft>() : nullptr;
}

class EscapeServices {
  public:
    virtual ~EscapeServices() = default;
    // The craft template of an escape scene ("Helicopter", "Jetski", "Boat"); null when the level
    // has none (the rival then dies on the spot).
    virtual GameObject* CraftTemplate(std::string_view Scene) const = 0;

    // ---- the player's answers ----
    // After Timer seconds his missile launcher rolls from the launch island's bridge (of Orders)
    // toward the bridge's far end and shoots at Helicopter; he is hidden while he drives it.
    virtual void ManageGoToMissileLauncher(float Timer, Handle<GameObject> Helicopter,
                                           const EscapeOrders& Orders) = 0;
    // His fighter aircraft of Type ("Jetski"; "Boat" has its own template) takes off from him
    // after ObjectJetski (or ObjectBoat).
    virtual void ManageFighterAircraft(std::string_view Type, Handle<GameObject> ObjectJetski,
                                       Handle<GameObject> ObjectBoat, const EscapeOrders& Orders) = 0;
    // After Timer seconds his boat sets out from the launch island's bridge (of Orders) after
    // ObjectBoat; he is hidden while he drives it.
    virtual void ManageBoatAttack(float Timer, Handle<GameObject> ObjectBoat, const EscapeOrders& Orders) = 0;
    // The answer's missile hit (or the craft's flight ended): his vehicle is gone, he is shown
    // again and the war ends as won (the next rival wakes).
    virtual void QuitMissileLauncher() = 0;
    // Every soldier he still has in the war is removed at once.
    virtual void DestroySoldiers() = 0;
};

using EscapeServicesRef = ServiceRef<EscapeServices>;
inline EscapeServicesRef FindEscapeServices(const Scene& scene) { return EscapeServicesRef::Find(scene); }

}  // namespace bh
