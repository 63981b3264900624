#pragma once
// The catapult at a reward model, and its bullets. While in use, each tap (a touch or the left
// mouse button, not on a button of the HUD) casts a ray of at most 100 from the camera against
// Mask; on a hit the catapult turns to the point (0.2 s), swings its arm (0.2 s) and throws, and
// the arm comes back (0.5 s) with a new bullet: one throw every 0.9 s, taps between are ignored.
// A bullet flies straight at 30 a second until its first contact, which turns its gravity on and
// lets its smoke go; it is gone 5 s after the throw.

#include <string>
#include <tuple>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include "game/TutorialSteps.h"

namespace bh {

class Catapult : public Behaviour<Catapult> {
  public:
    // ---- editor-set ----
    Handle<GameObject> Bullet;        // the bullet template
    Handle<GameObject> Bullet_Point;  // where a loaded bullet sits (bullets are its children until thrown)
    Handle<GameObject> Shooter;       // the throwing arm
    Handle<GameObject> Lever, Rope;   // turned (and the rope stretched) after the arm's angle
    Handle<GameObject> StartPosition, EndPosition;  // their local x angles: the arm at rest and thrown
    float AngleRope = 1;                            // the rope's angle is the arm's over this
    float ScaleRope = 100;                          // the rope stretches by the arm's angle over this
    int Mask = 0;                                   // the layers a tap can aim at

    static constexpr auto Fields() {
        return std::tuple{Field{"Bullet", &Catapult::Bullet},
                          Field{"Bullet_Point", &Catapult::Bullet_Point},
                          Field{"Shooter", &Catapult::Shooter},
                          Field{"Handle", &Catapult::Lever},
                          Field{"Rope", &Catapult::Rope},
                          Field{"StartPosition", &Catapult::StartPosition},
                          Field{"EndPosition", &Catapult::EndPosition},
                          Field{"AngleRope", &Catapult::AngleRope},
                          Field{"ScaleRope", &Catapult::ScaleRope},
                          Field{"Mask", &Catapult::Mask}};
    }

    // ---- state ----
    Handle<GameObject> DefaultBullet;  // the loaded bullet
    Handle<GameObject> RewardModel;    // the model shot at
    bool Play = false;                 // in use
    bool Restart = false;              // loaded and ready for a tap
    bool IsDrag = false;               // a tap waits for the next fixed step
    Vec2 TapPoint{};                   // where it went down (screen pixels)

    // The model becomes playable: the catapult is in use and loaded.
    void SetData(GameObject* ObjectRewardModel);
    void StopCannon() { Play = false; }

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

  private:
    void Aim();
    Routine Swing(Vec3 point);
    void LoadBullet();
    TutorialStepsRef tutorial_;
};

class Bullet : public Behaviour<Bullet> {
  public:
    Handle<GameObject> Trail, FX_Smoke;  // editor-set effects
    Handle<GameObject> RewardModel;      // the model it was thrown at

    static constexpr auto Fields() {
        return std::tuple{Field{"Trail", &Bullet::Trail}, Field{"FX_Smoke", &Bullet::FX_Smoke}};
    }

    // Thrown from where it is toward Point.
    void SetData(GameObject* ObjectModel, Vec3 Point);
    void OnCollisionEnter(const Collision& contact) override;
};

// Seconds of a throw: turning to the point, the arm's swing, the arm's way back.
inline constexpr float kCatapultTurn = 0.2f, kCatapultSwing = 0.2f, kCatapultBack = 0.5f;
inline constexpr float kBulletSpeed = 30.0f, kBulletLife = 5.0f, kAimReach = 100.0f;

}  // namespace bh
