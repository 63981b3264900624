#pragma once
// A prison on a rival island: it holds prisoners that are freed once the island is conquered.

#include <string>
#include <tuple>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include "game/PlotContent.h"

namespace bh {

class Prison : public Behaviour<Prison>, public PlotContent {
  public:
    std::string Name;  // the name of the ground it stands on
    Handle<GameObject> Island;
    int NumberPrisoners = 0;
    std::string NameLogger;  // the group name the freed workers share

    // Hands the prison its prisoner count and the freed workers' group name.
    void SetDataPrisoners(int Length, std::string ValueName) {
        NumberPrisoners = Length;
        NameLogger = std::move(ValueName);
    }
    // Called by the ground it stands on at set-up.
    void GeneratePrisoners(std::string ValueName, Handle<GameObject> ValueIsland) {
        Name = std::move(ValueName);
        Island = ValueIsland;
    }
    void OnPlotStart(const std::string& GroundName, Handle<GameObject> ValueIsland) override {
        GeneratePrisoners(GroundName, ValueIsland);
    }
};

}  // namespace bh
