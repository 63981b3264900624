// The catapult and its bullets (Catapult.h).

#include "rewards/Catapult.h"

#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Store.h"
#include "platform/ui/Projection.h"
#include "platform/ui/UiService.h"

#include "game/SaveKeys.h"
#include "rewards/RewardModel.h"

namespace bh {

namespace {
// A local angle read back from a rotation, as -180..180.
float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

void Show(const Handle<GameObject>& h, bool on) {
    if (GameObject* o = h.Get()) o->SetActive(on);
}
}  // namespace

// ============================== the catapult ==============================

void Catapult::Start() {
    tutorial_ = FindTutorialSteps(scene());
    LoadBullet();
}

void Catapult::SetData(GameObject* ObjectRewardModel) {
    RewardModel = ObjectRewardModel;
    Play = true;
    Restart = true;
}

// With no template or no point nothing is loaded, and DefaultBullet stays as it was: null after a
// throw, so the next swing moves the arm but throws nothing.
void Catapult::LoadBullet() {
    GameObject* original = Bullet.Get();
    GameObject* point = Bullet_Point.Get();
    if (!original || !point) return;
    GameObject& b =
        scene().Instantiate(*original, point->transform().position(), point->transform().rotation(), point);
    scene().tweens().Scale(b, {2, 2, 2}, 1);
    DefaultBullet = &b;
}

// The press is read here, once a frame, and left in IsDrag and TapPoint for FixedUpdate, which
// casts the ray in the physics step.
void Catapult::Update() {
    if (!Play) return;
    if (auto* input = scene().FindService<Input>(); input && Restart && input->GetPointerDown()) {
        // A press on a button of the HUD (the tutorial's OK) is the button's, not a throw.
        const Vec2 at = input->PointerDownPosition();
        auto* ui = scene().FindService<UiService>();
        if (!ui || !ui->TopmostAt(ScreenToViewport(at))) {
            IsDrag = true;
            TapPoint = at;
        }
    }
    // Lever and rope are derived from the arm's present angle each frame, so they follow its
    // tweens with none of their own. An arm at 350 reads as -10: the lever turns to -40, and with
    // AngleRope 1 and ScaleRope 100 the rope turns to -10 and scales to 0.9. Without Signed the
    // same arm would stretch the rope to 4.5.
    if (GameObject* arm = Shooter.Get()) {
        const float a = Signed(arm->transform().localEulerAngles().x);
        if (GameObject* lever = Lever.Get()) lever->transform().SetLocalEulerAngles({4 * a, 0, 0});
        if (GameObject* rope = Rope.Get()) {
            rope->transform().SetLocalEulerAngles({AngleRope != 0 ? a / AngleRope : 0, 0, 0});
            rope->transform().SetLocalScale({1, ScaleRope != 0 ? a / ScaleRope + 1 : 1, 1});
        }
    }
}

// The tap is used up whether or not its ray hits. A miss leaves Restart set, so the player can tap
// again at once.
void Catapult::FixedUpdate() {
    if (!IsDrag) return;
    Aim();
    IsDrag = false;
}

void Catapult::Aim() {
    auto hit = PhysicsWorld::Of(scene()).RaycastFromScreen(TapPoint, kAimReach, Mask, nullptr,
                                                           QueryTriggers::Ignore);
    if (!hit) return;
    // The first aim confirms the tutorial's reward-model step, in its turn only.
    if (Store* store = scene().FindService<Store>();
        store && TutorialOn(*store) && store->GetString(SaveKeys::FirstRewardModel) != SaveFlags::Done &&
        store->GetInt(SaveKeys::Tutorial) == 8)
        if (TutorialSteps* tutorial = tutorial_.Get(scene())) tutorial->Valid();
    const Vec3 point = hit->point;
    // The target takes the catapult's own height, so it turns about the vertical only and does not
    // tilt toward a high or low point.
    scene().tweens().LookAt(gameObject(), {point.x, transform().position().y, point.z}, kCatapultTurn);
    // Closes Update to new taps until Swing has loaded the next bullet.
    Restart = false;
    StartRoutine(Swing(point));
}

// The tweens run by themselves; each wait lasts as long as the tween started before it, so a
// change to one of the shared constants keeps both in step.
Routine Catapult::Swing(Vec3 point) {
    co_await Seconds(kCatapultTurn);
    GameObject* arm = Shooter.Get();
    auto armTo = [&](const Handle<GameObject>& pose, float seconds) {
        if (!arm || !pose) return;
        Vec3 e = arm->transform().localEulerAngles();
        // Only x comes from the pose; y and z stay the arm's own.
        scene().tweens().LocalRotate(*arm, Vec3{pose->transform().localEulerAngles().x, e.y, e.z}, seconds);
    };
    armTo(EndPosition, kCatapultSwing);
    co_await Seconds(kCatapultSwing);
    if (GameObject* b = DefaultBullet.Get()) {
        // Unparented before it is aimed, so the catapult's later turns do not carry the flying
        // bullet along.
        b->transform().SetParent(nullptr, true);
        if (auto* bullet = b->GetComponent<bh::Bullet>()) bullet->SetData(RewardModel.Get(), point);
    }
    // Cleared so that a load that fails cannot leave the thrown bullet here to be thrown a second
    // time.
    DefaultBullet = nullptr;
    armTo(StartPosition, kCatapultBack);
    co_await Seconds(kCatapultBack);
    LoadBullet();
    Restart = true;
}

// ============================== the bullet ==============================

void Bullet::SetData(GameObject* ObjectModel, Vec3 Point) {
    Show(Trail, true);
    RewardModel = ObjectModel;
    // Must come before the velocity, which is taken from the new forward direction.
    transform().LookAt(Point);
    if (auto* rb = gameObject().GetComponent<Rigidbody>()) {
        // The loaded bullet is freed from its constraints and from kinematic control first, so
        // that the velocity can move it.
        rb->SetConstraints(RigidbodyConstraints::None);
        rb->SetIsKinematic(false);
        rb->SetVelocity(transform().forward() * kBulletSpeed);
    }
    scene().Destroy(&gameObject(), kBulletLife);
}

void Bullet::OnCollisionEnter(const Collision& contact) {
    // Runs at each contact with a tagged object, not just the first, and unfreezes the model given
    // at the throw rather than the object touched.
    if (contact.gameObject().CompareTag("RewardModel"))
        if (GameObject* m = RewardModel.Get())
            if (auto* model = m->GetComponent<bh::RewardModel>()) model->UnfreezeCubes();
    auto* rb = gameObject().GetComponent<Rigidbody>();
    if (rb && !rb->useGravity()) rb->SetUseGravity(true);
    // The smoke is let go at the first contact, whatever it touches.
    if (GameObject* smoke = FX_Smoke.Get()) {
        smoke->SetActive(true);
        // Unparented so that the smoke outlives the bullet if that is destroyed first; clearing
        // the handle makes later contacts skip this block.
        smoke->transform().SetParent(nullptr, true);
        smoke->transform().SetLocalScale({1, 1, 1});
        scene().Destroy(smoke, 2);
        FX_Smoke = nullptr;
    }
}

}  // namespace bh
