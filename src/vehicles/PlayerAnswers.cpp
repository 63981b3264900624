// The player's answers to a fleeing rival, and the level's escape templates.

#include "vehicles/PlayerAnswers.h"

#include <array>

#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"

#include "game/CameraRequests.h"
#include "game/Commanders.h"
#include "game/GameServices.h"
#include "game/Island.h"
#include "game/WarServices.h"
#include "game/Watercraft.h"
#include "vehicles/MissileLauncher.h"

namespace bh {

namespace {
// Each escape scene and the template field of its craft.
struct CraftRow {
    std::string_view Scene;
    // A pointer to member, not a handle: the table is constant, and the lookup reads whatever
    // template this object holds at that moment.
    Handle<GameObject> PlayerAnswers::*Template;
};
constexpr std::array kCrafts{
    CraftRow{"Helicopter", &PlayerAnswers::Helicopter},
    CraftRow{"Jetski", &PlayerAnswers::Jetski},
    CraftRow{"Boat", &PlayerAnswers::Boat},
};

// Accepts a null pointer or an empty handle and does nothing for either, so a commander may lack
// some of these parts.
void Show(const Handle<GameObject>* o, bool Value) {
    if (GameObject* g = o ? o->Get() : nullptr; g && g->activeSelf() != Value) g->SetActive(Value);
}
}  // namespace

void PlayerAnswers::Awake() { EscapeServicesRef::Provide(scene(), *this, *this); }

// Null means either an unknown scene name or a template left unset; the caller cannot tell the two
// apart.
GameObject* PlayerAnswers::CraftTemplate(std::string_view Scene) const {
    for (const CraftRow& row : kCrafts)
        if (row.Scene == Scene) return (this->*row.Template).Get();
    return nullptr;
}

// Switches only the visible parts, so the commander's own object is not deactivated and handles to
// it still resolve.
void PlayerAnswers::ShowPlayer(GameObject* Player, bool Value) {
    const auto view = Player ? ViewCommander(*Player) : std::nullopt;
    if (!view) return;
    Show(view->Model, Value);
    Show(view->BrickHolder, Value);
    Show(view->CarryBag, Value);
}

void PlayerAnswers::ManageGoToMissileLauncher(float Timer, Handle<GameObject> ObjectHelicopter,
                                              const EscapeOrders& Orders) {
    StartRoutine(GoToMissileLauncher(Timer, ObjectHelicopter, Orders));
}

// Orders is taken by value because the routine outlives the call that started it: a reference
// could dangle once the wait is over.
Routine PlayerAnswers::GoToMissileLauncher(float Timer, Handle<GameObject> ObjectHelicopter,
                                           EscapeOrders Orders) {
    co_await Seconds(Timer);
    // Handles are looked up only after the wait, so what was destroyed meanwhile is caught by the
    // check below. The helicopter is recorded even when no launcher goes out.
    HelicopterEnemy = ObjectHelicopter;
    GameObject* player = Orders.PlayerPrincipal.Get();
    GameObject* launcherTemplate = MissileLauncher.Get();
    auto* launch = Orders.LaunchIsland ? Orders.LaunchIsland->GetComponent<Island>() : nullptr;
    GameObject* bridge = launch ? launch->Bridge.Get() : nullptr;
    // Without a launcher or a bridge to roll from, the helicopter's flight ends the escape.
    if (!launcherTemplate || !bridge || !ObjectHelicopter) co_return;
    if (player) {
        // Clears the running pose before he is hidden, so that he does not come back in it when
        // QuitMissileLauncher shows him.
        if (auto* am = player->GetComponent<Animator>()) am->SetBool("Run", false);
        ShowPlayer(player, false);
    }
    const Vec3 at = bridge->transform().position();
    // Placed at height 0, whatever the bridge's height; SetData then turns it toward its firing
    // point.
    GameObject& vehicle = scene().Instantiate(*launcherTemplate, {at.x, 0, at.z}, Quat::Identity());
    DefaultMissileLauncher = &vehicle;
    // The bh:: is needed, since inside this class MissileLauncher names the template field.
    // Without a bridge head the bridge itself is the firing point; the vehicle already stands at
    // its x and z, so it neither turns nor has any way to drive.
    if (auto* launcher = vehicle.GetComponent<bh::MissileLauncher>())
        launcher->SetData(ObjectHelicopter, Orders.PlayerPrincipal,
                          Orders.BridgeHead ? Orders.BridgeHead : bridge);
    if (CameraRequests* camera = FindCameraRequests(scene()).Get())
        StartRoutine(camera->Frame(CameraKind::MissileLauncher, vehicle,
                                   {.Follow = true, .Look = true, .SpeedFollow = 1, .SpeedLook = 8}));
}

// Any Type other than "Jetski" selects the boat's aircraft and prey. Unlike the other two answers
// it starts without a wait and leaves the player visible.
void PlayerAnswers::ManageFighterAircraft(std::string_view Type, Handle<GameObject> ObjectJetski,
                                          Handle<GameObject> ObjectBoat, const EscapeOrders& Orders) {
    const bool jetski = Type == "Jetski";
    GameObject* aircraft = (jetski ? FighterAircraftJetski : FighterAircraftBoat).Get();
    GameObject* player = Orders.PlayerPrincipal.Get();
    Handle<GameObject> prey = jetski ? ObjectJetski : ObjectBoat;
    // Without an aircraft (or a player to take off from) the escape ends at the war's time cap.
    if (!aircraft || !player || !prey) return;
    GameObject& o = scene().Instantiate(*aircraft, player->transform().position(), Quat::Identity());
    DefaultFighterAircaft = &o;
    // Orders go through the EscapeHunter interface, so a template can hold any component that
    // implements it.
    if (EscapeHunter* hunter = o.GetComponent<EscapeHunter>()) hunter->Hunt(player, prey);
}

void PlayerAnswers::ManageBoatAttack(float Timer, Handle<GameObject> ObjectBoat, const EscapeOrders& Orders) {
    StartRoutine(BoatAttack(Timer, ObjectBoat, Orders));
}

// Follows the same pattern as GoToMissileLauncher: its own copy of Orders, then the wait, then the
// checks. The player is hidden only once the boat exists, so a missing template or bridge leaves
// him in view.
Routine PlayerAnswers::BoatAttack(float Timer, Handle<GameObject> ObjectBoat, EscapeOrders Orders) {
    co_await Seconds(Timer);
    GameObject* boat = AttackBoat.Get();
    auto* launch = Orders.LaunchIsland ? Orders.LaunchIsland->GetComponent<Island>() : nullptr;
    GameObject* bridge = launch ? launch->Bridge.Get() : nullptr;
    // Without a boat or a bridge to set out from, the escape ends at the war's time cap.
    if (!boat || !bridge || !ObjectBoat) co_return;
    GameObject& o = scene().Instantiate(*boat, bridge->transform().position(), Quat::Identity());
    DefaultBoat = &o;
    ShowPlayer(Orders.PlayerPrincipal.Get(), false);
    if (EscapeHunter* hunter = o.GetComponent<EscapeHunter>())
        hunter->Hunt(Orders.PlayerPrincipal, ObjectBoat);
}

// Each step has its own check, so the war is told to finish the escape even if no launcher was
// ever made. The player comes from GameServices because the orders that sent the vehicle out are
// not kept.
void PlayerAnswers::QuitMissileLauncher() {
    if (GameObject* vehicle = DefaultMissileLauncher.Get()) scene().Destroy(vehicle);
    DefaultMissileLauncher = {};
    if (GameServices* game = FindGameServices(scene()).Get()) ShowPlayer(game->Principal(), true);
    if (WarServices* war = FindWarServices(scene()).Get()) war->FinishEscape();
}

void PlayerAnswers::DestroySoldiers() {
    if (WarServices* war = FindWarServices(scene()).Get()) war->DestroySoldiers();
}

}  // namespace bh
