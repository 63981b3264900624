#pragma once
// A reward model: a cube sculpture knocked down with a catapult for money and reward cards.

#include <string>
#include <tuple>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include "game/PlotContent.h"

namespace bh {

class RewardModel : public Behaviour<RewardModel>, public PlotContent {
  public:
    std::string Name;  // the name of the ground it stands on
    Handle<GameObject> Island;
    int LengthModel = 0;  // which sculpture of its list it shows

    void GenerateModel(std::string ValueName, Handle<GameObject> ValueIsland) {
        Name = std::move(ValueName);
        Island = ValueIsland;
    }
    void OnPlotStart(const std::string& GroundName, Handle<GameObject> ValueIsland) override {
        GenerateModel(GroundName, ValueIsland);
    }
};

}  // namespace bh
