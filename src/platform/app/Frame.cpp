#include "platform/app/Frame.h"

#include "platform/core/Scene.h"

namespace bh {

// The frame, in order:
//   input -> fixed steps (each: fixed-step callbacks, routines waiting a fixed step, then the
//   physics step with its trigger and contact events) -> per-frame callbacks -> navigation ->
//   timed routines and delayed calls that are due -> tweens -> late step (camera) ->
//   end-of-frame destruction.
// Drawing and the HUD follow in the windowed front-end. Gameplay never runs inside a physics
// or navigation library callback: those services collect events and deliver them here.
void RunFrame(Scene& scene, double dt) {
    Clock& clock = scene.time();
    clock.BeginFrame(dt);
    // By index: a step may add a service (the first physics component creates the world).
    for (size_t i = 0; i < scene.services().size(); ++i) scene.services()[i]->BeginFrame();

    scene.RunStarts();
    while (clock.TakeFixedStep()) {
        scene.StepFixed();
        scene.scheduler().ResumeFixedStepWaiters();
        for (size_t i = 0; i < scene.services().size(); ++i) scene.services()[i]->FixedStep(clock.fixedDeltaTime());
        scene.RunStarts();
    }
    clock.EndFixedSteps();

    scene.RunStarts();
    scene.StepUpdate();
    for (size_t i = 0; i < scene.services().size(); ++i) scene.services()[i]->FrameStep(clock.frameDeltaTime());
    scene.scheduler().RunDue();
    scene.tweens().Step(clock.frameDeltaTime());
    scene.StepLate();
    scene.FlushDestroyed();
}

}  // namespace bh
