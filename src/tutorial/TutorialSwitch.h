#pragma once
// Whether a run plays the tutorial. The level says so (MainTutorial's ActiveTutorial); a run may
// override it with `--tutorial on|off`, and a scenario script with `tutorial on|off` at its top.
// A scripted run that says nothing plays without it: scripts and tests are written against the
// game's rules, which the tutorial's gates would change under them.

#include "platform/app/App.h"

namespace bh {

class Scene;

// The switch as the command line and scripts know it.
AppSwitch TutorialSwitch();

// Sets the loaded level's tutorial director from the run's options and switches it on, so that
// it writes "ActiveTutorial" before the rest of the level starts. Nothing without a director.
void StartTutorial(Scene& scene, const Options& options);

}  // namespace bh
