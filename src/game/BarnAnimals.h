#pragma once
// The barn animals as the war flow knows them: when a war starts, the launch island's animals run
// into its barn; when it ends, they take the player's newest island as theirs. Each animal joins
// the scene's herd when it starts; the war flow calls the herd's two functions and never sees the
// animals' class (it lives above the war).

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace bh {

// What the herd asks of one animal.
class BarnAnimal {
  public:
    virtual ~BarnAnimal() = default;
    // The island root the animal belongs to now.
    virtual const GameObject* HomeIsland() const = 0;
    // Run into the barn of its island (stays put on an island without one).
    virtual void ManageBarn() = 0;
    // Adopt the player's newest island.
    virtual void CheckNewIsland() = 0;
};

class BarnAnimals : public SceneService {
  public:
    // The animal `o` (an object with a BarnAnimal component) joins the scene's herd.
    static void Join(Scene& scene, GameObject& o) {
        auto* herd = scene.FindService<BarnAnimals>();
        if (!herd) herd = &scene.AddService<BarnAnimals>();
        herd->members_.push_back(&o);
    }
    // A war starts from LaunchIsland: its animals run into its barn.
    static void WarStarted(const Scene& scene, const GameObject* LaunchIsland) {
        if (auto* herd = scene.FindService<BarnAnimals>())
            for (BarnAnimal* a : herd->Members())
                if (a->HomeIsland() == LaunchIsland) a->ManageBarn();
    }
    // The war from LaunchIsland is over: its animals adopt the player's newest island.
    static void WarEnded(const Scene& scene, const GameObject* LaunchIsland) {
        if (auto* herd = scene.FindService<BarnAnimals>())
            for (BarnAnimal* a : herd->Members())
                if (a->HomeIsland() == LaunchIsland) a->CheckNewIsland();
    }

  private:
    std::vector<BarnAnimal*> Members() const {
        std::vector<BarnAnimal*> out;
        for (const auto& h : members_)
            if (GameObject* o = h.Get())
                if (auto* a = o->GetComponent<BarnAnimal>()) out.push_back(a);
        return out;
    }
    std::vector<Handle<GameObject>> members_;
};

}  // namespace bh
