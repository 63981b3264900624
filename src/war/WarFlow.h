#pragma once
// The war a finished bridge starts: the player's soldiers at his tower doors, the versus panel,
// the roles, the decision after every death, the hand-over or the revenge, the result panels, and
// the replay of a war cut short by quitting.
//
// The level controller makes one on its own object when it is created and hands it the content
// the war shows (its editor-set panels and templates, WarContent); the controller's war services
// (StartWar, FinishedWar, OccupiedIsland) are this flow's. The flow offers itself to the soldiers
// as their WarServices when a war is set up. It reaches the player's commander through his
// commander view, a rival through its war role (game/RivalAtWar.h), and the escape scene through
// the vehicles' scenario table (game/VehicleScenarios.h).
//
// What a decided war writes is one group of writes of the store: after a kill the save holds the
// whole win (or loss) or none of it, so the next start either replays the war or shows it won.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/time/Routine.h"

#include "game/CameraRequests.h"
#include "game/GameServices.h"
#include "game/WarServices.h"

namespace bh {

class Boss;
class Store;

// What the war shows, as the level controller's editor-set fields hold it.
struct WarContent {
    Handle<GameObject> Soldiers;      // template: the player's soldier
    Handle<GameObject> Panel_Fight;   // the versus panel, shown the war's first 3 s
    Handle<GameObject> IMG_HatEnemy;  // versus panel image tinted with the opponent's colour
    Handle<GameObject> ClothFighter_01, ClothFighter_02;  // its two sides, in the two colours
    Handle<GameObject> VS_01, VS_02;                      // the VS's two halves, in the same colours
    Handle<GameObject> Soldiers_IconFight_01, Soldiers_IconFight_02;  // the two commanders' Icon pictures
    Handle<GameObject> Text_FightSoldiers_01, Text_FightSoldiers_02;  // the two sides' soldier counts
    Handle<GameObject> Soldiers_Icon_Opponent;     // the enemy counter's icon: the opponent's Icon
    Handle<GameObject> Bar_EnemySoldiers;          // the enemy counter's bar, shown while fighting
    Handle<GameObject> PanelYouWin, PanelYouLose;  // result panels, from 2 s to 4 s after the end
    std::string Clip_FootSteps;                    // the marching steps, looped on the game's source
    std::string NameWorld;                         // the level's name (rival names, analytics)
};

class WarFlow : public Behaviour<WarFlow>, public WarServices {
  public:
    WarContent Content;

    // The soldier's role in the war, given when the soldiers are sent out.
    enum class SoldierRole { None, Enemy, Tower, Boss };
    // ---- state of the war under way ----
    Handle<GameObject> Soldiers_Launch, Occupied_Island;  // island roots; empty outside a war
    std::vector<Handle<GameObject>> ListSoldiers;         // the player's soldiers, k from door k mod doors
    std::vector<SoldierRole> SoldierRoles;                // by soldier
    std::vector<Handle<GameObject>> SoldierPoints;        // by soldier: its standing point at a tower, if any
    bool WarDecided = false;                              // a decision was taken: later ones do nothing

    // Starts a war against the first island not yet colonized: "StartWar" 1, the player frozen,
    // his stored soldiers at the doors of his finished towers on the launch island (at the launch
    // bridge's site when none is finished), then the versus panel.
    void ManageWarArrangement();
    // Value true announces the war (the versus panel for 3 s, then the soldiers go); false closes
    // it with Result "Win" or "Lose" (the result panel 2 s later), or "" (nothing shown).
    void ManageWar(bool Value, std::string_view Result);
    // The defenders come out, roles are given and the first decision is taken.
    void ManageStartOfWar();
    // Decides from the two counts: the player loses when he has none left and the rival has
    // some; he wins when the rival has none left (ties go to the player). Once only per war.
    void CalculateResultFight() override;
    // A soldier of either side is taken out of the war by hand: its count drops by one
    // (LowerLengthSoldiers), its standing point is freed, it is removed and the war is decided
    // again. The soldiers' own classes report their deaths through WarServices.
    void SoldierFell(GameObject* Soldier);
    // The war's scenes are over with Result "Win" or "Lose": the player takes the stick again and
    // the result panel shows 2 s later. Nothing outside a war.
    void FinishedWar(std::string_view Result);
    // The island root the war is for; null outside a war.
    GameObject* OccupiedIsland() const { return Occupied_Island.Get(); }
    bool WarIsOn() const { return static_cast<bool>(Occupied_Island); }

    // ---- what the soldiers ask of the war (WarServices) ----
    // Counts drop only while the war is undecided: a blow landing after the decision changes
    // nothing that was stored.
    void LowerLengthSoldiers(WarSide Side) override;
    void ManageFightWithSoldier(GameObject* Rival, GameObject* Soldier) override;
    void SearchSoldiers(GameObject* Rival) override;
    bool IsFight(const GameObject* Rival) const override;
    GameObject* SoldiersEnemy(const GameObject* Rival) const override;
    void CalculateSoldiers(GameObject* Boss) override;
    void UpdateHealth(GameObject* Boss, int Number) override;
    int BossHealth(const GameObject* Boss) const override;
    // ---- a beaten rival's escape ----
    void DestroySoldiers() override;
    void FinishEscape() override;
    // The longest a rival's escape lasts: then the war ends as won whatever became of its craft.
    float EscapeCap = 90;

    // ---- the start-up ----
    // The start-up check of a war cut short ("StartWar" 1): replays it, or drops it when its
    // bridge is locked again.
    Routine CheckDataWar();
    // An island stored "Was Colonized" whose rival is not stored "Death" or whose launch bridge
    // is not unlocked for good holds a win cut short between its writes (a save of a game that
    // did not write a win as one group): the rest of the win is written, so the war is not fought
    // again against the next island from a bridge that would lock. Runs at every start.
    void FinishHalfStoredWin();

  private:
    Routine StartOfWar(float Timer);
    void ManagePanelFight();
    Routine ManagePanelResult(float Timer, Handle<GameObject> Panel, bool Value, std::string Result);
    void PlayerWinWar();
    void PlayerLoseWar();
    // The decision against a boss, from the player's count p and the boss's health h.
    void DecideAgainstBoss(bh::Boss& boss, int p, int h);
    void FreeStandingPoints();
    // After Timer seconds, the escape of war number War ends if it is still on.
    Routine EscapeTimeCap(float Timer, int War);
    int warNumber_ = 0;
    Store& SaveStore() const;
    GameServices* Game();
    // The island roots in the level's order; none without the controller.
    std::span<const Handle<GameObject>> Islands();

    GameServicesRef game_;
    CameraRequestsRef camera_;
};

}  // namespace bh
