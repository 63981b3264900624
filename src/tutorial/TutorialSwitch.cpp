/*
 * Settles whether the tutorial runs: an explicit switch wins, then a script turns it off, else the
 * level's value stays.
 */
#include "tutorial/TutorialSwitch.h"

#include "platform/core/Scene.h"

#include "tutorial/MainTutorial.h"

namespace bh {

AppSwitch TutorialSwitch() {
    return {"tutorial", "the first island's tutorial (default: the level's; off for a scenario script)"};
}

void StartTutorial(Scene& scene, const Options& options) {
    auto* tutorial = scene.FindObjectOfType<MainTutorial>(/*includeInactive=*/true);
    if (!tutorial) return;
    if (auto it = options.switches.find(TutorialSwitch().name); it != options.switches.end())
        tutorial->ActiveTutorial = it->second;
    else if (!options.script.empty())
        tutorial->ActiveTutorial = false;
    // Activation comes last because Awake stores ActiveTutorial, so a value set afterwards would
    // be missed.
    tutorial->gameObject().SetActive(true);
}

}  // namespace bh
