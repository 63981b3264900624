// What the level check asks of the revenge vehicles: a ground vehicle's agent fits the bridges it
// crosses, and each missile outruns what fires it and turns tightly enough to reach its target.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/nav/NavAgent.h"
#include "platform/nav/NavSurface.h"

#include "rivals/Competitors.h"
#include "vehicles/Cannon.h"
#include "vehicles/FighterAircraft.h"
#include "vehicles/Missile.h"
#include "vehicles/Tank.h"
#include "world/Level.h"
#include "world/MainGame.h"

namespace bh {

namespace {
// The revenge vehicles of the level's rival templates, each once, with the template's name.
std::vector<GameObject*> RevengeVehicles(const MainGame& game) {
    std::vector<GameObject*> out;
    for (const Handle<GameObject>& t : game.CommanderTemplates) {
        const auto* rival = t ? t->GetComponent<Competitors>() : nullptr;
        if (!rival) continue;
        for (const Handle<GameObject>* v :
             {&rival->Cannon, &rival->Jeep, &rival->Tank, &rival->FighterAircraft})
            if (GameObject* o = v->Get(); o && std::find(out.begin(), out.end(), o) == out.end())
                out.push_back(o);
    }
    return out;
}

// The narrowest walkway across the level's bridges (the smaller side of each bridge's surface).
float NarrowestBridge(const LevelGenerator& record) {
    float narrowest = INFINITY;
    for (const Handle<GameObject>& b : record.Bridge)
        if (GameObject* bridge = b.Get())
            for (NavSurface* s : bridge->GetComponentsInChildren<NavSurface>(true))
                narrowest = std::min(narrowest, std::min(s->Size.x, s->Size.z));
    return narrowest;
}

// The missile a vehicle fires, how fast the vehicle goes, and how near it fires from.
struct Launcher {
    GameObject* Missile = nullptr;
    float Speed = 0, FiresFrom = 0;
};
Launcher LauncherOf(GameObject& v) {
    const NavAgent* agent = v.GetComponent<NavAgent>();
    const float walk = agent ? agent->Speed : 0;
    if (auto* t = v.GetComponent<Tank>()) return {t->Missile.Get(), walk, t->FireDistance};
    if (auto* c = v.GetComponent<Cannon>()) return {c->Missile.Get(), walk, 0};
    if (auto* f = v.GetComponent<FighterAircraft>())
        return {f->Missile.Get(), f->SpeedForward, std::min(f->FireDistance, f->BridgeDistance)};
    return {};
}
}  // namespace

std::string CheckRevengeVehicles(const MainGame& game) {
    const float deck = NarrowestBridge(game.LevelGenerators.front());
    for (GameObject* v : RevengeVehicles(game)) {
        const NavAgent* agent = v->GetComponent<NavAgent>();
        if (agent && std::isfinite(deck) && 2 * agent->Radius > deck)
            return "vehicle template " + v->name() +
                   ": field \"NavAgent.Radius\": " + std::to_string(agent->Radius) +
                   " is too wide for a bridge walkway " + std::to_string(deck) + " wide (at most " +
                   std::to_string(deck / 2) + ")";
    }
    return "";
}

std::vector<std::string> RevengeWarnings(const MainGame& game) {
    std::vector<std::string> out;
    for (GameObject* v : RevengeVehicles(game)) {
        const Launcher l = LauncherOf(*v);
        const auto* m = l.Missile ? l.Missile->GetComponent<Missile>() : nullptr;
        if (!m) continue;
        const std::string who = "vehicle " + v->name() + "'s missile " + l.Missile->name();
        if (m->Speed <= l.Speed)
            out.push_back(who + ": its speed " + std::to_string(m->Speed) +
                          " does not outrun its vehicle's " + std::to_string(l.Speed) +
                          " (it ends on its target only by its life time)");
        // A turn of RotationSpeed degrees a second at Speed circles with this radius.
        const float radius =
            m->RotationSpeed > 0 ? m->Speed / (m->RotationSpeed * 3.14159265f / 180) : INFINITY;
        if (l.FiresFrom > 0 && radius > l.FiresFrom)
            out.push_back(who + ": its turn radius " + std::to_string(radius) + " is wider than the " +
                          std::to_string(l.FiresFrom) + " it is fired from (it circles its target)");
    }
    return out;
}

}  // namespace bh
