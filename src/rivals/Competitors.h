#pragma once
// A rival commander: the computer-controlled owner of a rival island. This holds its owner data
// and the limits it is created with; its economy loop wakes it along the island chain.

#include <string>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"

namespace bh {

class Island;
class NavAgent;

class Competitors : public Behaviour<Competitors> {
public:
    std::string Name;
    Handle<GameObject> Island;
    Handle<Material> Original_Material;
    Handle<Material> Mesh_Material;

    int Money = 0;
    int LengthBricks = 0;
    int LengthSoldiers = 0;
    int SoldierPrice = 0;
    int LimiteGround = 0;
    int LimiteBuilding = 0;
    int CapacityTowers = 0;
    int LimiteSoldiers = 0;
    // How many times the rival was asked to re-check its island (its economy decides what to do).
    int CheckCount = 0;

    // ---- editor-set ----
    Handle<MeshRenderer> SMR;
    Handle<GameObject> Model;
    int LengthBricksAppear = 20;
    Handle<GameObject> Soldiers;  // template: the rival's soldier (Competitors_War.cpp)
    Handle<Texture> Icon;         // its picture on the versus panel

    static constexpr auto Fields() {
        return std::tuple{Field{"SMR", &Competitors::SMR}, Field{"Model", &Competitors::Model},
                          Field{"LengthBricksAppear", &Competitors::LengthBricksAppear},
                          Field{"Soldiers", &Competitors::Soldiers}, Field{"Icon", &Competitors::Icon}};
    }

    // ============================== war (Competitors_War.cpp) ==============================
    // ---- state ----
    std::vector<Handle<GameObject>> ListSoldiers;  // this war's defenders, in creation order
    Handle<GameObject> SoldiersEnemy;              // the player's soldier the rival goes for
    bool IsFight = false;                          // boxing with SoldiersEnemy
    bool StartWar = false;                         // war mode: the economy is paused
    bool GoToSoldier = false;

    // War mode on, economy off.
    void FreezeAllAction();
    // Freezes the economy and brings out one defender per stored soldier at the island's bunker
    // ("LengthSoldiers" + Name), the rival standing there with them.
    void ManageWarArrengement();
    // Pairs defender k with the player's soldier k (PlayerSoldiers, the war's list in order); the
    // first three defenders beyond the pairs become the rival's bodyguards (offsets 0, 0.2, 0.4),
    // the others get no order. Then the rival chooses its own opponent.
    void ManageSoldiers(std::span<const Handle<GameObject>> PlayerSoldiers);
    // The nearest living soldier of PlayerSoldiers that duels a defender (its Types Enemy, not
    // dying) becomes SoldiersEnemy and is called away from its duel to fight the rival in person;
    // none clears GoToSoldier and the rival stands.
    void SearchSoldiers(std::span<const Handle<GameObject>> PlayerSoldiers);
    // The chosen soldier reached the rival: it stops and boxes it in person.
    void ManageFightWithSoldier(GameObject* Soldier);
    // While it goes for SoldiersEnemy (GoToSoldier), each frame: walks at that soldier once it is
    // on the bridge, the battle's noise on the controller's source; stands until then.
    Routine ChaseSoldier();
    void ManageChase();
    bool Chasing = false;  // ChaseSoldier runs
    // The player's soldiers are all gone. Stores the rival's soldiers and marks the player's
    // finished towers on Launch and the bridge site BridgeSite as unbuilt in the save (the
    // revenge blows them up afterwards). Call it inside the war's group of writes.
    void CompetitorWinWar(const bh::Island& Launch, std::string_view BridgeSite);
    // The rival's soldiers are all gone; the island is already the player's. Stores "Death" and
    // the rival's soldiers (inside the war's group of writes). Value "Destroy": the player's war
    // ends as won, the rival dies 3 s later and the next rival wakes. Every other scene does what
    // "Destroy" does until the escape craft exist.
    void CompetitorLoseWar(std::string_view Value);
    // The revenge is over: war mode off, the economy resumes at its first mission.
    void FinishedWar();
    // The defenders are gone (0.9 s after the rival stands at its bunker, or at the end of a war).
    void DestroySoldiers(float Delay);
    // Sets the rival's bool animation parameter Clip ("Run", "Boxing", ...), when it has an animator.
    void AnimationClip(std::string_view Clip, bool Value);
    // The rival's navigation agent, made for the war when its template has none.
    NavAgent* WarAgent();

    // Grants the free soldiers once per saved game and takes the island's limits.
    void ManagePlayerData(int ValueFreeSoldiers, int ValueLimitedGround, int ValueLimitedBuilding,
                          int ValueCapacityTowers, int ValueSoldierPrice);
    // Wakes the rival if its time has come.
    void CheckIsland();
    // Adds bricks to the rival's load (its stack has no pieces to show yet) and stores them.
    void ChargeBrick(int Length);
};

}  // namespace bh
