#pragma once
// The tutorial director: it teaches the first island in nine steps, each stored as it is reached
// ("Tutorial", 0 to 9, never going back):
//   0 stone, 1 market, 2 plot, 3 tower, 4 soldiers, 5 the tower's capacity, 6 bridge, 7 prison,
//   8 reward model; 9 is the end.
// A step stops the player's commander, flies the camera to its subject (the camera director's
// guide framing), then shows the panel: the counter ("1 / 9"), a pointing hand and a dialogue
// that types itself at a pace set in seconds a character (however fast frames come), with a
// typing sound; the valid button comes half a second after the last character. Confirming the first four
// steps only frees the player, with the guide marker on the subject: each advances when the player has done
// what it asks, which the owners of those actions report (game/TutorialSteps.h). Steps 4 to 8 advance on
// confirmation alone. A restart resumes the stored step 1 s after the start.
//
// The step texts, offsets and hand places are content; the logic holds only the counter's form.
//
// Sections: fields | requests and confirmation | steps of the level | typing.

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include "game/CameraRequests.h"
#include "game/GameServices.h"
#include "game/TutorialSteps.h"
#include "game/WayPoints.h"
#include "presentation/TutorialPanels.h"

namespace bh {

class AudioSource;
class Character;
class Ground;
class Store;

class MainTutorial : public Behaviour<MainTutorial>, public TutorialPanels, public TutorialSteps {
  public:
    // The steps, by their stored value.
    enum Step : int {
        Stone,
        Market,
        GroundStep,
        Tower,
        Soldier,
        CapacityTower,
        BridgeStep,
        PrisonStep,
        RewardModel
    };
    static constexpr int kSteps = 9;

    // ============================== fields ==============================
    // ---- editor-set ----
    bool ActiveTutorial = true;            // the tutorial runs (a run may override it: --tutorial)
    Handle<GameObject> PanelTutorial;      // the whole panel: dialogue, hand, counter, button
    Handle<GameObject> PanelDialogue;      // the dialogue box
    Handle<GameObject> Valid_Button;       // the confirm button; it calls Valid
    Handle<GameObject> Parent_Hand, Hand;  // the pointing hand and its holder
    std::vector<Vec2> PositionHand;        // the holder's local position, by step
    std::vector<Vec3> RotationHand;        // the holder's local angles, by step
    Handle<GameObject> Text_Dialogue;      // where the text types (a Text)
    Handle<GameObject> Valid_Text;         // the step counter (a Text)
    float TimerWriteText = 0.03f;          // seconds between two typed characters
    std::string Text_Stone, Text_Market, Text_Ground, Text_Tower, Text_Soldier, Text_CapacityTower,
        Text_Bridge, Text_Prison, Text_RewardModel;
    // The plot step's text when he cannot pay for the plot yet (none: Text_Ground all the same).
    std::string Text_GroundEarnMore;
    // Shown, with no button, while the soldier step waits for him to step away from his new tower.
    std::string Text_SoldierAway;
    // The camera's offset from each step's subject.
    Vec3 OffSet_Stone{0, 20, -22}, OffSet_Market{0, 20, -22}, OffSet_Ground{0, 20, -22},
        OffSet_Tower{0, 22, -24}, OffSet_Soldier{0, 22, -24}, OffSet_CapacityTower{0, 22, -24},
        OffSet_Bridge{0, 26, -29}, OffSet_Prison{0, 26, -29};

    // ---- state ----
    std::array<bool, kSteps> StartText{};  // typing of that step's text is on (StartTextStone ...)
    int Text_Length = 0;                   // characters typed so far
    float Rate = 0;                        // game time at which the next character may come
    bool CalculeTowerDistance = false;     // the soldier step waits for the player to walk away
    Handle<GameObject> Player;             // the player's commander
    Handle<GameObject> Island;             // the first island of the level record
    Handle<Ground> DefaultStone, DefaultGround, DefaultTower;
    Handle<GameObject> DefaultMarket, DefaultBridge, DefaultPrison, DefaultRewardModel;
    Handle<AudioSource> AS;                  // the director's own sound source, for typing
    int CurrentStep = -1;                    // the step whose panel ShowPanels shows; -1: none yet
    const std::string* TypedText = nullptr;  // the text typing now
    bool GroundShort = false;                // the plot step's plot costs more than he has

    static constexpr auto Fields() {
        return std::tuple{Field{"ActiveTutorial", &MainTutorial::ActiveTutorial},
                          Field{"PanelTutorial", &MainTutorial::PanelTutorial},
                          Field{"PanelDialogue", &MainTutorial::PanelDialogue},
                          Field{"Valid_Button", &MainTutorial::Valid_Button},
                          Field{"Parent_Hand", &MainTutorial::Parent_Hand},
                          Field{"Hand", &MainTutorial::Hand},
                          Field{"PositionHand", &MainTutorial::PositionHand},
                          Field{"RotationHand", &MainTutorial::RotationHand},
                          Field{"Text_Dialogue", &MainTutorial::Text_Dialogue},
                          Field{"Valid_Text", &MainTutorial::Valid_Text},
                          Field{"TimerWriteText", &MainTutorial::TimerWriteText},
                          Field{"Text_Stone", &MainTutorial::Text_Stone},
                          Field{"Text_Market", &MainTutorial::Text_Market},
                          Field{"Text_Ground", &MainTutorial::Text_Ground},
                          Field{"Text_Tower", &MainTutorial::Text_Tower},
                          Field{"Text_Soldier", &MainTutorial::Text_Soldier},
                          Field{"Text_CapacityTower", &MainTutorial::Text_CapacityTower},
                          Field{"Text_Bridge", &MainTutorial::Text_Bridge},
                          Field{"Text_Prison", &MainTutorial::Text_Prison},
                          Field{"Text_RewardModel", &MainTutorial::Text_RewardModel},
                          Field{"Text_GroundEarnMore", &MainTutorial::Text_GroundEarnMore},
                          Field{"Text_SoldierAway", &MainTutorial::Text_SoldierAway},
                          Field{"OffSet_Stone", &MainTutorial::OffSet_Stone},
                          Field{"OffSet_Market", &MainTutorial::OffSet_Market},
                          Field{"OffSet_Ground", &MainTutorial::OffSet_Ground},
                          Field{"OffSet_Tower", &MainTutorial::OffSet_Tower},
                          Field{"OffSet_Soldier", &MainTutorial::OffSet_Soldier},
                          Field{"OffSet_CapacityTower", &MainTutorial::OffSet_CapacityTower},
                          Field{"OffSet_Bridge", &MainTutorial::OffSet_Bridge},
                          Field{"OffSet_Prison", &MainTutorial::OffSet_Prison}};
    }
    static constexpr auto Operations() { return std::array{Operation{"Valid", &MainTutorial::Valid}}; }

    // ============================== requests and confirmation ==============================
    Routine TutorialMarket(float Timer) override;
    Routine TutorialGround(float Timer) override;
    Routine TutorialTower(float Timer) override;
    Routine TutorialSoldier(float Timer) override;
    Routine TutorialRewardModel(float Timer, Handle<GameObject> RewardModel) override;
    // The camera reached the step's subject (or the reward model's step began): the panel shows
    // with the current step's counter, hand and text, and the text starts typing. After the last
    // confirmation ("Tutorial" 9 or more) it shows nothing.
    void ShowPanels() override;
    // The valid button: the stored step's own action (the table in MainTutorial.cpp), then the
    // panel hides. From 9 on only the hiding.
    void Valid() override;

    // ============================== the component ==============================
    // Writes "ActiveTutorial" from the editor-set switch, before anything else of the level starts.
    void Awake() override;
    // Resumes the stored step 1 s later (0 to 7; from 8 on nothing: the reward model's step comes
    // only from a reward model).
    void Start() override;
    // Types the dialogue; the soldier step's wait for the player to walk away.
    void Update() override;

    // The step counter's text: "1 / 9" for the stone step, "9 / 9" for the reward model's.
    static std::string CounterText(int step);
    // The text of a step (empty for a value outside 0..8).
    const std::string& StepText(int step) const;

  private:
    // ---- steps of the level ----
    Routine StartStep(float Timer, int step);
    void ManageStone();
    void ManageMarket();
    void ManageGround();
    void ManageTower();
    void ManageSoldier();
    void ManageCapacityTower();
    void ManageBridge();
    void ManagePrison();
    // Stop and lock: the commander stops (his position saved) and the stick does nothing.
    void StopAndLock();
    // The camera flies to the subject with the step's offset.
    void Guide(GameObject* subject, Vec3 offset);
    // The player takes the stick again and the camera goes back to him.
    void UnlockAndCameraBack();
    void WayPoint(WayPointType type, GameObject* subject);
    void Highlight(bool on);
    // The first owned tower plot of the first island whose tower is finished (or not yet).
    Ground* TowerPlot(bool complete) const;
    Routine ShowValidButton(float Timer);
    // The soldier step's wait: the panel says to step away from the tower, with no button.
    void ShowSoldierHint();
    // The dialogue box pops up again (a confirmation shrank it to nothing), empty, with `counter`.
    void OpenDialogue(int counter);
    void SetStep(int step);

    Character* PlayerCharacter() const;
    Store* SaveStore() const;
    std::vector<Ground*> IslandGrounds() const;

    GameServicesRef game_;
    CameraRequestsRef camera_;
    WayPointsRef guide_;
    std::vector<std::pair<Handle<GameObject>, Color>> highlighted_;  // the stone step's outlined stones
    std::vector<Handle<GameObject>> setAside_;  // the stones the stone step hid, back at the market step
};

}  // namespace bh
