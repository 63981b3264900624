#pragma once
// A ground plot: plain land, a stone field, a tower site or the site of an island building.
// A plot is free from the start or for sale; its state is stored under its Name.

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include "game/GameServices.h"
#include "game/RivalEconomy.h"

namespace bh {

class Animator;
class Store;

class Ground : public Behaviour<Ground> {
  public:
    enum class Type : int {
        Normal = 0,
        Stone = 1,
        Tower = 2,
        Market = 3,
        Bunker = 4,
        Barn = 5,
        Prison = 6,
        RewardModel = 7,
        TableBrick = 8,
    };

    // ---- editor-set ----
    std::string Name;  // unique plot name: the key of all its stored state
    Type Types = Type::Normal;
    bool Free = false;  // owned from the start, never for sale, never priced
    Handle<GameObject> Island;
    Handle<GameObject> ObjectLocked;    // the for-sale look, with the price label
    Handle<GameObject> ObjectUnlocked;  // the owned look
    Handle<GameObject> Floor;           // carries the unlock animation
    Handle<GameObject> Border;          // the rim painted in the owner's colour
    Handle<GameObject> Market;
    Handle<GameObject> Bunker;
    Handle<GameObject> Building;
    Handle<GameObject> Prison;
    Handle<GameObject> RewardModel;
    Handle<GameObject> TableBrick;
    std::vector<Handle<GameObject>> AllStones;  // stone places of a Stone plot
    Handle<GameObject> Parent_Stone;
    std::vector<Handle<GameObject>> AllAntenne;  // antennas of a Normal plot, inactive until chosen

    Handle<GameObject> TM_Price;  // the price label (a Text)

    // ---- set at level start ----
    int Price = 0;          // the first start's drawn price, then the stored remaining price
    int FullPrice = 0;      // the whole price, drawn up from the level's ranges at every start
    std::string OwnerName;  // owner name of the holder

    // ---- a visit ----
    Handle<GameObject> Buyer;
    bool InArea = false;
    bool PlayerEnter = false;  // "NOT ENOUGH MONEY !" was shown in this visit
    // A rival's payment was made in this visit; it stays clear, since the payment unlocks the plot
    // in the same step.
    bool CompetitorsEnter = false;

    // Paying while a buyer stands in the frame; off otherwise.
    void Update() override;
    // A buyer enters (true, the buyer) or leaves (false).
    void DetectArea(bool Value, GameObject* Commander);
    // The plot becomes the buyer's: its state, owner and the buyer's counters are stored as one
    // change, then it shows as owned.
    void UnlockGround();
    // Shows the remaining price on the label, and on its tag the part of the whole price paid
    // (FullPrice; Price when the level drew none), so a restart keeps the fill.
    void ShowPrice(int value);
    // Names on the price tag's badge what the plot holds (its kind's picture and caption),
    // unless the tag's content names something else.
    void ShowKind();
    // The unlock's show: the floor springs out, a burst goes up, the floor's animator runs.
    void PlayUnlock();
    // After the unlock animation: the floor's animator and the plot's logic rest.
    void DisableAnimatorBuilding();
    static constexpr auto Operations() {
        return std::array{Operation{"DisableAnimatorBuilding", &Ground::DisableAnimatorBuilding}};
    }

    // Set-up before the first frame: first-start state, the plot's contents by type, its look.
    void Start() override;
    // The plot passes to the player (island hand-over).
    void OwnerChange();
    // Shows antenna number Length of AllAntenne.
    void ManageAntenne(int Length);
    // Stands 2, 3 or 4 of the stone places, drawn anew at every start.
    void ManageStone();
    // A plain plot's floor takes one of four quarter turns, drawn anew at every start.
    void TurnFloor();
    // What stands on the plot: the object its kind's field holds (the tile itself for a barn).
    GameObject* HeldObject();
    // Paints the rim in the owner's colour (and a bunker's first renderer).
    void ManageColors();

    static constexpr auto Fields() {
        return std::tuple{Field{"Name", &Ground::Name},
                          Field{"Types", &Ground::Types},
                          Field{"Free", &Ground::Free},
                          Field{"Island", &Ground::Island},
                          Field{"ObjectLocked", &Ground::ObjectLocked},
                          Field{"ObjectUnlocked", &Ground::ObjectUnlocked},
                          Field{"Floor", &Ground::Floor},
                          Field{"Border", &Ground::Border},
                          Field{"Market", &Ground::Market},
                          Field{"Bunker", &Ground::Bunker},
                          Field{"Building", &Ground::Building},
                          Field{"Prison", &Ground::Prison},
                          Field{"RewardModel", &Ground::RewardModel},
                          Field{"TableBrick", &Ground::TableBrick},
                          Field{"AllStones", &Ground::AllStones},
                          Field{"Parent_Stone", &Ground::Parent_Stone},
                          Field{"AllAntenne", &Ground::AllAntenne},
                          Field{"TM_Price", &Ground::TM_Price}};
    }

  private:
    // The whole price the tag and the pace of payment go by: FullPrice, or Price when the level
    // drew none.
    int WholePrice() const { return FullPrice > 0 ? FullPrice : Price; }
    // What a purchase by `buyer` stores (the plot unlocked, its owner, a rival's counters, the
    // tutorial's first plot), as one change that joins the caller's group with what paid for it.
    // A buyer that is not a rival is the player. `live`: bought in play (the new land's sound), not
    // finished at a start. Returns the rival that bought it; null for the player.
    RivalEconomy* StorePurchase(Store& store, GameObject& buyer, bool live);
    // After StorePurchase: the owned look and the unlock's show; a rival buyer plans its next step.
    void ShowPurchase(RivalEconomy* rival);
    // At the start, a plot stored paid (no price left) but still "Locked": a purchase that stopped
    // between its payment and its unlock in a save from before the two were one change. The
    // island's holder paid for it (a rival buys only on its own island, and the player stands on a
    // rival's island only in a war that freezes him until it is decided, after which a won island and
    // all its plots are his), so it becomes the holder's. A plot whose holder has no economy (a
    // boss) stays for sale at nothing left to pay, and is reported.
    void FinishPaidPurchase(Store& store);
    GameServicesRef game_;  // the game's services, taken at set-up
};

}  // namespace bh

namespace bh {

// The frame around a plot for sale: the trigger volume that notices a buyer.
class DetectCadre : public Behaviour<DetectCadre>, public RivalService {
  public:
    Handle<GameObject> AM;  // object with the frame's animator ("Cadre Ground Open" / "Cadre Ground Close")
    Handle<bh::Ground> Ground;
    bool Open = false;     // "Cadre Ground Open"
    bool Closing = false;  // "Cadre Ground Close"

    static constexpr auto Fields() {
        return std::tuple{Field{"AM", &DetectCadre::AM}, Field{"Ground", &DetectCadre::Ground}};
    }
    static constexpr auto Operations() {
        return std::array{Operation{"DisableAnimatorFloor", &DetectCadre::DisableAnimator}};
    }

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OpenGroundGuide(GameObject& Commander);
    // Opens for a rival on its way to buy this very plot.
    void ServeRival(GameObject& Rival) override;
    void CloseCadre();
    void DisableAnimator();

  private:
    void OpenFor(GameObject& Commander);
    void SetBools();
};

}  // namespace bh
