#pragma once
// What the revenge vehicles share: the end of a walk, their owner's colours, their captain and the
// player's commander as the vocabulary shows them.

#include <span>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/render/MeshRenderer.h"

#include "game/Arrival.h"
#include "game/Revenge.h"
#include "game/VehicleScenarios.h"

namespace bh {

class NavAgent;
class Scene;

namespace vehicle {

// A drive (or a push) to a target object, over by the one arrival check: reached within its
// distance, the end of its path, or its give-up time.
struct Trip {
    Handle<GameObject> Target;
    float Started = 0;
    ArrivalCheck Check;
};
// Sends the agent (switched on and resumed) toward Target at the vehicle's own height.
Trip Drive(NavAgent* agent, const GameObject& self, GameObject* target, float within, float now,
           float giveUp);
bool Over(const Trip& trip, const GameObject& self, const NavAgent* agent, float now);

// Every renderer takes the colour of the captain's owner material.
void Paint(std::span<const Handle<MeshRenderer>> meshes, const GameObject* captain);

RevengeCaptain* CaptainOf(const Handle<GameObject>& captain);
// The player's commander runs for the bunker of his launch island (nothing without either).
void SendToBunker(const VehicleOrders& data);
// Turns `part` about the vertical toward `point`, keeping its own pitch, by the fraction t.
void TurnFlatToward(GameObject& part, Vec3 point, float t);
// An escape craft sets out (its engine is heard) for its far point, which this returns: FarZ out
// to sea, straight out from the island that holds `ground` (the plot's own x when it has no
// island; `self`'s when there is no plot either), at `height`.
Vec3 SetOut(Scene& scene, const GameObject* ground, const GameObject& self, float height, float FarZ);
// One step of a craft toward `point`: it faces it with heights ignored and moves straight at it
// by `step`, easing toward the point's height on the way.
void SailToward(GameObject& craft, Vec3 point, float step);
// One step of a craft along its own heading, turned first to face `point` with heights ignored.
void SailFacing(GameObject& craft, Vec3 point, float step);
// The captain rides at `seat` (a child of it, shown, facing its way) at local position `at`.
void Seat(const Handle<GameObject>& captain, GameObject& seat, Vec3 at);
// An explosion of `effect` at the craft, which goes a tenth of a second later.
void Blow(Scene& scene, GameObject& craft, const Handle<GameObject>& effect);

// How well `part` points at `point` with heights ignored: the dot of the horizontal parts of its
// forward and of the way to the point (1 dead on). A raised barrel aims as well as a flat one.
float FlatAim(const GameObject& part, Vec3 point);

}  // namespace vehicle
}  // namespace bh
