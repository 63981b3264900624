#pragma once
// The autopilot: a player bot that plays a level headless, as fast as the machine runs it, and
// reports how long each island takes. It steers the player's commander with the stick and presses
// the panels' buttons, exactly as scenario scripts do (platform/app/SessionHost.h); it reads the
// level, the scene and the save only to plan and to keep the report.
//
// Its plan, island after island: gather bricks and sell them until the next purchase is
// affordable, buy the plots and towers the next bridge needs (the cheapest first, and those on
// the way to the bridge), build the towers, buy soldiers (the bridge's target, and more than the
// rival holds), build the bridge, wait for the war, and go on from the island taken. It never
// walks across a plot for sale that it does not mean to buy (walking onto one pays for it).
//
// A run stops with status 1 when nothing moves for `stallSeconds` of game time (no money, brick,
// soldier, plot, site or war changes), naming what it was trying to do; status 2 when the level or
// the save cannot be used.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace bh {

struct AutopilotSettings {
    std::string level;  // level folder; empty: the default level
    std::string save;   // save file (played from where it stands)
    uint64_t seed = 0;
    int untilIsland = 1;        // the last island to take (by index, "Island 1" is 1); -1: every island
    double stallSeconds = 120;  // game time without progress before giving up
    double limitSeconds = 4 * 3600.0;  // game time at most
    bool trace = false;                // the plan's steps on stderr
    bool claimCards = false;           // at a reward model's cards panel: claim the card, or decline it
    // Scenario-script `set` lines (docs/scenario-scripts.md), written to the save before the
    // level starts: a designer's "what if the rival held five soldiers".
    std::string seedLines;
};

// What one island cost, from the end of the previous island's war to the end of this one's.
// Times are game seconds from the start of the run.
struct IslandReport {
    int island = 0;  // the island taken (the bridge's from island - 1)
    std::string bridge;
    int towersTarget = 0, plotsTarget = 0, soldiersTarget = 0;
    double startedAt = 0;
    std::optional<double> towersMetAt, plotsMetAt, soldiersMetAt;  // first time each count met its target
    std::optional<double> bridgeUnlockedAt, warStartedAt, wonAt;
    int64_t moneyEarned = 0, moneySpent = 0;
    int64_t bricksGathered = 0, bricksSold = 0, bricksLaid = 0;
    int soldiersBought = 0, soldiersLost = 0;
    int soldiersAtWar = 0;       // the player's, at the start of the last war
    int rivalSoldiersAtWar = 0;  // the rival's, at the start of the last war
    int warsLost = 0;
    int plotsBought = 0;
    // Game seconds spent wanting bricks with every stone he owns still growing back: the share
    // of the island that the stones' regrowth, not his walking, decides.
    double stoneWaitSeconds = 0;
    // Bricks he took from his brick tables (the workers' deliveries), also counted as got.
    int64_t tableBricks = 0;
    // Reward models knocked down once this island's war was won (on the islands he holds then) and
    // the game seconds spent at them, from walking there to the cards panel closed.
    int rewardModels = 0;
    double rewardSeconds = 0;
    // The escape its won war played: the stored "Escape Scenario" row the rival left by (0 on the
    // spot, 1 helicopter, ...); -1 for a boss's island or a war not won.
    int escape = -1;
};

// One island's holder at the end, as the save has it.
struct IslandOwners {
    int island = 0;
    std::string state;      // "Was Colonized" once taken; the home island has none
    std::string commander;  // the rival's stored state ("Death" once beaten), empty on the home island
    int playerPlots = 0;    // plots stored as the player's
    int otherPlots = 0;     // plots stored as someone else's
};

struct RunSample {
    double time = 0;
    int money = 0, bricks = 0, soldiers = 0;
};

struct RunReport {
    uint64_t seed = 0;
    int status = 0;       // 0: every island asked for taken; 1: stalled or over the limit; 2: no level
    std::string message;  // why it stopped, when not 0; a note otherwise (may be empty)
    double gameSeconds = 0;
    double wallSeconds = 0;
    std::vector<IslandReport> islands;  // islands taken, then the one under way when it stopped
    std::vector<RunSample> samples;     // once a second of game time
    // At the end, from the save.
    int money = 0, bricks = 0, soldiers = 0;
    int startMoney = 0, startSoldiers = 0;
    std::vector<IslandOwners> owners;
};

// Plays one run. Problems that stop the level from starting go to `err`; the report says the rest.
RunReport RunAutopilot(const AutopilotSettings& settings, std::ostream& err);

}  // namespace bh
