/*
 * Keeps a group of prisoners at their points on a plot and sets them free once, when a character
 * walks into the door of a prison on the player's island. The prisoner count and the ground arrive
 * in two separate calls, in either order, and the prison is filled when both are known. Opening
 * the door starts its swing and, one second later, the release, which stores the prison as empty.
 * That stored value and the flags for filled and opening decide what later calls may do. The
 * animator's clip supplies only the time of the swing; the turn itself is computed here.
 */
#include "war/Prison.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/store/Store.h"

#include "game/GameLayers.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "game/WayPoints.h"
#include "game/Workers.h"

namespace bh {

namespace {
void Show(const Handle<GameObject>& o, bool Value) {
    if (GameObject* g = o.Get(); g && g->activeSelf() != Value) g->SetActive(Value);
}
}  // namespace

// ============================== the door ==============================

std::shared_ptr<const AnimatorController> Prison::DoorController() {
    // One controller is built on the first call and shared by all prisons.
    static const std::shared_ptr<const AnimatorController> controller = [] {
        AnimatorControllerDef def{
            .Name = "Prison Door",
            .Parameters = {{"Open", AnimParamKind::Trigger}},
            .States = {{"Shut", {"Door Shut", 1.0f, true}}, {"Open", {"Door Open", DoorSwing, false}}},
            .DefaultState = "Shut",
            .Transitions = {{.From = "Shut", .To = "Open", .Conditions = {{"Open"}}}},
        };
        return AnimatorController::Create(std::move(def));
    }();
    return controller;
}

Animator& Prison::DoorAnimator() {
    if (auto* anim = gameObject().GetComponent<Animator>()) return *anim;
    auto& anim = gameObject().AddComponent<Animator>(DoorController());
    anim.SetEnabled(false);
    return anim;
}

// The first call takes the door's present turn as shut, so nothing else may turn the door before
// it. Later calls start from that same turn and so never add up. With t at 0.5, u is 0.5 and the
// door has made 0.75 of its -110 degrees, which is -82.5.
void Prison::PoseDoor(float t) {
    GameObject* door = Door.Get();
    if (!door) return;
    if (!doorShut_) {
        shut_ = door->transform().localRotation();
        doorShut_ = true;
    }
    // It swings fast and slows into its stop.
    const float u = 1 - std::clamp(t, 0.0f, 1.0f);
    door->transform().SetLocalRotation(shut_ * Quat::Euler(0, DoorAngle * (1 - u * u), 0));
}

// The animator may not have reached the open state yet, so frames in another state are passed
// over. The routine ends with the clip or as soon as the animator is switched off.
Routine Prison::SwingingDoor() {
    Animator& anim = DoorAnimator();
    for (;;) {
        co_await NextFrame();
        if (!anim.enabled()) co_return;
        if (!anim.IsInState("Open")) continue;
        const float t = anim.CurrentNormalizedTime();
        PoseDoor(t);
        if (t >= 1) co_return;
    }
}

Routine Prison::DisabledAnimator() {
    co_await Seconds(5);
    DoorAnimator().SetEnabled(false);
}

// ============================== the prison ==============================

Store* Prison::SaveStore() const { return scene().FindService<Store>(); }

// Without a store the prison reads as still holding its prisoners.
bool Prison::IsEmpty() const {
    Store* store = SaveStore();
    return store && store->GetString(SaveKeys::Prison(Name)) == SaveFlags::Empty;
}

bool Prison::HeldByPlayer() const {
    auto* island = Island ? Island->GetComponent<bh::Island>() : nullptr;
    return island && island->OriginalOwner == SaveKeys::Principal;
}

void Prison::SetDataPrisoners(int ValueLengthPrisoners, std::string ValueNamePrisoners) {
    LengthPrisoners = std::max(0, ValueLengthPrisoners);
    NamePrisoners = std::move(ValueNamePrisoners);
    hasData_ = true;
    Fill();
}

void Prison::GeneratePrisoners(std::string ValueName, Handle<GameObject> ObjectIsland) {
    Name = std::move(ValueName);
    Island = ObjectIsland;
    hasGround_ = true;
    Fill();
}

void Prison::Fill() {
    if (!hasData_ || !hasGround_ || filled_) return;
    // Set before the rest because IslandWasColonized, called below, does nothing until the prison
    // is filled.
    filled_ = true;
    ListPrisoners.clear();
    const bool empty = IsEmpty();
    if (BoxCollider* trigger = Trigger.Get()) trigger->SetEnabled(!empty);
    Show(Canvas, !empty);
    if (empty) PoseDoor(1);
    if (!empty && HeldByPlayer()) IslandWasColonized();
    // Every start makes the prisoners again; a freed one places itself on the player's island.
    GameObject* tpl = Prisoners.Get();
    if (!tpl || PrisonersPoint.empty()) return;
    // With 3 points and 5 prisoners the points used are 0, 1, 2, 2 and 2. An empty point handle
    // puts the prisoner at the prison's own place.
    for (int i = 0; i < LengthPrisoners; ++i) {
        // The level check refuses more prisoners than points; any beyond share the last one.
        const size_t p = std::min(static_cast<size_t>(i), PrisonersPoint.size() - 1);
        GameObject* point = PrisonersPoint[p].Get();
        Vec3 at = point ? point->transform().position() : transform().position();
        Quat rot = point ? point->transform().rotation() : transform().rotation();
        GameObject& prisoner = scene().Instantiate(*tpl, at, rot);
        prisoner.SetName(tpl->name() + " " + std::to_string(i + 1));
        if (Worker* worker = WorkerOf(&prisoner)) worker->SetPrisoner(NamePrisoners, i);
        ListPrisoners.push_back(&prisoner);
    }
}

void Prison::IslandWasColonized() {
    if (!filled_ || IsEmpty() || !HeldByPlayer()) return;
    if (WayPoints* guide = FindWayPoints(scene()).Get(scene()))
        guide->ManageWayPoint(WayPointType::Prison, gameObject());
}

void Prison::OnTriggerEnter(Collider& other) {
    if (other.bodyObject().layer() == GameLayers::Character) OpenDoor();
}

void Prison::OpenDoor() {
    // For the second before the release, opening_ keeps another entry from starting it again; once
    // the release is stored, IsEmpty does.
    if (opening_ || !filled_ || IsEmpty() || !HeldByPlayer()) return;
    opening_ = true;
    if (BoxCollider* trigger = Trigger.Get()) trigger->SetEnabled(false);
    Show(Canvas, false);
    Animator& anim = DoorAnimator();
    anim.SetEnabled(true);
    anim.SetTrigger("Open");
    StartRoutine(SwingingDoor());
    if (WayPoints* guide = FindWayPoints(scene()).Get(scene())) guide->DestroyWayPoint();
    StartRoutine(ReleasingPrisoners());
}

Routine Prison::ReleasingPrisoners() {
    co_await Seconds(1);
    StartRoutine(DisabledAnimator());
    Store* store = SaveStore();
    if (!store) co_return;
    // The workers' freedom and the empty prison are one change: a crash leaves both or neither.
    store->Group([&] {
        for (auto& h : ListPrisoners)
            if (Worker* worker = WorkerOf(h.Get())) worker->ReleaseHim(Island);
        store->SetString(SaveKeys::Prison(Name), SaveFlags::Empty);
    });
    opening_ = false;
}

}  // namespace bh
