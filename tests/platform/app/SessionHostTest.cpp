// The scenario host on a small scene of its own: how scripts name objects, and what the checks
// read from the scene, the save and the sound service.
#include <sstream>

#include <gtest/gtest.h>

#include "platform/app/SceneNames.h"
#include "platform/app/Session.h"
#include "platform/app/SessionHost.h"
#include "platform/audio/Audio.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Scene.h"
#include "platform/render/FollowCamera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/Store.h"

#include "support/TempDir.h"

namespace bh {
namespace {

// A component whose `Name` is the key of its stored state, as a plot's is.
class StoredThing : public Behaviour<StoredThing> {
  public:
    std::string Name;
    int Count = 0;
    static constexpr auto Fields() {
        return std::tuple{Field{"Name", &StoredThing::Name}, Field{"Count", &StoredThing::Count}};
    }
};

// Island 0 holds three tower plots (the second one hidden away), Island 1 one more; each plot
// has a border drawn in a colour and a stored name. A camera follows the player.
class SmallLevel : public ::testing::Test {
  protected:
    // Builds no session, so a test can still hand work to one before its level is set up, as the
    // seeding test does.
    void SetUp() override {
        options_.save = tmp_.File("save.db");
        // The game says who the player is; here, the one object tagged so.
        hooks_.findPlayer = [](Scene& scene) { return scene.FindWithTag("Player"); };
        // Runs at the first start and again at a restart, so the whole scene has to be built from
        // nothing here. The 0 it returns is what the tests expect from Begin and Restart.
        hooks_.setUpLevel = [this](Scene& scene, const Options&, std::ostream&) {
            seenAtSetUp_ = scene.FindService<Store>()->GetInt("Money");
            scene.AddService<ContentService>().registry().Register<StoredThing>("StoredThing");
            scene.AddService<AudioService>().RegisterClip("Clip_Coins", 0.5f);
            // Counts plots across both islands while i starts again on each: tiles 0 to 2 lie on
            // Island 0 and tile 3 on Island 1. The stored names thus run from ObjectWorld0150 to
            // ObjectWorld0153 without a repeat, and tile 1 is the inactive plot.
            int tile = 0;
            for (int island = 0; island < 2; ++island) {
                GameObject& root = scene.CreateObject("Island " + std::to_string(island));
                for (int i = 0; i < (island == 0 ? 3 : 1); ++i, ++tile) {
                    GameObject& plot = scene.CreateObject("Plot Tower", &root, /*active=*/tile != 1);
                    plot.AddComponent<StoredThing>().Name = "ObjectWorld01" + std::to_string(50 + tile);
                    GameObject& border = scene.CreateObject("Border", &plot);
                    // The red part tells the borders apart. Tile 0 gets {0, 0.2, 1, 1}, and 0.2 *
                    // 255 = 51 = 0x33, which is the #0033ffff a colour check expects further down.
                    border.AddComponent<MeshRenderer>().GetMaterial()->Color = {0.1f * tile, 0.2f, 1, 1};
                }
            }
            GameObject& player = scene.CreateObject("Commander Player");
            player.SetTag("Player");
            player.AddComponent<AudioSource>();
            GameObject& plain = scene.CreateObject("Plain");  // nothing drawn
            (void)plain;
            // The object stays active and its renderer alone is off, so a visibility check cannot
            // get this right from the active flag.
            GameObject& off = scene.CreateObject("Switched Off");
            off.AddComponent<MeshRenderer>().SetEnabled(false);
            scene.CreateObject("Main Camera").AddComponent<FollowCamera>();
            return 0;
        };
    }
    // Runs one frame before the host is built on the session. A test that seeds the save does
    // these steps itself, since the seeding has to be registered before the session begins.
    void Begin() {
        session_ = std::make_unique<HeadlessSession>(options_, hooks_, err_);
        ASSERT_EQ(session_->Begin(), 0) << err_.str();
        session_->Frame();
        host_ = std::make_unique<SessionHost>(*session_);
    }
    Scene& scene() { return session_->scene(); }
    // Evaluates the line's expression directly, without running a scenario. A line that does not
    // parse is recorded as a failure, and if it left no command a default Evaluation comes back.
    ScenarioHost::Evaluation Evaluate(const std::string& line) {
        auto p = ParseScenario("expect " + line);
        EXPECT_EQ(p.errorLine, 0) << p.error;
        return p.commands.empty() ? ScenarioHost::Evaluation{} : host_->Evaluate(p.commands[0].expr);
    }
    // Counts from 1 and includes inactive plots, so Plot(2) reaches the hidden one. The name is
    // looked up afresh at each call: a renamed plot drops out and the numbers after it shift.
    GameObject* Plot(int nth) { return FindNamed(scene(), "Island 0/Plot Tower", nth, false).object; }

    // Members are destroyed in reverse order, so this order matters: the host goes before the
    // session it was built on, and the session before the error stream, the hooks and the folder
    // with its save file.
    testing::TempDir tmp_;
    Options options_;
    AppHooks hooks_;
    std::ostringstream err_;
    std::unique_ptr<HeadlessSession> session_;
    std::unique_ptr<SessionHost> host_;
    int seenAtSetUp_ = -1;
};

// FindNamed takes a number counted from 1, where 0 means none was given. The match count covers
// the names that fit, whatever the number or the activity filter: number 4 of `Island 0/Plot
// Tower` finds nothing but still reports 3.
TEST_F(SmallLevel, NamesPickMatchesInSceneOrderOrByStoredName) {
    Begin();
    auto stored = [&](GameObject* o) { return o ? o->GetComponent<StoredThing>()->Name : "none"; };
    struct Case {
        const char* name;
        int nth;
        bool activeOnly;
        const char* found;  // the stored name of the plot found
        size_t matches;
    };
    const Case cases[] = {
        {"Island 0/Plot Tower", 1, false, "ObjectWorld0150", 3},
        {"Island 0/Plot Tower", 2, false, "ObjectWorld0151", 3},  // inactive, still counted
        {"Island 0/Plot Tower", 3, false, "ObjectWorld0152", 3},
        {"Island 0/Plot Tower", 4, false, "none", 3},
        {"Island 0/Plot Tower", 2, true, "none", 3},     // the second one is not active
        {"Plot Tower", 4, false, "ObjectWorld0153", 4},  // islands in the order they were made
        {"Island 1/Plot Tower", 1, false, "ObjectWorld0153", 1},
        {"ObjectWorld0151", 0, false, "ObjectWorld0151", 1},
        {"ObjectWorld0151", 0, true, "none", 1},
        {"ObjectWorld0152", 1, true, "ObjectWorld0152", 1},
        {"Island 2/Plot Tower", 0, false, "none", 0},
        {"Island 0/*", 3, false, "ObjectWorld0152", 3},  // `*`: a part of any name
        {"*/Plot Tower", 4, false, "ObjectWorld0153", 4},
        {"Island 0/*", 2, true, "none", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "#" + std::to_string(c.nth) + (c.activeOnly ? " active" : ""));
        NamedObject n = FindNamed(scene(), c.name, c.nth, c.activeOnly);
        EXPECT_EQ(stored(n.object), c.found);
        EXPECT_EQ(n.matches, c.matches);
    }
    // Without a number: the first active match, else the first one.
    Plot(1)->SetActive(false);
    EXPECT_EQ(stored(FindNamed(scene(), "Island 0/Plot Tower", 0, true).object), "ObjectWorld0152");
    EXPECT_EQ(stored(FindNamed(scene(), "Island 0/Plot Tower", 0, false).object), "ObjectWorld0152");
    // With the whole island inactive the two calls part: the filtered one finds nothing, the other
    // falls back to the first plot in scene order.
    Plot(3)->SetActive(false);
    EXPECT_EQ(stored(FindNamed(scene(), "Island 0/Plot Tower", 0, true).object), "none");
    EXPECT_EQ(stored(FindNamed(scene(), "Island 0/Plot Tower", 0, false).object), "ObjectWorld0150");
    Plot(3)->SetActive(true);
    // A path beats a stored name.
    GameObject* third = Plot(3);
    // The first plot still has this text as its stored name, so two objects now answer to it, one
    // by object name and one by stored name.
    third->SetName("ObjectWorld0150");
    EXPECT_EQ(FindNamed(scene(), "ObjectWorld0150", 0, false).object, third);
}

// NearestMatch answers with the number to write after `#`, counting inactive matches too, or 0 if
// no active object fits. From the origin the third plot is 3 away on the ground and the first is
// 10; with its height of 50 counted, the third would be about 50.1 away and lose.
TEST_F(SmallLevel, NearestMatchIsTheActiveOneClosestToThePlayer) {
    Begin();
    GameObject* player = scene().FindWithTag("Player");
    Plot(1)->transform().SetPosition({10, 0, 0});
    Plot(2)->transform().SetPosition({1, 0, 0});   // nearest, but not active
    Plot(3)->transform().SetPosition({0, 50, 3});  // heights do not count
    FindNamed(scene(), "Island 1/Plot Tower", 1, false).object->transform().SetPosition({20, 0, 0});
    struct Case {
        Vec3 player;
        const char* name;
        int nth;
    };
    const Case cases[] = {
        {{0, 0, 0}, "Plot Tower", 3},
        {{0, 0, 0}, "Island 0/*", 3},
        {{9, 0, 0}, "Plot Tower", 1},
        {{19, 0, 0}, "Plot Tower", 4},
        {{19, 0, 0}, "Island 0/Plot Tower", 1},
        {{0, 0, 0}, "ObjectWorld0151", 0},  // the only match is not active
        {{0, 0, 0}, "Nowhere", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player->transform().SetPosition(c.player);
        EXPECT_EQ(host_->NearestMatch(c.name), c.nth);
    }
}

TEST_F(SmallLevel, ChecksReadTheSceneTheSaveAndTheSound) {
    // The `set` lines are gathered as seeds, apart from the commands. The session is built by hand
    // here so the seeds can be handed over before it begins.
    ScenarioParse seeds = ParseScenario("set Money int 40\nset Note text \"two words\"\nwait 0");
    ASSERT_EQ(seeds.errorLine, 0) << seeds.error;
    session_ = std::make_unique<HeadlessSession>(options_, hooks_, err_);
    // The callback holds seeds by reference, so that parse result has to live until the session
    // has begun.
    session_->BeforeNextSetUp([&](Store& s) { SeedSave(seeds.seeds, s); });
    ASSERT_EQ(session_->Begin(), 0);
    EXPECT_EQ(seenAtSetUp_, 40) << "the level sets itself up from the seeded save";
    // A second seeding would put 40 back over this 5, so the value seen during the restart shows
    // whether the callback ran again.
    scene().FindService<Store>()->SetInt("Money", 5);
    ASSERT_EQ(session_->Restart(false), 0);
    EXPECT_EQ(seenAtSetUp_, 5) << "seeds go in at the first start only";
    scene().FindService<Store>()->SetInt("Money", 40);
    session_->Frame();
    host_ = std::make_unique<SessionHost>(*session_);
    // Done after the restart, which builds the borders anew and would drop the change.
    Plot(3)->transform().Find("Border")->GetComponent<MeshRenderer>()->GetMaterial()->Color = {1, 0, 0, 1};

    struct Case {
        const char* expr;
        bool holds;
        const char* found;
    };
    // A plot draws nothing itself, so its colour and visibility come from the border below it.
    // Colours compare with a small tolerance: #fe0101 is 1/255, about 0.004, off red in each
    // channel and passes, while 0xf0 is 15/255, about 0.059, off and fails `within 0.01`. The
    // player stands at the origin, so (3, 4) is 5 away and beyond 4.9.
    const Case cases[] = {
        {"key Money == 40", true, "40"},
        {"key Note == \"two words\"", true, "\"two words\""},
        {"key Money present", true, "present"},
        {"key Money absent", false, "present"},
        {"key Missing absent", true, "absent"},
        {"object \"Island 0/Plot Tower\"#4 absent", true, "absent"},
        {"object \"Island 0/Plot Tower\"#2 absent", false, "inactive"},
        {"object \"Island 0/Plot Tower\"#2 inactive", true, "inactive"},
        {"visible \"Island 0/Plot Tower\"#1", true, "visible"},
        {"hidden \"Island 0/Plot Tower\"#2", true, "hidden"},  // inactive
        {"visible \"Island 0/Plot Tower/Border\"#2", false, "hidden"},
        {"visible \"Switched Off\"", false, "hidden"},
        {"hidden Plain", true, "hidden (no renderer)"},
        {"colour \"Island 0/Plot Tower\"#3 == red", true, "#ff0000ff"},
        {"colour \"Island 0/Plot Tower/Border\"#3 == #fe0101", true, "#ff0000ff"},
        {"colour \"Island 0/Plot Tower/Border\"#3 == #f00000 within 0.01", false, "#ff0000ff"},
        {"colour \"Island 0/Plot Tower/Border\"#3 != red", false, "#ff0000ff"},
        {"colour ObjectWorld0150 == #0033ff", true, "#0033ffff"},
        {"camera follows \"Commander Player\"", true, "following Commander Player"},
        {"camera follows ObjectWorld0150", false, "following Commander Player"},
        {"near (0, 0) 0.5", true, "distance 0"},
        {"near 3 4 4.9", false, "distance 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expr);
        auto ev = Evaluate(c.expr);
        EXPECT_FALSE(ev.error) << *ev.error;
        EXPECT_EQ(ev.holds, c.holds);
        EXPECT_EQ(ev.found, c.found);
    }
    // What is not there: `until` waits for it, `expect` fails. A key not stored does not read as
    // its default, whatever the comparison: only `key NAME absent` holds for it.
    for (const char* missing : {"object Nowhere active", "visible \"Island 0/Plot Tower\"#9",
                                "near Nowhere 1", "camera follows Nowhere", "key Missing == 0",
                                "key Missing != 0", "key Missing == \"\"", "key Missing >= -5"}) {
        SCOPED_TRACE(missing);
        auto ev = Evaluate(missing);
        EXPECT_TRUE(ev.error && ev.missing);
        EXPECT_FALSE(ev.holds);
        if (std::string(missing).starts_with("key")) {
            EXPECT_NE(ev.error.value_or("").find("no key"), std::string::npos);
        }
    }

    // Read gives a value as a kind and a text, so the integer comes back as "40". A missing key
    // gives an error instead.
    auto money = host_->Read(ParseScenario("remember key Money as m").commands[0].expr);
    EXPECT_EQ(money.kind, "int");
    EXPECT_EQ(money.value, "40");
    EXPECT_TRUE(host_->Read(ParseScenario("remember key Missing as m").commands[0].expr).error);

    EXPECT_EQ(host_->SoundPlays("Clip_Coins"), 0);
    scene().FindWithTag("Player")->GetComponent<AudioSource>()->PlayOneShot("Clip_Coins");
    scene().FindWithTag("Player")->GetComponent<AudioSource>()->PlayOneShot("Clip_Coins");
    EXPECT_EQ(host_->SoundPlays("Clip_Coins"), 2);
    ASSERT_EQ(host_->Restart(false, ""), std::nullopt);
    EXPECT_EQ(host_->SoundPlays("Clip_Coins"), 0) << "a level started again counts from nothing";
}

}  // namespace
}  // namespace bh

namespace bh {
namespace {

// Walks its object along x at one unit a second.
class Walker : public Behaviour<Walker> {
  public:
    // Scales by the frame's time, so the distance walked follows the seconds that pass and not the
    // number of frames: half a second moves him about 0.5.
    void Update() override {
        Vec3 p = transform().position();
        transform().SetPosition({p.x + Time().deltaTime(), p.y, p.z});
    }
};

// A remembered position is where the player's commander stood when the line ran; `near $VAR D`
// measures from it however he moves afterwards, and a variable holding no position says so.
TEST_F(SmallLevel, NearARememberedPositionMeasuresFromWhereHeStood) {
    Begin();
    GameObject* player = host_->Player();
    ASSERT_NE(player, nullptr);
    scene().FindService<Store>()->SetInt("Money", 5);
    player->transform().SetPosition({3, 0, -4});
    player->AddComponent<Walker>();
    struct Case {
        const char* script;
        int status;
        const char* message;
    };
    // The cases share one session and the player keeps walking between them, so `here` is a new
    // place in each script. The fixed point (3, -4), given as x and z, has a reach of 100 and
    // still holds after he has left it.
    const Case cases[] = {
        {"remember position as here\nexpect near $here 0.001", 0, ""},
        {"remember position as here\nwait 0.5\nexpect near $here 0.55\nexpect near (3, -4) 100", 0, ""},
        {"remember position as here\nwait 0.5\nexpect near $here 0.45", 1,
         "p.txt:3: expect near $here 0.45: found distance 0."},  // 0.5, as floats add up
        {"remember key Money as cash\nexpect near $cash 1", 1,
         "p.txt:2: expect near $cash 1: 'cash' holds no position (remember position as cash)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        auto p = ParseScenario(c.script);
        ASSERT_EQ(p.errorLine, 0) << p.error;
        auto r = RunScenario(p.commands, *host_, "p.txt");
        EXPECT_EQ(r.status, c.status) << r.message;
        // Compares the start of the message alone, so the digits after `distance 0.` may vary. An
        // empty expected text matches anything, and the status check carries those cases.
        EXPECT_EQ(r.message.substr(0, std::string(c.message).size()), c.message);
    }
    // The parser itself refuses these: a variable not remembered earlier, a missing name and a
    // missing `as`. That a known variable holds no position comes out when the script runs, as
    // with `cash`.
    for (const char* bad : {"expect near $nowhere 1", "remember position as", "remember position here"}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(ParseScenario(bad).errorLine, 0);
    }
}

}  // namespace
}  // namespace bh
