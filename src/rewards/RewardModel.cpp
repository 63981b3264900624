// A reward model (RewardModel.h says what it goes through).
//
// Sections: set-up | entering | per frame and the check | the win

#include "rewards/RewardModel.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Store.h"

#include "game/Commanders.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "rewards/Catapult.h"
#include "rewards/MainRewardModel.h"

namespace bh {

// The distance test includes its limit and the height test does not. With the centre at (0, 10,
// 0), a cube at (3, 10, 4) is exactly 5 away and counts, as does one at (1, 9.9, 0), while one at
// (1, 10, 0) does not.
bool CubeKnockedOff(Vec3 cube, Vec3 centre) {
    return PlanarDistance(cube, centre) >= kKnockedOffDistance || cube.y < centre.y;
}

namespace {
// Null when the cube is gone or has no body, so callers test the result and skip that cube.
Rigidbody* BodyOf(const Handle<GameObject>& cube) {
    GameObject* o = cube.Get();
    return o ? o->GetComponent<Rigidbody>() : nullptr;
}

std::optional<CommanderView> Player(GameServices* game) {
    GameObject* p = game ? game->Principal() : nullptr;
    return p ? ViewCommander(*p) : std::nullopt;
}

// The reward model's tutorial step comes only in its turn: the tutorial runs, stands at its last
// step and has not done it.
bool TutorialWaitsForRewardModel(const Store& store) {
    return TutorialOn(store) && store.GetString(SaveKeys::FirstRewardModel) != SaveFlags::Done &&
           store.GetInt(SaveKeys::Tutorial) == 8;
}
}  // namespace

Store* RewardModel::SaveStore() const { return scene().FindService<Store>(); }

void RewardModel::Show(Handle<GameObject>& o, bool on) {
    if (GameObject* g = o.Get()) g->SetActive(on);
}

// ============================== set-up ==============================

void RewardModel::GenerateModel(std::string ValueName, Handle<GameObject> ValueIsland) {
    // Everything is hidden first and shown again only once a playable sculpture is found, so each
    // early return below leaves the plot empty with waiting_ false, and Detected then does
    // nothing.
    Name = std::move(ValueName);
    Island = ValueIsland;
    game_ = FindGameServices(scene());
    camera_ = FindCameraRequests(scene());
    tutorial_ = FindTutorialSteps(scene());
    guide_ = FindWayPoints(scene());
    waiting_ = false;
    Store* store = SaveStore();
    for (auto& m : ListModels) Show(m, false);
    if (BoxCollider* t = Trigger.Get()) t->SetEnabled(false);
    Show(Collider, false);
    Show(DetecterPoint, false);
    // Without a store the win could be neither looked up nor recorded, so the model stays hidden
    // just as one already won does.
    if (!store || store->GetString(SaveKeys::RewardModel(Name)) == SaveFlags::Rewarded) return;
    if (ListModels.empty()) {
        log::Once("reward-model-empty", log::Level::Warning,
                  "RewardModel " + Name + ": no sculpture in ListModels; the model is not shown");
        return;
    }
    // The level check refuses an index past the list; a level that slips through shows the last.
    const size_t index =
        static_cast<size_t>(std::clamp(LengthModel, 0, static_cast<int>(ListModels.size()) - 1));
    DefaultModel = ListModels[index];
    GameObject* sculpture = DefaultModel.Get();
    if (!sculpture) return;
    sculpture->SetActive(true);
    // Each sculpture carries its own centre, so that it rises with it.
    if (GameObject* centre = sculpture->transform().Find("CenterPoint")) CenterPoint = centre;
    ListCubes.clear();
    for (GameObject* child : sculpture->transform().children())
        if (child->GetComponent<Rigidbody>()) ListCubes.emplace_back(child);
    // The total is fixed here. Handles of cubes destroyed later stay in ListCubes, so the share
    // and the win are always measured against the full sculpture.
    LengthCubes = static_cast<int>(ListCubes.size());
    if (BoxCollider* t = Trigger.Get()) t->SetEnabled(true);
    Show(DetecterPoint, true);
    Show(Collider, true);
    waiting_ = true;
    auto* island = Island ? Island->GetComponent<bh::Island>() : nullptr;
    // Only an island that was the player's from the outset gets its marker at set-up; on others
    // IslandWasColonized places it after the conquest.
    if (island && island->OriginalOwner == SaveKeys::Principal)
        if (WayPoints* guide = guide_.Get(scene()))
            guide->ManageWayPoint(WayPointType::RewardModel, gameObject());
}

void RewardModel::IslandWasColonized() {
    auto* island = Island ? Island->GetComponent<bh::Island>() : nullptr;
    // A prison on the island is shown the way first.
    if (!waiting_ || (island && island->Prison)) return;
    if (WayPoints* guide = guide_.Get(scene()))
        guide->ManageWayPoint(WayPointType::RewardModel, gameObject());
}

// ============================== entering ==============================

Vec3 RewardModel::ExitPoint() const {
    GameObject* exit = Point_Exit.Get();
    return exit ? exit->transform().position() : transform().position();
}

void RewardModel::Detected() {
    if (!waiting_) return;
    // Cleared before anything else, so that a second entry during the rise or the game cannot
    // start the sequence again.
    waiting_ = false;
    GameServices* game = game_.Get(scene());
    if (WayPoints* guide = guide_.Get(scene())) guide->DestroyWayPoint();
    if (game) {
        game->ShowBarProgressRewardModel(true);
        game->UpdateProgressRewardModel(0);
    }
    if (const auto player = Player(game)) {
        player->FreezePlayer(true);
        player->ManageCatapult(true, Point_Chair, ExitPoint());
    }
    Show(Catapult, true);
    Show(Collider, false);
    Show(DetecterPoint, false);
    Show(Base, true);
    for (Handle<GameObject>* h : {&DefaultModel, &Catapult, &Base})
        if (GameObject* o = h->Get()) {
            // Only the height is animated; x and z keep their present values, so the three parts
            // go straight up together.
            Vec3 p = o->transform().position();
            scene().tweens().Move(*o, {p.x, kRiseHeight, p.z}, kRiseSeconds);
        }
    if (CameraRequests* camera = camera_.Get(scene())) {
        camera->ResetFollow();
        if (GameObject* point = Camera_Point.Get())
            StartRoutine(
                camera->Frame(CameraKind::Hold,
                              FrameTarget::At(point->transform().position(), point->transform().rotation()),
                              {.Over = kRiseSeconds}));
    }
    // From here Update watches the rise and starts the game when it ends.
    CheckPosition = true;
    Store* store = SaveStore();
    if (store && TutorialWaitsForRewardModel(*store))
        if (TutorialSteps* tutorial = tutorial_.Get(scene()))
            StartRoutine(tutorial->TutorialRewardModel(2, &gameObject()));
}

void RewardModel::UnfreezeCubes() {
    // The work is done on the first call only; later hits return at once.
    if (DisabledKinemtic) return;
    DisabledKinemtic = true;
    for (auto& cube : ListCubes)
        if (Rigidbody* rb = BodyOf(cube))
            rb->SetConstraints(rb->constraints() & ~RigidbodyConstraints::FreezeRotation);
}

// ============================== per frame and the check ==============================

void RewardModel::Update() {
    // Play and CheckPosition select the phase: while playing, only the timed check runs; while
    // rising, the code below waits for the height; with both false the update does nothing.
    if (Play) {
        if (Time().time() > Rate) CheckCubes();
        return;
    }
    if (!CheckPosition) return;
    GameObject* catapult = Catapult.Get();
    // The catapult's height stands for all the rising parts. The small tolerance accepts a tween
    // that ends a rounding error short of 10: 9.99 still waits, 9.9995 goes on. With no catapult
    // there is nothing to wait for.
    if (catapult && catapult->transform().position().y < kRiseHeight - 1e-3f) return;
    CheckPosition = false;
    // Up at last: the cubes take their weight now, standing on the platform.
    for (auto& cube : ListCubes)
        if (Rigidbody* rb = BodyOf(cube)) rb->SetIsKinematic(false);
    // The catapult receives its model only now, after the cubes have been made dynamic.
    if (auto* c = catapult ? catapult->GetComponent<bh::Catapult>() : nullptr) c->SetData(&gameObject());
    Play = true;
    Rate = static_cast<float>(Time().time()) + Timer;
}

// Recounts every cube from scratch at each check instead of adding to a running total, so a cube
// is never counted twice however long it lies knocked off.
void RewardModel::CheckCubes() {
    // A sculpture without cubes is skipped, which also keeps the share below from dividing by
    // zero.
    if (LengthCubes > 0) {
        GameObject* centre = CenterPoint.Get();
        const Vec3 c = centre ? centre->transform().position() : transform().position();
        int count = 0;
        for (auto& h : ListCubes) {
            GameObject* cube = h.Get();
            // A cube destroyed after an earlier check still counts as knocked off. Without this
            // the count would drop as fallen cubes are removed, and the total could never be
            // reached.
            if (!cube || cube->destroyPending()) {
                ++count;
                continue;
            }
            const Vec3 p = cube->transform().position();
            if (!CubeKnockedOff(p, c)) continue;
            ++count;
            // Only cubes already counted get this far. One that has fallen below height 0 is
            // removed, and later checks count it through the branch above.
            if (p.y < 0) scene().Destroy(cube);
        }
        LengthDestroyCubes = count;
        if (count >= LengthCubes) {
            Win();
            Play = false;
        }
        // The bar takes a fraction: 3 of 12 cubes give 0.25. The casts keep the division from
        // being a whole-number one, which would show 0 until the last cube.
        if (GameServices* game = game_.Get(scene()))
            game->UpdateProgressRewardModel(static_cast<float>(count) / static_cast<float>(LengthCubes));
    }
    Rate = static_cast<float>(Time().time()) + Timer;
}

// ============================== the win ==============================

void RewardModel::Win() {
    // Ends the game in order: the bar and sculpture go, the win is stored, the player leaves the
    // seat, the props sink, and the cards open last, once the reward has been written.
    GameServices* game = game_.Get(scene());
    if (game) game->ShowBarProgressRewardModel(false);
    if (BoxCollider* t = Trigger.Get()) t->SetEnabled(false);
    Show(DefaultModel, false);
    GameObject* panel = game ? game->RewardPanel() : nullptr;
    auto* cards = panel ? panel->GetComponentInChildren<MainRewardModel>(true) : nullptr;
    // The win and its money are one group of writes: a quit, a crash or a quick "No thanks" right
    // after it keeps both. The coins' flight to the counter only shows it.
    if (Store* store = SaveStore())
        store->Group([&] {
            store->SetString(SaveKeys::RewardModel(Name), SaveFlags::Rewarded);
            if (cards) cards->PayReward();
        });
    if (const auto player = Player(game)) player->ManageCatapult(false, {}, ExitPoint());
    // The player is moved to the exit point at once but stays frozen for one more second.
    StartRoutine(ReleasePlayer(1));
    if (GameObject* o = Catapult.Get())
        if (auto* c = o->GetComponent<bh::Catapult>()) c->StopCannon();
    for (Handle<GameObject>* h : {&Catapult, &Base})
        if (GameObject* o = h->Get()) {
            Vec3 p = o->transform().position();
            // The props sink and shrink over the same 2 seconds that delay their destruction, so
            // they vanish only when the animation has run its course.
            scene().tweens().Move(*o, {p.x, 0, p.z}, 2);
            scene().tweens().Scale(*o, Vec3::Zero(), 2);
            scene().Destroy(o, 2);
        }
    if (CameraRequests* camera = camera_.Get(scene())) StartRoutine(camera->Frame(CameraKind::Character));
    Play = false;
    if (cards) cards->Open();
}

Routine RewardModel::ReleasePlayer(float Delay) {
    co_await Seconds(Delay);
    // The player is looked up after the wait, not before it, so no view of him is held across the
    // suspension and a player gone by then is skipped.
    if (const auto player = Player(game_.Get(scene()))) player->FreezePlayer(false);
}

}  // namespace bh
