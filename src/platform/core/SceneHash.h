#pragma once
// A fingerprint of where everything in a scene stands, for replays: two headless runs of the same
// level, save, seed and script must end with equal hashes.
//
// The hash covers every object, active or not, in the scene's pre-order (roots in creation order,
// children in sibling order): its own active flag, its number of children, and its local position,
// rotation and scale bit for bit (so 0 and -0 differ, and a NaN equals only the same NaN). It says
// nothing of names, components or the store. Walks the whole scene: for tests and tools, not for
// the frame.

#include <cstdint>

namespace bh {

class Scene;

uint64_t SceneHash(const Scene& scene);

}  // namespace bh
