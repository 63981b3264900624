// The soldiers of both sides on a small flat field, against a stand-in war flow that counts what
// the soldiers report and answers for the rival and the boss: duels, towers, the rival fighting
// in person, the boss's rings, the bodyguards and the walk home.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavSurface.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/Colliders.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

#include "game/Commanders.h"
#include "game/GameLayers.h"
#include "game/WarServices.h"
#include "rivals/Competitors.h"
#include "support/Frames.h"
#include "war/EnemySoldiers.h"
#include "war/PrincipalSoldiers.h"

namespace bh {
namespace {

using testing::kFrame;

// The war flow as the soldiers see it: counts, decisions and the opponent's answers, recorded.
class FakeWar : public Behaviour<FakeWar>, public WarServices {
  public:
    // Neither count is clamped at zero, so a death reported twice shows up as a count one too low,
    // even below zero.
    int Principal = 0, Opponent = 0;  // the two counts
    // These only ever rise. One FakeWar serves all the cases a test loops over, so each case has
    // to zero the counters it checks.
    int Decisions = 0, Fights = 0, Searches = 0, Ready = 0, Hurts = 0;
    int Health = 0;  // the boss's
    bool RivalBoxing = false;
    Handle<GameObject> Chased;  // the rival's SoldiersEnemy

    // The conditional yields the member itself and not a copy, so the decrement lands on the count
    // of the side that lost a soldier.
    void LowerLengthSoldiers(WarSide Side) override { --(Side == WarSide::Principal ? Principal : Opponent); }
    void CalculateResultFight() override { ++Decisions; }
    void ManageFightWithSoldier(GameObject*, GameObject*) override { ++Fights; }
    void SearchSoldiers(GameObject*) override { ++Searches; }
    // The commander asked about is ignored: one flag answers for all of them, which is enough
    // while the field has a single rival.
    bool IsFight(const GameObject*) const override { return RivalBoxing; }
    GameObject* SoldiersEnemy(const GameObject*) const override { return Chased.Get(); }
    void CalculateSoldiers(GameObject*) override { ++Ready; }
    // The health drops at once, so a BossHealth asked straight after a blow already sees its
    // effect. Hurts counts the calls apart from the amount, which tells one blow from two.
    void UpdateHealth(GameObject*, int Number) override {
        Health -= Number;
        ++Hurts;
    }
    int BossHealth(const GameObject*) const override { return Health; }
};

// gtest builds a new Field for every TEST_F, so the scene, the war flow and the splats start
// afresh per test but are shared by the cases looped over inside one. The leading :: picks gtest's
// namespace, because plain testing means the support helpers here.
struct Field : ::testing::Test {
    Scene scene;
    FakeWar* war = nullptr;
    // The looks become the commanders' Mesh_Material and the colours their Original_Material. The
    // splats are checked against the colours: blue for the player's side, red for the rival's.
    Material playerLook{"Player Look"}, playerColour{"Blue", Color{0, 0, 1, 1}};
    Material rivalLook{"Rival Look"}, rivalColour{"Red", Color{1, 0, 0, 1}};
    GameObject* player = nullptr;  // the player's commander (a rival-shaped stand-in on no layer)
    GameObject* rival = nullptr;
    GameObject* splatTemplate = nullptr;

    // The order matters: the ground is baked before there is a soldier to walk on it, and the war
    // flow is provided before the commanders and soldiers are made.
    void SetUp() override {
        log::ResetOnce();
        RegisterCommander<Competitors, CommanderKind::Competitor>(GameLayers::Competitors);
        auto& nav = scene.AddService<Navigation>(scene);
        GameObject& ground = scene.CreateObject("Ground");
        auto& surface = ground.AddComponent<NavSurface>();
        // With its centre half a unit down and a height of 1 the box tops out at y = 0, the height
        // at which the bodies are placed. It spans -40 to 40 in x and z, and the starting
        // positions in the tests stay within that.
        surface.Size = {80, 1, 80};
        surface.Center = {0, -0.5f, 0};
        // A failed bake ends SetUp here, and gtest then skips the test body, so no test goes on
        // with war and the commanders still null.
        ASSERT_TRUE(nav.Bake().Ok);
        GameObject& flow = scene.CreateObject("War");
        war = &flow.AddComponent<FakeWar>();
        WarServicesRef::Provide(scene, *war, *war);
        player = &Commander("Player", {-20, 0, 0}, playerLook, playerColour);
        rival = &Commander("Rival", {20, 0, 0}, rivalLook, rivalColour);
        splatTemplate = &scene.CreateObject("Splat");
        // The template carries the same tag as the splats it is meant for, which is why Splats()
        // has to leave it out by address.
        splatTemplate->SetTag("Splat");
        splatTemplate->AddComponent<MeshRenderer>();
        splatTemplate->transform().SetPosition({0, -50, 0});
    }

    // The materials' addresses are handed on to the component, so pass objects that outlive the
    // call, like the fixture's own members. Both sides get the same layer and tag; only name,
    // place and materials tell them apart.
    GameObject& Commander(const std::string& name, Vec3 at, Material& look, Material& colour) {
        GameObject& o = scene.CreateObject(name);
        o.SetLayer(GameLayers::Competitors);
        o.SetTag("Player");
        o.transform().SetPosition(at);
        auto& c = o.AddComponent<Competitors>();
        c.Name = name;
        c.Mesh_Material = &look;
        c.Original_Material = &colour;
        return o;
    }

    // Builds a soldier of either side by hand, without the content's templates. It has no orders
    // yet: it stands where it is put until a test starts ManageDirection or calls FinishWar.
    template <class S>
    S& Body(const std::string& name, Vec3 at, float boxing, float hit, GameObject* captain) {
        GameObject& o = scene.CreateObject(name);
        o.transform().SetPosition(at);
        auto& agent = o.AddComponent<NavAgent>();
        agent.Radius = 0.4f;
        agent.Speed = 5;
        // It starts switched off, so a test that finds the agent off on a waiting defender shows
        // that waiting did not leave it on.
        agent.SetEnabled(false);
        GameObject& model = scene.CreateObject("Model", &o);
        auto& mesh = model.AddComponent<MeshRenderer>();
        GameObject& blood = scene.CreateObject("Blood", &o, false);
        blood.AddComponent<MeshRenderer>();
        auto& s = o.AddComponent<S>();
        s.BoxingTimer = boxing;
        s.HitTimer = hit;
        s.Model = &model;
        s.Meshes = {&mesh};
        s.FX_Blood = &blood;
        s.FX_Splat = {splatTemplate};
        s.Captain = captain;
        s.SplatLifetime = 1000;  // they lie there for the whole test
        return s;
    }
    PrincipalSoldiers& Soldier(Vec3 at, float boxing = 0.3f, float hit = 0.5f) {
        return Body<PrincipalSoldiers>("Soldier", at, boxing, hit, player);
    }
    EnemySoldiers& Defender(Vec3 at, float boxing = 0.3f, float hit = 0.5f) {
        return Body<EnemySoldiers>("Defender", at, boxing, hit, rival);
    }

    // A trigger tagged "Bridge", as the soldiers meet it on the open deck.
    void TouchBridge(PrincipalSoldiers& s) {
        // The handler is called directly, so the deck needs neither a place under the soldier nor
        // a physics step, and a test chooses the exact moment of the touch.
        GameObject& o = scene.CreateObject("Deck");
        o.SetTag("Bridge");
        auto& c = o.AddComponent<BoxCollider>();
        c.IsTrigger = true;
        s.OnTriggerEnter(c);
    }

    void Run(float seconds) { testing::RunFor(scene, seconds); }
    template <class F>
    bool RunUntil(float seconds, F done) {
        // The qualified name matters: a plain RunUntil would find this member and not the support
        // helper.
        return testing::RunUntil(scene, seconds, done);
    }
    // Callers take back() as the newest splat, which relies on the tag search listing objects in
    // the order they were created.
    std::vector<GameObject*> Splats() {
        std::vector<GameObject*> out;
        for (GameObject* o : scene.FindGameObjectsWithTag("Splat"))
            if (o != splatTemplate) out.push_back(o);
        return out;
    }
    // A missing renderer or material gives white, so a comparison with blue or red fails cleanly
    // instead of following a null.
    static Color ColourOf(GameObject* o) {
        auto* r = o->GetComponentInChildren<MeshRenderer>(true);
        return r && r->SharedMaterial ? r->SharedMaterial->Color : Color::White();
    }
};

// ---------------------------------------------------------------- duels

struct Timers {
    // The first pair goes to Soldier() and the second to Defender(), each as BoxingTimer and
    // HitTimer.
    float soldierBoxing, soldierHit, defenderBoxing, defenderHit;
};

// The rows mix zero, equal and lopsided timers, so the result may not depend on who strikes first.
// Both counts are refilled to 10 for each row: ending at 9 and 9 with one decision means one
// report per side and a single decision for the pair.
TEST_F(Field, EveryDuelEndsWithBothRemovedAndBothCountsOneLowerOnce) {
    const Timers table[] = {{0, 0, 0, 0},
                            {0.3f, 0.5f, 0.3f, 0.5f},
                            {1.5f, 0.1f, 0.05f, 2.0f},
                            {0.1f, 2.0f, 1.0f, 0},
                            {0.6f, 0.6f, 0.6f, 0.6f}};
    // Each duel gets its own lane 12 further along: x is -30, -18, -6, 6 and 18.
    float x = -30;
    int duels = 0;
    for (const Timers& t : table) {
        SCOPED_TRACE(::testing::Message() << "timers " << t.soldierBoxing << " " << t.soldierHit << " "
                                          << t.defenderBoxing << " " << t.defenderHit);
        war->Principal = 10;
        war->Opponent = 10;
        war->Decisions = 0;
        PrincipalSoldiers& s = Soldier({x, 0, -8}, t.soldierBoxing, t.soldierHit);
        EnemySoldiers& d = Defender({x, 0, 8}, t.defenderBoxing, t.defenderHit);
        // Once an object is removed its handle tests false, while the references s and d may no
        // longer be used. Whatever runs after that point has to ask the handles.
        Handle<GameObject> so = &s.gameObject(), de = &d.gameObject();
        s.StartRoutine(s.ManageDirection("Enemy", de, {}));
        d.StartRoutine(d.ManageDirection("Enemy", so));
        // Both routines get some frames to take up their orders before the deck is touched.
        Run(0.1f);
        TouchBridge(s);
        bool boxedWithinReach = false;
        ASSERT_TRUE(RunUntil(30, [&] {
            // The handles are tested first because s may be read only while its object lives. The
            // flag stays set once true, so one frame of the fight within reach is enough.
            if (so && de && s.InFight && !boxedWithinReach)
                boxedWithinReach =
                    PlanarDistance(so->transform().position(), de->transform().position()) <= 1.0f;
            return !so && !de;
        })) << "both fighters are removed";
        EXPECT_TRUE(boxedWithinReach) << "the duel began within 1";
        EXPECT_EQ(war->Principal, 9);
        EXPECT_EQ(war->Opponent, 9);
        EXPECT_EQ(war->Decisions, 1);
        ++duels;
        // Splats from earlier rows are still lying there, so the total grows by two per row: 2
        // after the first, 10 after the fifth.
        EXPECT_EQ(Splats().size(), static_cast<size_t>(2 * duels)) << "one splat for each fighter";
        x += 12;
    }
}

// The running partner heads for the rival at (20, 0, 0). Even there it would be 15 off in x and 30
// in z from its defender at (35, 0, 30), about 33.5 away. TouchBridge is left out on purpose.
TEST_F(Field, ADefenderWhosePartnerNeverTouchesTheBridgeNeverMoves) {
    // A partner given no role stays at its door; one given its role runs, but nobody tells the
    // defender it touched the bridge (it is far beyond the chase reach of 4).
    for (bool partnerRuns : {false, true}) {
        SCOPED_TRACE(partnerRuns ? "partner running" : "partner at its door");
        PrincipalSoldiers& s = Soldier({-35, 0, partnerRuns ? 30.0f : -30.0f});
        EnemySoldiers& d = Defender({35, 0, partnerRuns ? 30.0f : -30.0f});
        if (partnerRuns) {
            s.StartRoutine(s.ManageDirection("Tower", scene.Find("Rival"), {}));  // somewhere else
        }
        d.StartRoutine(d.ManageDirection("Enemy", &s.gameObject()));
        const Vec3 start = d.transform().position();
        // At a speed of 5, eight seconds would carry a defender that had set off up to 40 units,
        // so the tiny tolerance below cannot hide a start.
        Run(8);
        EXPECT_LT(PlanarDistance(d.transform().position(), start), 1e-4f);
        EXPECT_EQ(d.CurrentClip(), soldier::Clip::Idle);
        EXPECT_FALSE(d.gameObject().GetComponent<NavAgent>()->enabled());
    }
}

// ---------------------------------------------------------------- towers

struct TowerCase {
    const char* name;
    bool point;
};

TEST_F(Field, ATowerSoldierCheersAtItsPointForTenSecondsOrGoesAtOnceWithoutOneAndStaysCounted) {
    for (const TowerCase c : {TowerCase{"with a point", true}, TowerCase{"without a point", false}}) {
        SCOPED_TRACE(c.name);
        war->Principal = 5;
        war->Opponent = 5;
        GameObject& plot = scene.CreateObject("Tower Plot");
        plot.transform().SetPosition({10, 0, 10});
        GameObject& taken = scene.CreateObject("Point 1", &plot);
        // Local to the plot, this puts the point at (11.5, 0, 10), 1.5 from the plot's middle.
        // Arrival counts from 3 away, so ending within 0.001 of the point means the soldier was
        // set onto it.
        taken.transform().SetLocalPosition({1.5f, 0, 0});
        taken.transform().SetLocalEulerAngles({0, 90, 0});
        // The test marks the point as taken itself. The soldier's part is only to free it when it
        // goes, and only if PointTower names it.
        taken.SetTag("Full");
        GameObject& other = scene.CreateObject("Point 2", &plot);
        other.SetTag("Full");  // another soldier's
        PrincipalSoldiers& s = Soldier({-10, 0, -10});
        Handle<GameObject> so = &s.gameObject();
        if (c.point) s.PointTower = &taken;
        s.Types = PrincipalSoldiers::Type::Tower;
        s.StartRoutine(s.ManageDirection("Tower", &plot, {}));
        ASSERT_TRUE(RunUntil(20, [&] {
            return !so || PlanarDistance(so->transform().position(), plot.transform().position()) <= 3.0f;
        }));
        // RunUntil stops as soon as the distance is met; one more frame lets the soldier's routine
        // act on its arrival.
        RunFrame(scene, kFrame);
        if (!c.point) {
            EXPECT_FALSE(so) << "removed on arrival";
            EXPECT_EQ(taken.tag(), "Full") << "it frees nothing it did not take";
        } else {
            ASSERT_TRUE(so);
            EXPECT_LT(PlanarDistance(so->transform().position(), taken.transform().position()), 1e-3f);
            EXPECT_EQ(s.CurrentClip(), soldier::Clip::Victory);
            EXPECT_FALSE(so->GetComponent<NavAgent>()->enabled());
            // With the 0.4 s further down this brackets the ten seconds: still there after about
            // 9.8 s, gone by about 10.2 s.
            Run(9.8f);
            EXPECT_TRUE(so) << "still cheering before 10 s";
            EXPECT_EQ(taken.tag(), "Full");
            Run(0.4f);
            EXPECT_FALSE(so) << "removed 10 s after taking its point";
            EXPECT_EQ(taken.tag(), "Empty") << "its point is free again";
        }
        EXPECT_EQ(other.tag(), "Full");
        EXPECT_EQ(war->Principal, 5) << "a tower soldier is no death";
        EXPECT_EQ(war->Opponent, 5);
        EXPECT_EQ(war->Decisions, 0);
        // The points go with their plot. The frame after it lets the removal take effect before
        // the next case builds a plot of the same name.
        scene.Destroy(&plot);
        RunFrame(scene, kFrame);
    }
}

// ---------------------------------------------------------------- the rival in person

TEST_F(Field, ASoldierSentToTheRivalLeavesItsDefenderAndDiesAfterTwoBlows) {
    for (float hit : {0.0f, 0.25f, 1.0f}) {
        SCOPED_TRACE(::testing::Message() << "HitTimer " << hit);
        war->Principal = 4;
        war->Opponent = 4;
        war->Decisions = war->Fights = war->Searches = 0;
        // Earlier cases leave their splats behind, so this case is judged by the difference.
        const size_t splatsBefore = Splats().size();
        PrincipalSoldiers& s = Soldier({10, 0, -6}, 0.3f, hit);
        EnemySoldiers& d = Defender({10, 0, 6});
        Handle<GameObject> so = &s.gameObject(), de = &d.gameObject();
        s.Types = PrincipalSoldiers::Type::Enemy;
        s.StartRoutine(s.ManageDirection("Enemy", de, {}));
        d.StartRoutine(d.ManageDirection("Enemy", so));
        Run(0.2f);
        TouchBridge(s);
        // The two start 12 apart. At speed 5 the soldier covers at most 1 before the touch, and
        // both together at most 5 after it, so some 6 remain and the duel has not begun when the
        // new order comes.
        Run(0.5f);
        // The earlier order is not stopped by the test: the new ManageDirection has to take over
        // from the one still running.
        s.StartRoutine(s.ManageDirection("Captain", rival, {}));
        Run(2 * kFrame);
        EXPECT_FALSE(de) << "the defender it leaves vanishes";
        EXPECT_EQ(war->Opponent, 4) << "without changing the rival's count";
        ASSERT_EQ(Splats().size(), splatsBefore + 1);
        EXPECT_EQ(ColourOf(Splats().back()), rivalColour.Color)
            << "the defender's splat is in the rival's colour";
        EXPECT_EQ(s.TypeValue(), "Captain");
        ASSERT_TRUE(RunUntil(20, [&] { return war->Fights > 0; })) << "it reaches the rival";
        EXPECT_LE(PlanarDistance(so->transform().position(), rival->transform().position()), 1.0f);
        ASSERT_TRUE(RunUntil(10, [&] { return !so; })) << "the rival's blows kill it";
        // The defender vanished without being counted, yet the soldier's death lowers both counts,
        // 4 to 3. So the rival's side pays for the pair here and not at the moment the defender
        // left.
        EXPECT_EQ(war->Principal, 3);
        EXPECT_EQ(war->Opponent, 3);
        EXPECT_EQ(war->Fights, 1);
        EXPECT_EQ(war->Searches, 1) << "the rival picks its next opponent";
        EXPECT_EQ(war->Decisions, 1);
        EXPECT_EQ(ColourOf(Splats().back()), playerColour.Color)
            << "the soldier's splat is in the player's colour";
    }
}

// ---------------------------------------------------------------- the boss's rings

TEST_F(Field, ABossSoldierStandsAtItsRingPointUntilStruckAndCheersTheLastKill) {
    GameObject& boss = scene.CreateObject("Boss");
    boss.transform().SetPosition({0, 0, 15});
    for (int healthAfter : {3, 0}) {
        SCOPED_TRACE(::testing::Message() << "boss health after the kill " << healthAfter);
        war->Principal = 6;
        // One more than the wanted result, so a blow of 1 leaves 3 in the first case and 0 in the
        // second, which selects the ending checked below.
        war->Health = healthAfter + 1;
        war->Ready = war->Hurts = war->Decisions = 0;
        PrincipalSoldiers& s = Soldier({0, 0, -15});
        Handle<GameObject> so = &s.gameObject();
        // The point is about 2.8 from the boss at (0, 0, 15), so standing within 0.11 of it cannot
        // be mistaken for walking up to the boss himself.
        const Vec3 ring{2, 0, 13};
        s.Types = PrincipalSoldiers::Type::Boss;
        s.StartRoutine(s.ManageDirection("Boss", &boss, ring));
        ASSERT_TRUE(RunUntil(10, [&] { return war->Ready > 0; }));
        EXPECT_EQ(s.Health, 5);
        EXPECT_LT(PlanarDistance(so->transform().position(), ring), 0.11f);
        Run(3);
        EXPECT_TRUE(so) << "the boss's blows only animate";
        EXPECT_EQ(war->Ready, 1);
        // Called twice on purpose: the second call must report nothing more, so the count goes
        // from 6 to 5 with one hurt and one decision. Death does not remove the object at once,
        // which is why s can still be used.
        s.Death();
        s.Death();
        EXPECT_EQ(war->Principal, 5);
        EXPECT_EQ(war->Hurts, 1);
        EXPECT_EQ(war->Decisions, 1);
        if (healthAfter > 0) {
            Run(0.55f);
            EXPECT_FALSE(so) << "struck down within half a second";
        } else {
            EXPECT_EQ(s.CurrentClip(), soldier::Clip::Victory);
            // Together with the 0.2 s below this brackets a cheer of five seconds: present at 4.9
            // s, gone by 5.1 s.
            Run(4.9f);
            EXPECT_TRUE(so) << "the last kill cheers";
            Run(0.2f);
            EXPECT_FALSE(so);
        }
    }
}

// ---------------------------------------------------------------- bodyguards

TEST_F(Field, BodyguardsKeepTheirDistancesAndCloseInOnlyWhileTheirRivalBoxes) {
    std::vector<EnemySoldiers*> guards;
    const float offsets[] = {0, 0.2f, 0.4f};
    for (int i = 0; i < 3; ++i) {
        EnemySoldiers& g = Defender({12.0f + 2.0f * static_cast<float>(i), 0, -10});
        g.OffSetDistanceCaptain = offsets[i];
        // For a defender the captain is its own commander, so the order that sends a player's
        // soldier to attack the rival makes this one guard him.
        g.StartRoutine(g.ManageDirection("Captain", rival));
        guards.push_back(&g);
    }
    // It gets no orders and stays 8 away from the rival. The widest distance allowed below is
    // 1.45, so a guard cannot be near both, and its distance tells whom it is with.
    PrincipalSoldiers& opponent = Soldier({20, 0, 8});
    auto distance = [](const GameObject& a, const GameObject& b) {
        return PlanarDistance(a.transform().position(), b.transform().position());
    };
    // Each guard has its own limit, 1 plus its offset plus 0.05 of slack: 1.05, 1.25 and 1.45. The
    // idle clip is asked for too, so a guard merely running past does not count as settled.
    auto settledAtRival = [&] {
        for (int i = 0; i < 3; ++i)
            if (distance(guards[i]->gameObject(), *rival) > 1 + offsets[i] + 0.05f ||
                guards[i]->CurrentClip() != soldier::Clip::Idle)
                return false;
        return true;
    };
    ASSERT_TRUE(RunUntil(20, settledAtRival)) << "they gather round the rival";

    // The rival has an opponent but does not box it, or boxes with no opponent: they stay.
    war->Chased = &opponent.gameObject();
    Run(2);
    war->Chased = {};
    war->RivalBoxing = true;
    Run(2);
    EXPECT_TRUE(settledAtRival()) << "they close in on nobody while the rival does not box";

    war->Chased = &opponent.gameObject();
    ASSERT_TRUE(RunUntil(20, [&] {
        for (int i = 0; i < 3; ++i)
            if (!guards[i]->IsFight()) return false;
        return true;
    })) << "they join the rival's fight";
    for (int i = 0; i < 3; ++i) {
        EXPECT_LE(distance(guards[i]->gameObject(), opponent.gameObject()), 1 + offsets[i] + 0.05f);
        EXPECT_EQ(guards[i]->CurrentClip(), soldier::Clip::Boxing);
    }

    // The opponent is still set, so the end of the rival's boxing alone has to call the guards
    // back.
    war->RivalBoxing = false;
    ASSERT_TRUE(RunUntil(20, [&] {
        for (auto* g : guards)
            if (g->IsFight()) return false;
        return settledAtRival();
    })) << "they return to the rival and stand idle";
    // The count was never set in this test, so a single reported death would have made it -1.
    EXPECT_EQ(war->Opponent, 0) << "a bodyguard's boxing harms and counts nobody";
}

// ---------------------------------------------------------------- the walk home

TEST_F(Field, AfterAWonDefenceDefendersWalkHomeAndVanishOrVanishAtOnceWithNoTower) {
    GameObject& plot = scene.CreateObject("Home Tower");
    plot.transform().SetPosition({25, 0, 25});
    EnemySoldiers& walker = Defender({-10, 0, 0});
    EnemySoldiers& stranded = Defender({-12, 0, 0});
    Handle<GameObject> w = &walker.gameObject(), st = &stranded.gameObject();
    // FinishWar is called directly, with no StartRoutine around it: it sets the walk going itself,
    // even for a defender that never had an order.
    walker.FinishWar(&plot);
    stranded.FinishWar(nullptr);
    RunFrame(scene, kFrame);
    EXPECT_FALSE(st) << "with no tower to go back to it vanishes at once";
    ASSERT_TRUE(w);
    EXPECT_EQ(walker.CurrentClip(), soldier::Clip::Run);
    // Starts far above any distance on the field, so the first sample replaces it. Sampling stops
    // when the walker is gone, which leaves the nearest point it was seen at.
    float closest = 1e9f;
    ASSERT_TRUE(RunUntil(20, [&] {
        if (w)
            closest =
                std::fmin(closest, PlanarDistance(w->transform().position(), plot.transform().position()));
        return !w;
    }));
    EXPECT_LE(closest, 3.2f) << "it vanishes at its tower, not on the way";
    // The lower bound shows that it stops at the tower's edge and does not walk on into the middle
    // of the plot.
    EXPECT_GT(closest, 2.5f);
    EXPECT_TRUE(Splats().empty()) << "going home is no death";
}

}  // namespace
}  // namespace bh
