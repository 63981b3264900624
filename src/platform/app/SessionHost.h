#pragma once
// Drives a headless session from a scenario script: the stick and pointer through the input
// service, buttons and labels through the UI service, stored keys through the save, goto along
// navmesh paths. The game says which object is the player's commander (platform/core/PlayerFinder.h).

#include <functional>

#include "platform/app/Scenario.h"
#include "platform/app/Session.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace bh {

class GameObject;

class SessionHost : public ScenarioHost {
  public:
    explicit SessionHost(HeadlessSession& session) : session_(session) {}

    double FrameStep() const override { return session_.FrameStep(); }
    void StepFrame() override;
    void SetStick(float x, float y) override;
    std::optional<std::string> Press(const std::string& name) override;
    void Tap(float x, float y) override;
    GotoState SteerToward(const std::string& name, int nth, float distance) override;
    int NearestMatch(const std::string& name) override;
    // The same toward a point of the world. `keep`, when given, vets the leg from where he stands
    // to the path's next corner: a leg it turns down makes him head straight for the target.
    GotoState SteerTo(Vec3 target, float distance,
                      const std::function<bool(Vec3 from, Vec3 corner)>& keep = {});
    Evaluation Evaluate(const ScenarioExpr& expr) override;
    Reading Read(const ScenarioExpr& expr) override;
    std::optional<int> SoundPlays(const std::string& clip) override;
    std::optional<AdState> Ads(const std::string& kind) override;
    std::optional<std::string> Restart(bool crash, const std::string& level) override;

    // The object at that name or path (or stored name), active or not; nth as in SceneNames.h.
    GameObject* FindAny(const std::string& name, int nth = 0) const;
    // The player's commander, or null. Asks the game only while it holds none alive.
    GameObject* Player();

  private:
    // The checks beyond key, label, object and near (SessionHost_Checks.cpp).
    Evaluation EvaluateMore(const ScenarioExpr& expr);
    HeadlessSession& session_;
    Handle<GameObject> player_;
};

}  // namespace bh
