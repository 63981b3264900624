/*
 * Works out from the saved values what the first unopened bridge still lacks, writes the counts on
 * a panel and moves a guide marker. Start builds the tables of islands, plots and keys once;
 * islands_ and rivalSoldierKeys_ are read by the same index, so they must keep the same order and
 * length. Update runs Refresh when the interval is over: it picks the island, notices a won war,
 * fills the counts and hands them to Choose, whose goal ShowMarker applies. chosen_, shown_ and
 * frontier_ carry the outcome of one pass to the next.
 */
#include "tutorial/GoalTracker.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/core/Scene.h"
#include "platform/store/Store.h"
#include "platform/ui/Widgets.h"

#include "economy/Character.h"
#include "economy/Ground.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "game/TutorialSteps.h"
#include "tutorial/MainTutorial.h"
#include "tutorial/WayPoint.h"
#include "war/Bridge.h"
#include "war/Building.h"

namespace bh {

namespace {

// Two plots border each other when their centres lie this far apart, give or take a tenth, along
// one axis of the grid.
constexpr float kNeighbourSlack = 0.1f;

Text* LabelOf(const Handle<GameObject>& o) {
    GameObject* g = o.Get();
    return g ? g->GetComponent<Text>() : nullptr;
}

void SetActive(const Handle<GameObject>& o, bool value) {
    if (GameObject* g = o.Get(); g && g->activeSelf() != value) g->SetActive(value);
}

bool Is(const Store& store, std::string_view key, std::string_view value) {
    // The stored words are short: a comparison with no copy on the heap.
    return store.GetString(key) == value;
}

}  // namespace

GameObject* GroundMarkerPoint(Ground& plot) {
    if (GameObject* locked = plot.ObjectLocked.Get())
        if (GameObject* sign = locked->transform().Find("Sign")) return sign;
    // Also reached when the locked object exists but has no child called "Sign".
    return &plot.gameObject();
}

// ============================== the component ==============================

void GoalTracker::Start() {
    game_ = FindGameServices(scene());
    guide_ = FindWayPoints(scene());
    soldiersKey_ = SaveKeys::LengthSoldiers(SaveKeys::Principal);
    GameServices* game = game_.Get();
    if (!game) return;
    for (const auto& root : game->Islands()) {
        IslandPlots island;
        island.island = root.Get();
        auto* is = island.island ? island.island->GetComponent<bh::Island>() : nullptr;
        // An island with no component, or first held by the player, still gets an empty key, or
        // later indexes would no longer match islands_.
        rivalSoldierKeys_.push_back(is && is->OriginalOwner != SaveKeys::Principal
                                        ? SaveKeys::LengthSoldiers(is->OriginalOwner)
                                        : std::string{});
        // Without a bridge the handle and both keys stay empty, and NextIsland passes over such an
        // island.
        if (GameObject* b = is ? is->Bridge.Get() : nullptr)
            if (auto* bridge = b->GetComponent<Bridge>()) {
                island.bridge = bridge;
                island.foreverKey = SaveKeys::BridgeUnlockedForever(bridge->Name);
                island.siteKey = SaveKeys::StatusBuilding(bridge->Name);
            }
        if (is)
            for (const auto& g : is->ListGrounds)
                if (Ground* ground = g.Get())
                    island.plots.push_back({ground,
                                            SaveKeys::StatusBuilding(ground->Name),
                                            SaveKeys::Capacity(ground->Name),
                                            {}});
        // The grid's pitch: the shortest distance between two plots of the island.
        float pitch = std::numeric_limits<float>::max();
        // With fewer than two plots the pitch stays at the largest float; the pair loop below then
        // has nothing to link.
        for (size_t a = 0; a < island.plots.size(); ++a)
            for (size_t b = a + 1; b < island.plots.size(); ++b)
                pitch = std::min(pitch, PlanarDistance(island.plots[a].ground->transform().position(),
                                                       island.plots[b].ground->transform().position()));
        for (size_t a = 0; a < island.plots.size(); ++a)
            for (size_t b = 0; b < island.plots.size(); ++b) {
                if (a == b) continue;
                const Vec3 d = island.plots[b].ground->transform().position() -
                               island.plots[a].ground->transform().position();
                // With a pitch of 10 the slack is 1: an offset of (10.5, 0.4) borders along x,
                // while a diagonal (10, 10) or a plot two steps away (20, 0) does not. The test
                // reads the same from both ends, so each link is stored on both plots.
                const bool alongX = std::fabs(std::fabs(d.x) - pitch) <= pitch * kNeighbourSlack &&
                                    std::fabs(d.z) <= pitch * kNeighbourSlack;
                const bool alongZ = std::fabs(std::fabs(d.z) - pitch) <= pitch * kNeighbourSlack &&
                                    std::fabs(d.x) <= pitch * kNeighbourSlack;
                if (alongX || alongZ) island.plots[a].neighbours.push_back(b);
            }
        islands_.push_back(std::move(island));
    }
    // Hidden first to agree with panelShown_, which starts false: Refresh touches the panel only
    // when that flag changes.
    SetActive(Panel, false);
    Refresh();
}

void GoalTracker::Update() {
    if (Time().time() < next_) return;
    Refresh();
}

void GoalTracker::Refresh() {
    // Set here rather than in Update, so a direct call to Refresh also puts off the next timed
    // look.
    next_ = Time().time() + Interval;
    Store* store = scene().FindService<Store>();
    if (!store) return;
    Bridge* bridge = nullptr;
    const bool war = store->GetInt(SaveKeys::StartWar) == 1;
    // In a war no island is chosen, which below hides the panel and withdraws the tracker's own
    // marker.
    const IslandPlots* island = war ? nullptr : NextIsland(*store, bridge);
    if (!war) {
        // NextIsland returns an address inside islands_, so the subtraction gives its index.
        const int index = island ? static_cast<int>(island - islands_.data()) : -1;
        // frontier_ is left alone during a war, so the first look afterwards compares with the
        // island from before it. If it was 0 and that bridge is now open for good, island 1 is
        // summarised, titled "ISLAND 2". Without the flag test, any other change of index would
        // announce a win.
        if (frontier_ >= 0 && index != frontier_ &&
            Is(*store, islands_[static_cast<size_t>(frontier_)].foreverKey, SaveFlags::True))
            Summarise(static_cast<size_t>(frontier_) + 1);
        frontier_ = index;
    }
    const bool shown = island && bridge && TrackerShown(*store);
    if (shown != panelShown_) {
        panelShown_ = shown;
        SetActive(Panel, shown);
    }
    if (!island || !bridge) {
        ShowMarker({});
        return;
    }
    Counts counts{bridge->LengthTower(),
                  bridge->UnlockTower,
                  bridge->LengthGround(),
                  bridge->UnlockGround,
                  store->GetInt(soldiersKey_),
                  bridge->UnlockSoldier,
                  -1};
    const size_t at = static_cast<size_t>(island - islands_.data());
    // The rival's count waits for a step past the bridge step, while the panel itself already
    // shows at that step.
    const bool seen = !TutorialOn(*store) || store->GetInt(SaveKeys::Tutorial) > MainTutorial::BridgeStep;
    // The rival is taken from the next island in the list, so the list must follow the order of
    // the bridges. With no next island, no key or nothing stored, the count stays -1 and its part
    // is hidden.
    if (seen && at + 1 < rivalSoldierKeys_.size() && !rivalSoldierKeys_[at + 1].empty() &&
        store->HasKey(rivalSoldierKeys_[at + 1]))
        counts.rival = store->GetInt(rivalSoldierKeys_[at + 1]);
    if (shown) ShowCounts(counts);
    // While the tutorial leads, an empty goal is passed, which removes only a marker the tracker
    // put up.
    ShowMarker(TutorialHoldsMarker(*store) ? Goal{} : Choose(*store, *island, *bridge, counts));
}

bool GoalTracker::TrackerShown(const Store& store) const {
    return !TutorialOn(store) || store.GetInt(SaveKeys::Tutorial) >= MainTutorial::BridgeStep;
}

bool GoalTracker::TutorialHoldsMarker(const Store& store) const {
    // Up to the prison's step the tutorial leads; the reward model's step shows no marker.
    return TutorialOn(store) && store.GetInt(SaveKeys::Tutorial) <= MainTutorial::PrisonStep;
}

// ============================== choosing ==============================

const GoalTracker::IslandPlots* GoalTracker::NextIsland(const Store& store, Bridge*& bridge) const {
    for (const IslandPlots& island : islands_) {
        auto* is = island.island ? island.island->GetComponent<bh::Island>() : nullptr;
        Bridge* component = island.bridge.Get();
        // OriginalOwner is read afresh on each pass, whereas the rival keys keep what Start found.
        if (!is || !component || is->OriginalOwner != SaveKeys::Principal) continue;
        if (Is(store, island.foreverKey, SaveFlags::True)) continue;
        // Written only on success; the caller must set it to null beforehand.
        bridge = component;
        return &island;
    }
    return nullptr;
}

bool GoalTracker::Owned(const Store& store, const Plot& plot) const {
    // A free plot counts as owned whatever the store says; the others keep their state under their
    // plain Name.
    return plot.ground->Free || Is(store, plot.ground->Name, SaveFlags::Unlocked);
}

bool GoalTracker::Walkable(const Store& store, const Plot& plot) const {
    // A stone field's stones stop whoever walks into them: no way leads across one.
    return Owned(store, plot) && plot.ground->Types != Ground::Type::Stone;
}

const GoalTracker::Plot* GoalTracker::CheapestForSale(const Store& store, const IslandPlots& island,
                                                      bool towersOnly) const {
    // Bordering walkable ground first; failing that, any ground of his (a stone field's edge);
    // failing that, any plot for sale.
    for (int pass = 0; pass < 3; ++pass) {
        const Plot* best = nullptr;
        for (const Plot& plot : island.plots) {
            if (plot.ground->Free || !Is(store, plot.ground->Name, SaveFlags::Locked)) continue;
            if (towersOnly && plot.ground->Types != Ground::Type::Tower) continue;
            // The last pass waives the border rule. An earlier pass wins whatever the price: a
            // plot at 300 beside walkable ground is taken before one at 100 that touches none.
            bool borders = pass == 2;
            for (size_t n : plot.neighbours)
                if (pass == 0 ? Walkable(store, island.plots[n]) : Owned(store, island.plots[n]))
                    borders = true;
            if (!borders) continue;
            // The strict comparison keeps the first listed plot when prices are equal.
            if (!best || plot.ground->Price < best->ground->Price) best = &plot;
        }
        if (best) return best;
    }
    return nullptr;
}

GoalTracker::Goal GoalTracker::Choose(const Store& store, const IslandPlots& island, const Bridge& bridge,
                                      const Counts& counts) const {
    auto towerPlot = [&]() -> Goal {
        // A site of his still to build comes before a new plot.
        for (const Plot& plot : island.plots)
            if (plot.ground->Types == Ground::Type::Tower && !plot.ground->Free &&
                Is(store, plot.ground->Name, SaveFlags::Unlocked) &&
                !Is(store, plot.statusKey, SaveFlags::Complete) && plot.ground->Building)
                return {WayPointType::Tower, plot.ground->Building.Get()};
        if (const Plot* plot = CheapestForSale(store, island, /*towersOnly=*/true))
            return {WayPointType::Ground, GroundMarkerPoint(*plot->ground)};
        // An empty goal lets the caller go on to the next need instead of stopping.
        return {};
    };
    // A target that is short but has nothing to point at falls through: with towers at 1 of 2 and
    // no tower site or plot left, the grounds are tried next.
    if (counts.towers < counts.towersTarget)
        if (Goal g = towerPlot(); g.Object) return g;
    if (counts.grounds < counts.groundsTarget)
        if (const Plot* plot = CheapestForSale(store, island, /*towersOnly=*/false))
            return {WayPointType::Ground, GroundMarkerPoint(*plot->ground)};
    if (counts.soldiers < counts.soldiersTarget) {
        GameServices* game = game_.Get();
        GameObject* principal = game ? game->Principal() : nullptr;
        auto* player = principal ? principal->GetComponent<Character>() : nullptr;
        // With no player the room is 0, so a stored count of 0 or more leaves no tower open. With
        // room for 5, a tower holding 4 is offered and one holding 5 is passed over.
        const int room = player ? player->CapacityTowers : 0;
        for (const Plot& plot : island.plots) {
            if (plot.ground->Types != Ground::Type::Tower || !Is(store, plot.statusKey, SaveFlags::Complete))
                continue;
            GameObject* site = plot.ground->Building.Get();
            auto* building = site ? site->GetComponent<Building>() : nullptr;
            if (building && building->Purchase_Point && store.GetInt(plot.capacityKey) < room)
                return {WayPointType::Tower, building->Purchase_Point.Get()};
        }
        // Every tower is full: another tower gives room.
        if (Goal g = towerPlot(); g.Object) return g;
    }
    // The bridge's state is stored under its Name itself.
    if (Is(store, bridge.Name, SaveFlags::Unlocked) && !Is(store, island.siteKey, SaveFlags::Complete))
        if (GameObject* site = bridge.Building.Get()) return {WayPointType::Bridge, site};
    // Reached when the bridge is not unlocked, its site is complete or it has no site object.
    return {};
}

void GoalTracker::ShowMarker(const Goal& goal) {
    WayPoints* guide = guide_.Get(scene());
    if (!guide) return;
    GameObject* current = guide->CurrentWayPoint();
    auto* marker = current ? current->GetComponent<WayPoint>() : nullptr;
    // Both kind and object must match, since two goals may share an object. A marker put up by
    // someone else that already equals the goal is adopted, as chosen_ then records it.
    const bool same = marker && marker->Target.Get() == goal.Object && marker->Type == goal.Type;
    // Someone else's marker (a tutorial step, a prison) stays; the one the tracker last showed is
    // its own to move or take away.
    const bool ours =
        marker && chosen_.Object && marker->Target.Get() == chosen_.Object && marker->Type == chosen_.Type;
    // Clearing chosen_ gives up the claim, so that the stranger's marker is not later moved or
    // removed as the tracker's own. Once it is gone, current is null and the goal is shown again.
    if (current && !ours && !same) {
        chosen_ = {};
        return;
    }
    chosen_ = goal;
    if (same) return;
    if (!goal.Object) {
        // With no marker up there is nothing to destroy, and an empty goal has already been
        // recorded.
        if (ours) guide->DestroyWayPoint();
        return;
    }
    guide->ManageWayPoint(goal.Type, *goal.Object);
}

void GoalTracker::Summarise(size_t at) {
    Text* text = LabelOf(Text_WinSummary);
    Store* store = scene().FindService<Store>();
    // The index can equal the number of islands when the bridge just opened belongs to the last
    // one, so it is checked before use.
    if (!text || !store || at >= islands_.size()) return;
    int plots = 0;
    // Free plots are left out, so the number covers only plots whose stored owner is the player.
    for (const Plot& plot : islands_[at].plots)
        if (!plot.ground->Free &&
            store->GetString(SaveKeys::GroundOwner(plot.ground->Name)) == SaveKeys::Principal)
            ++plots;
    const int soldiers = store->GetInt(soldiersKey_);
    // Made once, at the end of a war.
    text->Value = "ISLAND " + std::to_string(at + 1) + " IS YOURS\n" + std::to_string(plots) +
                  (plots == 1 ? " PLOT" : " PLOTS") + " \xc2\xb7 " + std::to_string(soldiers) +
                  (soldiers == 1 ? " SOLDIER LEFT" : " SOLDIERS LEFT");
}

// ============================== the panel ==============================

void GoalTracker::ShowCounts(const Counts& counts) {
    // The starting value of shown_ holds -1 and -2 where counts go, so the first call writes the
    // labels. A tint changed later appears only with the next change of a count.
    if (counts == shown_) return;
    shown_ = counts;
    SetCount(Text_GoalTowers, counts.towers, counts.towersTarget);
    SetCount(Text_GoalGrounds, counts.grounds, counts.groundsTarget);
    SetCount(Text_GoalSoldiers, counts.soldiers, counts.soldiersTarget);
    SetActive(Rival, counts.rival >= 0);
    if (counts.rival >= 0)
        if (Text* text = LabelOf(Text_GoalRival)) {
            // to_chars writes no closing zero, so the text is taken from the range up to end; on
            // failure the range is empty and so is the label.
            auto [end, ec] = std::to_chars(buffer_.data(), buffer_.data() + buffer_.size(), counts.rival);
            text->Value.assign(buffer_.data(), ec == std::errc{} ? end : buffer_.data());
        }
}

void GoalTracker::SetCount(const Handle<GameObject>& label, int have, int target) {
    Text* text = LabelOf(label);
    if (!text) return;
    char* const first = buffer_.data();
    char* const last = first + buffer_.size();
    // The count is capped at the target, so 5 of 3 reads "3/3" and 2 of 3 reads "2/3".
    auto shown = std::to_chars(first, last, std::min(have, target));
    char* end = shown.ptr;
    // The slash needs one free place. The 16 characters hold two numbers of seven digits with the
    // slash between them.
    if (shown.ec == std::errc{} && end < last) {
        *end++ = '/';
        auto of = std::to_chars(end, last, target);
        end = of.ec == std::errc{} ? of.ptr : end;
    }
    text->Value.assign(first, end);
    // Uses the uncapped count; a target of 0 is met from the start and shows "0/0" in the met
    // colour.
    text->Tint = have >= target ? MetTint : OpenTint;
}

}  // namespace bh
