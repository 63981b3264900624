#pragma once
// The animation controller every commander runs: idle, run, build, and the "Rock" swing whose
// impact calls CrackingStone and whose end calls ResetAfterCraft.

#include <memory>

#include "platform/anim/AnimatorController.h"

namespace bh {

std::shared_ptr<const AnimatorController> CommanderController();

class Animator;
class GameObject;
// A commander's animator running that controller: his own, given the controller when it has none,
// or one added to him when he has no animator at all.
Animator& CommanderAnimator(GameObject& commander);

// Seconds from the "Rock" trigger to the hammer's impact and to the swing's end.
constexpr float kSwingImpact = 0.45f;
constexpr float kSwingLength = 0.9f;

}  // namespace bh
