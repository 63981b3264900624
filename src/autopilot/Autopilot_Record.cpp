// The autopilot's run, the record: the figures kept for the report, the watchdog's progress and the finish.

#include <algorithm>
#include <cmath>

#include "platform/ui/UiService.h"

#include "autopilot/Autopilot_Pilot.h"
#include "game/Island.h"
#include "game/LevelGenerator.h"
#include "game/SaveKeys.h"
#include "war/Bridge.h"

namespace bh::autopilot {

// ============================== the record ==============================

IslandReport& Pilot::Current() {
    // The entry belongs to the island being fought for, one past the launch island, and a new one
    // is opened when the last entry is for another. The reference points into a vector, so it must
    // not be kept across a call that may add an entry.
    const int island = plan_.launch + 1;
    if (report_.islands.empty() || report_.islands.back().island != island) {
        IslandReport r;
        r.island = island;
        r.startedAt = time_;
        const LevelGenerator& level = game_->Level();
        // The launch number may be negative before a plan exists; unclamped, it would turn into a
        // huge index.
        const size_t b = static_cast<size_t>(std::max(0, plan_.launch));
        if (b < level.Bridge.size()) {
            r.bridge = "Bridge Island " + std::to_string(b);
            r.towersTarget = level.UnlockTowers[b];
            r.plotsTarget = level.UnlockGrounds[b];
            r.soldiersTarget = level.UnlockSoldiers[b];
        }
        report_.islands.push_back(r);
    }
    return report_.islands.back();
}

// Works by difference: the store's figures now against those kept from the previous call. Changes
// are thus noticed whichever step caused them, and any of them counts as progress for the
// watchdog.
void Pilot::Record() {
    Store& s = store();
    const int money = s.GetInt(SaveKeys::Money);
    const int bricks = s.GetInt(SaveKeys::LengthBrick(SaveKeys::Principal));
    const int soldiers = s.GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal));
    const bool war = s.GetInt(SaveKeys::StartWar) == 1;
    if (plan_.launch < 0) return;
    IslandReport& r = Current();
    bool progress = false;
    if (bricks != bricks_) {
        if (bricks > bricks_) {
            r.bricksGathered += bricks - bricks_;
            if (step_ == Step::TakeTable) r.tableBricks += bricks - bricks_;
        } else {
            // A market pays one money a brick as it takes them; bricks gone without pay were laid.
            const int sold = std::min(bricks_ - bricks, std::max(0, money - money_));
            // If bricks fall from 40 to 30 while money rises by 6, 6 were sold and 4 laid. The
            // smaller of the two figures is used, so money from elsewhere cannot make more bricks
            // sold than are gone.
            r.bricksSold += sold;
            r.bricksLaid += bricks_ - bricks - sold;
        }
        progress = true;
    }
    // Only the net change since the last call is seen; the condition picks which of the two totals
    // it is added to.
    if (money != money_) {
        (money > money_ ? r.moneyEarned : r.moneySpent) += std::abs(money - money_);
        progress = true;
    }
    if (soldiers != soldiers_) {
        if (soldiers > soldiers_)
            r.soldiersBought += soldiers - soldiers_;
        else
            r.soldiersLost += soldiers_ - soldiers;
        progress = true;
    }
    // Has to follow all the comparisons above, which need the old figures.
    money_ = money, bricks_ = bricks, soldiers_ = soldiers;
    // True only in the call where the war starts or ends, so the figures at its start are taken
    // once and a loss is counted once.
    if (war != atWar_) {
        progress = true;
        atWar_ = war;
        framesToCount_ = 0;  // a war's end is counted at once, before the plan moves on
        const LevelGenerator& level = game_->Level();
        if (war) {
            r.warStartedAt = time_;
            r.soldiersAtWar = soldiers;
            r.rivalSoldiersAtWar = Defenders(level, s, static_cast<size_t>(r.island));
            r.escape = EscapeOfWar(level, s, session_.scene(), static_cast<size_t>(r.island));
        } else if (s.GetString(SaveKeys::IslandState(IslandNameOf(level, static_cast<size_t>(r.island)))) !=
                   SaveFlags::WasColonized) {
            // Lost: his towers go up in smoke and the bridge with them; the next try takes more
            // soldiers beyond the rival's.
            ++r.warsLost;
            r.escape = -1;
            // The margin is never taken back here: two lost wars make MakePlan ask for 4 more
            // soldiers than before.
            extraSoldiers_ += 2;
        }
    }
    if (war) {
        // The counters of the fight: a fall on either side is progress.
        auto* ui = session_.scene().FindService<UiService>();
        std::string labels;
        if (ui)
            labels = ui->LabelText("Text_EnemySoldiers").value_or("") + "/" +
                     ui->LabelText("Text_Soldiers").value_or("");
        if (labels != warLabels_) progress = true, warLabels_ = labels;
    }
    // The island count reads one store entry per island, so it runs on every tenth call, or at
    // once when the war's end has set the counter to 0.
    if (--framesToCount_ <= 0) {
        framesToCount_ = 10;
        const LevelGenerator& level = game_->Level();
        int colonized = 0;
        for (size_t i = 1; i < level.Islands.size(); ++i)
            if (s.GetString(SaveKeys::IslandState(IslandNameOf(level, i))) == SaveFlags::WasColonized)
                ++colonized;
        // After a win this runs in the same call that saw the war end, while plan_ still names the
        // old launch island, so r is the entry of the island just won.
        if (colonized != colonized_) {
            progress = true;
            colonized_ = colonized;
            if (!war) r.wonAt = time_;
        }
        // The targets' first meeting, by the bridge's own counts.
        const size_t b = static_cast<size_t>(plan_.launch);
        if (b < level.Bridge.size() && !r.wonAt)
            if (Bridge* bridge = level.Bridge[b] ? level.Bridge[b]->GetComponent<Bridge>() : nullptr) {
                if (!r.towersMetAt && bridge->LengthTower() >= r.towersTarget) r.towersMetAt = time_;
                if (!r.plotsMetAt && bridge->LengthGround() >= r.plotsTarget) r.plotsMetAt = time_;
                if (!r.soldiersMetAt && bridge->LengthSoldier() >= r.soldiersTarget) r.soldiersMetAt = time_;
                if (!r.bridgeUnlockedAt &&
                    s.GetString(SaveKeys::BridgeState(bridge->Name)) == SaveFlags::Unlocked)
                    r.bridgeUnlockedAt = time_;
            }
    }
    if (progress) lastProgress_ = time_;
    // The next sample is set from the planned time rather than from the present one, so late calls
    // do not shift the one-second grid.
    if (time_ >= nextSample_) {
        report_.samples.push_back({time_, money, bricks, soldiers});
        nextSample_ += 1.0;
    }
}

// Only sets the end state and does not leave the caller, so the caller has to return by itself.
void Pilot::Finish(int status, const std::string& message) {
    report_.status = status;
    report_.message = message;
    done_ = true;
    step_ = Step::Done;
}

}  // namespace bh::autopilot
