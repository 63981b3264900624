#include <cmath>

#include <gtest/gtest.h>

#include "platform/app/Controls.h"
#include "platform/app/Frame.h"
#include "platform/app/PauseMenu.h"
#include "platform/core/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/UiService.h"

namespace bh {
namespace {

TEST(Sticks, TouchKeysAndPadGiveAxesWithinTheRing) {
    TouchStick t;
    t.SetRadius(100);
    EXPECT_EQ(t.Axes(), (Vec2{0, 0}));
    t.Drag({500, 500});  // not pressed: nothing
    EXPECT_FALSE(t.Active());
    t.Press({200, 300});
    EXPECT_EQ(t.Axes(), (Vec2{0, 0}));
    t.Drag({250, 300});  // half the ring: the response curve's reading, along the drag
    EXPECT_NEAR(
        t.Axes().x,
        kTouchFirstStep + (1 - kTouchFirstStep) * std::sqrt((0.5f - kTouchDeadZone) / (1 - kTouchDeadZone)),
        1e-5f);
    EXPECT_NEAR(t.Axes().y, 0.0f, 1e-6f);
    t.Drag({205, 303});  // a jitter inside the dead zone
    EXPECT_EQ(t.Axes(), (Vec2{0, 0}));
    t.Drag({200, 320});  // a short drag (a fifth of the ring) already walks: past the 0.4 of a step
    EXPECT_GT(t.Axes().Length(), 0.5f);
    EXPECT_NEAR(t.Axes().x, 0.0f, 1e-6f);
    t.Drag({200, 0});  // far below: full down, knob on the ring
    EXPECT_NEAR(t.Axes().y, -1.0f, 1e-6f);
    EXPECT_NEAR(t.Knob().y, 200.0f, 1e-4f);
    t.Release();
    EXPECT_EQ(t.Axes(), (Vec2{0, 0}));

    KeyStick k;
    EXPECT_FALSE(k.Key("Space", true));
    EXPECT_TRUE(k.Key("w", true));
    EXPECT_TRUE(k.Key("D", true));
    EXPECT_NEAR(k.Axes().Length(), 1.0f, 1e-6f) << "a diagonal is no faster";
    EXPECT_GT(k.Axes().x, 0.7f);
    // A and Left both held: letting one go still steers left.
    k.Key("D", false);
    k.Key("W", false);
    k.Key("A", true);
    k.Key("Left", true);
    k.Key("A", false);
    EXPECT_EQ(k.Axes(), (Vec2{-1, 0}));
    k.Key("Left", true);  // a repeat counts once
    k.Key("Left", false);
    EXPECT_EQ(k.Axes(), (Vec2{0, 0}));
    k.Key("Right", false);  // a release never pressed is ignored
    EXPECT_EQ(k.Axes(), (Vec2{0, 0}));

    EXPECT_EQ(PadStick(3000, -3000), (Vec2{0, 0})) << "inside the dead zone";
    Vec2 up = PadStick(0, -32768);
    EXPECT_NEAR(up.y, 1.0f, 1e-5f) << "pads grow y downward; the stick grows it upward";
    EXPECT_NEAR(PadStick(32767, 0).x, 1.0f, 1e-5f);
    EXPECT_NEAR(PadStick(static_cast<int>(0.6f * 32767), 0).x, 0.5f, 1e-3f) << "stretched past the dead zone";

    EXPECT_NEAR(CombineSticks({1, 0}, {0, 1}, {1, 1}).Length(), 1.0f, 1e-6f);
}

// Records what the game hears of pauses.
struct PauseProbe : Behaviour<PauseProbe> {
    std::vector<bool> heard;
    void OnApplicationPause(bool paused) override { heard.push_back(paused); }
};

struct ControlsFixture : ::testing::Test {
    Scene scene;
    Input& input = scene.AddService<Input>();
    UiService& ui = scene.AddService<UiService>(scene);
    Controls controls{scene, input, ui};
    PauseProbe& probe = scene.CreateObject("Game").AddComponent<PauseProbe>();
    Button* button = nullptr;
    int presses = 0;

    void SetUp() override {
        Camera::SetScreenSize(1080, 1920);
        GameObject& canvas = scene.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& b = scene.CreateObject("Button_Buy", &canvas);
        b.AddComponent<RectTransform>(Vec2{0.5f, 0}, Vec2{0, 200}, Vec2{400, 150});
        b.AddComponent<Image>();
        button = &b.AddComponent<Button>();
        button->AddListener([this] { ++presses; });
        controls.SetStickRadius(100);
        Frame();
    }
    void Frame() {
        controls.FeedStick();
        RunFrame(scene, 1.0 / 60);
    }
};

TEST_F(ControlsFixture, DragAnywhereSteersButAPressOnAButtonTapsIt) {
    controls.PointerDown({540, 1000});
    controls.PointerMove({590, 1000});  // half the ring to the right
    Frame();
    EXPECT_GT(input.GetAxis("Horizontal"), 0.5f);
    EXPECT_NEAR(input.GetAxis("Vertical"), 0.0f, 1e-5f);
    EXPECT_TRUE(input.GetPointer());
    controls.PointerUp({590, 1000});
    Frame();
    EXPECT_EQ(input.Stick(), (Vec2{0, 0}));
    EXPECT_EQ(presses, 0);

    // On the button: a tap, and no walk however the pointer moves.
    controls.PointerDown({540, 200});
    controls.PointerMove({560, 210});
    Frame();
    EXPECT_EQ(input.Stick(), (Vec2{0, 0}));
    EXPECT_FALSE(controls.stick().Active());
    controls.PointerUp({560, 210});
    Frame();
    EXPECT_EQ(presses, 1);

    // Keys steer too, and add up with the stick inside the ring.
    controls.Key("W", true);
    Frame();
    EXPECT_NEAR(input.GetAxis("Vertical"), 1.0f, 1e-6f);
    EXPECT_TRUE(input.GetKey("W"));
    controls.Key("W", false);
    Frame();
    EXPECT_EQ(input.Stick(), (Vec2{0, 0}));
}

TEST_F(ControlsFixture, EscapeAndFocusPauseAndResume) {
    controls.Key("A", true);
    controls.PointerDown({100, 1000});
    Frame();
    controls.Key("Escape", true);
    EXPECT_TRUE(controls.paused());
    Frame();
    // Everything held was let go: released in this frame, and no steering while paused.
    EXPECT_TRUE(input.GetKeyUp("A"));
    EXPECT_TRUE(input.GetPointerUp());
    EXPECT_EQ(input.Stick(), (Vec2{0, 0}));
    controls.Key("D", true);  // ignored while paused
    Frame();
    EXPECT_FALSE(input.GetKey("D"));

    // A click resumes, and is not also a tap on the button under it.
    controls.PointerDown({540, 200});
    EXPECT_FALSE(controls.paused());
    controls.PointerUp({540, 200});
    Frame();
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(input.GetPointerDown());

    // Focus lost pauses; focus back resumes. An Escape pause outlasts a focus change.
    controls.Focus(false);
    EXPECT_TRUE(controls.paused());
    controls.Focus(true);
    EXPECT_FALSE(controls.paused());
    controls.Key("Escape", true);
    controls.Focus(false);
    controls.Focus(true);
    EXPECT_TRUE(controls.paused());
    controls.Key("Escape", true);
    EXPECT_FALSE(controls.paused());
    EXPECT_EQ(probe.heard, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST_F(ControlsFixture, ReturnAndPadPressTheTopmostButton) {
    controls.Key("Return", true);
    controls.Key("Return", false);
    EXPECT_EQ(presses, 1);
    controls.PadPress(Controls::PadButton::A);
    EXPECT_EQ(presses, 2);
    button->Interactable = false;
    controls.Key("Return", true);
    EXPECT_EQ(presses, 2);
    controls.PadPress(Controls::PadButton::Start);
    EXPECT_TRUE(controls.paused());
    controls.SetPad({0, -1});
    controls.PadPress(Controls::PadButton::Start);
    Frame();
    EXPECT_NEAR(input.GetAxis("Vertical"), -1.0f, 1e-6f);
}

TEST(Sticks, WalkKeysCanBeReboundAndSurviveALetGo) {
    KeyStick k;
    k.SetWalkKeys("I", "J", "K", "L");
    EXPECT_FALSE(k.Key("W", true)) << "W no longer walks";
    EXPECT_TRUE(k.Key("i", true));
    EXPECT_EQ(k.Axes(), (Vec2{0, 1}));
    k.Key("i", false);
    EXPECT_TRUE(k.Key("Left", true)) << "the arrows always walk";
    EXPECT_EQ(k.Axes(), (Vec2{-1, 0}));
    // Let go while held (a pause), then the same key again: it walks again, and its release stops.
    k.ReleaseAll();
    EXPECT_EQ(k.Axes(), (Vec2{0, 0}));
    k.Key("Left", true);
    EXPECT_EQ(k.Axes(), (Vec2{-1, 0}));
    k.Key("Left", false);
    k.Key("Left", false);
    EXPECT_EQ(k.Axes(), (Vec2{0, 0}));
    k.Key("J", true);
    EXPECT_EQ(k.Axes(), (Vec2{-1, 0})) << "no count went below zero";
    // A way with no key of its own still has its arrow.
    k.SetWalkKeys("I", "", "K", "L");
    EXPECT_FALSE(k.Key("", true));
    EXPECT_TRUE(k.Key("Left", true));
}

// The controls with the pause menu the windowed game gives them.
struct MenuControlsFixture : ControlsFixture {
    PauseMenu menu;
    void SetUp() override {
        ControlsFixture::SetUp();
        menu.SetScreen(1080, 1920);
        controls.SetMenu(&menu);
        controls.SetPauseButton(PauseMenu::PauseButton(1080, 1920));
    }
    void Key(const char* name) {
        controls.Key(name, true);
        controls.Key(name, false);
    }
};

TEST_F(MenuControlsFixture, EscapeOpensTheMenuWhichTakesTheKeysUntilItResumes) {
    Key("Escape");
    EXPECT_TRUE(controls.menuOpen());
    Key("Down");
    Key("Return");
    EXPECT_EQ(menu.page(), PauseMenu::Page::Settings);
    Frame();
    EXPECT_FALSE(input.GetKeyDown("Down")) << "the menu's keys do not reach the game";
    EXPECT_EQ(presses, 0) << "nor does its Return press the HUD's button";
    Key("Escape");  // back to the main page, still paused
    EXPECT_TRUE(controls.paused());
    EXPECT_EQ(menu.page(), PauseMenu::Page::Main);
    Key("Escape");
    EXPECT_FALSE(controls.paused());
    Frame();
    Key("Escape");
    EXPECT_EQ(menu.page(), PauseMenu::Page::Main) << "it opens on the main page";
    Key("Up");
    Key("Return");  // Quit
    EXPECT_TRUE(controls.quitAsked());
    EXPECT_EQ(probe.heard, (std::vector<bool>{true, false, true}));

    // A lost focus neither opens nor closes it.
    Controls other{scene, input, ui};
    other.SetMenu(&menu);
    other.Focus(false);
    EXPECT_TRUE(other.paused());
    EXPECT_FALSE(other.menuOpen());
    other.Focus(true);
    other.Key("Escape", true);
    other.Focus(false);
    other.Focus(true);
    EXPECT_TRUE(other.menuOpen());
}

TEST_F(MenuControlsFixture, ThePauseButtonOpensItAndPressesOnThePanelStayThere) {
    const Vec2 pause = PauseMenu::PauseButton(1080, 1920).Center();
    controls.PointerDown(pause);
    EXPECT_TRUE(controls.menuOpen());
    controls.PointerUp(pause);
    Frame();
    EXPECT_FALSE(input.GetPointerDown()) << "the press on the pause button is no tap for the game";
    EXPECT_FALSE(controls.stick().Active());

    // Settings, then the effects one step down, by the pointer.
    const Vec2 settings = menu.Rows()[static_cast<size_t>(menu.Find("Settings"))].Rect.Center();
    controls.PointerDown(settings);
    controls.PointerUp(settings);
    const Vec2 less = menu.Rows()[static_cast<size_t>(menu.Find("Effects"))].Less.Center();
    controls.PointerDown(less);
    controls.PointerUp(less);
    EXPECT_FLOAT_EQ(menu.settings().EffectsVolume, 0.9f);
    EXPECT_TRUE(controls.paused());
    // Off the panel (below it, on the game's button): play on, and that press is no tap on the
    // button under it.
    const Vec2 off{540, menu.Panel().y * 0.5f};
    ASSERT_FALSE(menu.Panel().Contains(off));
    auto* buttonRect = button->gameObject().GetComponent<RectTransform>();
    buttonRect->SetScreenPosition(off);
    ASSERT_TRUE(buttonRect->screenRect().Contains(off));
    controls.PointerDown(off);
    EXPECT_FALSE(controls.paused());
    controls.PointerUp(off);
    Frame();
    EXPECT_EQ(presses, 0);
}

TEST_F(MenuControlsFixture, AGamepadDrivesTheMenu) {
    using P = Controls::PadButton;
    controls.PadPress(P::Start);
    ASSERT_TRUE(controls.menuOpen());
    controls.PadPress(P::Down);
    controls.PadPress(P::A);
    EXPECT_EQ(menu.page(), PauseMenu::Page::Settings);
    controls.PadPress(P::Down);
    controls.PadPress(P::Left);
    EXPECT_FLOAT_EQ(menu.settings().EffectsVolume, 0.9f);
    EXPECT_EQ(presses, 0) << "A pressed no HUD button while the menu was open";
    // The left stick steps too: once a push, again after it came back to the middle.
    controls.SetPad({0.9f, 0.1f});
    controls.SetPad({1.0f, 0.0f});
    EXPECT_FLOAT_EQ(menu.settings().EffectsVolume, 1.0f);
    controls.SetPad({0.4f, 0.0f});
    controls.SetPad({-0.8f, 0.0f});
    EXPECT_FLOAT_EQ(menu.settings().EffectsVolume, 1.0f) << "it never came back to the middle";
    controls.SetPad({0, 0});
    controls.SetPad({0.2f, -0.7f});
    EXPECT_EQ(menu.focus(), menu.Find("Window"));
    controls.SetPad({0, 0});
    controls.PadPress(P::B);
    EXPECT_EQ(menu.page(), PauseMenu::Page::Main);
    controls.PadPress(P::Start);
    EXPECT_FALSE(controls.paused());
    controls.PadPress(P::A);
    EXPECT_EQ(presses, 1) << "A presses the HUD's button again once playing";
}

TEST_F(MenuControlsFixture, ReboundWalkKeysSteerAndTheOldOnesNoLonger) {
    controls.SetWalkKeys("I", "J", "K", "L");
    controls.Key("W", true);
    Frame();
    EXPECT_EQ(input.Stick(), (Vec2{0, 0}));
    EXPECT_TRUE(input.GetKey("W")) << "the game still hears the key itself";
    controls.Key("W", false);
    controls.Key("I", true);
    Frame();
    EXPECT_NEAR(input.GetAxis("Vertical"), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace bh
