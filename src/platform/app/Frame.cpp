#include "platform/app/Frame.h"

#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/services/Ads.h"
#include "platform/ui/UiService.h"

namespace bh {

// The frame, in order:
//   input (the devices' state latched, the HUD refitted) -> fixed steps (each: fixed-step
//   callbacks, routines waiting a fixed step, then the physics step with its trigger and contact
//   events) -> per-frame callbacks -> button taps -> navigation -> advertising deliveries ->
//   timed routines and delayed calls that are due -> tweens -> late step (camera) ->
//   end-of-frame destruction.
// While a house ad holds the game, a frame is only input, the HUD's buttons and the ad service.
// Drawing and the HUD follow in the windowed front-end. Gameplay never runs inside a physics
// or navigation library callback: those services collect events and deliver them here.
//
// Each service is stepped here by name, so the order does not depend on which was added first.
// A scene may lack any of them (component tests build bare scenes). Services are looked up again
// where a step may have added one: the first physics component creates the physics world.
void RunFrame(Scene& scene, double dt) {
    // A house ad on the screen holds the game: no game time passes and the world takes no input;
    // only the HUD's buttons and the ad's own countdown (in real time) go on.
    if (auto* ads = scene.FindService<AdService>(); ads && ads->HoldsTheGame()) {
        if (auto* input = scene.FindService<Input>()) input->BeginFrame();
        if (auto* ui = scene.FindService<UiService>()) {
            ui->BeginFrame();
            ui->FrameStep(static_cast<float>(dt));
        }
        ads->FrameStep(static_cast<float>(dt));
        scene.FlushDestroyed();
        return;
    }
    Clock& clock = scene.time();
    clock.BeginFrame(dt);
    if (auto* input = scene.FindService<Input>()) input->BeginFrame();
    if (auto* ui = scene.FindService<UiService>()) ui->BeginFrame();

    scene.RunStarts();
    while (clock.TakeFixedStep()) {
        scene.StepFixed();
        scene.scheduler().ResumeFixedStepWaiters();
        if (auto* physics = scene.FindService<PhysicsWorld>()) physics->FixedStep(clock.fixedDeltaTime());
        scene.RunStarts();
    }
    clock.EndFixedSteps();

    scene.RunStarts();
    scene.StepUpdate();
    const float frameDt = clock.frameDeltaTime();
    if (auto* ui = scene.FindService<UiService>()) ui->FrameStep(frameDt);
    if (auto* nav = scene.FindService<Navigation>()) nav->FrameStep(frameDt);
    if (auto* ads = scene.FindService<AdService>()) ads->FrameStep(frameDt);
    scene.scheduler().RunDue();
    scene.tweens().Step(frameDt);
    scene.StepLate();
    scene.FlushDestroyed();
}

}  // namespace bh
