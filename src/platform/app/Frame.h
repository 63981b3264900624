#pragma once

namespace bh {
class Scene;

// Runs one frame of length dt over the scene. The order of everything in a frame is here.
void RunFrame(Scene& scene, double dt);
}  // namespace bh
