// Competitors: the escape of a beaten rival. The war is lost and "Death" is stored; the rival runs
// to the craft the scene names and is carried off in it. The player's answer shoots the craft down
// (game/Escapes.h); the hit, not the escape, ends the war and wakes the next rival.
//
// Sections: the escape routes | the helicopter | by water | walking to a craft

#include <algorithm>
#include <array>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/Navigation.h"
#include "platform/store/Store.h"
#include "platform/time/Time.h"

#include "game/CameraRequests.h"
#include "game/GameServices.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "rivals/Competitors.h"
#include "war/Bridge.h"
#include "war/SoldierLook.h"

namespace bh {

// ============================== the escape routes ==============================

namespace {
// An escape scene and how the rival takes it; a scene without a route dies on the spot.
struct EscapeRoute {
    std::string_view Scene;
    bool (Competitors::*Run)(GameObject& Template);
};
constexpr std::array kRoutes{
    EscapeRoute{"Helicopter", &Competitors::EscapeHelicopter},
    EscapeRoute{"Jetski", &Competitors::EscapeJetski},
    EscapeRoute{"Boat", &Competitors::EscapeBoat},
};

// The helicopter comes down from this height; the rival reaches it within 1 (planar).
constexpr float kHelicopterHeight = 50;
// The rival's run to its craft ends after this long wherever it is.
constexpr float kBoardGiveUp = 30;
// The player's boat sets out this long after the rival's.
constexpr float kBoatAttackAfter = 3;
}  // namespace

bool Competitors::ManageEscape(std::string_view Value) {
    const EscapeServices* escapes = FindEscapeServices(scene()).Get();
    GameObject* craft = escapes ? escapes->CraftTemplate(Value) : nullptr;
    if (!craft || !craft->GetComponent<EscapeCraft>()) return false;
    for (const EscapeRoute& route : kRoutes)
        if (route.Scene == Value) {
            if (!(this->*route.Run)(*craft)) return false;
            if (CameraRequests* camera = FindCameraRequests(scene()).Get())
                StartRoutine(camera->Frame(CameraKind::Competitor, gameObject()));
            return true;
        }
    return false;
}

EscapeOrders Competitors::EscapeOrdersOfWar() const {
    GameServices* game = FindGameServices(scene()).Get();
    EscapeOrders orders{.PlayerPrincipal = game ? game->Principal() : nullptr,
                        .Competitor = const_cast<GameObject*>(&gameObject())};
    orders.LaunchIsland = LaunchIslandOfWar();
    auto* launch = orders.LaunchIsland ? orders.LaunchIsland->GetComponent<bh::Island>() : nullptr;
    if (auto* bridge = launch && launch->Bridge ? launch->Bridge->GetComponent<bh::Bridge>() : nullptr)
        orders.BridgeHead = bridge->Point_Competitors;
    return orders;
}

GameObject* Competitors::LaunchIslandOfWar() const {
    GameServices* game = FindGameServices(scene()).Get();
    if (!game) return nullptr;
    const auto islands = game->Islands();
    for (size_t i = 1; i < islands.size(); ++i)
        if (islands[i].Get() == Island.Get()) return islands[i - 1].Get();
    return nullptr;
}

// ============================== the helicopter ==============================

std::optional<Vec3> Competitors::LandingSpot(const bh::Island& island, const Store& store, Vec3 From) {
    for (size_t i = 0; i < island.PlotCount(); ++i) {
        const std::optional<PlotFacts> plot = island.PlotAt(i);
        if (!plot || !plot->Normal || !plot->Object ||
            store.GetString(SaveKeys::GroundState(*plot->Name)) != SaveFlags::Unlocked)
            continue;
        const Vec3 at = plot->Object->transform().position();
        const float d = PlanarDistance(From, at);
        if (d >= 20 && d <= 30) return at;
    }
    return std::nullopt;
}

bool Competitors::EscapeHelicopter(GameObject& Template) {
    const Vec3 here = transform().position();
    // Without a plot in reach it lands at the rival's feet: a spot off the islands would never
    // be reached and the war would never close.
    Vec3 spot = here;
    if (const bh::Island* island = OwnIsland(); island && SaveStore())
        spot = LandingSpot(*island, *SaveStore(), here).value_or(here);
    GameObject& craft = scene().Instantiate(Template, {spot.x, kHelicopterHeight, spot.z},
                                            Template.transform().localRotation());
    DefaultHelicopter = &craft;
    craft.GetComponent<EscapeCraft>()->SetData(EscapeOrdersOfWar());
    AnimationClip("Boxing", false);
    AnimationClip("Run", true);
    EscapeToHelicopter = true;
    StartWar = false;
    StartRoutine(WalkToCraft(&craft, &EscapeToHelicopter, &Competitors::WaveHelicopter));
    return true;
}

void Competitors::WaveHelicopter(EscapeCraft& Craft) {
    AnimationClip("Run", false);
    AnimationClip("Waving", true);
    soldier::StopAgent(nma_.Get());
    if (CameraRequests* camera = FindCameraRequests(scene()).Get(); camera && DefaultHelicopter)
        StartRoutine(camera->Frame(CameraKind::Helicopter, DefaultHelicopter,
                                   {.Follow = false, .Look = true, .SpeedLook = 2}));
    Craft.Board();
}

// ============================== by water ==============================

GameObject* Competitors::FarthestPlot(const bh::Island& island, const Store& store, Vec3 From,
                                      const std::function<bool(const GameObject&)>& Reachable) {
    struct Far {
        GameObject* Plot;
        float Distance;
    };
    std::vector<Far> plots;
    for (size_t i = 0; i < island.PlotCount(); ++i) {
        const std::optional<PlotFacts> plot = island.PlotAt(i);
        if (!plot || !plot->Object ||
            store.GetString(SaveKeys::GroundState(*plot->Name)) != SaveFlags::Unlocked)
            continue;
        plots.push_back({plot->Object, PlanarDistance(From, plot->Object->transform().position())});
    }
    std::stable_sort(plots.begin(), plots.end(),
                     [](const Far& a, const Far& b) { return a.Distance > b.Distance; });
    for (const Far& f : plots)
        if (Reachable(*f.Plot)) return f.Plot;
    return nullptr;
}

bool Competitors::EscapeJetski(GameObject& Template) { return EscapeByWater(Template, true); }
bool Competitors::EscapeBoat(GameObject& Template) { return EscapeByWater(Template, false); }

bool Competitors::EscapeByWater(GameObject& Template, bool Jetski) {
    const bh::Island* island = OwnIsland();
    const Store* store = SaveStore();
    const Navigation* nav = scene().FindService<Navigation>();
    const Vec3 here = transform().position();
    // Without a plot it can reach the craft would stand nowhere: the rival dies on the spot.
    GameObject* ground =
        island && store && nav
            ? FarthestPlot(*island, *store, here,
                           [&](const GameObject& plot) {
                               return nav->CalculatePath(here, plot.transform().position()).IsComplete();
                           })
            : nullptr;
    if (!ground) return false;
    WaterGround = ground;
    GameObject& craft = scene().Instantiate(Template, ground->transform().position(), Quat::Identity());
    (Jetski ? DefaultJetski : DefaultBoat) = &craft;
    EscapeOrders orders = EscapeOrdersOfWar();
    orders.WaterGround = ground;
    craft.GetComponent<EscapeCraft>()->SetData(orders);
    AnimationClip("Run", false);
    AnimationClip("Boxing", false);
    AnimationClip("Escape", true);
    bool& running = Jetski ? EscapeToJetski : EscapeToBoat;
    running = true;
    StartWar = false;
    StartRoutine(WalkToCraft(&craft, &running, Jetski ? &Competitors::BoardJetski : &Competitors::BoardBoat));
    return true;
}

void Competitors::BoardJetski(EscapeCraft& Craft) { BoardWater(Craft, true); }
void Competitors::BoardBoat(EscapeCraft& Craft) { BoardWater(Craft, false); }

void Competitors::BoardWater(EscapeCraft& Craft, bool Jetski) {
    soldier::StopAgent(nma_.Get());
    AnimationClip("Escape", false);
    AnimationClip("Driving", true);
    GameObject* craft = (Jetski ? DefaultJetski : DefaultBoat).Get();
    if (CameraRequests* camera = FindCameraRequests(scene()).Get(); camera && craft)
        StartRoutine(camera->Frame(Jetski ? CameraKind::Jetski : CameraKind::Boat, craft,
                                   {.Follow = false, .Look = true, .SpeedFollow = 1, .SpeedLook = 2}));
    if (EscapeServices* answers = FindEscapeServices(scene()).Get()) {
        answers->DestroySoldiers();
        if (Jetski)
            answers->ManageFighterAircraft("Jetski", craft, nullptr, EscapeOrdersOfWar());
        else
            answers->ManageBoatAttack(kBoatAttackAfter, craft, EscapeOrdersOfWar());
    }
    // It takes the rival aboard (at its wheel, in sight) and heads out to sea.
    Craft.Board();
}

// ============================== walking to a craft ==============================

Routine Competitors::WalkToCraft(Handle<GameObject> Craft, bool* Flag,
                                 void (Competitors::*Arrive)(EscapeCraft&)) {
    EscapeCraft* craft = EscapeCraftOf(Craft.Get());
    Handle<GameObject> point = craft ? craft->BoardingPoint() : nullptr;
    const float within = craft ? craft->BoardingDistance() : 1;
    NavAgent* agent = WarAgent();
    if (GameObject* p = point.Get()) soldier::WalkTo(agent, gameObject(), p);
    const float started = Time().time();
    while (*Flag) {
        co_await NextFrame();
        craft = EscapeCraftOf(Craft.Get());
        if (!craft) {
            *Flag = false;
            co_return;
        }
        if (bh::Arrived(gameObject(), point.Get(), agent, started, Time().time(),
                        {.Within = within, .GiveUp = kBoardGiveUp})) {
            *Flag = false;
            (this->*Arrive)(*craft);
        }
    }
}

}  // namespace bh
