#include "presentation/MainCamera.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/core/Scene.h"
#include "platform/input/Input.h"

#include "game/Island.h"
#include "presentation/TutorialPanels.h"

namespace bh {

// ============================== the framing table ==============================

struct MainCamera::Framing {
    enum class Step { None, Late, Fixed };  // which step moves (or turns) the rig
    enum class Clock { Smooth, Fixed };     // the late step's follow time: smoothed frame or fixed step
    enum class Motion { Glide, Chase, Hold };
    enum class Gone { Stay, RivalAtWar, Commander };  // when the followed subject is gone

    CameraKind Kind;
    Step Follow = Step::Late;
    Clock FollowClock = Clock::Fixed;  // the fixed step always uses the fixed step's length
    Step Look = Step::None;            // a look uses its step's time (the late step: the frame's)
    // The rig's content offset from the subject; none: the request's Offset, else the subject itself.
    Vec3 MainCamera::*Offset = nullptr;
    float Pace = 0;  // the follow factor per second whatever the request asks; 0: its SpeedFollow
    // Glide: a fraction of the way each step; Chase: a straight line at SpeedFollow, which climbs
    // toward kChaseTopSpeed; Hold: to the request's point and rotation over its Over seconds.
    Motion Move = Motion::Glide;
    Gone WhenGone = Gone::Stay;
    float Lasts = 0;                  // > 0: the commander again after this many seconds
    float ArriveWithin = 0;           // > 0: ends this close to its aim, and the tutorial shows its panels
    bool OnCommander = false;         // frames the director's commander: re-centred, may jump there
    bool DroppedWhileBridge = false;  // a request of this kind does nothing while a bridge is framed
    // Rides its subject: the offset turns with it (behind it stays behind through every turn),
    // and while following, the rig looks along its flight rather than at it.
    bool Rides = false;
};

namespace {
using F = MainCamera::Framing;
using K = CameraKind;
using Step = F::Step;
constexpr Step Late = Step::Late, FixedStep = Step::Fixed;

// One row per kind, in the order of CameraKind. A new kind of vehicle is one row here (and, if
// content sets its offset, a Vec3 field of the rig and its line in MainCamera::Fields()).
constexpr F kFramings[] = {
    {.Kind = K::Character,
     .FollowClock = F::Clock::Smooth,
     .Offset = &MainCamera::OffSet,
     .Pace = 4,
     .OnCommander = true},
    {.Kind = K::Soldier,
     .FollowClock = F::Clock::Smooth,
     .Offset = &MainCamera::OffSet,
     .Pace = 4,
     .WhenGone = F::Gone::RivalAtWar},
    {.Kind = K::Competitor, .Offset = &MainCamera::OffSet, .Pace = 4, .WhenGone = F::Gone::Commander},
    {.Kind = K::Tower,
     .FollowClock = F::Clock::Smooth,
     .Offset = &MainCamera::OffSetTower,
     .Pace = 4,
     .Lasts = 3},
    {.Kind = K::Guide, .FollowClock = F::Clock::Smooth, .ArriveWithin = 0.25f},
    {.Kind = K::Bridge, .Follow = FixedStep, .Look = FixedStep, .Offset = &MainCamera::OffSet, .Pace = 2},
    {.Kind = K::Helicopter, .Follow = FixedStep, .Look = FixedStep, .Offset = &MainCamera::OffSetHelicopter},
    {.Kind = K::MissileLauncher, .Follow = FixedStep, .Look = FixedStep, .Offset = &MainCamera::OffSet},
    {.Kind = K::Tank, .Look = Late, .Offset = &MainCamera::OffSetTank},
    {.Kind = K::Jeep, .Look = Late, .Offset = &MainCamera::OffSetJeep},
    {.Kind = K::Jetski, .Look = Late, .Offset = &MainCamera::OffSetJetski},
    {.Kind = K::Boat, .Look = Late, .Offset = &MainCamera::OffSetBoat},
    {.Kind = K::Cannon, .Look = Late, .Offset = &MainCamera::OffSetCannon},
    {.Kind = K::FighterAircraft,
     .Follow = FixedStep,
     .Look = FixedStep,
     .Offset = &MainCamera::OffSetFighterAircraft,
     .DroppedWhileBridge = true},
    {.Kind = K::PlayerFighterAircraft, .Follow = FixedStep, .Look = FixedStep, .DroppedWhileBridge = true},
    {.Kind = K::Missile, .Follow = FixedStep, .Look = FixedStep, .Move = F::Motion::Chase, .Rides = true},
    {.Kind = K::Hold, .Move = F::Motion::Hold},
};

// Hold is the last kind, so a kind without its row, or a row out of place, shows here.
constexpr bool InKindOrder() {
    for (size_t i = 0; i < std::size(kFramings); ++i)
        if (static_cast<size_t>(kFramings[i].Kind) != i) return false;
    return static_cast<size_t>(K::Hold) + 1 == std::size(kFramings);
}
static_assert(InKindOrder(), "framings stand in the order of CameraKind, one for each");

const F& FramingOf(CameraKind kind) { return kFramings[static_cast<size_t>(kind)]; }

// The rig's angle over the commander; OffSet is chosen along it, so he stands in the middle.
constexpr Vec3 kCharacterAngles{42, 0, 0};
// A chase's follow speed climbs toward this.
constexpr float kChaseTopSpeed = 250;
// A rival framing whose rival is gone returns to the commander this much later.
constexpr float kCommanderAfterRival = 0.5f;
// Riding, the rig looks at the point this far ahead of its subject along the subject's flight, so
// that the view shows where it is going, with the subject low in the middle of it.
constexpr float kRideLookAhead = 12;
}  // namespace

// ============================== requests ==============================
// Each runs on its caller; the director may be gone by the end of the wait.

Routine MainCamera::Request(CameraKind kind, FrameTarget target, FrameMove move) {
    Handle<MainCamera> self(this);
    co_await Seconds(move.Delay);
    if (!self) co_return;
    const F& row = FramingOf(kind);
    if (row.DroppedWhileBridge && Kind == K::Bridge && (Following || Looking)) co_return;
    ResetFollow();
    Kind = kind;
    Subject = target.Subject;
    LookSubject = target.LookAt ? target.LookAt : target.Subject;
    ownOffset_ = move.Offset;
    SpeedFollow = move.SpeedFollow;
    SpeedLook = move.SpeedLook;
    Following = move.Follow;
    Looking = move.Look && row.Look != Step::None;
    if (row.Move == F::Motion::Hold) {
        holdFrom_ = transform().position();
        holdFromRotation_ = transform().rotation();
        holdPoint_ = target.Point;
        holdRotation_ = target.Rotation;
        holdOver_ = move.Over;
        holdElapsed_ = 0;
    }
    if (row.OnCommander) {
        transform().SetLocalEulerAngles(kCharacterAngles);
        if (LocalTransform) LocalTransform->transform().SetLocalPosition(Vec3::Zero());
        if (move.Immediately && Character)
            transform().SetPosition(FramedPoint(Character->transform().position()) + ScreenOffSet());
    }
    // On the director itself, so that the next reset cancels it.
    if (row.Lasts > 0) StartRoutine(Request(K::Character, {}, {.Delay = row.Lasts}));
}

// ============================== plain operations ==============================

void MainCamera::ResetFollow() {
    ActiveShake = false;
    Following = Looking = false;
    // Safe from inside one of them: a stopped routine runs on to its next wait, then is dropped.
    StopAllRoutines();
}

// Timer is the delay before the shake, while TimerShake is its length in seconds. The flag goes up
// before the delay, so a second call during the wait or the shake is ignored, not queued.
void MainCamera::ShakeCamera(float Timer) {
    if (ActiveShake) return;
    ActiveShake = true;
    TimerShake = 0.5f;
    StartRoutine(Shake(Timer));
}

Routine MainCamera::Shake(float Timer) {
    co_await Seconds(Timer);
    Random& shake = OwnRandom();
    for (float elapsed = 0; elapsed < TimerShake; elapsed += Time().frameDeltaTime()) {
        OffSetShake = {shake.Range(-0.5f, 0.5f), shake.Range(-0.5f, 0.5f), shake.Range(-0.25f, 0.25f)};
        if (LocalTransform) LocalTransform->transform().SetLocalPosition(OffSetShake);
        co_await NextFrame();
    }
    if (LocalTransform) LocalTransform->transform().SetLocalPosition(Vec3::Zero());
    ActiveShake = false;
}

void MainCamera::ManageMask(std::string_view Mask) {
    if (!Camera) return;
    if (Mask == "Everything")
        Camera->CullingMask = EverythingMask;
    else if (Mask == "UI")
        Camera->CullingMask = UI_Mask;
}

GameObject* MainCamera::CameraFollows() const {
    if (Following) return FramingOf(Kind).OnCommander ? Character.Get() : Subject.Get();
    return Looking ? LookSubject.Get() : nullptr;
}

// ============================== steps ==============================

void MainCamera::Awake() {
    ProvideCameraRequests(scene(), *this, *this);
    // The two are stored together because LateUpdate tests tutorialOwner_ before calling through
    // tutorial_, and searches again when that test fails.
    if (auto* tutorial = scene().FindObjectOfType<TutorialPanels>(true)) {
        tutorial_ = tutorial;
        tutorialOwner_ = dynamic_cast<Component*>(tutorial);
    }
}

void MainCamera::Start() {
    Kind = K::Character;
    Following = true;
    TakeCharacter();
}

void MainCamera::TakeCharacter() {
    if (Character) return;
    GameServices* game = services_.Get(scene());
    GameObject* principal = game ? game->Principal() : nullptr;
    if (!principal) return;
    Character = principal;
    if (Follows(K::Character))
        transform().SetPosition(FramedPoint(principal->transform().position()) + ScreenOffSet());
}

// Moves by a share of the distance left, so the rig slows as it nears: with a factor of 0.08 and
// 10 units to go it covers 0.8, then 0.736. The clamp makes a long frame land on the point and not
// beyond it.
void MainCamera::MoveToward(Vec3 point, float factor) {
    Vec3 at = transform().position();
    transform().SetPosition(at + (point - at) * Clamp01(factor));
}

void MainCamera::LookToward(Vec3 point, float factor) {
    Vec3 along = point - transform().position();
    if (along.Length() < 1e-5f) return;
    // Clamped like the moves: a long frame turns the rig onto its subject, never past it.
    transform().SetRotation(Quat::Slerp(transform().rotation(), Quat::LookRotation(along), Clamp01(factor)));
}

void MainCamera::LateUpdate() {
    TakeCharacter();
    const F& row = FramingOf(Kind);
    if (Following && row.Follow == Late)
        FollowStep(row,
                   row.FollowClock == F::Clock::Smooth ? Time().smoothDeltaTime() : Time().fixedDeltaTime());
    if (Looking && row.Look == Late) LookStep(Time().frameDeltaTime());
    if (DevelopmentKeys) DevelopmentKey();
}

void MainCamera::FixedUpdate() {
    const F& row = FramingOf(Kind);
    if (Following && row.Follow == FixedStep) FollowStep(row, Time().fixedDeltaTime());
    if (Looking && row.Look == FixedStep) LookStep(Time().fixedDeltaTime());
}

void MainCamera::FollowStep(const Framing& row, float seconds) {
    if (row.Move == F::Motion::Hold) {
        holdElapsed_ += Time().frameDeltaTime();
        float t = holdOver_ > 0 ? Clamp01(holdElapsed_ / holdOver_) : 1;
        transform().SetPosition(Lerp(holdFrom_, holdPoint_, t));
        transform().SetRotation(Quat::Slerp(holdFromRotation_, holdRotation_, t));
        return;
    }
    GameObject* subject = row.OnCommander ? Character.Get() : Subject.Get();
    if (!subject) {
        if (row.WhenGone == F::Gone::RivalAtWar) {
            // The soldier fell: frame the one who holds the island at war.
            GameServices* game = services_.Get(scene());
            GameObject* island = game ? game->OccupiedIsland() : nullptr;
            Island* record = island ? island->GetComponent<Island>() : nullptr;
            StartRoutine(Request(K::Competitor, record ? record->Island_Owner : Handle<GameObject>{}, {}));
        } else if (row.WhenGone == F::Gone::Commander) {
            Following = false;
            StartRoutine(Request(K::Character, {}, {.Delay = kCommanderAfterRival}));
        }
        return;
    }
    const Vec3 at =
        row.OnCommander ? FramedPoint(subject->transform().position()) : subject->transform().position();
    const Vec3 kindOffset = row.Offset == &MainCamera::OffSet ? ScreenOffSet()
                            : row.Offset                      ? this->*row.Offset
                                                              : Vec3::Zero();
    const Vec3 offset = ownOffset_ ? *ownOffset_ : kindOffset;
    const Vec3 aim = at + (row.Rides ? subject->transform().rotation() * offset : offset);
    if (row.ArriveWithin > 0 && Distance(transform().position(), aim) <= row.ArriveWithin) {
        Following = false;
        if (!tutorialOwner_)
            if (auto* tutorial = scene().FindObjectOfType<TutorialPanels>(true)) {
                tutorial_ = tutorial;
                tutorialOwner_ = dynamic_cast<Component*>(tutorial);
            }
        if (tutorialOwner_) tutorial_->ShowPanels();
        return;
    }
    if (row.Move == F::Motion::Chase) {
        Vec3 rig = transform().position();
        // The farther behind, the faster it catches up.
        if (SpeedFollow < kChaseTopSpeed)
            SpeedFollow =
                std::min(kChaseTopSpeed, SpeedFollow + (PlanarDistance(rig, at) + SpeedFollow) * seconds);
        Vec3 way = aim - rig;
        float length = way.Length();
        float step = SpeedFollow * seconds;
        transform().SetPosition(length <= step || length < 1e-6f ? rig + way : rig + way * (step / length));
        return;
    }
    MoveToward(aim, (row.Pace > 0 ? row.Pace : SpeedFollow) * seconds);
}

Vec3 MainCamera::FramedPoint(Vec3 at) {
    if (!islandsTaken_) {
        islandsTaken_ = true;
        for (const Island* island : scene().FindObjectsOfType<Island>(true)) {
            IslandBox box{1e30f, -1e30f, 1e30f, -1e30f};
            for (size_t i = 0; i < island->PlotCount(); ++i)
                if (const auto plot = island->PlotAt(i); plot && plot->Object) {
                    const Vec3 p = plot->Object->transform().position();
                    box = {std::min(box.minX, p.x), std::max(box.maxX, p.x), std::min(box.minZ, p.z),
                           std::max(box.maxZ, p.z)};
                }
            if (box.minX <= box.maxX) islands_.push_back(box);
        }
    }
    const float margin = std::isfinite(IslandMargin) ? std::max(0.0f, IslandMargin) : 0.0f;
    // Keeps v inside [lo + m, hi - m], or at the middle when that is empty.
    auto inside = [](float v, float lo, float hi, float m) {
        return lo + m <= hi - m ? Clamp(v, lo + m, hi - m) : (lo + hi) * 0.5f;
    };
    // Half a plot past the outer plots' centres still counts as the island: their far halves.
    constexpr float kHalfPlot = 4;
    for (const IslandBox& b : islands_)
        if (at.x >= b.minX - kHalfPlot && at.x <= b.maxX + kHalfPlot && at.z >= b.minZ - kHalfPlot &&
            at.z <= b.maxZ + kHalfPlot)
            // Across the view, which shows less to either side on a tall screen, half as far in.
            return {inside(at.x, b.minX, b.maxX, margin * 0.5f), at.y, inside(at.z, b.minZ, b.maxZ, margin)};
    return at;
}

Vec3 MainCamera::ScreenOffSet() const {
    const bool wide = bh::Camera::ScreenWidth() > bh::Camera::ScreenHeight();
    const float in = std::isfinite(WideScreenOffSet) ? Clamp(WideScreenOffSet, 0.2f, 2.0f) : 1.0f;
    return wide ? OffSet * in : OffSet;
}

void MainCamera::LookStep(float seconds) {
    // A subject gone ends the turn; the rig stays as it is.
    if (!LookSubject) {
        Looking = false;
        return;
    }
    const Transform& subject = LookSubject->transform();
    const bool riding = Following && FramingOf(Kind).Rides && LookSubject == Subject;
    LookToward(subject.position() + (riding ? subject.forward() * kRideLookAhead : Vec3::Zero()),
               SpeedLook * seconds);
}

// Each press of S moves the rig to the next object tagged Player and makes it the Character, so
// the commander framing stays with it. The list is gathered on the first press that finds any and
// then kept, so objects created later are not in it.
void MainCamera::DevelopmentKey() {
    Input* input = scene().FindService<Input>();
    if (!input || !input->GetKeyDown("S")) return;
    if (AllCompetitors.empty())
        for (GameObject* o : scene().FindGameObjectsWithTag("Player")) AllCompetitors.emplace_back(o);
    if (AllCompetitors.empty()) return;
    // Advances before it picks and wraps at the end: with three objects and an index of 0, the
    // presses choose 1, 2, then 0. An entry whose object is gone still uses up its press, and the
    // rig stays put.
    LengthTarget = (LengthTarget + 1) % static_cast<int>(AllCompetitors.size());
    if (GameObject* next = AllCompetitors[static_cast<size_t>(LengthTarget)].Get()) {
        Character = next;
        transform().SetPosition(next->transform().position() + OffSet);
    }
}

}  // namespace bh
