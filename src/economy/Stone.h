#pragma once
// Stones stand on Stone plots; a commander who touches one smashes it into bricks. For the
// player a group of rock pieces flies onto the brick stack on his back; rivals and workers get
// their bricks at once. A smashed stone regrows in place; every eleventh smash by the player
// turns the smashed stone golden (50 bricks) until it is smashed again.

#include <array>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"

#include "game/GameServices.h"
#include "game/StoneTarget.h"

namespace bh {

class Stone : public Behaviour<Stone>, public StoneTarget {
  public:
    // ---- editor-set ----
    Handle<GameObject> Rocks;  // template of the rock group
    Handle<Material> DefaultMaterial;
    Handle<Material> GoldenStoneMaterial;

    // ---- state ----
    Handle<GameObject> Target;
    int LengthRock = 10;
    Vec3 OriginalScale{1, 1, 1};
    bool IsDestroy = false;
    bool Born = false;
    bool GoldenStone = false;

    static constexpr auto Fields() {
        return std::tuple{Field{"Rocks", &Stone::Rocks}, Field{"DefaultMaterial", &Stone::DefaultMaterial},
                          Field{"GoldenStoneMaterial", &Stone::GoldenStoneMaterial}};
    }
    static constexpr auto Operations() { return std::array{Operation{"ResetStone", &Stone::ResetStone}}; }

    void Awake() override;
    void Start() override;
    void Update() override;

    // The stone is smashed by Object (a commander or a worker).
    void SmashingStones(GameObject& Object) override;
    bool IsSmashed() const override { return IsDestroy; }
    void ShowRock();
    // Starts the regrowth, or puts it off while someone stands where the stone would be.
    void ResetStone();

  private:
    void SetLook(Material* m);
    void SetSolid(bool solid);
    GameServicesRef game_;
};

class Rock : public Behaviour<Rock> {
  public:
    std::vector<Handle<GameObject>> AllRocks;  // editor-set: the pieces
    Handle<GameObject> Target;
    int Length = 10;
    int LengthRock = 0;
    bool GoldenStone = false;
    bool FollowTarget = false;

    static constexpr auto Fields() { return std::tuple{Field{"AllRocks", &Rock::AllRocks}}; }
    static constexpr auto Operations() { return std::array{Operation{"StartFollow", &Rock::StartFollow}}; }

    void SetData(GameObject& Object, bool ValueGoldenStone, int ValueLength, Material* DefaultGoldenStone);
    void Start() override;
    void Update() override;
    void StartFollow();
};

}  // namespace bh
