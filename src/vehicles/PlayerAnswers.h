#pragma once
// The level's escape content and the player's answers to a fleeing rival (game/Escapes.h): the
// craft templates a rival flees in, the vehicles the player answers with, and what he does with
// them. One sits on a level object of its own and offers itself to the scene when it is made.
//
// A new escape is a row of kCrafts (its scene and template field) in PlayerAnswers.cpp, its
// answering vehicle's template field here, and the answer as a function of this class.

#include <string_view>
#include <tuple>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/time/Routine.h"

#include "game/Escapes.h"

namespace bh {

class PlayerAnswers : public Behaviour<PlayerAnswers>, public EscapeServices {
  public:
    // ---- editor-set: templates ----
    Handle<GameObject> Helicopter;             // the rival's escape helicopter
    Handle<GameObject> MissileLauncher;        // the player's answer to it
    Handle<GameObject> Jetski;                 // the rival's escape jetski
    Handle<GameObject> FighterAircraftJetski;  // the player's answer to it
    Handle<GameObject> FighterAircraftBoat;    // his aircraft against a boat (no escape sends it)
    Handle<GameObject> Boat;                   // the rival's escape boat
    Handle<GameObject> AttackBoat;             // the player's answer to it

    static constexpr auto Fields() {
        return std::tuple{Field{"Helicopter", &PlayerAnswers::Helicopter},
                          Field{"MissileLauncher", &PlayerAnswers::MissileLauncher},
                          Field{"Jetski", &PlayerAnswers::Jetski},
                          Field{"FighterAircraftJetski", &PlayerAnswers::FighterAircraftJetski},
                          Field{"FighterAircraftBoat", &PlayerAnswers::FighterAircraftBoat},
                          Field{"Boat", &PlayerAnswers::Boat},
                          Field{"AttackBoat", &PlayerAnswers::AttackBoat}};
    }

    void Awake() override;

    // ---- EscapeServices ----
    GameObject* CraftTemplate(std::string_view Scene) const override;
    void ManageGoToMissileLauncher(float Timer, Handle<GameObject> ObjectHelicopter,
                                   const EscapeOrders& Orders) override;
    void ManageFighterAircraft(std::string_view Type, Handle<GameObject> ObjectJetski,
                               Handle<GameObject> ObjectBoat, const EscapeOrders& Orders) override;
    void ManageBoatAttack(float Timer, Handle<GameObject> ObjectBoat, const EscapeOrders& Orders) override;
    void QuitMissileLauncher() override;
    void DestroySoldiers() override;

    // ---- state ----
    Handle<GameObject> DefaultMissileLauncher;  // the answering vehicle out now
    Handle<GameObject> HelicopterEnemy;
    Handle<GameObject> DefaultBoat, DefaultFighterAircaft;  // his boat and aircraft out now

  private:
    Routine BoatAttack(float Timer, Handle<GameObject> ObjectBoat, EscapeOrders Orders);
    Routine GoToMissileLauncher(float Timer, Handle<GameObject> ObjectHelicopter, EscapeOrders Orders);
    // The player's commander: hidden (false) while he drives, shown again after (true).
    static void ShowPlayer(GameObject* Player, bool Value);
};

}  // namespace bh
