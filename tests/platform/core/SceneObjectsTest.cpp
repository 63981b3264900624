/*
 * Exercises the scene graph from outside: transform composition and reparenting, lookup by name,
 * path, tag and type, weak handles, scene services, cloning and camera projection. Each test
 * builds its own Scene, takes references to objects the scene creates, changes them and compares
 * what the scene then reports. A reference dangles once its object is destroyed, so the tests keep
 * handles or copies for what they check afterwards. The death tests are built only when BH_ASSERTS
 * is on, as they expect an assertion to end the process.
 */
#include <array>
#include <tuple>

#include <gtest/gtest.h>

#include "platform/core/Camera.h"
#include "platform/core/Scene.h"

namespace bh {
namespace {

// Each axis is compared on its own, so eps is an absolute bound per component and not a distance.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, WorldPlacementComposesParents) {
    Scene scene;
    GameObject& p = scene.CreateObject("P");
    p.transform().SetLocalPosition({10, 0, 0});
    p.transform().SetLocalRotation(Quat::Euler(0, 90, 0));
    p.transform().SetLocalScale({2, 2, 2});
    GameObject& c = scene.CreateObject("C", &p);
    c.transform().SetLocalPosition({0, 0, 1});
    // A yaw of 90 turns +z into +x; the scale doubles the offset.
    ExpectNear(c.transform().position(), {12, 0, 0});
    // A world position is taken back through the parent: the offset from P is (0, 0, -4), undoing
    // the yaw makes it (4, 0, 0), and dividing by the scale of 2 leaves the local (2, 0, 0).
    c.transform().SetPosition({10, 0, -4});
    ExpectNear(c.transform().localPosition(), {2, 0, 0});
    // C has no rotation of its own, so its forward is P's yawed +z. It stays unit length although
    // P is scaled by 2.
    ExpectNear(c.transform().forward(), {1, 0, 0});
}

TEST(Transform, ReparentKeepsOrResetsWorldPlacement) {
    struct Case {
        bool keepWorld;
        Vec3 expectWorld;
        Vec3 expectLocal;
    };
    // A starts at (1, 2, 3) and B sits at x = 5. Keeping the world place makes the local x 1 - 5 =
    // -4; otherwise the local values stay and the world x becomes 5 + 1 = 6.
    for (const Case& k : {Case{true, {1, 2, 3}, {-4, 2, 3}}, Case{false, {6, 2, 3}, {1, 2, 3}}}) {
        Scene scene;
        GameObject& a = scene.CreateObject("A");
        a.transform().SetLocalPosition({1, 2, 3});
        GameObject& b = scene.CreateObject("B");
        b.transform().SetLocalPosition({5, 0, 0});
        a.transform().SetParent(&b, k.keepWorld);
        ExpectNear(a.transform().position(), k.expectWorld);
        ExpectNear(a.transform().localPosition(), k.expectLocal);
        EXPECT_EQ(b.transform().childCount(), 1u);
        // A leaves the root list when it gains a parent, so B is the only root left.
        EXPECT_EQ(scene.Roots().size(), 1u);
    }
}

TEST(Transform, ReparentUnderInactiveParentDeactivatesInHierarchy) {
    Scene scene;
    GameObject& a = scene.CreateObject("A");
    GameObject& hidden = scene.CreateObject("Hidden", nullptr, false);
    a.transform().SetParent(&hidden);
    // The object's own flag is untouched by the move; only the combined state, which takes in the
    // parents, turns false.
    EXPECT_TRUE(a.activeSelf());
    EXPECT_FALSE(a.activeInHierarchy());
    // A cycle is refused.
    hidden.transform().SetParent(&a);
    EXPECT_EQ(hidden.transform().parent(), nullptr);
}

TEST(Lookup, ByNamePathTagAndType) {
    Scene scene;
    struct Market : Behaviour<Market> {};
    GameObject& island = scene.CreateObject("Island 2");
    GameObject& m = scene.CreateObject("Market", &island);
    m.AddComponent<Market>();
    m.SetTag("Building");
    GameObject& other = scene.CreateObject("Island 3");
    GameObject& m3 = scene.CreateObject("Market", &other);
    // This second building carries the tag but no Market component, which is what tells the tag
    // and type searches apart further down.
    m3.SetTag("Building");
    EXPECT_EQ(scene.Find("Island 2/Market"), &m);
    EXPECT_EQ(scene.Find("Island 3/Market"), &m3);
    // Both markets match a bare name; the one under the island made first wins.
    EXPECT_EQ(scene.Find("Market"), &m);
    EXPECT_EQ(scene.FindGameObjectsWithTag("Building").size(), 2u);
    EXPECT_EQ(scene.FindObjectOfType<Market>(), m.GetComponent<Market>());
    // Only the island is switched off, yet its child drops out of every search below. The tag
    // search moves on to m3, and the type search has nothing left because m3 has no Market.
    island.SetActive(false);
    EXPECT_EQ(scene.Find("Island 2/Market"), nullptr) << "inactive objects are not found";
    EXPECT_EQ(scene.FindWithTag("Building"), &m3);
    EXPECT_EQ(scene.FindObjectOfType<Market>(), nullptr);
    EXPECT_NE(scene.FindObjectOfType<Market>(/*includeInactive=*/true), nullptr);
}

// The name and tag indices follow renames, retags, copies, moves and destruction, and give
// matches in scene order (roots as made, each before its children), not in the order indexed.
TEST(Lookup, IndexFollowsTheSceneAndKeepsSceneOrder) {
    Scene scene;
    GameObject& first = scene.CreateObject("A");
    GameObject& second = scene.CreateObject("B");
    GameObject& deep = scene.CreateObject("X", &second);
    GameObject& shallow = scene.CreateObject("X", &first);  // made later, earlier in scene order
    GameObject& nested = scene.CreateObject("X", &shallow);
    EXPECT_EQ(scene.FindAllNamed("X"), (std::vector<GameObject*>{&shallow, &nested, &deep}));
    EXPECT_EQ(scene.Find("X"), &shallow);
    deep.transform().SetParent(&first);  // now after `shallow`'s subtree, still before nothing else
    // B is empty by now, so moving it changes no match, but it leaves A as the only root and so
    // puts every object under the subtree copied and destroyed below.
    second.transform().SetParent(&first);
    EXPECT_EQ(scene.FindAllNamed("X"), (std::vector<GameObject*>{&shallow, &nested, &deep}));
    // The rename takes `shallow` out of the matches for "X", and its child `nested` becomes the
    // first. Paths through it must use the new name at once.
    shallow.SetName("Y");
    EXPECT_EQ(scene.Find("X"), &nested);
    EXPECT_EQ(scene.Find("Y/X"), &nested);
    nested.SetTag("Soldier");
    deep.SetTag("Soldier");
    GameObject& copy = scene.Instantiate(first);  // a second root, tags and names copied
    // The originals `nested` and `deep` plus their two copies make four; `shallow` and its copy
    // are called "Y".
    EXPECT_EQ(scene.FindAllNamed("X").size(), 4u);
    EXPECT_EQ(scene.FindGameObjectsWithTag("Soldier").size(), 4u);
    // The copy is a later root, so the originals still come first.
    EXPECT_EQ(scene.FindGameObjectsWithTag("Soldier").front(), &nested);
    // Retagging the original leaves its copy alone, so the count goes from 4 to 3, not to 2.
    deep.SetTag("Untagged");
    EXPECT_EQ(scene.FindGameObjectsWithTag("Soldier").size(), 3u);
    // The whole original subtree goes, leaving the two copied objects named "X", both still tagged
    // "Soldier".
    scene.DestroyImmediate(&first);
    EXPECT_EQ(scene.FindWithTag("Soldier"), copy.transform().Find("Y/X"));
    EXPECT_EQ(scene.FindAllNamed("X").size(), 2u);
    scene.DestroyImmediate(&copy);
    EXPECT_TRUE(scene.FindAllNamed("X").empty());
    EXPECT_EQ(scene.FindWithTag("Soldier"), nullptr);
    // Every object was under one of the two destroyed roots, so no stale entry may remain even for
    // this tag.
    EXPECT_EQ(scene.FindGameObjectsWithTag("Untagged").size(), 0u);
}

TEST(Handles, ReadAsGoneAfterDestructionAndSlotReuse) {
    Scene scene;
    GameObject& a = scene.CreateObject("A");
    Handle<GameObject> h = a;
    // The object is gone when the call returns, without a frame being run. From here on `a`
    // dangles and only the handle may be asked.
    scene.DestroyImmediate(&a);
    EXPECT_FALSE(h);
    // A new object may take the same slot; the old handle still reads as gone.
    GameObject& b = scene.CreateObject("B");
    EXPECT_FALSE(h);
    EXPECT_EQ(Handle<GameObject>(b).Get(), &b);
}

// Handles are equal when they read as the same object: every handle that reads null (the null
// handle, a gone one, whatever it once held) is one class; live ones are equal per object.
TEST(Handles, EqualWhenTheyReadAsTheSameObject) {
    Scene scene;
    GameObject& a = scene.CreateObject("A");
    GameObject& b = scene.CreateObject("B");
    // Taken while both objects are alive, since `a` and `b` can't be used to make handles after
    // the destruction.
    Handle<GameObject> goneA = a, goneB = b;
    scene.DestroyImmediate(&a);
    scene.DestroyImmediate(&b);
    GameObject& c = scene.CreateObject("C");  // takes one of the freed slots
    GameObject& d = scene.CreateObject("D");
    struct Case {
        const char* name;
        Handle<GameObject> handle;
        // The object the handle should resolve to, or null. Comparing these plain pointers gives
        // the expected answer for every handle comparison below.
        const GameObject* reads;
    };
    const Case cases[] = {
        {"null handle", Handle<GameObject>{}, nullptr},
        {"from nullptr", nullptr, nullptr},
        {"gone A", goneA, nullptr},
        {"gone B", goneB, nullptr},
        {"C", c, &c},
        {"C again", Handle<GameObject>(&c), &c},
        {"D", d, &d},
    };
    for (const Case& x : cases) {
        EXPECT_EQ(x.handle == nullptr, x.reads == nullptr) << x.name;
        EXPECT_EQ(x.handle == &c, x.reads == &c) << x.name;
        EXPECT_EQ(static_cast<bool>(x.handle), x.reads != nullptr) << x.name;
        // Every pair is tried in both orders and with itself, so symmetry and reflexivity are
        // covered along with two gone handles that once held different objects.
        for (const Case& y : cases) {
            EXPECT_EQ(x.handle == y.handle, x.reads == y.reads) << x.name << " == " << y.name;
            EXPECT_EQ(x.handle != y.handle, x.reads != y.reads) << x.name << " != " << y.name;
        }
    }
    // A component's handle taken as its base compares the same way.
    Camera& cam = d.AddComponent<Camera>();
    Handle<Component> asBase = Handle<Camera>(cam);
    EXPECT_EQ(asBase, Handle<Component>(&cam));
    // Destroying the object takes its components with it, so a handle to the camera reads null
    // too, even through the base type.
    scene.DestroyImmediate(&d);
    EXPECT_EQ(asBase, Handle<Component>{});
}

// A scene hands out the services code cannot do without; a missing one is asserted (below).
TEST(Services, RequireGivesTheServiceFindGives) {
    struct Probe : SceneService {};
    Scene scene;
    EXPECT_EQ(scene.FindService<Probe>(), nullptr);
    Probe& added = scene.AddService<Probe>();
    // Addresses are compared, so a copy of the service would not pass.
    EXPECT_EQ(&scene.RequireService<Probe>(), &added);
}

#if BH_ASSERTS
// Going through a handle that reads null is a programming error: the program stops, saying where.
TEST(HandlesDeathTest, GoingThroughAGoneHandleStops) {
    Scene scene;
    GameObject& a = scene.CreateObject("A");
    Handle<GameObject> gone = a;
    scene.DestroyImmediate(&a);
    // The pattern pins the file and the message but accepts any line number, so edits to the
    // header don't break the test.
    const char* said = "Handle\\.h:[0-9]+: assertion failed: .*a handle to an object that is gone";
    // EXPECT_DEATH runs its statement in a child process, so this one survives to try the other
    // forms of access. The last form covers a handle that never held an object.
    EXPECT_DEATH((void)gone->name(), said);
    EXPECT_DEATH((void)(*gone).name(), said);
    EXPECT_DEATH((void)Handle<GameObject> {} -> name(), said);
}

TEST(ServicesDeathTest, RequiringAMissingServiceStops) {
    struct Missing : SceneService {};
    Scene scene;
    EXPECT_DEATH((void)scene.RequireService<Missing>(),
                 "Scene\\.h:[0-9]+: assertion failed: .*has no .*Missing");
}
#endif

// A soldier-like template whose fields point inside itself and outside.
class Soldier : public Behaviour<Soldier> {
  public:
    Handle<GameObject> Model;
    std::vector<Handle<GameObject>> Points;
    Handle<GameObject> Commander;  // outside the template: stays as is
    int Health = 3;
    // Pairs each name with a member pointer so that generic code can walk the members. The clone
    // test needs handles found both as single members and inside a vector.
    static constexpr auto Fields() {
        return std::tuple{Field{"Model", &Soldier::Model}, Field{"Points", &Soldier::Points},
                          Field{"Commander", &Soldier::Commander}, Field{"Health", &Soldier::Health}};
    }
};

class Weapon : public Behaviour<Weapon> {
  public:
    // Refers to a component rather than an object, so a clone has to find the matching component
    // on the copied object.
    Handle<Soldier> Holder;
    static constexpr auto Fields() { return std::tuple{Field{"Holder", &Weapon::Holder}}; }
};

TEST(Clone, ReferencesIntoTheOriginalPointIntoTheCopy) {
    Scene scene;
    GameObject& commander = scene.CreateObject("Commander");
    GameObject& tmpl = scene.CreateObject("Soldier", nullptr, false);
    GameObject& model = scene.CreateObject("Model", &tmpl);
    GameObject& p1 = scene.CreateObject("P1", &model);
    GameObject& gun = scene.CreateObject("Gun", &tmpl);
    auto& s = tmpl.AddComponent<Soldier>();
    s.Model = model;
    // `model` is reachable here and through Model; both must lead to the same copied object. P1
    // lies two levels down, so the mapping must cover the whole subtree.
    s.Points = {p1, model};
    s.Commander = commander;
    // Differs from the default of 3, so a freshly built component can't pass for a copied one.
    s.Health = 7;
    // This link runs from a child up to a component on the template's root.
    gun.AddComponent<Weapon>().Holder = s;

    GameObject& copy = scene.Instantiate(tmpl, {5, 0, 5}, Quat::Euler(0, 180, 0));
    auto* cs = copy.GetComponent<Soldier>();
    ASSERT_NE(cs, nullptr);
    EXPECT_NE(cs, &s);
    EXPECT_EQ(cs->Health, 7);
    EXPECT_EQ(cs->Model.Get(), copy.transform().Find("Model"));
    EXPECT_EQ(cs->Points[0].Get(), copy.transform().Find("Model/P1"));
    EXPECT_EQ(cs->Points[1].Get(), cs->Model.Get());
    EXPECT_EQ(cs->Commander.Get(), &commander);
    EXPECT_EQ(copy.transform().Find("Gun")->GetComponent<Weapon>()->Holder.Get(), cs);
    ExpectNear(copy.transform().position(), {5, 0, 5});
    EXPECT_FALSE(copy.activeSelf()) << "the copy keeps the original's own active flag";
    EXPECT_EQ(scene.ObjectCount(), 9u) << "5 made by hand, 4 in the copy";
}

TEST(Clone, CopyOfLiveObjectAwakesAtOnceAndStartsNextFrame) {
    Scene scene;
    // Both callbacks add to their counts instead of setting a flag, so a value copied from the
    // original shows apart from a call on the copy. The type declares no Fields, yet the test
    // expects its plain data to be copied.
    struct Counter : Behaviour<Counter> {
        int awake = 0, start = 0;
        void Awake() override { ++awake; }
        void Start() override { ++start; }
    };
    GameObject& a = scene.CreateObject("A");
    a.AddComponent<Counter>();
    GameObject& b = scene.Instantiate(a);
    auto* c = b.GetComponent<Counter>();
    EXPECT_EQ(c->awake, 2) << "the counter copied 1 from the live original, then awoke";
    // No frame has run, so Start is still to come.
    EXPECT_EQ(c->start, 0);
}

}  // namespace
}  // namespace bh

#include "platform/core/Camera.h"

namespace bh {
namespace {

TEST(Camera, ScreenAndWorldRoundTrip) {
    Scene scene;
    GameObject& cam = scene.CreateObject("Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 20, -20});
    // Must follow SetPosition, since the direction depends on where the camera stands.
    cam.transform().LookAt({0, 0, 0});
    cam.AddComponent<Camera>();
    Camera* main = Camera::Main(scene);
    ASSERT_NE(main, nullptr);
    // The target lies on the viewing axis, so it lands in the screen's centre whatever the field
    // of view.
    Vec3 centre = main->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, Camera::ScreenWidth() / 2.0f, 0.01f);
    EXPECT_NEAR(centre.y, Camera::ScreenHeight() / 2.0f, 0.01f);
    // The third component is depth in world units: sqrt(20 * 20 + 20 * 20), about 28.28.
    EXPECT_NEAR(centre.z, std::sqrt(800.0f), 1e-3f);
    for (Vec3 p : {Vec3{3, 0, 4}, Vec3{-7, 2, 1}}) {
        Vec3 s = main->WorldToScreenPoint(p);
        // The depth in s.z must be passed back, as x and y alone give only a line of points.
        ExpectNear(main->ScreenToWorldPoint(s), p, 1e-3f);
        Ray r = main->ScreenPointToRay({s.x, s.y});
        Vec3 toP = (p - r.origin).Normalized();
        // The ray has no depth to compare, so its direction is checked: this cosine allows about a
        // quarter of a degree.
        EXPECT_GT(Dot(toP, r.direction), 0.99999f);
    }
}

}  // namespace
}  // namespace bh
