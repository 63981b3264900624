#pragma once
// The gathering walk the rival commanders and the workers share: which stones of an island they
// may walk to, whether a path reaches one, the swing at it, and the brick stack on their back
// (its figures and the anchor it hangs from). Each keeps its own decisions: a rival takes the
// nearest stone it reaches, a worker one of them at random.

#include <span>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace bh {

class Animator;
class Island;
class NavAgent;
class Store;

namespace Gathering {

// A stone this close (planar) is never chosen: the walker would stand on it.
inline constexpr float NearStone = 4.0f;

// The stones of the island's owned stone fields that stand (active, not smashed) farther than
// NearStone from `here`, nearest first; equal distances keep the fields' order.
std::vector<GameObject*> StoneCandidates(const Island& island, const Store& store, Vec3 here);
// A complete navigation path leads from the agent to (stone x, here's height, stone z).
bool PathReaches(NavAgent& agent, Vec3 here, const GameObject& stone);
// The walker met its stone: it faces it and swings ("Rock"); the stack stays still meanwhile.
void SwingAt(GameObject& walker, Animator* am, const GameObject& stone, const Handle<GameObject>& holder,
             const Handle<GameObject>& still);
// The brick stack hangs from `parent` (the body while walking, a still point while swinging).
void ParkBricks(const Handle<GameObject>& holder, const Handle<GameObject>& parent);
// The walk's run: on, the walker runs and its agent goes on along its path; off, it stands and
// its agent (when on the mesh) drops its path.
void Run(Animator* am, NavAgent* agent, bool Value);
// Runs the walker to (target x, its own height, target z); an agent off the mesh is not sent.
void WalkTo(GameObject& walker, Animator* am, NavAgent* agent, const GameObject& target);
// Shows (or hides) the stack figures From..To-1 that exist.
void ShowSlots(std::span<const Handle<GameObject>> slots, int From, int To, bool Value);

}  // namespace Gathering

}  // namespace bh
