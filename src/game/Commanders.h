#pragma once
// One way to see any commander. The player's commander, rivals and bosses share a shape (a name,
// an island, an owner material, a skin) but no base class; workers, soldiers, vehicles, plots and
// markets that need "the commander who owns this" or "the commander who walked in" ask here.
//
// Each commander class registers itself with its layer once, where its folder registers its
// components; ViewCommander then turns an object on that layer into a view. This table is the
// only place that tells commanders apart by layer.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"

namespace bh {

class Scene;

enum class CommanderKind { Principal, Competitor, Boss };

// A view of one commander's shared fields. It points into the commander: read it at once, do not
// keep it across frames (keep a Handle<GameObject> instead).
struct CommanderView {
    CommanderKind Kind = CommanderKind::Principal;
    GameObject* Object = nullptr;
    Component* Self = nullptr;  // the commander's own component
    std::string* Name = nullptr;
    Handle<GameObject>* Island = nullptr;
    Handle<Material>* Original_Material = nullptr;  // the owner colour
    Handle<Material>* Mesh_Material = nullptr;
    Handle<MeshRenderer>* SMR = nullptr;
    // The economy's record; null for a commander that has none (a boss).
    int* Money = nullptr;
    int* LengthBricks = nullptr;
    int* LengthSoldiers = nullptr;

    // The commander's own ChargeBrick (its stack and its stored count); nothing for a commander
    // without an economy.
    void ChargeBrick(int Length) const {
        if (chargeBrick_ && Self) chargeBrick_(*Self, Length);
    }
    // The commander's own DischargeBrick, ManageBuild and ManageMissions (a building site calls
    // them); nothing for a commander without them.
    void DischargeBrick(int Length) const {
        if (dischargeBrick_ && Self) dischargeBrick_(*Self, Length);
    }
    void ManageBuild(bool Value) const {
        if (manageBuild_ && Self) manageBuild_(*Self, Value);
    }
    void ManageMissions() const {
        if (manageMissions_ && Self) manageMissions_(*Self);
    }
    // Its StartWar flag (a rival off to war stops building); null for a commander without one.
    bool* StartWar = nullptr;
    // What a war shows and hides of it: its picture on the versus panel, its look (Model) and
    // what it carries; null for a commander without one.
    Handle<Texture>* Icon = nullptr;
    Handle<GameObject>* Model = nullptr;
    Handle<GameObject>* BrickHolder = nullptr;
    Handle<GameObject>* CarryBag = nullptr;
    // Spreads its soldiers over its finished towers; nothing for a commander without towers.
    void UpdateCapacityTowers() const {
        if (updateCapacityTowers_ && Self) updateCapacityTowers_(*Self);
    }
    // Hands the player's commander to the war (true) or back to the stick (false) at once;
    // nothing for another commander.
    void FreezePlayer(bool Value) const {
        if (freezePlayer_ && Self) freezePlayer_(*Self, Value);
    }
    // Seats the player's commander on Chair (true), or takes him off it back to LeaveAt (false),
    // through his own routine (it runs in the next frame); while seated, his stored position is
    // LeaveAt. Nothing for another commander.
    void ManageCatapult(bool Value, Handle<GameObject> Chair, Vec3 LeaveAt) const {
        if (manageCatapult_ && Self) manageCatapult_(*Self, Value, Chair, LeaveAt);
    }
    Material* OwnerMaterial() const { return Original_Material ? Original_Material->Get() : nullptr; }

    void (*chargeBrick_)(Component&, int) = nullptr;
    void (*dischargeBrick_)(Component&, int) = nullptr;
    void (*manageBuild_)(Component&, bool) = nullptr;
    void (*manageMissions_)(Component&) = nullptr;
    void (*updateCapacityTowers_)(Component&) = nullptr;
    void (*freezePlayer_)(Component&, bool) = nullptr;
    void (*manageCatapult_)(Component&, bool, Handle<GameObject>, Vec3) = nullptr;
};

using CommanderViewer = std::optional<CommanderView> (*)(GameObject&);

// Registers the commander class on its layer (idempotent; a second class on a layer is a
// programming error, reported once).
void RegisterCommanderViewer(int layer, CommanderViewer viewer);

template <class C>
std::optional<CommanderView> ViewOf(GameObject& o, CommanderKind kind) {
    C* c = o.GetComponent<C>();
    if (!c) return std::nullopt;
    CommanderView v;
    v.Kind = kind;
    v.Object = &o;
    v.Self = c;
    v.Name = &c->Name;
    v.Island = &c->Island;
    v.Original_Material = &c->Original_Material;
    v.Mesh_Material = &c->Mesh_Material;
    v.SMR = &c->SMR;
    if constexpr (requires {
                      c->Money;
                      c->LengthBricks;
                      c->ChargeBrick(0);
                  }) {
        v.Money = &c->Money;
        v.LengthBricks = &c->LengthBricks;
        v.chargeBrick_ = [](Component& self, int n) { static_cast<C&>(self).ChargeBrick(n); };
    }
    if constexpr (requires { c->LengthSoldiers; }) v.LengthSoldiers = &c->LengthSoldiers;
    if constexpr (requires { c->DischargeBrick(0); })
        v.dischargeBrick_ = [](Component& self, int n) { static_cast<C&>(self).DischargeBrick(n); };
    if constexpr (requires { c->ManageBuild(true); })
        v.manageBuild_ = [](Component& self, bool b) { static_cast<C&>(self).ManageBuild(b); };
    if constexpr (requires { c->ManageMissions(); })
        v.manageMissions_ = [](Component& self) { static_cast<C&>(self).ManageMissions(); };
    if constexpr (requires { c->StartWar; }) v.StartWar = &c->StartWar;
    if constexpr (requires { c->Icon; }) v.Icon = &c->Icon;
    if constexpr (requires { c->Model; }) v.Model = &c->Model;
    if constexpr (requires { c->BrickHolder; }) v.BrickHolder = &c->BrickHolder;
    if constexpr (requires { c->CarryBag; }) v.CarryBag = &c->CarryBag;
    if constexpr (requires { c->UpdateCapacityTowers(); })
        v.updateCapacityTowers_ = [](Component& self) { static_cast<C&>(self).UpdateCapacityTowers(); };
    if constexpr (requires { c->FreezePlayer(0.0f, true); })
        v.freezePlayer_ = [](Component& self, bool b) {
            auto& commander = static_cast<C&>(self);
            commander.StartRoutine(commander.FreezePlayer(0, b));
        };
    if constexpr (requires { c->ManageCatapult(0.0f, true, Handle<GameObject>{}, Vec3{}); })
        v.manageCatapult_ = [](Component& self, bool b, Handle<GameObject> chair, Vec3 leave) {
            auto& commander = static_cast<C&>(self);
            commander.StartRoutine(commander.ManageCatapult(0, b, chair, leave));
        };
    return v;
}

// Registers commander class C on `layer` as a commander of `kind`.
template <class C, CommanderKind kind>
void RegisterCommander(int layer) {
    RegisterCommanderViewer(layer, [](GameObject& o) { return ViewOf<C>(o, kind); });
}

// The view of the commander that `o` is; none when `o` is no commander (or its layer holds no
// commander class).
std::optional<CommanderView> ViewCommander(GameObject& o);
// True when `o` is a commander of that kind (a null object is none).
inline bool IsCommander(const GameObject* o, CommanderKind kind) {
    if (!o) return false;
    auto v = ViewCommander(const_cast<GameObject&>(*o));
    return v && v->Kind == kind;
}
// The commander of that owner name among the objects tagged "Player"; none when none matches.
std::optional<CommanderView> FindCommander(const Scene& scene, std::string_view ownerName);

// Who stepped into a place that serves commanders (a plot's frame, a market): the player's
// commander, a rival, or nobody it serves (an object not tagged "Player", a boss).
enum class Visitor { None, Player, Rival };
Visitor VisitorOf(GameObject& o);

// A commander's brick stack (`holder`) moves onto `point`, held there as it is: onto his back while
// he walks, off his body while he smashes a stone. Nothing when either is gone.
void ParkBricks(GameObject* holder, GameObject* point);

}  // namespace bh
