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
    int NumberPrisonniers = 0;
    std::string NameLogger;  // the group name the freed workers share

    // Hands the prison its prisoner count and the freed workers' group name.
    void SetDataPrisonniers(int Length, std::string ValueName) {
        NumberPrisonniers = Length;
        NameLogger = std::move(ValueName);
    }
    // Called by the ground it stands on at set-up.
    void GeneratePrisonniers(std::string ValueName, Handle<GameObject> ValueIsland) {
        Name = std::move(ValueName);
        Island = ValueIsland;
    }
    void OnPlotStart(const std::string& GroundName, Handle<GameObject> ValueIsland) override {
        GeneratePrisonniers(GroundName, ValueIsland);
    }
};

}  // namespace bh
