#include "rivals/Animals.h"

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/LimbPose.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/store/Store.h"

#include "game/Island.h"
#include "game/SaveKeys.h"

namespace bh {

std::shared_ptr<const AnimatorController> Animals::Controller() {
    static const std::shared_ptr<const AnimatorController> controller = [] {
        AnimatorControllerDef def{
            .Name = "Animal",
            .Parameters = {{"Walk", AnimParamKind::Bool}, {"Run", AnimParamKind::Bool}},
            // One stride cycle of each gait; the legs follow the real speed (LimbPose).
            .States = {{"Idle", {"Idle", 1.0f, true}},
                       {"Walk", {"Walk", 0.9f, true}},
                       {"Run", {"Run", 0.5f, true}}},
            .DefaultState = "Idle",
            .Transitions = {{.From = "Any", .To = "Run", .Conditions = {{"Run"}}},
                            {.From = "Run", .To = "Idle", .Conditions = {{"Run", AnimConditionMode::IfNot}}},
                            {.From = "Idle", .To = "Walk", .Conditions = {{"Walk"}}},
                            {.From = "Walk",
                             .To = "Idle",
                             .Conditions = {{"Walk", AnimConditionMode::IfNot}}}},
        };
        return AnimatorController::Create(std::move(def));
    }();
    return controller;
}

int Animals::GaitFor(float speed) const {
    if (speed < 0.2f * WalkSpeed) return 0;
    return speed > 0.5f * (WalkSpeed + RunSpeed) ? 2 : 1;
}

void Animals::Start() {
    nma_ = gameObject().GetComponent<NavAgent>();
    am_ = gameObject().GetComponent<Animator>();
    if (!am_)
        am_ = &gameObject().AddComponent<Animator>(Controller());
    else if (!am_->controller())
        am_->SetController(Controller());
    limbs_ = gameObject().GetComponent<LimbPose>();
    if (NavAgent* agent = nma_.Get()) agent->SetEnabled(false);
    BarnAnimals::Join(scene(), gameObject());
    if (GameObject* newest = NewestPlayerIsland()) Island = newest;
    Store* store = scene().FindService<Store>();
    if (!store || Name.empty()) return;
    // Restored only when all three axes were stored (a crash may have left none).
    if (!store->HasKey(SaveKeys::AnimalX(Name)) || !store->HasKey(SaveKeys::AnimalY(Name)) ||
        !store->HasKey(SaveKeys::AnimalZ(Name)))
        return;
    const Vec3 at{store->GetFloat(SaveKeys::AnimalX(Name)), store->GetFloat(SaveKeys::AnimalY(Name)),
                  store->GetFloat(SaveKeys::AnimalZ(Name))};
    transform().SetPositionAndRotation(at, GetRotation(*store, SaveKeys::AnimalRotation(Name)));
}

void Animals::SavePose() {
    Store* store = scene().FindService<Store>();
    if (!store || Name.empty()) return;
    const Vec3 at = transform().position();
    store->Group([&] {
        store->SetFloat(SaveKeys::AnimalX(Name), at.x);
        store->SetFloat(SaveKeys::AnimalY(Name), at.y);
        store->SetFloat(SaveKeys::AnimalZ(Name), at.z);
        SetRotation(*store, SaveKeys::AnimalRotation(Name), transform().rotation());
    });
}

GameObject* Animals::NewestPlayerIsland() {
    GameServices* game = game_.Get(scene());
    Store* store = scene().FindService<Store>();
    if (!game || !store) return nullptr;
    GameObject* newest = nullptr;
    const auto islands = game->Islands();
    for (size_t i = 0; i < islands.size(); ++i) {
        GameObject* root = islands[i].Get();
        auto* island = root ? root->GetComponent<bh::Island>() : nullptr;
        if (!island) continue;
        if (i == 0 || store->GetString(SaveKeys::IslandState(island->Island_Name)) == SaveFlags::WasColonized)
            newest = root;
    }
    return newest;
}

void Animals::ManageBarn() {
    auto* island = Island ? Island->GetComponent<bh::Island>() : nullptr;
    DefaultBarn = island ? island->Barn : Handle<GameObject>{};
    // No barn on its island: it stays where it is.
    if (!DefaultBarn) return;
    NavAgent* agent = nma_.Get();
    if (!agent) return;
    agent->SetEnabled(true);
    agent->Speed = RunSpeed;
    GoToBarn = true;
    if (Animator* am = am_.Get()) {
        am->SetBool("Walk", false);
        am->SetBool("Run", true);
    }
}

void Animals::CheckNewIsland() {
    if (GameObject* newest = NewestPlayerIsland()) Island = newest;
    // It keeps running to the barn it was sent to, and stands there.
}

void Animals::Stand() {
    GoToBarn = false;
    if (Animator* am = am_.Get()) {
        am->SetBool("Walk", false);
        am->SetBool("Run", false);
    }
    if (NavAgent* agent = nma_.Get()) {
        agent->ResetPath();
        agent->SetEnabled(false);
    }
}

// Walk or run by the speed it really goes (a run to the barn slows to a walk as its agent brakes).
void Animals::ShowGait() {
    const Vec3 at = transform().position();
    const float dt = Time().frameDeltaTime();
    const float speed = measured_ && dt > 0 ? PlanarDistance(at, last_) / dt : 0;
    last_ = at;
    measured_ = true;
    const int gait = GaitFor(speed);
    if (gait == gait_) return;
    gait_ = gait;
    if (Animator* am = am_.Get()) {
        am->SetBool("Walk", gait == 1);
        am->SetBool("Run", gait == 2);
    }
    if (LimbPose* limbs = limbs_.Get()) limbs->Stride = gait == 2 ? RunStride : WalkStride;
}

void Animals::Update() {
    if (!GoToBarn && gait_ == 0 && measured_) return;
    ShowGait();
    if (!GoToBarn) return;
    GameObject* barn = DefaultBarn.Get();
    NavAgent* agent = nma_.Get();
    if (!barn || !agent) return Stand();
    const Vec3 at = transform().position();
    const Vec3 to = barn->transform().position();
    // It stands within reach of the barn, or where its path ends when the barn's middle cannot be
    // reached: never running on the spot.
    if (PlanarDistance(at, to) <= ArriveDistance || agent->HasReached()) return Stand();
    // The destination is set once; the agent keeps its path.
    if (!agent->HasDestination()) agent->SetDestination({to.x, at.y, to.z});
}

}  // namespace bh
