// A building site: restore, building, finishing, capacity, explosion and reset, colours.
//
// Sections: restore | building | settling | finishing | capacity | explosion and reset | colours |
//           small helpers

#include "war/Building.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavObstacle.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Effects.h"
#include "platform/store/Store.h"
#include "platform/ui/Widgets.h"

#include "game/Commanders.h"
#include "game/HudText.h"
#include "game/Island.h"
#include "game/OwnerColors.h"
#include "game/SaveKeys.h"
#include "game/TutorialSteps.h"
#include "game/WayPoints.h"
#include "war/Bridge.h"

namespace bh {

namespace {
// Half of kDropIn, so a brick laid just before a walk is usually found in flight once or twice
// before it counts as at rest.
constexpr float kSettleStep = 0.175f;  // seconds between two walks over the laid bricks
constexpr float kDropIn = 0.35f;       // seconds a laid brick takes from the builder's back to its place
constexpr float kPopUp = 0.6f;         // seconds the finished building takes to pop up

// Each axis gets a tolerance of 0.0001 because a tween may end a rounding error away from exact
// zero or one. SettleBrick then writes the exact values.
bool AtRest(const Transform& t) {
    Vec3 p = t.localPosition();
    Vec3 s = t.localScale();
    return std::abs(p.x) < 1e-4f && std::abs(p.y) < 1e-4f && std::abs(p.z) < 1e-4f &&
           std::abs(s.x - 1) < 1e-4f && std::abs(s.y - 1) < 1e-4f && std::abs(s.z - 1) < 1e-4f;
}

// The commander `o` is, or a view with no Object when it is none.
CommanderView ViewOrNone(GameObject* o) {
    // A null object and an object that is no commander give the same empty view, so callers need
    // to test just `Object` before using the rest.
    if (auto v = o ? ViewCommander(*o) : std::nullopt) return *v;
    return {};
}

// The moving part is the brick's first child, while the brick itself marks the resting place. Null
// means there is nothing to animate: a missing brick or one with no child.
GameObject* Piece(GameObject* brick) {
    return brick && brick->transform().childCount() > 0 ? &brick->transform().GetChild(0) : nullptr;
}

void SetBrickAnimator(GameObject* brick, bool Value) {
    if (auto* anim = brick ? brick->GetComponentInChildren<Animator>(true) : nullptr) anim->SetEnabled(Value);
}
}  // namespace

// ============================== restore ==============================

void Building::OnPlotStart(const std::string& GroundName, Handle<GameObject> IslandObject) {
    // Name and Island go in before GetData, which builds its store keys from the one and looks up
    // the original owner through the other.
    Name = GroundName;
    Island = IslandObject;
    GetData();
}

void Building::Start() {
    game_ = FindGameServices(scene());
    // A plot may already have restored this site through OnPlotStart. Restoring again here would
    // add the stored soldiers a second time, turning 3 into 6, because UpdateCapacity adds to the
    // count.
    if (restored_) return;
    if (Types == Type::Bridge && Name.empty())
        if (auto* bridge = gameObject().GetComponentInParent<bh::Bridge>()) Name = bridge->Name;
    GetData();
}

int Building::StoredLengthBricks(const Store& store) const {
    // A count the site cannot show (a hand-edited save, a site whose pieces changed) is read as
    // the nearest one it can: never below none, never the last piece, which is never laid alone.
    int most = std::max(0, static_cast<int>(AllBricks.size()) - 1);
    // With 10 pieces the range is 0 to 9, so a stored 25 reads as 9 and a stored -3 as 0. With no
    // pieces, `most` is held at 0, which keeps the clamp's bounds in order.
    return std::clamp(store.GetInt(SaveKeys::LengthBricksBuilding(Name)), 0, most);
}

void Building::GetData() {
    Store* store = SaveStore();
    if (!store) return;
    restored_ = true;
    const std::string status = SaveKeys::StatusBuilding(Name);
    auto* island = Island ? Island->GetComponent<bh::Island>() : nullptr;
    if (Already_Built && !store->HasKey(status)) {
        store->SetString(status, SaveFlags::Complete);
        if (island) store->SetInt(SaveKeys::LimitedBuilding(island->OriginalOwner), 1);
    }
    LengthBricks = StoredLengthBricks(*store);
    Complete = store->GetString(status) == SaveFlags::Complete;
    for (size_t i = 0; i < AllBricks.size(); ++i) {
        if (!Complete && static_cast<int>(i) < LengthBricks)
            ShowBrick(i, false, nullptr);
        else
            SetActive(AllBricks[i], false);
    }
    SetActive(Mud, !Complete);
    if (Complete) {
        ShowBuildingComplete(false);
    } else {
        SetActive(Building_Complete, false);
    }
    if (Types == Type::Bridge) {
        OpenBridge(Complete);
        // An open bridge still to build: the guide marker points at its site.
        if (!Complete)
            if (WayPoints* guide = FindWayPoints(scene()).Get())
                guide->ManageWayPoint(WayPointType::Bridge, gameObject());
    } else if (Complete) {
        bool tutorialTower = store->GetString(SaveKeys::ActiveTutorial) == SaveFlags::True && island &&
                             island->OriginalOwner == SaveKeys::Principal &&
                             store->GetInt(SaveKeys::Tutorial) < 5;
        if (tutorialTower) ShowPurchasePoint(false);
        EnablePurchase(!tutorialTower);
        SetCollider(TriggerTower, false);
        UpdateCapacity(store->GetInt(SaveKeys::Capacity(Name)));
    } else {
        // No tower yet, so no spot to hire at: the green pad comes with the tower.
        EnablePurchase(false);
        SetActive(Purchase_Point, false);
        SetCollider(TriggerTower, true);
    }
    ManageColors();
}

bool Building::IsComplete() const {
    // The store decides whenever there is one, and the Complete flag is only the fallback. The two
    // can differ, which is why IsStanding exists beside this.
    Store* store = SaveStore();
    return store ? store->GetString(SaveKeys::StatusBuilding(Name)) == SaveFlags::Complete : Complete;
}

// ============================== building ==============================

void Building::Detected(bool Value, GameObject* Commander) {
    Player = Commander;
    if (Value) StartSettling();
    if (const CommanderView commander = ViewOrNone(Commander); commander.Object) {
        if (commander.Kind == CommanderKind::Competitor) {
            commander.ManageBuild(Value);
        } else if (commander.Kind == CommanderKind::Principal) {
            if (GameServices* game = Game())
                game->UpdateBuildingBricks(static_cast<float>(LengthBricks),
                                           static_cast<float>(LengthBricks + BricksToFinish()), SiteKind());
            commander.ManageBuild(Value);
        }
    }
    StartBuild = Value;
}

void Building::Update() {
    if (!StartBuild) return;
    float now = Time().fixedTime();
    // Rate holds the earliest time for the next step and is renewed from the current time, so a
    // late frame lays one brick and never catches up with several. With Timer 0.2, a step at 10.0
    // makes the next one due at 10.2.
    if (now < Rate) return;
    ManageBuilding();
    Rate = now + Timer;
}

void Building::ManageBuilding() {
    GameObject* builder = Player.Get();
    const CommanderView commander = ViewOrNone(builder);
    if (!commander.Object) {
        StartBuild = false;
        return;
    }
    const int carried = commander.LengthBricks ? *commander.LengthBricks : 0;
    // The brick that fills the site finishes it at once, whether the builder has any left or not;
    // a full site still unfinished (a save from before) finishes on his next step with a brick.
    const bool room = RoomForBrick();
    switch (commander.Kind) {
        case CommanderKind::Competitor:
            if (carried <= 0) {
                SaveData();
                Detected(false, builder);
                commander.ManageMissions();
            } else if (room) {
                if (commander.StartWar && *commander.StartWar) {
                    Detected(false, builder);
                    return;
                }
                LayBrick(builder);
                commander.DischargeBrick(1);
                if (!RoomForBrick()) ManageBuildingComplete();
            } else {
                ManageBuildingComplete();
            }
            break;
        case CommanderKind::Principal:
            if (carried <= 0) {
                SaveData();
                Detected(false, builder);
                if (GameServices* game = Game())
                    game->ManageFX_Refusal("NOT ENOUGH BRICK !", game->FXTextAnchor());
            } else if (room) {
                LayBrick(builder);
                commander.DischargeBrick(1);
                GameServices* game = Game();
                if (game)
                    if (AudioSource* as = game->SoundSource(); as && !as->isPlaying())
                        game->ManageSound(as, SoundClip::Clip_Building);
                if (!RoomForBrick()) ManageBuildingComplete();
                if (game)
                    game->UpdateBuildingBricks(static_cast<float>(LengthBricks),
                                               static_cast<float>(LengthBricks + BricksToFinish()),
                                               SiteKind());
            } else {
                ManageBuildingComplete();
            }
            break;
        case CommanderKind::Boss:
            break;
    }
}

bool Building::RoomForBrick() const { return BricksToLay() > 0; }

int Building::BricksToLay() const {
    return std::max(0, static_cast<int>(AllBricks.size()) - 1 - LengthBricks);
}

int Building::BricksToFinish() const {
    if (IsComplete()) return 0;
    return std::max(1, BricksToLay());
}

void Building::LayBrick(GameObject* builder) {
    // The count doubles as the index of the next brick, so the brick is shown before the count
    // rises: with 3 laid, index 3 appears and the count becomes 4.
    ShowBrick(static_cast<size_t>(LengthBricks), true, builder);
    ++LengthBricks;
    SaveData();
    StartSettling();
}

void Building::ShowBrick(size_t i, bool dropIn, GameObject* builder) {
    if (i >= AllBricks.size()) return;
    GameObject* brick = AllBricks[i].Get();
    if (!brick) return;
    brick->SetActive(true);
    GameObject* piece = Piece(brick);
    // A restored brick, one with no known builder, or one without a moving piece goes straight to
    // its resting state.
    if (!dropIn || !builder || !piece) {
        SettleBrick(brick);
        return;
    }
    SetBrickAnimator(brick, true);
    // A tween left from an earlier drop would pull against the new flight.
    scene().tweens().KillAll(*piece);
    // The brick leaves the top of the builder's stack and flies in an arc into its place.
    piece->transform().SetPosition(builder->transform().position() + Vec3{0, 2.0f, 0});
    piece->transform().SetLocalScale({0.6f, 0.6f, 0.6f});
    // Reading the local position back after the world position was set gives the start as an
    // offset from the resting place, which is local zero. From (0, 2, -4) the arc passes through
    // (0, 2.2, -2), halfway and raised by 1.2, and ends at (0, 0, 0).
    Vec3 from = piece->transform().localPosition();
    Vec3 top = from * 0.5f + Vec3{0, 1.2f, 0};
    scene().tweens().Path(*piece, {top, {0, 0, 0}}, kDropIn, {.curved = true, .local = true});
    scene().tweens().Scale(*piece, {1, 1, 1}, kDropIn);
}

void Building::SettleBrick(GameObject* brick) {
    // In its place exactly, its drop-in over.
    SetBrickAnimator(brick, false);
    if (GameObject* piece = Piece(brick)) {
        // Tweens are stopped before the final values are written, otherwise one still running
        // would move the piece away again.
        scene().tweens().KillAll(*piece);
        piece->transform().SetLocalPosition({0, 0, 0});
        piece->transform().SetLocalScale({1, 1, 1});
    }
}

void Building::SaveData() {
    if (Store* store = SaveStore()) store->SetInt(SaveKeys::LengthBricksBuilding(Name), LengthBricks);
}

// ============================== settling ==============================

bool Building::Settling() const { return settle_ && scene().scheduler().IsRunning(settle_); }

void Building::StartSettling() {
    // One walk at a time: a visit, or a brick laid while one runs, joins the running walk.
    if (!Settling()) settle_ = StartRoutine(SettleBricks());
}

Routine Building::SettleBricks() {
    for (;;) {
        // The wait comes first, giving a brick laid just now time to fly before it is checked.
        co_await Seconds(kSettleStep);
        bool moving = false;
        for (auto& h : AllBricks) {
            GameObject* brick = h.Get();
            if (!brick) continue;
            // While the site is unfinished, bricks not yet laid are hidden and are skipped. Once
            // it is finished the laid ones are hidden too, but they are still settled so that no
            // tween or animator is left running on them.
            if (!Complete && !brick->activeSelf()) continue;
            GameObject* piece = Piece(brick);
            // One piece in flight is enough to keep the walk going for another round; pieces
            // already at rest are settled again, which changes nothing.
            if (!Complete && piece && !AtRest(piece->transform()))
                moving = true;
            else
                SettleBrick(brick);
        }
        // The walk ends once nothing laid is still moving, finished or not; the next brick laid
        // starts it again.
        if (Complete || !moving) break;
    }
}

// ============================== finishing ==============================

void Building::ManageBuildingComplete() {
    GameObject* builder = Player.Get();
    const CommanderView commander = ViewOrNone(builder);
    Store* store = SaveStore();
    GameServices* game = Game();
    Complete = true;
    if (store) store->SetString(SaveKeys::StatusBuilding(Name), SaveFlags::Complete);
    for (auto& b : AllBricks) SetActive(b, false);
    ShowBuildingComplete(true);
    if (commander.Object && Types == Type::Tower) StepOutOfTower(*commander.Object);
    if (commander.Object && commander.Kind == CommanderKind::Competitor) {
        if (Types == Type::Bridge) {
            OpenBridge(true);
        } else {
            UpdateIslandProgress(Island.Get());
            SetCollider(TriggerTower, false);
            EnablePurchase(true);
            SetActive(Purchase_Point, true);
            UpdateCapacity(0);
            SetActive(Mud, false);
            ManageColors();
        }
        if (store) {
            const std::string& rival = *commander.Name;
            store->SetInt(SaveKeys::LimitedBuilding(rival),
                          store->GetInt(SaveKeys::LimitedBuilding(rival)) + 1);
            store->SetInt(SaveKeys::LengthMissions(rival),
                          store->GetInt(SaveKeys::LengthMissions(rival)) + 1);
        }
        commander.ManageBuild(false);
        commander.ManageMissions();
    } else if (commander.Object && commander.Kind == CommanderKind::Principal) {
        commander.ManageBuild(false);
        if (Types == Type::Bridge) {
            if (WayPoints* guide = FindWayPoints(scene()).Get()) guide->DestroyWayPoint();
            if (game) {
                game->ShowBuildingBar(BuildingCounter::Bridge, false);
                auto* bridge = gameObject().GetComponentInParent<bh::Bridge>();
                game->StartWar(bridge ? &bridge->gameObject() : nullptr);
            }
            OpenBridge(true);
        } else {
            bool tutorial = store && store->GetString(SaveKeys::ActiveTutorial) == SaveFlags::True;
            const bool taught = !tutorial || store->HasKey(SaveKeys::FirstBuildComplete);
            // The tutorial's first tower: its purchase spot waits for the soldiers' step.
            if (taught || store->GetInt(SaveKeys::Tutorial) > 4) {
                EnablePurchase(true);
                SetActive(Purchase_Point, true);
            } else {
                ShowPurchasePoint(false);
            }
            if (!taught) TutorialActionDone(*this, SaveKeys::FirstBuildComplete);
            UpdateIslandProgress(Island.Get());
            if (game) {
                game->ShowBuildingBar(BuildingCounter::Tower, false);
                // His tower stands: it pops up with the chime of a new thing of his.
                game->ManageSound(game->SoundSource(), SoundClip::Clip_NewLand);
            }
            SetCollider(TriggerTower, false);
            UpdateCapacity(0);
            SetActive(Mud, false);
            ManageColors();
        }
    }
    StartBuild = false;
}

void Building::ShowBuildingComplete(bool popUp) {
    GameObject* done = Building_Complete.Get();
    if (!done) return;
    done->SetActive(true);
    scene().tweens().KillAll(*done);
    if (auto* anim = done->GetComponent<Animator>()) anim->SetEnabled(popUp);
    if (popUp) {
        done->transform().SetLocalScale({0.4f, 0.05f, 0.4f});
        scene().tweens().Scale(*done, {1, 1, 1}, kPopUp * 0.9f, {.ease = Ease::OutBack});
        Invoke("DisableAnimatorBuilding", kPopUp);
        if (GameObject* fx = FX_Complete.Get())
            if (auto* burst = fx->GetComponent<ParticleEffect>()) burst->Play();
    } else {
        done->transform().SetLocalScale({1, 1, 1});
    }
}

Vec3 Building::OutsideTower(Vec3 at) const {
    GameObject* done = Building_Complete.Get();
    auto* keep = done ? done->GetComponent<NavObstacle>() : nullptr;
    if (!keep) return at;
    // The tower's footprint as its walkable area is carved: the keep's box, widened by a walker's
    // radius and a little more, in the site's own turn.
    auto* nav = scene().FindService<Navigation>();
    const float margin = (nav ? nav->Settings().AgentRadius : 0.0f) + 0.1f;
    const Transform& site = done->transform();
    const Quat turn = site.rotation();
    const Vec3 centre = site.position() + turn * keep->Center;
    Vec3 local = turn.Inverse() * (at - centre);
    const float hx = keep->Size.x * 0.5f + margin, hz = keep->Size.z * 0.5f + margin;
    if (std::abs(local.x) >= hx || std::abs(local.z) >= hz) return at;
    // Out across the nearer side; on a tie (the middle) toward the door, which faces -z.
    if (hz - std::abs(local.z) <= hx - std::abs(local.x))
        local.z = local.z > 0 ? hz : -hz;
    else
        local.x = local.x > 0 ? hx : -hx;
    Vec3 out = centre + turn * local;
    out.y = at.y;
    if (nav && nav->IsBaked()) {
        auto onLand = nav->NearestPoint(out, 0.5f);
        if (!onLand || PlanarDistance(*onLand, out) > 0.05f) {
            GameObject* door = DoorPoint_Soldiers.Get();
            if (!door) return onLand ? Vec3{onLand->x, at.y, onLand->z} : at;
            const Vec3 d = door->transform().position();
            return {d.x, at.y, d.z};
        }
    }
    return out;
}

void Building::StepOutOfTower(GameObject& builder) {
    // The finished tower is carved out of the walkable area (its NavObstacle): nobody walks into
    // it, and whoever built it, standing on the site, steps out beside it.
    const Vec3 at = builder.transform().position();
    const Vec3 out = OutsideTower(at);
    if (out == at) return;
    auto* agent = builder.GetComponent<NavAgent>();
    if (!agent || !agent->isActiveAndEnabled() || !agent->Warp(out)) builder.transform().SetPosition(out);
    // The player's stored place follows him, so a restart finds him outside too.
    if (const CommanderView commander = ViewOrNone(&builder); commander.Kind == CommanderKind::Principal)
        if (Store* store = SaveStore()) SetPosition(*store, SaveKeys::PlayerPosition, {out.x, 0, out.z});
}

void Building::DisableAnimatorBuilding() {
    GameObject* done = Building_Complete.Get();
    if (!done) return;
    if (auto* anim = done->GetComponent<Animator>()) anim->SetEnabled(false);
    scene().tweens().KillAll(*done);
    done->transform().SetLocalScale({1, 1, 1});
}

void Building::OwnerChange() {
    // Asks the store rather than the Complete flag, so a tower already stored as unbuilt does not
    // pop up again for the new owner.
    if (!IsComplete()) return;
    ShowBuildingComplete(true);
    ManageColors();
}

// ============================== capacity ==============================

void Building::UpdateCapacity(int Value) {
    // Value is a change, not a total: with 3 stationed, 2 gives 5 and -1 gives 2. Passing 0 just
    // stores and shows the current number.
    LengthSoldiers += Value;
    if (Store* store = SaveStore()) store->SetInt(SaveKeys::Capacity(Name), LengthSoldiers);
    if (GameObject* label = TM_Capacity.Get())
        if (auto* text = label->GetComponent<Text>()) text->Value = TowerCapacityText(LengthSoldiers);
}

void Building::ResetCapacity() {
    LengthSoldiers = 0;
    // Goes through UpdateCapacity so that the store and the label follow the cleared count.
    UpdateCapacity(0);
}

// ============================== explosion and reset ==============================

Routine Building::ExplodeTower(float Delay) {
    co_await Seconds(Delay);
    Complete = false;
    SetCollider(TriggerTower, true);
    EnablePurchase(false);
    SetActive(Purchase_Point, false);
    EmptySite();
    StartRoutine(ShowMud(5));
    SetActive(Building_Complete, false);
    for (auto& b : AllBricks) SetActive(b, false);
    if (GameServices* game = Game()) game->ManageSound(game->SoundSource(), SoundClip::Clip_Explode);
    Vec3 at = transform().position() + Vec3{0, 2, 0};
    if (GameObject* fx = FX_Explode.Get()) {
        GameObject& boom = scene().Instantiate(*fx, at, Quat::Identity());
        boom.transform().SetLocalScale({0.2f, 0.2f, 0.2f});
        scene().tweens().Scale(boom, {1, 1, 1}, 0.4f, {.ease = Ease::OutQuad});
        scene().Destroy(&boom, 1.0f);
    }
    SpawnFracture(at, Quat::Identity(), 0, 5);
}

void Building::ResetBridge() {
    Vec3 at = transform().position();
    // The template's own local rotation is used so that the pieces lie the way they were set up.
    // With no template the value goes unused, as SpawnFracture returns at once.
    Quat turn = CellFracture_Building ? CellFracture_Building->transform().localRotation() : Quat::Identity();
    SpawnFracture(at, turn, 50, 25);
    Complete = false;
    EmptySite();
    OpenBridge(false);
    // The mud comes back 3 s after the blast; a site the bridge does not show (a locked bridge
    // blown up) is muddy when it next shows.
    if (gameObject().activeInHierarchy()) {
        // OpenBridge(false) has just switched the mud on, so it is hidden again until ShowMud
        // brings it back.
        SetActive(Mud, false);
        StartRoutine(ShowMud(3));
    }
    SetActive(Building_Complete, false);
}

void Building::EmptySite() {
    if (Store* store = SaveStore()) {
        store->SetInt(SaveKeys::LengthBricksBuilding(Name), 0);
        // Read back through the same clamp as a restore, so the count in memory matches what the
        // next load would give.
        LengthBricks = StoredLengthBricks(*store);
        store->SetString(SaveKeys::StatusBuilding(Name), "");
    } else {
        LengthBricks = 0;
    }
}

void Building::SpawnFracture(Vec3 at, Quat rotation, float explosion, float upward) {
    GameObject* original = CellFracture_Building.Get();
    if (!original) return;
    GameObject& pieces = scene().Instantiate(*original, at, rotation);
    // The pieces fly, then lose their colliders and sink through the ground; the copy goes last.
    for (GameObject* piece : pieces.transform().children()) {
        auto* c = piece->GetComponent<Collider>();
        auto* rb = piece->GetComponent<Rigidbody>();
        // A child needs both a collider and a body to be thrown. Others stay where they are until
        // the whole copy is destroyed.
        if (!c || !rb) continue;
        if (explosion > 0) rb->AddExplosionForce(explosion, at, 0);
        rb->AddForce({0, upward, 0}, ForceMode::Impulse);
        scene().Destroy(c, 5.0f);
    }
    scene().Destroy(&pieces, 10.0f);
}

Routine Building::ShowMud(float Delay) {
    co_await Seconds(Delay);
    SetActive(Mud, true);
}

// ============================== colours ==============================

void Building::ManageColors() {
    // Only towers take an owner's colours; a bridge site keeps the ones it has.
    if (Types == Type::Bridge) return;
    Store* store = SaveStore();
    if (!store) return;
    // The tower's owner is its plot's, stored under the plot's name, which is the site's.
    Material* owner = OwnerMaterial(scene(), store->GetString(SaveKeys::GroundOwner(Name)));
    // With no material for the stored owner, the tower keeps its present look.
    if (!owner) return;
    for (auto& h : Meshes)
        if (MeshRenderer* r = h.Get()) r->SetSharedMaterial(owner);
    // Sprites keep their own material and take over just the colour, while the meshes above switch
    // to the owner's material itself.
    for (auto& h : Sprites)
        if (MeshRenderer* r = h.Get()) r->GetMaterial()->Color = owner->Color;
}

// ============================== small helpers ==============================

void Building::EnablePurchase(bool Value) { SetCollider(TriggerPurchaseSoldier, Value); }

void Building::ShowPurchasePoint(bool Value) {
    // Changes only what is visible. Whether soldiers can be hired is decided by the trigger,
    // through EnablePurchase.
    SetActive(Purchase_Point, Value);
    SetActive(CapacityFlag, Value);
}

void Building::OpenBridge(bool Value) {
    // Mud, collider and barrier always change together and opposite to the walkway, so a bridge
    // site is either closed and muddy or open.
    SetActive(Mud, !Value);
    SetCollider(ColliderBridge, !Value);
    SetActive(BridgeClose, !Value);
    SetActive(BridgeOpen, Value);
}

void Building::SetActive(const Handle<GameObject>& o, bool Value) {
    // A handle that is not set is ignored, which lets towers and bridges share this code although
    // each leaves the other's parts empty. The test uses the object's own flag, so it also works
    // under a hidden parent.
    if (GameObject* g = o.Get(); g && g->activeSelf() != Value) g->SetActive(Value);
}

void Building::SetCollider(const Handle<Collider>& c, bool Value) {
    if (Collider* col = c.Get(); col && col->enabled() != Value) col->SetEnabled(Value);
}

Store* Building::SaveStore() const { return scene().FindService<Store>(); }

// Looked up through a cached reference, so it also works when a plot restores the site before
// Start has run. Callers check the result for null.
GameServices* Building::Game() const { return game_.Get(scene()); }

}  // namespace bh
