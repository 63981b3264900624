#pragma once
// A rival commander: the computer-controlled owner of a rival island. It plays the player's
// economy on its own island: it smashes stones into bricks, sells them at its market, buys plots,
// builds towers and buys soldiers to fill them. It has no per-frame decision loop: a decision
// picks a target and sends it walking; the target (a stone, the market, a plot, a tower site)
// calls back when it is reached or done, and the rival decides again. What it works on is the
// stored mission counter ("LengthMissions" + Name), so a restart resumes the same mission:
//   0 buy soldiers for the towers   1 buy a plot   2 build a tower   3 choose   4 retire
// It sleeps hidden at its bunker until the island before its own is the player's, and retires
// there once it has reached its limits. War (Competitors_War.cpp) pauses the economy.
//
// Sections: economy (Competitors.cpp): data | start-up and waking | missions | gathering |
//           the brick stack and money | walking and arrivals; war (Competitors_War.cpp)

#include <array>
#include <functional>
#include <optional>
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

#include "game/Arrival.h"
#include "game/Escapes.h"
#include "game/GameServices.h"
#include "game/Island.h"
#include "game/Revenge.h"
#include "game/RivalAtWar.h"
#include "game/RivalEconomy.h"

namespace bh {

class Animator;
class AudioSource;
class Island;
class NavAgent;
class Rigidbody;
class Store;

class Competitors : public Behaviour<Competitors>,
                    public RivalEconomy,
                    public RivalAtWar,
                    public RevengeCaptain {
  public:
    // ---- set at creation by MainGame ----
    std::string Name;  // owner name: every stored key of the rival ends with it
    Handle<GameObject> Island;
    Handle<Material> Original_Material;
    Handle<Material> Mesh_Material;

    // ---- record (mirrored in the store) ----
    int Money = 0;
    int LengthBricks = 0;
    int LengthSoldiers = 0;
    // ---- limits, from the level design record at every start (ManagePlayerData) ----
    int SoldierPrice = 0;
    int LimiteGround = 0;
    int LimiteBuilding = 0;
    int CapacityTowers = 0;
    int LimiteSoldiers = 0;  // LimiteBuilding x CapacityTowers
    // How many times the rival was asked to check its island (its first frame, and each island
    // that changed hands).
    int CheckCount = 0;

    // ---- editor-set ----
    Handle<MeshRenderer> SMR;  // the body, in the rival's own skin
    Handle<GameObject> Model;  // the visible figure; hidden while it sleeps or has retired
    int LengthBricksAppear = 20;
    std::vector<Handle<GameObject>> ListBrick;  // the stack's brick figures, bottom first
    Handle<GameObject> BrickHolder, CarryBag, Hammer;
    // The two parents of BrickHolder: the body while walking, a still point while it swings.
    Handle<GameObject> BrickFollowBody, BrickUnfollowBody;
    Handle<Texture> Icon;         // its picture on the versus panel
    Handle<GameObject> Soldiers;  // template: the rival's soldier (Competitors_War.cpp)
    // Templates: the revenge vehicles, sent in the one cycle all rivals share ("Attack Scenario").
    Handle<GameObject> Cannon, Jeep, Tank, FighterAircraft;

    static constexpr auto Fields() {
        return std::tuple{Field{"SMR", &Competitors::SMR},
                          Field{"Model", &Competitors::Model},
                          Field{"LengthBricksAppear", &Competitors::LengthBricksAppear},
                          Field{"ListBrick", &Competitors::ListBrick},
                          Field{"BrickHolder", &Competitors::BrickHolder},
                          Field{"CarryBag", &Competitors::CarryBag},
                          Field{"Hammer", &Competitors::Hammer},
                          Field{"BrickFollowBody", &Competitors::BrickFollowBody},
                          Field{"BrickUnfollowBody", &Competitors::BrickUnfollowBody},
                          Field{"Icon", &Competitors::Icon},
                          Field{"Soldiers", &Competitors::Soldiers},
                          Field{"Cannon", &Competitors::Cannon},
                          Field{"Jeep", &Competitors::Jeep},
                          Field{"Tank", &Competitors::Tank},
                          Field{"FighterAircraft", &Competitors::FighterAircraft}};
    }
    // Its own delayed calls, and the two events of its swing.
    static constexpr auto Operations() {
        return std::array{Operation{"ManageMissions", &Competitors::ManageMissions},
                          Operation{"ManageStones", &Competitors::ManageStones},
                          Operation{"CrackingStone", &Competitors::CrackingStone},
                          Operation{"ResetAfterCraft", &Competitors::ResetAfterCraft}};
    }

    // ============================== economy (Competitors.cpp) ==============================
    // ---- state ----
    bool InMissions = false;   // awake: its missions run (a retired rival keeps it set)
    int HowManyRock = 0;       // bricks the current gathering aims at
    Handle<GameObject> Stone;  // the stone being smashed, until the hammer hits it
    Handle<GameObject> Market;
    Handle<GameObject> PlayerPrincipal;

    // ---- start-up and waking ----
    void Start() override;
    // Serves the rival when its walk ends inside what it walked to (see RivalService).
    void Update() override;
    // Grants the free soldiers once per saved game and takes the island's limits.
    void ManagePlayerData(int ValueFreeSoldiers, int ValueLimitedGround, int ValueLimitedBuilding,
                          int ValueCapacityTowers, int ValueSoldierPrice);
    // Restores bricks, soldiers and money from the store; the body takes its skin.
    void GetData();
    // Wakes the rival when the island before its own is the player's (its first mission 1 s
    // later); otherwise it sleeps hidden at its bunker. A rival stored as "Death" does nothing.
    void CheckIsland();

    // ---- missions ----
    // Runs the stored mission. Nothing while asleep or at war.
    void ManageMissions() override;
    // Hidden at the bunker, walking nowhere; InMissions stays as it is.
    void Retire();

    // ---- gathering ----
    // Walks to the nearest unlocked stone farther than 4 (planar) that a complete path reaches;
    // with none, tries again in 1 s. Smashes until LengthBricks reaches HowManyRock.
    void ManageStones();
    void CrackingStone();
    void ResetAfterCraft();
    void OnCollisionEnter(const Collision& contact) override;

    // ---- the brick stack and money ----
    void ChargeBrick(int Length);
    void DischargeBrick(int Length) override;
    void SellBrick(int Length) override;
    void SaveDataMoney() override;

    // ---- walking and arrivals ----
    // Walking (true: "Run" on, the agent resumed) or standing (false: "Run" off, the agent
    // stopped where it stands).
    void Move(bool Value) override;
    // The building pose: true stops it; false ends its walk to the site.
    void ManageBuild(bool Value);
    void OnTriggerEnter(Collider& other) override;

    // ---- war and economy ----
    // War: missions off, every walk forgotten, standing.
    void StopEconomy();
    // After a revenge: the missions restart from the first, 1 s later.
    void ResumeEconomy();
    // Spreads its stored soldiers over the finished towers of its island, in plot order, each
    // filled up to CapacityTowers (after a war its count and its towers' agree again).
    void UpdateCapacityTowers();

    // ============================== war (Competitors_War.cpp) ==============================
    // ---- state ----
    std::vector<Handle<GameObject>> ListSoldiers;  // this war's defenders, in creation order
    Handle<GameObject> SoldiersEnemy;              // the player's soldier the rival goes for
    bool IsFight = false;                          // boxing with SoldiersEnemy
    bool StartWar = false;                         // war mode: the economy is paused
    bool GoToSoldier = false;

    // The war flow reads these as the rival's war role (game/RivalAtWar.h).
    std::span<const Handle<GameObject>> Defenders() const override { return ListSoldiers; }
    bool Fighting() const override { return IsFight; }
    GameObject* Opponent() const override { return SoldiersEnemy.Get(); }
    // War mode on, economy off.
    void FreezeAllAction();
    // Freezes the economy and brings out one defender per stored soldier at the island's bunker
    // ("LengthSoldiers" + Name), the rival standing there with them.
    void ManageWarArrangement() override;
    // Pairs defender k with the player's soldier k (PlayerSoldiers, the war's list in order); the
    // first three defenders beyond the pairs become the rival's bodyguards (offsets 0, 0.2, 0.4),
    // the others get no order. Then the rival chooses its own opponent.
    void ManageSoldiers(std::span<const Handle<GameObject>> PlayerSoldiers) override;
    // The nearest living soldier of PlayerSoldiers that duels a defender (its Types Enemy, not
    // dying) becomes SoldiersEnemy and is called away from its duel to fight the rival in person;
    // none clears GoToSoldier and the rival stands.
    void SearchSoldiers(std::span<const Handle<GameObject>> PlayerSoldiers) override;
    // The chosen soldier reached the rival: it stops and boxes it in person.
    void ManageFightWithSoldier(GameObject* Soldier) override;
    // While it goes for SoldiersEnemy (GoToSoldier), each frame: walks at that soldier once it is
    // on the bridge, the battle's noise on the controller's source; stands until then.
    Routine ChaseSoldier();
    void ManageChase();
    bool Chasing = false;  // ChaseSoldier runs
    // The player's soldiers are all gone. Stores the rival's soldiers and marks the player's
    // finished towers on Launch and the bridge site BridgeSite as unbuilt in the save (the
    // revenge blows them up afterwards); call it inside the war's group of writes. Then the rival
    // walks back to its bunker: its soldiers vanish 0.9 s after it arrives, and 1 s after it
    // arrives it sends the next revenge vehicle of the cycle across Launch's bridge.
    void CompetitorWinWar(const bh::Island& Launch, std::string_view BridgeSite) override;
    // The rival's soldiers are all gone; the island is already the player's. Stores "Death" and
    // the rival's soldiers (inside the war's group of writes). Value "Destroy": the player's war
    // ends as won, the rival dies 3 s later and the next rival wakes. An escape scene
    // ("Helicopter", ...) runs its escape (Competitors_Escape.cpp); one the level cannot play
    // (no craft template, nowhere to launch it) is a "Destroy".
    void CompetitorLoseWar(std::string_view Value) override;

    // ---- the escape (Competitors_Escape.cpp) ----
    // Starts the escape of scene Value; false when it cannot be played.
    bool ManageEscape(std::string_view Value);
    // The helicopter lands at a plain plot 20 to 30 from the rival (at its feet without one); the
    // rival runs to it and waves it down.
    bool EscapeHelicopter(GameObject& Template);
    // Where the helicopter lands: the first unlocked Normal plot of `island`, in plot order, at a
    // planar distance from From of 20 to 30 (both included); none without one.
    static std::optional<Vec3> LandingSpot(const bh::Island& island, const Store& store, Vec3 From);
    bool EscapeToHelicopter = false;  // running to the helicopter
    Handle<GameObject> DefaultHelicopter;
    // The jetski or the boat is launched on the unlocked plot of its island farthest from the
    // rival that it has a whole way to; it runs to it, boards, and heads out to sea. False (the
    // rival dies on the spot) when it reaches no plot.
    bool EscapeJetski(GameObject& Template);
    bool EscapeBoat(GameObject& Template);
    // That plot: the unlocked plots of `island` farthest first from From (heights ignored, equal
    // distances in plot order), the first that Reachable takes; none when it takes none.
    static GameObject* FarthestPlot(const bh::Island& island, const Store& store, Vec3 From,
                                    const std::function<bool(const GameObject&)>& Reachable);
    bool EscapeToJetski = false, EscapeToBoat = false;  // running to that craft
    Handle<GameObject> WaterGround, DefaultJetski, DefaultBoat;
    // The island the player launched the war from (the one before the rival's in the chain).
    GameObject* LaunchIslandOfWar() const;
    // What its craft is handed: the player, the rival, the launch island and its bridge's far end.
    EscapeOrders EscapeOrdersOfWar() const;
    // ---- the revenge (RevengeCaptain) ----
    // The vehicle reached the bridge: the war ends as lost for the player and the bridge blows up.
    void ManageExplodeBridge() override;
    void Ride(GameObject* Seat, bool Shown) override;
    // The revenge is over: war mode off, shown and free again, the economy resumes at its first
    // mission 1 s later.
    void FinishedWar() override;
    // After Timer seconds, the vehicle of the attack scenario Value (read modulo 4: an edited save
    // never leaves the rival at its bunker); the next scenario is stored as it is made.
    Routine TypeOfRevenge(float Timer, int Value);
    bool ReturnToBunker = false;        // walking back to its bunker after a won war
    Handle<GameObject> DefaultVehicle;  // the revenge vehicle out now
    Handle<GameObject> Bridge, DefaultBunker;
    // The defenders are gone (0.9 s after the rival stands at its bunker, or at the end of a war).
    void DestroySoldiers(float Delay);
    // Sets the rival's bool animation parameter Clip ("Run", "Boxing", ...), when it has an animator.
    void AnimationClip(std::string_view Clip, bool Value) override;
    // The rival's navigation agent, made for the war when its template has none.
    NavAgent* WarAgent();

  private:
    // Runs to the craft's boarding point; Arrive runs once it is there (or the walk gives up).
    Routine WalkToCraft(Handle<GameObject> Craft, bool* Flag, void (Competitors::*Arrive)(EscapeCraft&));
    void WaveHelicopter(EscapeCraft& Craft);
    bool EscapeByWater(GameObject& Template, bool Jetski);
    // Aboard: the player's soldiers are gone, his answer comes out and the craft sets out.
    void BoardJetski(EscapeCraft& Craft);
    void BoardBoat(EscapeCraft& Craft);
    void BoardWater(EscapeCraft& Craft, bool Jetski);
    Routine WalkBackToBunker();
    void ArriveAtBunker();
    Handle<GameObject> launchIsland_, bridgeHead_;
    float bunkerWalkStarted_ = 0;

    void FindParts();
    bh::Island* OwnIsland() const;
    Store* SaveStore() const;
    int Stored(const std::string& key) const;
    // Stores the mission counter and runs the mission again.
    void SetMission(int Value);
    // The first plot `Takes` for a mission that counts under CountKey up to Limit; none (the
    // next mission already run) once the count has reached the limit or no plot is left.
    std::optional<PlotFacts> PlotOrNextMission(const std::string& CountKey, int Limit,
                                               bool (*Takes)(const Store&, const PlotFacts&));
    void BuySoldiers();
    void BuyGround();
    void BuildTower();
    // Choose mission 0, 1 or 2 by what is still below its limit; retire when nothing is.
    void ChooseMission();
    // Walks to (target x, own height, target z).
    void ManageMovement(GameObject& Target);
    // Hidden at the bunker, the agent moved there with it.
    void GoToBunker();
    // Where its money comes from for a price it cannot pay: its load, or stones first.
    void RaiseMoney(int Price);
    void ShowSlots(int From, int To, bool Value);
    // The thing its walk leads to.
    GameObject* WalkTarget() const;
    // It walked into a tower site (or one of its volumes): the chosen one, unfinished, takes its
    // bricks.
    void EnterSite(GameObject& o);

    Handle<Animator> am_;
    Handle<NavAgent> nma_;
    Handle<Rigidbody> rb_;
    Handle<AudioSource> as_;  // its hammer's sound, if it has a source
    GameServicesRef game_;
    Handle<GameObject> sellingPoint_;
    bool walking_ = false;  // a walk is under way (set by ManageMovement, ended by an arrival)
};

}  // namespace bh
