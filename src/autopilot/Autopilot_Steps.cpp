// The autopilot's run, the steps: gathering, selling, buying and building with the stick and the buttons.

#include <iostream>

#include "platform/core/Camera.h"
#include "platform/physics/Colliders.h"
#include "platform/ui/Projection.h"
#include "platform/ui/UiService.h"

#include "autopilot/Autopilot_Pilot.h"
#include "economy/Market.h"
#include "economy/TableBrick.h"
#include "game/SaveKeys.h"
#include "rewards/Catapult.h"
#include "rewards/RewardModel.h"
#include "war/Bridge.h"
#include "war/Building.h"
#include "war/Prison.h"

namespace bh::autopilot {

// ============================== the steps ==============================

void Pilot::DoStep() {
    // Each step function returns true when it is over, whether it succeeded, gave up or ran out of
    // time. The difference is not passed on: Decide reads the store again and chooses from there.
    bool over = true;
    switch (step_) {
        case Step::Gather:
            over = StepGather();
            break;
        case Step::Sell:
            over = StepSell();
            break;
        case Step::BuyPlot:
            over = StepBuyPlot();
            break;
        case Step::BuildTower:
        case Step::BuildBridge:
            over = StepBuild();
            break;
        case Step::BuySoldiers:
            over = StepBuySoldiers();
            break;
        case Step::FreePrisoners:
            over = StepFreePrisoners();
            break;
        case Step::TakeTable:
            over = StepTakeTable();
            break;
        case Step::RewardModel:
            over = StepRewardModel();
            break;
        case Step::War:
            host_.SetStick(0, 0);
            over = store().GetInt(SaveKeys::StartWar) != 1;
            break;
        case Step::None:
            host_.SetStick(0, 0);
            over = time_ - stepStarted_ > 1.0;
            break;
        case Step::Done:
            // Returns past the call to Decide, so a finished run is not planned again.
            return;
    }
    if (over) {
        const Step was = step_;
        Decide();
        // A gathering step that follows another is not traced, as one trip for bricks is made of
        // many.
        if (settings_.trace && (step_ != was || step_ != Step::Gather))
            std::cerr << "autopilot " << static_cast<int>(time_) << "s: " << StepName(step_) << " (" << goal_
                      << ")\n";
    }
}

// Over once he carries the number of bricks wanted. The stone is kept between calls so that he
// does not waver between two that are equally near, and another is sought only when it is smashed
// or gone.
bool Pilot::StepGather() {
    Character* c = player_.Get();
    if (c && c->IsCraft) {
        host_.SetStick(0, 0);
        return false;
    }
    const int bricks = store().GetInt(SaveKeys::LengthBrick(SaveKeys::Principal));
    if (bricks >= stepTarget_) return true;
    GameObject* stone = stepObject_.Get();
    if (stone) {
        auto* box = stone->GetComponent<BoxCollider>();
        if (!box || !box->enabled()) stone = nullptr;  // smashed: the next one
    }
    if (!stone) {
        int tile = -1;
        stone = NearestStone(tile);
        stepObject_ = stone;
        stepTile_ = tile;
        if (!stone) {
            // Every stone is growing back (or cut off from him): he waits where he is, out of
            // their places.
            host_.SetStick(0, 0);
            if (noWayAt_ < time_) Current().stoneWaitSeconds += session_.FrameStep();
            // Measured from the start of the step, not of the wait. After half a second Decide
            // looks again, since a table may have bricks by then.
            return time_ - stepStarted_ > 0.5;
        }
    }
    // He walks into the stone: bumping into it smashes it.
    WalkTo(stone->transform().position(), stepTile_, 0.0f);
    // Time limit for a stone he cannot get to; the next Decide clears the target and the search
    // starts over from where he is.
    return time_ - stepStarted_ > 30;
}

// A missing market tile, a market that is gone, money at the target and empty hands all end the
// step. The target is a total of money, not the amount to be raised.
bool Pilot::StepSell() {
    if (stepTile_ < 0) return true;
    const Tile& t = tiles_[static_cast<size_t>(stepTile_)];
    GameObject* market = t.ground ? t.ground->Market.Get() : nullptr;
    if (!market) return true;
    const int money = store().GetInt(SaveKeys::Money);
    const int bricks = store().GetInt(SaveKeys::LengthBrick(SaveKeys::Principal));
    if (money >= stepTarget_ || bricks <= 0) return true;
    // The market takes bricks on its mat only: he stands on its selling point.
    auto* stall = market->GetComponent<Market>();
    // Without a stall or a selling point, the market object itself is where he goes.
    const GameObject* mat = stall && stall->Selling_Point ? stall->Selling_Point.Get() : market;
    Walk w = StandIn(mat->transform().position(), stepTile_, 0.6f, bricks);
    if (w == Walk::NoPath) return true;
    return time_ - stepStarted_ > 60;
}

// There is no button to press: he walks onto the plot, and this step watches for the moment it
// becomes his. Returning at once keeps the purchase from being counted twice.
bool Pilot::StepBuyPlot() {
    const Tile& t = tiles_[static_cast<size_t>(stepTile_)];
    if (Owned(t)) {
        ++Current().plotsBought;
        return true;
    }
    if (store().GetInt(SaveKeys::Money) <= 0) return true;
    Walk w = WalkTo(t.at, stepTile_, 0.5f);
    if (w == Walk::NoPath) return true;
    return time_ - stepStarted_ > 30;
}

// Serves towers and bridges alike; stepObject_ is the building and stepTile_ the tile to walk to.
// Running out of bricks ends the step, and Decide then sends him for more.
bool Pilot::StepBuild() {
    GameObject* site = stepObject_.Get();
    if (!site) return true;
    std::string name;
    if (auto* building = site->GetComponent<Building>()) name = building->Name;
    // The last brick laid, the site finishes on the next step: he stays until it has.
    if (store().GetString(SaveKeys::StatusBuilding(name)) == SaveFlags::Complete) return true;
    if (store().GetInt(SaveKeys::LengthBrick(SaveKeys::Principal)) <= 0) return true;
    Vec3 at = site->transform().position();
    // For a bridge he makes for the building's mud when there is one, and for the site's own
    // position otherwise.
    if (step_ == Step::BuildBridge) {
        auto* bridge = tiles_[static_cast<size_t>(stepTile_)].object->GetComponent<Bridge>();
        if (GameObject* mud =
                bridge && bridge->Building ? bridge->Building->GetComponent<Building>()->Mud.Get() : nullptr)
            at = mud->transform().position();
    }
    Walk w = StandIn(at, stepTile_, 0.5f, store().GetInt(SaveKeys::LengthBrick(SaveKeys::Principal)));
    if (w == Walk::NoPath) return true;
    // Laying the last plank may start the war, and then the step must give way to Step::War at
    // once.
    return time_ - stepStarted_ > 60 || store().GetInt(SaveKeys::StartWar) == 1;
}

bool Pilot::StepBuySoldiers() {
    const Tile& t = tiles_[static_cast<size_t>(stepTile_)];
    auto* building = t.ground && t.ground->Building ? t.ground->Building->GetComponent<Building>() : nullptr;
    if (!building || !building->Purchase_Point) return true;
    Store& s = store();
    const int soldiers = s.GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal));
    const int money = s.GetInt(SaveKeys::Money);
    // stepTarget_ is the total number of soldiers. A full tower also ends the step, and Decide can
    // then pick another that has room.
    if (soldiers >= stepTarget_ || money < soldierPrice_ ||
        s.GetInt(SaveKeys::Capacity(t.ground->Name)) >= Capacity())
        return true;
    auto* ui = session_.scene().FindService<UiService>();
    GameObject* panel = ui ? ui->FindObject("PanelPurchaseSoldiers") : nullptr;
    // Decides the figure handed to StandIn: 0 while the panel is hidden, and the soldiers plus 1
    // while it shows. The added 1 keeps a shown panel with no soldiers yet from looking like a
    // hidden one.
    const bool shown = panel && panel->activeInHierarchy();
    // The panel shows while he stands there: the soldiers bought are what moves.
    Walk w =
        StandIn(building->Purchase_Point->transform().position(), stepTile_, 0.4f, shown ? soldiers + 1 : 0);
    if (w == Walk::NoPath) return true;
    if (w == Walk::Arrived && ui) {
        if (shown) {
            // One press a frame, as fast as a thumb can go.
            host_.Press("Button_PurchaseSoldier");
            const int after = s.GetInt(SaveKeys::Money);
            // The price is learnt from the purchase itself: money falling from 100 to 85 makes it
            // 15. If the press takes nothing the old price stays, and Decide uses it to work out
            // how much money to raise.
            if (after < money) soldierPrice_ = money - after;
        }
    }
    return time_ - stepStarted_ > 30;
}

// Gives the first prison in tile order that is his, reachable and has prisoners, not the nearest.
// tile is set only when a prison is returned.
GameObject* Pilot::PrisonToOpen(int& tile) {
    const int from = TileIndexAt(Me());
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const Tile& t = tiles_[i];
        if (!t.ground || t.ground->Types != Ground::Type::Prison || !t.ground->Prison) continue;
        auto* prison = t.ground->Prison->GetComponent<Prison>();
        if (!prison || prison->IsEmpty() || prison->ListPrisoners.empty()) continue;
        if (store().GetString(SaveKeys::GroundOwner(t.ground->Name)) != SaveKeys::Principal) continue;
        if (PathTo(from, static_cast<int>(i)).empty() && static_cast<int>(i) != from) continue;
        tile = static_cast<int>(i);
        return &prison->gameObject();
    }
    return nullptr;
}

// Same search as for prisons, over the brick tables that have bricks left on them.
GameObject* Pilot::TableWithBricks(int& tile) {
    const int from = TileIndexAt(Me());
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const Tile& t = tiles_[i];
        if (!t.ground || t.ground->Types != Ground::Type::TableBrick || !t.ground->TableBrick) continue;
        auto* table = t.ground->TableBrick->GetComponent<TableBrick>();
        if (!table || table->LengthBrick <= 0) continue;
        if (store().GetString(SaveKeys::GroundOwner(t.ground->Name)) != SaveKeys::Principal) continue;
        if (PathTo(from, static_cast<int>(i)).empty() && static_cast<int>(i) != from) continue;
        tile = static_cast<int>(i);
        return &table->gameObject();
    }
    return nullptr;
}

// A table with bricks goes before smashing stones. target is the total he should carry, not the
// number to add. For gathering, tile and object stay as Decide cleared them, and StepGather finds
// its own stone.
void Pilot::GatherOrTable(int target) {
    int tile = -1;
    GameObject* table = TableWithBricks(tile);
    step_ = table ? Step::TakeTable : Step::Gather;
    stepTarget_ = target;
    if (!table) return;
    stepTile_ = tile;
    stepObject_ = table;
}

// He only walks to the door; the step ends when the prison reports itself empty. Without a child
// named Door Point he goes to the prison itself.
bool Pilot::StepFreePrisoners() {
    const Tile& t = tiles_[static_cast<size_t>(stepTile_)];
    auto* prison = t.ground && t.ground->Prison ? t.ground->Prison->GetComponent<Prison>() : nullptr;
    if (!prison || prison->IsEmpty()) return true;
    GameObject* door = prison->gameObject().transform().Find("Door Point");
    Walk w = WalkTo((door ? door : &prison->gameObject())->transform().position(), stepTile_, 0.4f);
    if (w == Walk::NoPath) return true;
    return time_ - stepStarted_ > 30;
}

bool Pilot::StepTakeTable() {
    GameObject* o = stepObject_.Get();
    auto* table = o ? o->GetComponent<TableBrick>() : nullptr;
    const int bricks = store().GetInt(SaveKeys::LengthBrick(SaveKeys::Principal));
    // Ends when the table is empty or his total is reached. While this step runs, Record also
    // credits the bricks he gains to the table.
    if (!table || table->LengthBrick <= 0 || bricks >= stepTarget_) return true;
    // He stands at the bench, inside its volume, while its bricks come to him.
    GameObject* point = table->DischargePoint();
    Walk w = StandIn(point->transform().position(), stepTile_, 0.5f, bricks);
    if (w == Walk::NoPath) return true;
    return time_ - stepStarted_ > 30;
}

// ============================== reward models ==============================

namespace {
// Gives null for a tile without ground, without a holder or without a model in it, so both callers
// need a single test.
RewardModel* ModelOn(const Tile& t) {
    GameObject* holder = t.ground ? t.ground->RewardModel.Get() : nullptr;
    return holder ? holder->GetComponentInChildren<RewardModel>(true) : nullptr;
}
}  // namespace

// The three states asked for are those StepRewardModel acts on: waiting for him, checking his
// position and in play. A model in none of them is passed over, so a finished one is not chosen
// again.
int Pilot::WaitingRewardModel() {
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const Tile& t = tiles_[i];
        if (!t.ground || t.ground->Types != Ground::Type::RewardModel) continue;
        if (store().GetString(SaveKeys::GroundOwner(t.ground->Name)) != SaveKeys::Principal) continue;
        RewardModel* m = ModelOn(t);
        if (m && (m->Waiting() || m->CheckPosition || m->Play)) return static_cast<int>(i);
    }
    return -1;
}

// Goes by the model's state at each call, with the panel tested first because it covers the rest.
// Falling through all the cases means the model is done.
bool Pilot::StepRewardModel() {
    const Tile& t = tiles_[static_cast<size_t>(stepTile_)];
    RewardModel* m = ModelOn(t);
    GameObject* panel = game_->PanelRewardModel.Get();
    if (!m) return true;
    if (panel && panel->activeInHierarchy()) {
        host_.SetStick(0, 0);
        // Claim once (the video plays, then the panel closes); with no video to show, or one that
        // never pays, decline.
        if (settings_.claimCards && stepTarget_ == 0 && !host_.Press("Button_Claim")) {
            // From here the claim button is not pressed again, and standSince_ holds the time of
            // the claim for the 20 second wait.
            stepTarget_ = 1;
            standSince_ = time_;
        } else if (!settings_.claimCards || stepTarget_ == 0 || time_ - standSince_ > 20) {
            // Reached when claims are switched off, when the claim press did not go through, or
            // when the panel is still open 20 seconds after a claim.
            host_.Press("Button_NoThanks");
        }
        return false;
    }
    if (m->Play) {
        host_.SetStick(0, 0);
        auto* catapult = m->Catapult ? m->Catapult->GetComponent<Catapult>() : nullptr;
        const Camera* camera = Camera::Main(session_.scene());
        GameObject* centre = m->CenterPoint.Get();
        // Until the catapult can be fired again, and camera and centre are there, he waits without
        // tapping.
        if (!catapult || !catapult->Restart || !camera || !centre) return false;
        // Aim at the first cube still standing.
        for (const Handle<GameObject>& cube : m->ListCubes) {
            GameObject* c = cube.Get();
            if (!c || CubeKnockedOff(c->transform().position(), centre->transform().position())) continue;
            const Vec3 at = camera->WorldToScreenPoint(c->transform().position());
            // A point behind the camera has no place on the screen to tap, so the next cube is
            // tried.
            if (at.z <= 0) continue;
            const Vec2 v = ScreenToViewport({at.x, at.y});
            host_.Tap(v.x, v.y);
            // One tap per call; the next call looks at the cubes again and skips those knocked off
            // in the meantime.
            break;
        }
        return false;
    }
    if (m->CheckPosition) {
        host_.SetStick(0, 0);
        return false;
    }
    if (m->Waiting()) {
        // He walks onto the catapult's spot.
        GameObject* entry = m->Collider.Get();
        Walk w = WalkTo(entry ? entry->transform().position() : t.at, stepTile_, 0.0f);
        // Giving up leaves the model waiting, so Decide can choose it again.
        return w == Walk::NoPath || time_ - stepStarted_ > 60;
    }
    // Won, and the panel closed.
    ++Current().rewardModels;
    // Counts from the start of this step, so the walk to the catapult and the time at the panel
    // are included.
    Current().rewardSeconds += time_ - stepStarted_;
    return true;
}

}  // namespace bh::autopilot
