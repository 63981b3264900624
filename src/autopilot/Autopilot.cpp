// The autopilot's run: the map it walks, the plan, the steps it takes with the stick and the
// buttons, the watchdog, and the record kept for the report.
//
// The pilot spreads over files named after their aspect: Autopilot_Map.cpp (the map),
// Autopilot_Walk.cpp (walking), Autopilot_Plan.cpp (the plan), Autopilot_Steps.cpp (the steps),
// Autopilot_Record.cpp (the record); this file holds the run. Autopilot_Pilot.h declares it.

#include "autopilot/Autopilot.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <ostream>
#include <sstream>

#include "platform/app/Scenario.h"
#include "platform/app/Session.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/store/Store.h"

#include "autopilot/Autopilot_Pilot.h"
#include "game/Island.h"
#include "game/LevelGenerator.h"
#include "game/SaveKeys.h"
#include "tutorial/TutorialSwitch.h"
#include "world/GameHooks.h"
#include "world/MainGame.h"

namespace bh {

namespace autopilot {

// ============================== the run ==============================

void Pilot::Run() {
    const double dt = session_.FrameStep();
    Decide();
    if (settings_.trace) std::cerr << "autopilot 0s: " << StepName(step_) << " (" << goal_ << ")\n";
    while (!done_) {
        DoStep();
        if (done_) break;
        if (step_ == Step::Done) break;
        session_.Frame();
        time_ += dt;
        Record();
        const double allowance = atWar_ ? std::max(settings_.stallSeconds, 300.0) : settings_.stallSeconds;
        if (time_ - lastProgress_ > allowance) {
            std::ostringstream o;
            o << "no progress for " << static_cast<int>(allowance) << " s of game time while trying to "
              << goal_ << "; the last step: " << StepName(step_);
            if (noWayAt_ >= lastProgress_) o << " (" << noWay_ << ")";
            Finish(1, o.str());
        } else if (time_ >= settings_.limitSeconds) {
            Finish(1, "over the limit of " + std::to_string(static_cast<int>(settings_.limitSeconds)) +
                          " s of game time while trying to " + goal_);
        }
    }
    host_.SetStick(0, 0);
    report_.gameSeconds = time_;
    report_.samples.push_back({time_, money_, bricks_, soldiers_});
}

}  // namespace autopilot

using autopilot::Pilot;

RunReport RunAutopilot(const AutopilotSettings& settings, std::ostream& err) {
    RunReport report;
    report.seed = settings.seed;
    const auto wallStart = std::chrono::steady_clock::now();
    Options options;
    options.headless = true;
    options.level = settings.level;
    options.save = settings.save;
    options.seed = settings.seed;
    // The bot plays the game's rules, not its lessons: the tutorial's holds and gates are for a
    // new player, and a designer's question is the economy.
    options.switches[TutorialSwitch().name] = false;
    AppHooks hooks = GameHooks();
    HeadlessSession session(options, hooks, err);
    const ScenarioParse seeds = ParseScenario(settings.seedLines);
    if (seeds.errorLine != 0 || !seeds.commands.empty()) {
        report.status = 2;
        report.message = "--set: " + (seeds.error.empty() ? std::string("only set lines") : seeds.error);
        return report;
    }
    if (!seeds.seeds.empty()) session.BeforeNextSetUp([&](Store& store) { SeedSave(seeds.seeds, store); });
    if (int status = session.Begin(); status != 0) {
        report.status = status;
        report.message = "the level did not start";
        return report;
    }
    // The level sets itself up in its first frame.
    session.Frame();
    {
        Pilot pilot(session, settings, report);
        std::string why;
        if (!pilot.SetUp(why)) {
            report.status = 2;
            report.message = why;
            return report;
        }
        pilot.Run();
    }
    // What the save says at the end.
    Scene& scene = session.scene();
    if (Store* store = scene.FindService<Store>()) {
        report.money = store->GetInt(SaveKeys::Money);
        report.bricks = store->GetInt(SaveKeys::LengthBrick(SaveKeys::Principal));
        report.soldiers = store->GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal));
        if (auto* game = scene.FindObjectOfType<MainGame>(true); game && !game->LevelGenerators.empty()) {
            const LevelGenerator& level = game->Level();
            for (size_t i = 0; i < level.Islands.size(); ++i) {
                IslandOwners o;
                o.island = static_cast<int>(i);
                if (i > 0) {
                    o.state = store->GetString(SaveKeys::IslandState(IslandNameOf(level, i)));
                    o.commander = store->GetString(SaveKeys::CommanderState(
                        SaveKeys::CompetitorsName(level.NameWorld, static_cast<int>(i))));
                }
                if (auto* island = level.Islands[i] ? level.Islands[i]->GetComponent<Island>() : nullptr)
                    for (size_t k = 0; k < island->PlotCount(); ++k)
                        if (auto plot = island->PlotAt(k);
                            plot && store->HasKey(SaveKeys::GroundOwner(*plot->Name)))
                            (store->GetString(SaveKeys::GroundOwner(*plot->Name)) == SaveKeys::Principal
                                 ? o.playerPlots
                                 : o.otherPlots)++;
                report.owners.push_back(o);
            }
        }
    }
    session.End();
    report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return report;
}

}  // namespace bh
