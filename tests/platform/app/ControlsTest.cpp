#include <gtest/gtest.h>

#include "platform/app/Frame.h"
#include "platform/core/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/app/Controls.h"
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
    t.Drag({250, 300});
    EXPECT_NEAR(t.Axes().x, 0.5f, 1e-6f);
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
    controls.PointerMove({590, 1000});
    Frame();
    EXPECT_NEAR(input.GetAxis("Horizontal"), 0.5f, 1e-5f);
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

}  // namespace
}  // namespace bh
