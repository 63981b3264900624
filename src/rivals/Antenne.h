#pragma once
// An antenna: a spinning decoration on a Normal plot, painted in the plot owner's colour. Its spin
// (a whole 5 to 19 degrees a second, either way) comes from a decorative stream of its own, seeded
// from the scene's seed and its name, so showing antennas never moves the game's own draws.

#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/time/Time.h"

#include "game/PlotContent.h"

namespace bh {

class Antenne : public Behaviour<Antenne>, public PlotContent {
  public:
    Handle<GameObject> Transform_Antenne;      // the part that spins
    std::vector<Handle<MeshRenderer>> Meshes;  // painted in the owner's colour

    int Speed = 0;          // degrees a second
    bool Direction = true;  // true: about the up axis; false: the other way

    static constexpr auto Fields() {
        return std::tuple{Field{"Transform_Antenne", &Antenne::Transform_Antenne},
                          Field{"Meshes", &Antenne::Meshes}};
    }

    void Start() override;
    void Update() override;

    // The plot names itself when it shows the antenna; the owner is stored under that name.
    void OnPlotStart(const std::string& GroundName, Handle<GameObject> Island) override;
    void OnPlotOwnerChange() override { Paint(); }
    void Paint();

    // The spin's draws, by the rule above: a direction (even odds), then a whole speed 5..19.
    static void DrawSpin(Random& stream, int& speed, bool& direction);

  private:
    std::string groundName_;
};

}  // namespace bh
