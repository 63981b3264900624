// The camera director on a small scene: a commander, a rival tagged "Player" before him, the
// controller's services answering who the player is and which island is at war, and a caller
// whose routines carry the requests, as the game's objects start them.
#include <cmath>
#include <functional>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "platform/app/Frame.h"
#include "platform/core/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"

#include "economy/Ground.h"
#include "game/GameServices.h"
#include "game/Island.h"
#include "presentation/MainCamera.h"
#include "presentation/TutorialPanels.h"

namespace bh {
namespace {

// FramesFor divides by this step to turn seconds into frame counts, so the timings in the tests
// hold only while RunFrame is given the same step.
constexpr double kFrame = 1.0 / 60;

// The controller's services as far as the camera uses them.
class FakeServices : public Behaviour<FakeServices>, public GameServices {
  public:
    // Principal answers with Player and OccupiedIsland with AtWar. SetUp fills only Player; a test
    // that needs a war sets AtWar itself.
    Handle<GameObject> Player, AtWar;
    void UpdateMoney(float) override {}
    void UpdateBricks(float) override {}
    void UpdateSoldiers(float) override {}
    void UpdateEnemySoldiers(float) override {}
    void UpdateDiamonds(float) override {}
    void UpdateBuildingBricks(float, float, BuildingCounter) override {}
    void UpdateProgressRewardModel(float) override {}
    GameObject* ManageFX_Text(const std::string&, Color, Handle<GameObject>, Vec3, Vec2) override {
        return nullptr;
    }
    Handle<GameObject> FXTextAnchor() const override { return {}; }
    void ManageSound(AudioSource*, SoundClip) override {}
    AudioSource* SoundSource() const override { return nullptr; }
    void CollectEffect(Environment, CollectKind, Vec3, float, Color) override {}
    void ManageFX_IMG(CollectKind, int, Handle<GameObject>, Vec3, int, float) override {}
    void CollectMoney(int) override {}
    void ShowBuildingBar(BuildingCounter, bool) override {}
    void ManagePanelPurchaseSoldiers(GameObject*, GameObject*, bool) override {}
    void UpdateBridge() override {}
    void ShowPanelBridgeInfo(bool, int, int, int, int, int, int) override {}
    void StartWar(GameObject*) override {}
    std::span<const Handle<GameObject>> Islands() const override { return {}; }
    GameObject* Principal() const override { return Player.Get(); }
    GameObject* OccupiedIsland() const override { return AtWar.Get(); }
    void ManageCompetitors() override {}
};

class FakeTutorial : public Behaviour<FakeTutorial>, public TutorialPanels {
  public:
    // Counts the calls rather than setting a flag, so that the guide test can tell panels shown
    // once from panels shown again each frame.
    int Shown = 0;
    void ShowPanels() override { ++Shown; }
};

// Whatever asks the camera for something: the requests run on its routines.
class Caller : public Behaviour<Caller> {};

struct Director : ::testing::Test {
    // Must stay the first member: the object references below are initialised in declaration
    // order, and Place already creates them in this scene.
    Scene scene;
    // Created before the commander and given the same tag, so a lookup by tag alone that took the
    // first match would settle on the rival. The order also decides which of the two the S key
    // test reaches first.
    GameObject& rival = Place("Rival", {40, 0, 40}, "Player");
    GameObject& commander = Place("Commander Player", {5, 0, 5}, "Player");
    GameObject& subject = Place("Subject", {-30, 2, 60});
    FakeServices* services = nullptr;
    FakeTutorial* tutorial = nullptr;
    Caller* caller = nullptr;
    MainCamera* cam = nullptr;
    GameObject* inner = nullptr;

    // Without a tag argument the object's tag is left untouched, so only the rival and the
    // commander carry "Player". The returned reference dangles once a test destroys the object.
    GameObject& Place(const char* name, Vec3 at, const char* tag = nullptr) {
        GameObject& o = scene.CreateObject(name);
        o.transform().SetPosition(at);
        if (tag) o.SetTag(tag);
        return o;
    }
    // The services and the tutorial exist before the camera component is added, and its
    // LocalTransform and Camera are set before the first frame runs. The closing frame lets the
    // camera start, so each test begins with the rig already over the commander.
    void SetUp() override {
        GameObject& game = scene.CreateObject("MainGame");
        services = &game.AddComponent<FakeServices>();
        services->Player = &commander;
        ProvideGameServices(scene, *services, *services);
        tutorial = &scene.CreateObject("MainTutorial").AddComponent<FakeTutorial>();
        caller = &scene.CreateObject("Caller").AddComponent<Caller>();
        GameObject& rig = scene.CreateObject("Main Camera");
        rig.transform().SetEulerAngles({42, 0, 0});
        // The camera sits on a child of the rig. The shake tests read the child's local position,
        // while following and turning are measured on the rig, so neither disturbs the other's
        // figures.
        inner = &scene.CreateObject("Camera", &rig);
        inner->AddComponent<Camera>();
        cam = &rig.AddComponent<MainCamera>();
        cam->LocalTransform = inner;
        cam->Camera = inner->GetComponent<Camera>();
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) RunFrame(scene, kFrame);
    }
    // Rounds instead of cutting off, because a quotient such as 0.9 / (1.0 / 60) may land just
    // under 54 and would otherwise lose a frame.
    int FramesFor(double seconds) { return static_cast<int>(std::lround(seconds / kFrame)); }
    // The rig's world position, without the child's local offset, so a shake does not show here.
    Vec3 Rig() const { return cam->transform().position(); }
    // Only starts the routine. The request takes effect as frames run, which is why the tests step
    // at least one frame before they look at the framing.
    void Ask(Routine request) { caller->StartRoutine(std::move(request)); }
};

TEST_F(Director, FollowsThePlayersOwnCommanderNotTheFirstObjectTaggedPlayer) {
    EXPECT_EQ(cam->CameraFollows(), &commander);
    EXPECT_NEAR(Distance(Rig(), commander.transform().position() + cam->OffSet), 0, 1e-3)
        << "placed over him";
    // The commander jumps 25 units along z. One frame later the rig must still be more than 1 unit
    // off its place, which rules out snapping, and after three more seconds within 0.05 of it.
    commander.transform().SetPosition({5, 0, 30});
    Frames(1);
    EXPECT_GT(Distance(Rig(), commander.transform().position() + cam->OffSet), 1) << "eases after him";
    Frames(FramesFor(3));
    EXPECT_NEAR(Distance(Rig(), commander.transform().position() + cam->OffSet), 0, 0.05);
}

TEST_F(Director, RequestsWaitTheirDelayAndDieWithTheirCaller) {
    Ask(cam->Frame(CameraKind::Competitor, &rival, {.Delay = 1}));
    // 54 frames are short of the one-second delay; the 12 that follow make 66, or 1.1 s, and carry
    // the request past it.
    Frames(FramesFor(0.9));
    EXPECT_EQ(cam->CameraFollows(), &commander);
    Frames(FramesFor(0.2));
    EXPECT_EQ(cam->CameraFollows(), &rival);

    Ask(cam->Frame(CameraKind::Soldier, &subject, {.Delay = 1}));
    // The request is still waiting when its caller goes. The 90 frames after this outlast the
    // delay, so a routine that survived its caller would have moved the framing to the subject by
    // then.
    scene.Destroy(&caller->gameObject());
    Frames(FramesFor(1.5));
    EXPECT_EQ(cam->CameraFollows(), &rival) << "the caller went before the delay ended";
}

TEST_F(Director, AFighterAircraftRequestEndingDuringABridgeFramingChangesNothing) {
    GameObject& bridge = Place("Bridge", {20, 0, 80});
    GameObject& aircraft = Place("Aircraft", {0, 30, 0});
    // The second round is the control: the same two aircraft requests without a bridge do take
    // over, so the first round cannot pass merely because they never ran.
    for (bool framedBridge : {true, false}) {
        SCOPED_TRACE(framedBridge ? "bridge framed" : "no bridge framed");
        // Puts the commander back in frame first, otherwise the second round would begin inside
        // the bridge framing left by the first.
        Ask(cam->Frame(CameraKind::Character, {}, {.Immediately = true}));
        Frames(2);
        if (framedBridge) Ask(cam->Frame(CameraKind::Bridge, &bridge, kBridgeFraming));
        Ask(cam->Frame(CameraKind::FighterAircraft, &aircraft,
                       {.Delay = 0.5f, .Look = true, .SpeedFollow = 4, .SpeedLook = 4}));
        // Has the same half-second delay as the request before it, so both end together and the
        // order in which they were asked decides between them.
        Ask(cam->Frame(CameraKind::PlayerFighterAircraft, FrameTarget::Riding(&aircraft, &aircraft),
                       {.Delay = 0.5f, .Look = true, .SpeedFollow = 4, .SpeedLook = 10}));
        Frames(FramesFor(1));
        if (framedBridge) {
            EXPECT_TRUE(cam->Follows(CameraKind::Bridge) && cam->Looks(CameraKind::Bridge));
            EXPECT_FALSE(cam->Follows(CameraKind::FighterAircraft) ||
                         cam->Follows(CameraKind::PlayerFighterAircraft));
            EXPECT_EQ(cam->CameraFollows(), &bridge);
        } else {
            EXPECT_TRUE(cam->Follows(CameraKind::PlayerFighterAircraft)) << "the later request wins";
            EXPECT_EQ(cam->CameraFollows(), &aircraft);
        }
    }
}

TEST_F(Director, ATowerFramingReturnsToTheCommanderAfterThreeSecondsWithoutAJump) {
    Ask(cam->Frame(CameraKind::Tower, &subject));
    Frames(2);
    ASSERT_EQ(cam->CameraFollows(), &subject);
    // With the two frames above this makes 176 frames, about 2.93 s. The loop below runs 30 more,
    // to about 3.43 s, and so spans the moment of the return.
    Frames(FramesFor(2.9));
    EXPECT_EQ(cam->CameraFollows(), &subject) << "still the tower before 3 s";
    // The return glides: no frame covers more than a small part of what is left of the way.
    for (int i = 0; i < FramesFor(0.5); ++i) {
        Vec3 before = Rig();
        // Measured afresh each frame, so the limit shrinks with the way: with 60 units left a
        // frame may cover about 6, with 10 left about 1. A jump to the commander would cover the
        // whole way in one frame and fail.
        float left = Distance(before, commander.transform().position() + cam->OffSet);
        Frames(1);
        EXPECT_LE(Distance(before, Rig()), 0.1f * left + 1e-4f) << "frame " << i;
    }
    EXPECT_EQ(cam->CameraFollows(), &commander);
    EXPECT_TRUE(cam->Follows(CameraKind::Character));
    EXPECT_GT(Distance(Rig(), commander.transform().position() + cam->OffSet), 5) << "still on the way back";
}

TEST_F(Director, AnythingBetweenTheTowerAndItsReturnCancelsTheReturn) {
    struct Case {
        const char* name;
        // Gets the fixture as an argument, because the table is built once and each entry acts on
        // the running test's camera and caller.
        std::function<void(Director&)> between;
        GameObject* expect;
    };
    GameObject& tank = Place("Tank", {0, 0, 50});
    const Case cases[] = {
        {"ResetFollow", [](Director& d) { d.cam->ResetFollow(); }, nullptr},
        {"another request",
         [&](Director& d) {
             d.Ask(d.cam->Frame(CameraKind::Tank, &tank, {.Look = true, .SpeedFollow = 4, .SpeedLook = 2}));
         },
         &tank},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ask(cam->Frame(CameraKind::Tower, &subject));
        Frames(FramesFor(1));
        c.between(*this);
        // One second before the interruption and four after it make five, well past the three at
        // which an uncancelled return would have brought the commander back.
        Frames(FramesFor(4));
        EXPECT_EQ(cam->CameraFollows(), c.expect);
        EXPECT_FALSE(cam->Follows(CameraKind::Character));
    }
}

TEST_F(Director, AGuideFramingEndsWithinAQuarterOfItsPointAndShowsThePanelsOnce) {
    const Vec3 offset{0, 10, -12};
    Ask(cam->Frame(CameraKind::Guide, &subject, {.SpeedFollow = 4, .Offset = offset}));
    Frames(1);
    ASSERT_TRUE(cam->Follows(CameraKind::Guide));
    // The request's own offset takes the place of the camera's OffSet here: (-30, 2, 60) plus (0,
    // 10, -12) gives (-30, 12, 48).
    const Vec3 aim = subject.transform().position() + offset;
    int frames = 0;
    // The limit of 30 s, or 1800 frames, keeps a framing that never arrives from hanging the run;
    // the check after the loop then reports it.
    while (cam->Follows(CameraKind::Guide) && frames < FramesFor(30)) {
        // Taken before the frame, since that is the distance the ending is judged by. A frame that
        // begins at 0.3 must leave the guide on even if it moves the rig inside 0.25; the next one
        // ends it.
        float before = Distance(Rig(), aim);
        Frames(1);
        ++frames;
        if (cam->Follows(CameraKind::Guide)) {
            EXPECT_GT(before, 0.25f) << "went on inside a quarter of the point";
            EXPECT_EQ(tutorial->Shown, 0);
        } else {
            EXPECT_LE(before, 0.25f) << "ended before it got there";
        }
    }
    EXPECT_FALSE(cam->Follows(CameraKind::Guide));
    Vec3 stopped = Rig();
    // A further second after the end gives a repeated ShowPanels call or a leftover drift of the
    // rig time to appear.
    Frames(FramesFor(1));
    EXPECT_EQ(tutorial->Shown, 1);
    EXPECT_EQ(cam->CameraFollows(), nullptr) << "no framing after the guide";
    EXPECT_NEAR(Distance(Rig(), stopped), 0, 1e-5) << "the rig stays still";
}

TEST_F(Director, ABridgeFramingGlidesAtItsOwnPaceWhateverItsRequestAsks) {
    GameObject& bridge = Place("Bridge", {20, 0, 80});
    const float fixed = scene.time().fixedDeltaTime();
    for (float asked : {0.0f, 1.0f, 4.0f, 500.0f}) {
        SCOPED_TRACE(asked);
        // Returning to the commander gives each asked speed a fresh start away from the bridge, so
        // there is a way left to measure.
        Ask(cam->Frame(CameraKind::Character, {}, {.Immediately = true}));
        Frames(2);
        Ask(cam->Frame(CameraKind::Bridge, &bridge, {.SpeedFollow = asked}));
        Frames(1);
        ASSERT_TRUE(cam->Follows(CameraKind::Bridge));
        Vec3 from = Rig();
        Vec3 aim = bridge.transform().position() + cam->OffSet;
        // Called directly so that exactly one fixed step lies between the two positions, however
        // many steps a frame would run.
        cam->FixedUpdate();
        // The step covers 2 * fixed of the remaining way for all four asked speeds. With a fixed
        // step of 0.02 s, for example, that would be 4 percent, for 0 as well as for 500.
        Vec3 expect = from + (aim - from) * (2 * fixed);
        EXPECT_NEAR(Distance(Rig(), expect), 0, 1e-3);
    }
}

TEST_F(Director, AShakeDuringAShakeNeitherRestartsNorLengthensIt) {
    cam->ShakeCamera(0);
    Frames(2);
    ASSERT_TRUE(cam->ActiveShake);
    Vec3 d = inner->transform().localPosition();
    EXPECT_GT(d.Length(), 0) << "it shakes";
    EXPECT_LE(std::abs(d.x), 0.5f);
    EXPECT_LE(std::abs(d.z), 0.25f);
    Frames(FramesFor(0.3));
    // Asked at frame 20, while the first shake is on. The check comes 15 frames later, at about
    // 0.58 s; a half-second shake restarted here would run until frame 50 and still be active.
    cam->ShakeCamera(0);
    Frames(FramesFor(0.25));
    EXPECT_FALSE(cam->ActiveShake) << "over half a second after the first";
    EXPECT_NEAR(inner->transform().localPosition().Length(), 0, 1e-6);
    // Waits another half second in case the refused request was queued instead of dropped.
    Frames(FramesFor(0.5));
    EXPECT_NEAR(inner->transform().localPosition().Length(), 0, 1e-6) << "no second shake came";
}

TEST_F(Director, AResetStopsAShakeWhereItIsUntilTheCommanderIsFramedAgain) {
    cam->ShakeCamera(0);
    Frames(3);
    cam->ResetFollow();
    // Whatever offset the shake had reached stays on the child: the reset ends the shake but does
    // not centre the camera again. The framing of the commander further down does that.
    Vec3 held = inner->transform().localPosition();
    Frames(FramesFor(1));
    EXPECT_FALSE(cam->ActiveShake);
    EXPECT_NEAR(Distance(inner->transform().localPosition(), held), 0, 1e-6);
    cam->ShakeCamera(0);
    // Checked with no frame in between, so the flag must be raised by the call itself and the
    // reset must have cleared the way for it.
    EXPECT_TRUE(cam->ActiveShake) << "a new shake may start at once";
    Ask(cam->Frame(CameraKind::Character));
    Frames(2);
    EXPECT_NEAR(inner->transform().localPosition().Length(), 0, 1e-6);
}

TEST_F(Director, ALostSoldierHandsOverToTheRivalAtWarAndALostRivalToTheCommander) {
    GameObject& islandRoot = scene.CreateObject("Island 1");
    // The rival is reached in two steps: OccupiedIsland gives the island's root object, and the
    // Island component on it names the owner.
    islandRoot.AddComponent<Island>().Island_Owner = &rival;
    services->AtWar = &islandRoot;
    GameObject& soldier = Place("Soldier", {10, 0, 20});
    Ask(cam->Frame(CameraKind::Soldier, &soldier));
    Frames(2);
    ASSERT_EQ(cam->CameraFollows(), &soldier);
    scene.Destroy(&soldier);
    Frames(3);
    EXPECT_EQ(cam->CameraFollows(), &rival);
    // The count covers the whole scene, so it also shows that the soldier request's own routine
    // has finished.
    EXPECT_EQ(scene.scheduler().RunningCount(), 0u) << "one hand-over, not one a frame";
    scene.Destroy(&rival);
    Frames(3);
    EXPECT_EQ(scene.scheduler().RunningCount(), 1u) << "one return under way, not one a frame";
    // Takes off the three frames already run, which puts this check 24 frames after the rival is
    // gone. The 12 below make 36, so the return falls between 0.4 and 0.6 s.
    Frames(FramesFor(0.4) - 3);
    EXPECT_FALSE(cam->Follows(CameraKind::Character)) << "half a second later";
    Frames(FramesFor(0.2));
    EXPECT_EQ(cam->CameraFollows(), &commander);
}

TEST_F(Director, ALookTurnOnALongFrameStopsOnItsSubject) {
    GameObject& tank = Place("Tank", {60, 0, 10});
    Ask(cam->Frame(CameraKind::Tank, &tank, {.Follow = false, .Look = true, .SpeedLook = 2}));
    Frames(2);
    // A frame of half a second asks for a turn of twice the way.
    RunFrame(scene, 0.5);
    Vec3 forward = cam->transform().rotation() * Vec3::Forward();
    Vec3 toward = (tank.transform().position() - Rig()).Normalized();
    // Allows less than one degree of error. An unclamped turn would swing past the tank and end as
    // far off on the other side.
    EXPECT_GT(Dot(forward, toward), 0.9999f);
}

TEST_F(Director, AMissileFramingSpeedsUpFasterTheFartherBehindItIs) {
    GameObject& missile = Place("Missile", {0, 5, 0});
    float gained[2] = {};
    const float behind[] = {5, 80};
    for (int i = 0; i < 2; ++i) {
        // Placed relative to where the rig is now, since the first round has moved it. Only the
        // distance along z differs between the rounds, 5 against 80.
        missile.transform().SetPosition(Rig() + Vec3{0, 0, behind[i]});
        Ask(cam->Frame(CameraKind::Missile, &missile,
                       {.Look = true, .SpeedFollow = 100, .SpeedLook = 10, .Offset = Vec3{0, 2, -10}}));
        Frames(1);
        // Read after the frame that applies the request and just before a single fixed step, so
        // the difference is the gain of that step alone.
        float before = cam->SpeedFollow;
        cam->FixedUpdate();
        gained[i] = cam->SpeedFollow - before;
    }
    EXPECT_GT(gained[1], gained[0]);
    for (int i = 0; i < 200; ++i) cam->FixedUpdate();
    // The speed climbs beyond the 100 that was asked and stops at 250 exactly; 200 steps are
    // enough to get there.
    EXPECT_FLOAT_EQ(cam->SpeedFollow, 250);
}

// Riding a missile, the rig keeps behind and above it through its turns (the offset turns with
// it) and looks ahead along its flight; looking only, it turns toward the missile itself.
TEST_F(Director, ARiddenMissileIsFramedFromBehindAsItTurnsAndTheRigLooksAlongItsFlight) {
    GameObject& missile = Place("Missile", Rig() + Vec3{0, -10, 20});
    const Vec3 view{0, 2.5f, -9};
    Ask(cam->Frame(CameraKind::Missile, &missile,
                   {.Follow = true, .Look = true, .SpeedFollow = 60, .SpeedLook = 8, .Offset = view}));
    // It arcs: a quarter turn to the right over two seconds, at 12 a second.
    float heading = 0;
    for (int i = 0; i < FramesFor(2); ++i) {
        // 0.75 degrees a frame, so 120 frames add up to the quarter turn. The move below is 0.2
        // units a frame, 24 in all.
        heading += 45 * static_cast<float>(kFrame);
        missile.transform().SetRotation(Quat::Euler(-20, heading, 0));
        missile.transform().SetPosition(missile.transform().position() +
                                        missile.transform().forward() * (12 * static_cast<float>(kFrame)));
        Frames(1);
    }
    const Transform& m = missile.transform();
    EXPECT_LT(Distance(Rig(), m.position() + m.rotation() * view), 0.5f) << "behind it, turned with it";
    // After the quarter turn the turned and the unturned offset lie at least 12 units apart, so a
    // rig within 0.5 of the first cannot be near the second.
    EXPECT_GT(Distance(Rig(), m.position() + view), 3.0f) << "not at a fixed world offset";
    // Aims at a point 12 units in front of the missile, one second of its flight, and not at the
    // missile itself. The look-only request below expects the missile's own position instead.
    const Vec3 ahead = (m.position() + m.forward() * 12 - Rig()).Normalized();
    EXPECT_GT(Dot(cam->transform().rotation() * Vec3::Forward(), ahead), 0.98f) << "looks along its flight";
    EXPECT_EQ(cam->CameraFollows(), &missile);

    Ask(cam->Frame(CameraKind::Missile, &missile, {.Follow = false, .Look = true, .SpeedLook = 8}));
    Frames(FramesFor(2));
    const Vec3 at = (m.position() - Rig()).Normalized();
    EXPECT_GT(Dot(cam->transform().rotation() * Vec3::Forward(), at), 0.999f) << "a look alone: at it";
}

TEST_F(Director, AHoldGoesToItsPointAndLookOverItsTimeAndStaysThereUntilReleased) {
    const Vec3 point{12, 25, -8};
    const Quat look = Quat::Euler(30, 90, 0);
    const Vec3 from = Rig();
    Ask(cam->Frame(CameraKind::Hold, FrameTarget::At(point, look), {.Over = 2}));
    // The extra frame lets the request start before its two seconds are counted. The halfway place
    // is the only one checked on the way, and the tolerance of 0.3 leaves room for about a frame's
    // difference.
    Frames(1 + FramesFor(1));
    EXPECT_NEAR(Distance(Rig(), Lerp(from, point, 0.5f)), 0, 0.3) << "half the time, half the way";
    Frames(FramesFor(1.1));
    EXPECT_NEAR(Distance(Rig(), point), 0, 1e-4);
    EXPECT_LT(Angle(cam->transform().rotation(), look), 0.01f);
    commander.transform().SetPosition({50, 0, 50});
    Frames(FramesFor(3));
    EXPECT_NEAR(Distance(Rig(), point), 0, 1e-4) << "held while the commander walks off";
    EXPECT_LT(Angle(cam->transform().rotation(), look), 0.01f);
    EXPECT_EQ(cam->CameraFollows(), nullptr) << "a hold frames no subject";

    // A reset releases it where the rig is; a request for the commander brings it back to him.
    Ask(cam->Frame(CameraKind::Hold, FrameTarget::At(from, look), {.Over = 2}));
    // Half a second into a two-second move, so the rig is clearly between the two points; the
    // checks ask for more than 1 unit from either end.
    Frames(1 + FramesFor(0.5));
    cam->ResetFollow();
    const Vec3 stopped = Rig();
    EXPECT_GT(Distance(stopped, point), 1);
    EXPECT_GT(Distance(stopped, from), 1);
    Frames(FramesFor(1));
    EXPECT_NEAR(Distance(Rig(), stopped), 0, 1e-5) << "released where it was";
    Ask(cam->Frame(CameraKind::Character));
    Frames(FramesFor(3));
    EXPECT_EQ(cam->CameraFollows(), &commander);
    EXPECT_NEAR(Distance(Rig(), commander.transform().position() + cam->OffSet), 0, 0.1);

    // No time given: there at once.
    Ask(cam->Frame(CameraKind::Hold, FrameTarget::At(point, look)));
    Frames(2);
    EXPECT_NEAR(Distance(Rig(), point), 0, 1e-4);
}

TEST_F(Director, PanelsSwitchTheCamerasLayersByName) {
    Camera* camera = inner->GetComponent<Camera>();
    cam->EverythingMask = -1;
    cam->UI_Mask = 1 << 5;
    const struct {
        const char* mask;
        int expect;
    } cases[] = {{"UI", 1 << 5}, {"Nothing", 1 << 5}, {"", 1 << 5}, {"Everything", -1}, {"ui", -1}};
    // One camera goes through all rows, so a row that should change nothing expects the mask of
    // the row before it. "Nothing" and "" keep the 32 set by "UI", and "ui" keeps the -1 set by
    // "Everything", because names must match in case.
    for (const auto& c : cases) {
        cam->ManageMask(c.mask);
        EXPECT_EQ(camera->CullingMask, c.expect) << '"' << c.mask << '"';
    }
}

TEST_F(Director, TheDevelopmentKeySCyclesTheCommandersOnlyWhenSwitchedOn) {
    Input& input = scene.AddService<Input>();
    // Releases the key and runs a frame before returning, so that the next call is a new press and
    // not the same key still held.
    auto press = [&] {
        input.FeedKey("S", true);
        Frames(1);
        input.FeedKey("S", false);
        Frames(1);
    };
    press();  // S walks down in normal play: the framing stays on the player
    EXPECT_EQ(cam->CameraFollows(), &commander);
    cam->DevelopmentKeys = true;
    // Steps to the second tagged object, which is the commander already in frame, so the target
    // looks unchanged. Only the next press, wrapping to the rival, shows that the keys work.
    press();
    EXPECT_EQ(cam->CameraFollows(), &commander) << "the second commander tagged Player";
    EXPECT_NEAR(Distance(Rig(), commander.transform().position() + cam->OffSet), 0, 0.5) << "jumped there";
    press();
    EXPECT_EQ(cam->CameraFollows(), &rival) << "wrapped to the first";
}

}  // namespace
}  // namespace bh
