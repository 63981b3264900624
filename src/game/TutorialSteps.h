#pragma once
// The tutorial of the first island as the rest of the game reaches it. The tutorial director
// teaches nine steps: a stone, the market, a plot, a tower, soldiers, the tower's capacity, the
// bridge, the prison and the reward model. Its first four steps each end with something the
// player does somewhere else (the first stone smashed, the first load sold, the first plot bought,
// the first tower finished): whoever sees it done reports it with TutorialActionDone, which
// advances the stored step once ever and starts the next step a moment later.
//
// Like the camera's requests, each step routine is started by the caller on its own component and
// first waits Timer seconds.

#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include "game/ServiceRef.h"

namespace bh {

class Scene;
class Store;

class TutorialSteps {
  public:
    virtual ~TutorialSteps() = default;
    virtual Routine TutorialMarket(float Timer) = 0;
    virtual Routine TutorialGround(float Timer) = 0;
    virtual Routine TutorialTower(float Timer) = 0;
    virtual Routine TutorialSoldier(float Timer) = 0;
    // The reward model's step, with the reward model the player reached; its panel shows at once.
    virtual Routine TutorialRewardModel(float Timer, Handle<GameObject> RewardModel) = 0;
    // The panel's confirmation (its button), also the catapult's first aim.
    virtual void Valid() = 0;
};

using TutorialStepsRef = ServiceRef<TutorialSteps>;

inline void ProvideTutorialSteps(Scene& scene, Component& owner, TutorialSteps& api) {
    TutorialStepsRef::Provide(scene, owner, api);
}
inline TutorialStepsRef FindTutorialSteps(const Scene& scene) { return TutorialStepsRef::Find(scene); }

// The tutorial runs in this save ("ActiveTutorial" is "True").
bool TutorialOn(const Store& store);

// The player did the action of one of the first four steps; Key names it (SaveKeys::FirstStone,
// FirstSell, FirstGroundPurchased or FirstBuildComplete). Only while the tutorial runs and only
// the first time ever (the key absent): writes Key "Done", raises "Tutorial" by one, removes the
// guide marker and starts the next step on `caller` (the market 1 s after the stone, the plot 2 s
// after the sale, the tower 2 s after the plot, the soldiers 1 s after the tower). Returns whether
// it did.
bool TutorialActionDone(Component& caller, std::string_view Key);

}  // namespace bh
