#pragma once
// The goal tracker: what the next bridge still needs, always on the HUD once the tutorial has shown
// the bridge, and the guide marker on the next thing to do for it whenever no tutorial step holds
// the marker.
//
// The next bridge is the first bridge of the player's islands that is not yet open for good. The
// panel shows its three targets against what he has ("1/1", "2/3", "0/2"; a met target in the
// met colour), and the rival's soldiers across it once he has seen that island (the tutorial's
// bridge step, or no tutorial). The marker goes, in this order, to:
//   1. a tower still owed: his unfinished tower site, else the cheapest tower plot for sale;
//   2. a plot still owed: the cheapest plot for sale;
//   3. soldiers still owed: the purchase spot of a finished tower with room (else as 1b);
//   4. all met: the bridge's site, until it is built.
// A plot for sale is chosen only when it borders ground he can walk over (free or his), so that
// the way to it crosses no other plot for sale. The marker stays his own: one shown by someone
// else (a tutorial step, a prison) is left alone, and his comes back when it is gone.
//
// When the next bridge's island changes because its war was won, the win panel's summary says what
// was won: the island, the plots that came with it, the soldiers left.
//
// It looks again four times a second, with nothing made on the heap: keys are built once at start
// and the labels change only when a count does. Nothing shows during a war.
//
// Sections: fields | the component | choosing | the panel.

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include "game/GameServices.h"
#include "game/WayPoints.h"

namespace bh {

class Bridge;
class Building;
class Ground;
class Store;

// Where the marker points for a plot to buy: its sign post at the near corner, so that the badge
// stands clear of the price tag on the plot's far half (the plot itself when it has no sign).
GameObject* GroundMarkerPoint(Ground& plot);

class GoalTracker : public Behaviour<GoalTracker> {
  public:
    // ============================== fields ==============================
    // ---- editor-set ----
    Handle<GameObject> Panel;  // the tracker's panel on the HUD
    Handle<GameObject> Text_GoalTowers, Text_GoalGrounds, Text_GoalSoldiers;  // "1/3" (Texts)
    Handle<GameObject> Rival;                                                 // the rival's part
    Handle<GameObject> Text_GoalRival;                                        // its soldiers (a Text)
    // On the win panel: what the war just won gave him (the island, its plots, his survivors).
    Handle<GameObject> Text_WinSummary;
    Color MetTint{0.35f, 0.85f, 0.35f, 1};  // a met target's count
    Color OpenTint{1, 1, 1, 1};             // a target still open
    float Interval = 0.25f;                 // seconds between two looks

    static constexpr auto Fields() {
        return std::tuple{Field{"Panel", &GoalTracker::Panel},
                          Field{"Text_GoalTowers", &GoalTracker::Text_GoalTowers},
                          Field{"Text_GoalGrounds", &GoalTracker::Text_GoalGrounds},
                          Field{"Text_GoalSoldiers", &GoalTracker::Text_GoalSoldiers},
                          Field{"Rival", &GoalTracker::Rival},
                          Field{"Text_GoalRival", &GoalTracker::Text_GoalRival},
                          Field{"Text_WinSummary", &GoalTracker::Text_WinSummary},
                          Field{"MetTint", &GoalTracker::MetTint},
                          Field{"OpenTint", &GoalTracker::OpenTint},
                          Field{"Interval", &GoalTracker::Interval}};
    }

    // What the marker is on (the kind and the object), for tests and the window's trials.
    struct Goal {
        WayPointType Type = WayPointType::Bridge;
        GameObject* Object = nullptr;
        bool operator==(const Goal&) const = default;
    };

    // ============================== the component ==============================
    // Takes the islands' plots, their neighbours and their keys once; looks at once.
    void Start() override;
    void Update() override;
    // Looks now: the panel's counts and the marker.
    void Refresh();
    // The goal chosen at the last look (none: no marker of the tracker's).
    Goal Chosen() const { return chosen_; }

  private:
    struct Plot {
        Ground* ground = nullptr;
        std::string statusKey;    // "StatusBuilding" + its name
        std::string capacityKey;  // "Capacity" + its name
        std::vector<size_t> neighbours;
    };
    struct IslandPlots {
        GameObject* island = nullptr;
        std::vector<Plot> plots;
        Handle<Bridge> bridge;   // the bridge that starts from it; none at the chain's end
        std::string foreverKey;  // the bridge's Name + "UnlockedForever"
        std::string siteKey;     // "StatusBuilding" + the bridge's Name: its site
    };
    // One island's bridge targets and counts, read from its bridge.
    struct Counts {
        int towers = 0, towersTarget = 0, grounds = 0, groundsTarget = 0, soldiers = 0, soldiersTarget = 0;
        int rival = -1;  // the rival's soldiers; -1: not shown
        bool operator==(const Counts&) const = default;
    };

    // ---- choosing ----
    const IslandPlots* NextIsland(const Store& store, Bridge*& bridge) const;
    Goal Choose(const Store& store, const IslandPlots& island, const Bridge& bridge,
                const Counts& counts) const;
    bool Walkable(const Store& store, const Plot& plot) const;
    bool Owned(const Store& store, const Plot& plot) const;
    // The cheapest plot for sale that borders walkable ground; towers only, or any.
    const Plot* CheapestForSale(const Store& store, const IslandPlots& island, bool towersOnly) const;
    bool TutorialHoldsMarker(const Store& store) const;
    bool TrackerShown(const Store& store) const;
    void ShowMarker(const Goal& goal);

    // The win panel's summary of island `at`, just taken.
    void Summarise(size_t at);

    // ---- the panel ----
    void ShowCounts(const Counts& counts);
    void SetCount(const Handle<GameObject>& label, int have, int target);

    std::vector<IslandPlots> islands_;
    std::vector<std::string> rivalSoldierKeys_;  // by island: the soldier key of its first holder
    std::string soldiersKey_;                    // the player's soldiers
    GameServicesRef game_;
    WayPointsRef guide_;
    Goal chosen_{};
    Counts shown_{-1, -1, -1, -1, -1, -1, -2};
    bool panelShown_ = false;
    int frontier_ = -1;  // the island of the next bridge at the last look out of war; -1: none
    float next_ = 0;
    std::array<char, 16> buffer_{};
};

}  // namespace bh
