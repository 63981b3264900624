#pragma once
// A bridge from an island to the next one: locked until its island meets three targets (finished
// towers, bought plots, the player's soldiers), then built with bricks; finishing it starts the
// war. A count that falls locks it again, until the war launched from it is won and it stays
// unlocked for ever.
//
// Stored: its Name ("Locked" / "Unlocked"), Name + "UnlockedForever" ("True").

#include <array>
#include <string>
#include <tuple>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include "game/CameraRequests.h"
#include "game/GameServices.h"
#include "game/PlotContent.h"

namespace bh {

class Store;

class Bridge : public Behaviour<Bridge>, public IslandProgress {
  public:
    // ---- editor-set ----
    Handle<GameObject> Island;  // the island the bridge starts from
    Handle<GameObject> ObjectLocked;
    Handle<GameObject> ObjectUnlocked;     // holds the building site
    Handle<GameObject> ObjectTutorial;     // shown while the tutorial has not reached the bridge
    Handle<GameObject> Building;           // the bridge's building site
    Handle<GameObject> FX_Explode;         // explosion effect template
    Handle<GameObject> Point_Competitors;  // where attack vehicles stop, and the launcher's firing point
    Handle<GameObject> TM_Tower, TM_Ground, TM_Soldier;  // the counts shown on the bridge (Text)
    std::string Name;                                    // the bridge's key name

    // ---- set at level start from the level design record ----
    int UnlockTower = 0;
    int UnlockGround = 0;
    int UnlockSoldier = 0;

    // First start: stored "Locked"; then shows the stored state and counts.
    void Start() override;
    // Shows the look of the state, then (unless unlocked for ever) recounts, relabels and locks
    // or unlocks. Only the bridges of the player's islands show a look here.
    void UpdateProgress() override;
    // Opens (true) or closes (false) the info panel with the last counts; only while "Locked".
    void ShowPanelInfo(bool Value) override;
    // Blown up: the sound, the effect, the site reset to empty; the labels are refreshed 4 s
    // later. The lock state stays as it was.
    void ExplodeBridge();
    // The war launched from this bridge's island was won: its targets are no longer watched.
    void UnlockedForever();

    // The counts of the last UpdateProgress.
    int LengthTower() const { return LengthTower_; }
    int LengthGround() const { return LengthGround_; }
    int LengthSoldier() const { return LengthSoldier_; }

    static constexpr auto Fields() {
        return std::tuple{Field{"Island", &Bridge::Island},
                          Field{"ObjectLocked", &Bridge::ObjectLocked},
                          Field{"ObjectUnlocked", &Bridge::ObjectUnlocked},
                          Field{"ObjectTutorial", &Bridge::ObjectTutorial},
                          Field{"Building", &Bridge::Building},
                          Field{"FX_Explode", &Bridge::FX_Explode},
                          Field{"Point_Competitors", &Bridge::Point_Competitors},
                          Field{"TM_Tower", &Bridge::TM_Tower},
                          Field{"TM_Ground", &Bridge::TM_Ground},
                          Field{"TM_Soldier", &Bridge::TM_Soldier},
                          Field{"UnlockTower", &Bridge::UnlockTower},
                          Field{"UnlockGround", &Bridge::UnlockGround},
                          Field{"UnlockSoldier", &Bridge::UnlockSoldier},
                          Field{"Name", &Bridge::Name}};
    }
    static constexpr auto Operations() {
        return std::array{Operation{"UpdateProgress", &Bridge::RecountLater}};
    }

  private:
    void UnlockBridge();
    void LockedBridge();
    void RecountLater() { UpdateProgress(); }
    // The state's look: ObjectTutorial while the tutorial has not reached the bridge, else the
    // locked or the unlocked look. Only shows; locking and unlocking hide the other look.
    void ShowLook(const Store& store, bool start);
    bool IsLocked(const Store& store) const;
    Store* SaveStore() const;

    int LengthTower_ = 0;
    int LengthGround_ = 0;
    int LengthSoldier_ = 0;
    GameServicesRef game_;
    CameraRequestsRef camera_;
};

}  // namespace bh
