#pragma once
// What both sides' soldiers share in how they look: the five vertex-animation clips and the small
// pose each gives the figure, the owner's colour on their meshes, blood and splats, and turning
// to face someone. The behaviour (who runs where, who dies) stays in each soldier class.

#include <string_view>
#include <vector>

#include "platform/anim/VertexAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/nav/NavAgent.h"
#include "platform/render/MeshRenderer.h"

namespace bh {

class Component;

namespace soldier {

// The clips a soldier plays, by the names the content and the windowed front-end know.
enum class Clip : uint8_t { None, Run, Idle, Boxing, Hit, Victory };
std::string_view ClipName(Clip clip);

// The soldier's player, with the five clips (content cannot place a player yet: the soldier
// brings its own when its object has none).
VertexAnimation& EnsurePlayer(GameObject& o);

// Plays `clip` on the player (restarting it) and remembers it for the pose.
void Play(VertexAnimation* player, Clip& current, Clip clip);

// The figure's pose for the clip playing, `time` seconds into it: a bob while running, a jab
// while boxing, a lean back when hit, a hop of joy. Moves only the figure (`model`), never the
// soldier, so the navigation agent keeps the soldier's place.
void Pose(GameObject* model, Clip clip, float time);

// Turns `self` about the vertical axis to face `target` (own height kept).
void Face(GameObject& self, const GameObject* target);

// The meshes take the commander's look (its Mesh_Material) and `colour` becomes its owner colour;
// nothing changes for an object that is no commander.
void TakeColours(GameObject* commander, const std::vector<Handle<MeshRenderer>>& meshes, Color& colour);

// Stops the agent where it stands and takes it off the mesh (a fighter stands still).
void StopAgent(NavAgent* agent);
// Puts the agent on the mesh if it is off, and walks it to `target` at `self`'s own height.
void WalkTo(NavAgent* agent, const GameObject& self, const GameObject* target);

// The commander's navigation agent; one that has none (a rival or a boss whose content gives it
// none, as they walk only in war) gets one, off the mesh, walking at `speed`.
NavAgent& EnsureAgent(GameObject& commander, float speed);

// Shows the blood effect `fx` in `colour` (its renderers take their own copy of the material).
void ShowBlood(GameObject* fx, Color colour);

// One random template of `splats` on the ground under `at` (height 0.1), lying flat, in
// `colour`; removed after `lifetime` seconds. Nothing when there is no template.
void SpawnSplat(Component& owner, const std::vector<Handle<GameObject>>& splats, Vec3 at, Color colour,
                float lifetime);

}  // namespace soldier
}  // namespace bh
