#pragma once
// A stand-in war flow that only counts: the two sides' soldiers, the decisions asked for and the
// escapes finished. The
// rival and the boss answer nothing (not boxing, no opponent, no health). Offer it with
// WarServicesRef::Provide(scene, war, war).
#include "platform/core/Component.h"

#include "game/WarServices.h"

namespace bh::testing {

class CountingWar : public Behaviour<CountingWar>, public WarServices {
  public:
    int Principal = 0, Opponent = 0, Decisions = 0, EscapesFinished = 0, SoldiersCleared = 0;

    void LowerLengthSoldiers(WarSide Side) override { --(Side == WarSide::Principal ? Principal : Opponent); }
    void CalculateResultFight() override { ++Decisions; }
    void ManageFightWithSoldier(GameObject*, GameObject*) override {}
    void SearchSoldiers(GameObject*) override {}
    bool IsFight(const GameObject*) const override { return false; }
    GameObject* SoldiersEnemy(const GameObject*) const override { return nullptr; }
    void CalculateSoldiers(GameObject*) override {}
    void UpdateHealth(GameObject*, int) override {}
    int BossHealth(const GameObject*) const override { return 0; }
    void FinishEscape() override { ++EscapesFinished; }
    void DestroySoldiers() override { ++SoldiersCleared; }
};

}  // namespace bh::testing
