/*
 * Tests for when a scene calls the hooks of its components: at creation, during a frame, on
 * activation and on destruction. Most attach a Recorder, which appends "name:Hook" to a shared
 * log, then advance the scene with RunFrame and compare the log with the exact expected sequence.
 * Tests clear the log between steps so that each comparison covers one stage. Where fixed steps
 * would only add noise, their length is set to 10 seconds.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Frame.h"
#include "platform/core/Scene.h"

namespace bh {
namespace {

// About 0.0167 s, a little less than the fixed step of 0.02 s, so the number of fixed steps varies
// from frame to frame.
constexpr float kFrame = 1.0f / 60.0f;

// Records every lifecycle call as "name:Hook".
class Recorder : public Behaviour<Recorder> {
  public:
    // Without a log the component still works and simply records nothing.
    explicit Recorder(std::vector<std::string>* log = nullptr) : log_(log) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

  private:
    void Note(const char* hook) {
        if (log_) log_->push_back(gameObject().name() + ":" + hook);
    }
    // Not owned. The tests declare the log before the scene, so it outlives the scene and can
    // still take the hooks that run while the scene is destroyed.
    std::vector<std::string>* log_;
};

using Log = std::vector<std::string>;

TEST(Lifecycle, OrderAcrossObjectsInOneFrame) {
    Log log;
    Scene scene;
    // A is created before B, and each phase below is expected to follow that order.
    scene.CreateObject("A").AddComponent<Recorder>(&log);
    scene.CreateObject("B").AddComponent<Recorder>(&log);
    // Awake and OnEnable run at creation, per object.
    EXPECT_EQ(log, (Log{"A:Awake", "A:OnEnable", "B:Awake", "B:OnEnable"}));
    log.clear();
    // 1/60 s holds no fixed step of 0.02 s yet; the second frame holds one.
    RunFrame(scene, kFrame);
    // Phases run across the objects: both Starts come before the first Update, so an Update can
    // rely on the other object having started.
    EXPECT_EQ(log, (Log{"A:Start", "B:Start", "A:Update", "B:Update", "A:LateUpdate", "B:LateUpdate"}));
    log.clear();
    RunFrame(scene, kFrame);
    // Two frames make 0.033 s, enough for one step of 0.02 s. FixedUpdate comes ahead of Update,
    // and Start is not repeated.
    EXPECT_EQ(
        log, (Log{"A:FixedUpdate", "B:FixedUpdate", "A:Update", "B:Update", "A:LateUpdate", "B:LateUpdate"}));
}

TEST(Lifecycle, FixedStepsPerFrameFollowTheClock) {
    Scene scene;
    struct Counter : Behaviour<Counter> {
        int fixed = 0;
        void FixedUpdate() override { ++fixed; }
    };
    auto& c = scene.CreateObject("C").AddComponent<Counter>();
    // Three frames of 1/60 s make 0.05 s: two fixed steps of 0.02 s.
    for (int i = 0; i < 3; ++i) RunFrame(scene, kFrame);
    // 0.05 s holds two steps and leaves 0.01 s on the clock for later frames.
    EXPECT_EQ(c.fixed, 2);
    // A long frame of 0.1 s takes five at once.
    RunFrame(scene, 0.1f);
    // The 0.01 s left over plus 0.1 s gives 0.11 s, which is five more steps: 2 + 5 = 7.
    EXPECT_EQ(c.fixed, 7);
}

TEST(Lifecycle, SubtreeCreatedInactiveSleepsUntilActivated) {
    Log log;
    Scene scene;
    scene.time().SetFixedDeltaTime(10);  // no fixed step in these few frames
    // Inactive from the start, so that components added below it have no moment in which they
    // could wake.
    GameObject& world = scene.CreateObject("World", nullptr, /*active=*/false);
    scene.CreateObject("Plot", &world).AddComponent<Recorder>(&log);
    GameObject& market = scene.CreateObject("Market", &world);
    market.AddComponent<Recorder>(&log);
    for (int i = 0; i < 5; ++i) RunFrame(scene, kFrame);
    EXPECT_TRUE(log.empty()) << "nothing under an inactive root may run before activation";
    // The object's own flag is untouched by its parent; only activeInHierarchy takes the parents
    // into account.
    EXPECT_TRUE(market.activeSelf());
    EXPECT_FALSE(market.activeInHierarchy());

    world.SetActive(true);
    // The whole subtree wakes inside SetActive, object by object, before any frame runs.
    EXPECT_EQ(log, (Log{"Plot:Awake", "Plot:OnEnable", "Market:Awake", "Market:OnEnable"}));
    log.clear();
    RunFrame(scene, kFrame);
    // Start is left to the next frame, where it comes before the first Update just as for objects
    // created active.
    EXPECT_EQ(log, (Log{"Plot:Start", "Market:Start", "Plot:Update", "Market:Update", "Plot:LateUpdate",
                        "Market:LateUpdate"}));
}

TEST(Lifecycle, DeactivationDisablesAndReactivationDoesNotStartAgain) {
    Log log;
    Scene scene;
    scene.time().SetFixedDeltaTime(10);
    GameObject& a = scene.CreateObject("A");
    a.AddComponent<Recorder>(&log);
    RunFrame(scene, kFrame);
    // Drops the hooks of the first frame, Start among them, so a second Start would stand out
    // below.
    log.clear();
    a.SetActive(false);
    RunFrame(scene, kFrame);
    a.SetActive(true);
    RunFrame(scene, kFrame);
    // The frame spent inactive adds nothing. Coming back gives OnEnable but neither Awake nor
    // Start, which run once in a component's life.
    EXPECT_EQ(log, (Log{"A:OnDisable", "A:OnEnable", "A:Update", "A:LateUpdate"}));
}

TEST(Lifecycle, DisabledComponentTakesNoStepsButObjectStaysActive) {
    Log log;
    Scene scene;
    scene.time().SetFixedDeltaTime(10);
    GameObject& a = scene.CreateObject("A");
    auto& r = a.AddComponent<Recorder>(&log);
    // Disabled before the first frame, so Start has not run yet and is still owed.
    r.SetEnabled(false);
    log.clear();
    RunFrame(scene, kFrame);
    EXPECT_TRUE(log.empty());
    r.SetEnabled(true);
    RunFrame(scene, kFrame);
    // The owed Start runs in the first frame after enabling, not during the disabled one.
    EXPECT_EQ(log, (Log{"A:OnEnable", "A:Start", "A:Update", "A:LateUpdate"}));
}

// Destroys its target during its own Update.
class Killer : public Behaviour<Killer> {
  public:
    Handle<GameObject> Target;
    // Runs again in later frames, when the target is already gone, so Destroy has to cope with
    // what an empty handle returns.
    void Update() override { scene().Destroy(Target.Get()); }
};

TEST(Lifecycle, ObjectDestroyedByAnotherInTheSameFrame) {
    // Objects step in creation order, so creating the killer first or second decides whether the
    // victim's Update would come after or before the Destroy call.
    for (bool killerFirst : {true, false}) {
        SCOPED_TRACE(killerFirst ? "killer steps first" : "victim steps first");
        Log log;
        Scene scene;
        GameObject* victim = nullptr;
        if (killerFirst) {
            auto& k = scene.CreateObject("Killer").AddComponent<Killer>();
            victim = &scene.CreateObject("Victim");
            k.Target = victim;
        } else {
            victim = &scene.CreateObject("Victim");
            scene.CreateObject("Killer").AddComponent<Killer>().Target = victim;
        }
        victim->AddComponent<Recorder>(&log);
        // A handle notices that the object is gone, while the raw victim pointer must not be used
        // after the frame.
        Handle<GameObject> h = victim;
        RunFrame(scene, kFrame);
        EXPECT_FALSE(h) << "gone at the end of the frame";
        // Up to its destruction frame it may step; never after.
        auto last = std::find(log.begin(), log.end(), "Victim:OnDestroy");
        // Stops the test if OnDestroy was not logged, since last would then be the end of the log
        // and not an entry to step back from.
        ASSERT_NE(last, log.end());
        // A live component is disabled immediately before it is destroyed, so cleanup in OnDisable
        // also runs on destruction.
        EXPECT_EQ(*(last - 1), "Victim:OnDisable");
        log.clear();
        RunFrame(scene, kFrame);
        RunFrame(scene, kFrame);
        EXPECT_TRUE(log.empty());
    }
}

TEST(Lifecycle, DestroyTwiceAndDelayedDestroy) {
    Scene scene;
    GameObject& a = scene.CreateObject("A");
    Handle<GameObject> h = a;
    scene.Destroy(&a, 0.5f);
    // The second request must neither restart the delay nor destroy the object a second time.
    scene.Destroy(&a, 0.5f);
    int frames = 0;
    // The limit of 100 keeps a Destroy that has no effect from looping forever.
    while (h && frames < 100) {
        RunFrame(scene, kFrame);
        ++frames;
    }
    // 0.5 s at 1/60 s a frame is 30 frames.
    EXPECT_EQ(frames, 30);
    scene.Destroy(h.Get());  // already gone: nothing happens
    RunFrame(scene, kFrame);
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST(Lifecycle, DestroyingParentTakesChildrenAndComponentsAlong) {
    Log log;
    Scene scene;
    GameObject& parent = scene.CreateObject("P");
    GameObject& child = scene.CreateObject("C", &parent);
    auto& rc = child.AddComponent<Recorder>(&log);
    // Held as the base type Component, which shows that handles to components are emptied as well
    // as handles to objects.
    Handle<Component> hc = rc;
    Handle<GameObject> hchild = child;
    // Only the parent is named; the child and its Recorder must go in the same frame.
    scene.Destroy(&parent);
    RunFrame(scene, kFrame);
    EXPECT_FALSE(hchild);
    EXPECT_FALSE(hc);
    EXPECT_EQ(log.back(), "C:OnDestroy");
}

TEST(Lifecycle, ApplicationQuitReachesActiveComponents) {
    Scene scene;
    // Counts through a pointer, so one number collects the calls from both objects.
    struct Quitter : Behaviour<Quitter> {
        int* count;
        explicit Quitter(int* c) : count(c) {}
        void OnApplicationQuit() override { ++*count; }
    };
    int count = 0;
    scene.CreateObject("A").AddComponent<Quitter>(&count);
    // Created inactive, so the quit message passes it by and the count stays at 1 instead of 2.
    scene.CreateObject("B", nullptr, false).AddComponent<Quitter>(&count);
    scene.SendApplicationQuit();
    EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace bh
