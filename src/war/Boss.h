#pragma once
// A boss commander: no economy, only health. When the player attacks its island, the soldiers the
// war flow gives the role "Boss" (as many as it has health) stand in rings around it (MatrixSoldier:
// ring r holds up to LengthCircle soldiers at radius r + 2). Once every one of them stands at its
// point, the boss strikes every HitTimer s (HitSoldiers, its boxing blow): each strike kills up to
// one ring's worth, every soldier killed costs it one health (UpdateHealth) and shrinks it.
//
// The war flow decides from the counts: BossLoseWar (health gone) stores it "Death", ends the war
// as won and removes it 3 s later; BossWinWar (his soldiers gone) marks the launch bridge's site
// unbuilt, walks to the bridge, plants LandMine, walks home while the bridge blows up 1 s later
// (which ends the war as lost), and is back at full health and size.
//
// Sections: data | the fight | the result | walking

#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"

namespace bh {

class NavAgent;

class Boss : public Behaviour<Boss> {
  public:
    // ---- set at creation by the game controller ----
    std::string Name;
    Handle<GameObject> Island;
    Handle<Material> Original_Material;
    Handle<Material> Mesh_Material;
    int DefaultHealth = 0;
    int Health = 0;  // what the player's soldiers have not yet taken (the war lowers it)

    // ---- editor-set ----
    Handle<MeshRenderer> SMR;
    Handle<GameObject> Model;     // its scale shows the health left: a third of it at the end
    Handle<Texture> Icon;         // its picture on the versus panel
    Handle<GameObject> LandMine;  // template: planted on the player's bridge after a won defence
    Handle<GameObject> FX_Blood;  // child effect shown when it is first hurt
    int LengthCircle = 5;         // soldiers per ring, and most killed by one strike (at least 1)
    float HitTimer = 1.5f;        // seconds between two strikes
    float Speed = 5;              // walking to the bridge and home

    static constexpr auto Fields() {
        return std::tuple{Field{"SMR", &Boss::SMR},           Field{"Model", &Boss::Model},
                          Field{"Icon", &Boss::Icon},         Field{"LandMine", &Boss::LandMine},
                          Field{"FX_Blood", &Boss::FX_Blood}, Field{"LengthCircle", &Boss::LengthCircle},
                          Field{"HitTimer", &Boss::HitTimer}, Field{"Speed", &Boss::Speed}};
    }
    // Its boxing blow calls this by name.
    static constexpr auto Operations() { return std::array{Operation{"HitSoldiers", &Boss::HitSoldiers}}; }

    void Start() override;
    void Update() override;

    // ---- the fight ----
    // Lays out the rings around the boss and sends there, in order, every soldier of
    // PlayerSoldiers whose Types is Boss; turns to face the player's commander.
    void MatrixSoldier(std::span<const Handle<GameObject>> PlayerSoldiers);
    // One more soldier stands at its point; the first one starts the boxing and the battle's noise.
    void CalculateSoldiers();
    // One strike, once every placed soldier stands ready: up to min(LengthCircle, the player's
    // count) of them die, the boss shrinks, the others close ranks on the first points.
    void HitSoldiers();
    // The boss loses Number health.
    void UpdateHealth(int Number);
    // The ring points laid out by MatrixSoldier, in order.
    const std::vector<Vec3>& RingPoints() const { return Point_Soldiers; }
    bool IsBoxing() const { return Boxing; }

    // ---- the result (called by the war flow inside its group of writes) ----
    // His soldiers are gone: the launch bridge BridgeObject's site BridgeSite counts as unbuilt,
    // and the boss goes to blow the bridge up.
    void BossWinWar(GameObject* BridgeObject, std::string_view BridgeSite);
    // Its health is gone: stored "Death", the war ends as won, removed 3 s later.
    void BossLoseWar();

  private:
    void DownScale(float Number);
    void ScaleTo(float Scale, float Seconds);
    void ManageDirection(Vec3 Point);
    void Move(bool Value);
    void ManageExplodeBridge();
    void ManageReturnToIsland();
    Routine ExplodeBridge(float Timer);
    void SetBool(std::string_view Parameter, bool Value);
    NavAgent* Agent();

    std::vector<Handle<GameObject>> ListSoldiers;  // an entry empties when its soldier is killed
    std::vector<Vec3> Point_Soldiers;
    int LengthSoldier = 0;
    int NumberSoldiersChecking = 0;
    bool Boxing = false, GoToBridge = false, ReturnToIsland = false, bled_ = false;
    Handle<GameObject> Bridge, DefaultLandMine;
    float fullScale_ = 1;  // Model's scale at full health
    float scaleFrom_ = 1, scaleTo_ = 1, scaleTime_ = 0, scaleLength_ = 0;
    float walkStarted_ = 0;
};

}  // namespace bh
