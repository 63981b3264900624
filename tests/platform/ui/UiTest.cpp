/*
 * Exercises the UI service on a small HUD: presses by name, taps by position, pointer input, label
 * lookup, anchored layout, floating texts, one-frame labels and copied buttons, and then the
 * conversions between world and screen. HudFixture binds its buttons to operations of a Shop
 * component, which writes each call into a list the tests compare. Direct calls such as Press and
 * Tap act at once, while pointer input, layout after a change of screen size and timed effects
 * need RunFrame.
 */
#include <gtest/gtest.h>

#include "platform/app/Frame.h"
#include "platform/core/Camera.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/FloatingText.h"
#include "platform/ui/Projection.h"
#include "platform/ui/UiService.h"
#include "platform/ui/Widgets.h"

namespace bh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The screen size is process-wide; every test leaves it as the headless default.
struct ScreenGuard {
    ~ScreenGuard() { Camera::SetScreenSize(1080, 1920); }
};

class Shop : public Behaviour<Shop> {
  public:
    // Has to be set before either operation runs, since both write through it unchecked.
    std::vector<std::string>* calls = nullptr;
    static constexpr auto Operations() {
        return std::array{Operation{"PurchaseSoldiers", &Shop::PurchaseSoldiers},
                          Operation{"ExitPanelPurchaseSoldiers", &Shop::ExitPanelPurchaseSoldiers}};
    }
    // The object's name goes into the record so that a call on a copied Shop can be told from one
    // on the original.
    void PurchaseSoldiers() { calls->push_back(gameObject().name() + ":PurchaseSoldiers"); }
    void ExitPanelPurchaseSoldiers() { calls->push_back(gameObject().name() + ":Exit"); }
};

// A small HUD: a money counter in the top-left corner and a purchase panel in the middle
// with a buy button (captioned) and a close button.
struct HudFixture : ::testing::Test {
    // Declared first, so it is destroyed last and the screen size is restored only after the scene
    // is gone.
    ScreenGuard guard;
    Scene scene;
    Input& input = scene.AddService<Input>();
    UiService& ui = scene.AddService<UiService>(scene);
    std::vector<std::string> calls;
    std::vector<std::string> warnings;

    // The members from here on build the HUD in declaration order. A parent must come before its
    // children, and the shop before the buttons, because MakeButton stores its address.
    GameObject& mainGame = scene.CreateObject("MainGame");
    Shop& shop = Make<Shop>(mainGame);
    GameObject& canvas = scene.CreateObject("Canvas");
    Canvas& canvasComp = canvas.AddComponent<Canvas>();
    // Anchored to the canvas's top-left corner: on a 1080 x 1920 screen the centre is at (150,
    // 1840) and the rectangle starts at (50, 1810).
    GameObject& money = Hud("Text_Money", canvas, {0, 1}, {150, -80}, {200, 60});
    Text& moneyText = money.AddComponent<Text>();
    GameObject& panel = Hud("PanelPurchaseSoldiers", canvas, {0.5f, 0.5f}, {0, 0}, {800, 600});
    GameObject& buy = Hud("Button_Purchase", panel, {0.5f, 0.5f}, {0, 0}, {300, 120});
    Button& buyButton = MakeButton(buy, "PurchaseSoldiers");
    GameObject& caption = Hud("Label", buy, {0.5f, 0.5f}, {0, 0}, {280, 100});
    GameObject& close = Hud("Button_Close", panel, {1, 1}, {-50, -50}, {80, 80});
    Button& closeButton = MakeButton(close, "ExitPanelPurchaseSoldiers");

    void SetUp() override {
        // Forgets which once-only messages were already given, so that a warning from an earlier
        // test does not keep this test's warning silent.
        log::ResetOnce();
        // The sink holds a pointer to this fixture, so TearDown has to remove it before the
        // fixture dies.
        log::SetSink([this](log::Level, std::string_view m) { warnings.emplace_back(m); });
        shop.calls = &calls;
        panel.AddComponent<Image>().Sprite = "Panel";
        auto& t = caption.AddComponent<Text>();
        t.Value = "BUY";
        // Makes the caption itself catch taps, so a tap on the button first meets its child and
        // has to be passed up.
        t.RaycastTarget = true;
        moneyText.Value = "0";
    }
    void TearDown() override { log::SetSink({}); }

    template <class T>
    T& Make(GameObject& o) {
        return o.AddComponent<T>();
    }
    GameObject& Hud(const char* name, GameObject& parent, Vec2 anchor, Vec2 offset, Vec2 size) {
        GameObject& o = scene.CreateObject(name, &parent);
        o.AddComponent<RectTransform>(anchor, offset, size);
        return o;
    }
    // A binding is a target component plus an operation name. The target here is always the
    // fixture's shop, so destroying mainGame cuts every button made this way.
    Button& MakeButton(GameObject& o, const char* op) {
        auto& b = o.AddComponent<Button>();
        b.Target = &shop;
        b.Operation = op;
        return b;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) RunFrame(scene, kFrame);
    }
};

TEST_F(HudFixture, PressByNameRunsTheBindingThenTheListeners) {
    buyButton.AddListener([&] { calls.push_back("listener"); });
    EXPECT_EQ(ui.Press("Button_Purchase"), PressResult::Pressed);
    EXPECT_EQ(calls, (std::vector<std::string>{"MainGame:PurchaseSoldiers", "listener"}));

    struct Case {
        const char* name;
        std::function<void()> arrange;
        PressResult expected;
    };
    // The rows run in order on the same HUD, and each arrange step builds on the state the rows
    // before it left. The row that hides the panel first enables the button again, so that Hidden
    // can only come from the panel.
    const std::vector<Case> cases = {
        {"PanelPurchaseSoldiers/Button_Close", [] {}, PressResult::Pressed},
        {"Button_Nothing", [] {}, PressResult::NotFound},
        {"Text_Money", [] {}, PressResult::NotAButton},
        {"Button_Purchase", [&] { buyButton.Interactable = false; }, PressResult::NotInteractable},
        {"Button_Purchase", [&] { buyButton.Interactable = true, buyButton.SetEnabled(false); },
         PressResult::NotInteractable},
        {"Button_Purchase", [&] { buyButton.SetEnabled(true), panel.SetActive(false); }, PressResult::Hidden},
        {"Canvas/PanelPurchaseSoldiers/Button_Purchase", [&] { panel.SetActive(true); },
         PressResult::Pressed},
        {"Canvas/Button_Purchase", [] {}, PressResult::NotFound},  // a path names direct children
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        calls.clear();
        PressResult got = ui.Press(c.name);
        EXPECT_EQ(got, c.expected) << ToString(got);
        EXPECT_EQ(calls.empty(), c.expected != PressResult::Pressed)
            << "presses once pressed, never otherwise";
    }
}

TEST_F(HudFixture, BindingToAGoneTargetIsReportedAndListenersStillRun) {
    int heard = 0;
    closeButton.AddListener([&] { ++heard; });
    // Removes the target at once, without a frame in between, while the button keeps its binding.
    scene.DestroyImmediate(&mainGame);
    // A press still counts as Pressed when its binding leads nowhere.
    EXPECT_EQ(ui.Press("Button_Close"), PressResult::Pressed);
    EXPECT_EQ(ui.Press("Button_Close"), PressResult::Pressed);
    EXPECT_EQ(heard, 2);
    // Two presses give one warning, which names the button in quotes.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("\"Button_Close\""), std::string::npos) << warnings[0];
}

TEST_F(HudFixture, TapsHitTheTopmostElement) {
    // Screen centre: the buy button's caption, which passes the tap to its button.
    EXPECT_EQ(ui.TopmostAt({0.5f, 0.5f}), &caption);
    EXPECT_EQ(ui.ButtonAt({0.5f, 0.5f}), &buyButton);
    EXPECT_EQ(ui.Tap({0.5f, 0.5f}), PressResult::Pressed);
    // The close button's centre: 50 px in from the panel's top-right corner.
    Vec2 closeCentre = ScreenToViewport({540 + 400 - 50, 960 + 300 - 50});
    EXPECT_EQ(ui.Tap(closeCentre), PressResult::Pressed);
    // This is y = 1152, above the buy button, which ends at 1020, but still within the panel,
    // which ends at 1260.
    EXPECT_EQ(ui.Tap({0.5f, 0.6f}), PressResult::Blocked) << "the panel itself takes the tap";
    EXPECT_EQ(ui.Tap({0.05f, 0.05f}), PressResult::Missed);
    EXPECT_EQ(calls, (std::vector<std::string>{"MainGame:PurchaseSoldiers", "MainGame:Exit"}));

    // A later sibling covering the button blocks it; a canvas of a higher sort order covers all.
    GameObject& cover = Hud("Cover", panel, {0.5f, 0.5f}, {0, 0}, {800, 600});
    cover.AddComponent<Image>();
    EXPECT_EQ(ui.Tap({0.5f, 0.5f}), PressResult::Blocked);
    // The picture is still drawn over the button; only its part in catching taps is switched off.
    cover.GetComponent<Image>()->RaycastTarget = false;
    EXPECT_EQ(ui.Tap({0.5f, 0.5f}), PressResult::Pressed) << "a picture that takes no taps lets them through";

    GameObject& top = scene.CreateObject("Popup");
    top.AddComponent<Canvas>().SortOrder = 5;
    GameObject& popupButton = Hud("Claim_Button", top, {0.5f, 0.5f}, {0, 0}, {200, 200});
    MakeButton(popupButton, "ExitPanelPurchaseSoldiers");
    canvasComp.SortOrder = 10;  // the first canvas now draws over the popup
    // No frame runs between the change of sort order and the query, so the new order has to count
    // at once.
    EXPECT_EQ(ui.ButtonAt({0.5f, 0.5f}), &buyButton);
    canvasComp.SortOrder = 0;
    EXPECT_EQ(ui.ButtonAt({0.5f, 0.5f}), popupButton.GetComponent<Button>());
}

TEST_F(HudFixture, PointerTapsPressOnRelease) {
    const Vec2 centre = ViewportToScreen({0.5f, 0.5f});
    const Vec2 away = ViewportToScreen({0.05f, 0.05f});
    Frames(1);
    input.FeedPointer(true, centre);
    Frames(1);
    EXPECT_EQ(buyButton.pressCount(), 0) << "nothing on the way down";
    input.FeedPointer(false, centre);
    Frames(1);
    EXPECT_EQ(buyButton.pressCount(), 1);
    // Idle frames after the release must not press again.
    Frames(3);
    EXPECT_EQ(buyButton.pressCount(), 1);

    // Down on the button, up elsewhere: no press.
    input.FeedPointer(true, centre);
    Frames(1);
    input.FeedPointer(false, away);
    Frames(1);
    EXPECT_EQ(buyButton.pressCount(), 1);

    // Down and up between two frames: one press.
    input.FeedPointer(true, centre);
    input.FeedPointer(false, centre);
    Frames(1);
    EXPECT_EQ(buyButton.pressCount(), 2);
}

TEST_F(HudFixture, LabelsAreFoundByNameOrPath) {
    moneyText.Value = "1.5k";
    EXPECT_EQ(ui.LabelText("Text_Money"), "1.5k");
    EXPECT_EQ(ui.LabelText("Button_Purchase"), "BUY") << "a button reads as its caption";
    EXPECT_EQ(ui.LabelText("Text_Nothing"), std::nullopt);

    // Two towers with a label of the same name; the first one is hidden.
    for (const char* tower : {"Tower 1", "Tower 2"}) {
        GameObject& t = scene.CreateObject(tower);
        // These labels sit under plain objects without a canvas, and the lookup still finds them.
        scene.CreateObject("Text_Capacity", &t).AddComponent<Text>().Value = std::string(tower) + " 0/10";
    }
    scene.Find("Tower 1")->SetActive(false);
    EXPECT_EQ(ui.LabelText("Text_Capacity"), "Tower 2 0/10") << "the first shown one counts";
    // A full path does not bring back a hidden label: with its parent inactive it reads as
    // missing.
    EXPECT_EQ(ui.LabelText("Tower 1/Text_Capacity"), std::nullopt);
    // The second argument lets the search return inactive objects too.
    EXPECT_EQ(ui.FindObject("Tower 1/Text_Capacity", true)->transform().parent()->name(), "Tower 1");
    EXPECT_EQ(ui.LabelText("Tower 2/Text_Capacity"), "Tower 2 0/10");
}

TEST_F(HudFixture, AnchorsPlaceRectanglesOnTheScreen) {
    Frames(1);
    EXPECT_EQ(money.GetComponent<RectTransform>()->screenRect(), (ScreenRect{50, 1810, 200, 60}));
    EXPECT_EQ(money.GetComponent<RectTransform>()->AnchoredPosition(), (Vec2{150, -80}));

    struct Case {
        int w, h;
        ScreenRect money, close;
    };
    // The layout scale is the smaller of width / 1080 and height / 1920. At 1080 x 2400 it stays
    // 1, so the counter's lower edge is 2400 - 80 - 30 = 2290. At 1920 x 1920 it is also 1, and
    // the close button starts at 960 + 400 - 50 - 40 = 1270.
    const std::vector<Case> cases = {
        // A taller screen: the counter stays at the top, the panel in the middle.
        {1080, 2400, {50, 2290, 200, 60}, {850, 1410, 80, 80}},
        // Half the size: everything halves.
        {540, 960, {25, 905, 100, 30}, {425, 585, 40, 40}},
        // Wider than the reference: scaled by height, centred.
        {1920, 1920, {50, 1810, 200, 60}, {1270, 1170, 80, 80}},
        {1080, 1920, {50, 1810, 200, 60}, {850, 1170, 80, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        Camera::SetScreenSize(c.w, c.h);
        // The new screen size reaches the rectangles during a frame.
        Frames(1);
        EXPECT_EQ(money.GetComponent<RectTransform>()->screenRect(), c.money);
        EXPECT_EQ(close.GetComponent<RectTransform>()->screenRect(), c.close);
        // The anchored position is in reference units, so no screen size changes it.
        EXPECT_EQ(money.GetComponent<RectTransform>()->AnchoredPosition(), (Vec2{150, -80}));
    }
}

TEST_F(HudFixture, FloatingTextRisesFadesAndGoesAway) {
    Frames(1);
    GameObject& fx = SpawnFloatingText(scene, money, "+ 10", Color{0, 0, 0, 0.8f}, {.Position = {0, 100}});
    // Outlives the object it refers to and turns false once that is gone. The reference and the
    // two raw pointers dangle from then on, so the last check reads only the handle.
    Handle<GameObject> handle = &fx;
    Text* label = fx.GetComponent<Text>();
    auto* motion = fx.GetComponent<FloatingText>();
    EXPECT_EQ(ui.LabelText("FloatingText"), "+ 10");
    Frames(30);  // 0.5 s: risen 60, not yet fading
    // Starts at its given y of 100 and rises 60 in half a second.
    EXPECT_NEAR(fx.transform().localPosition().y, 160.0f, 1e-3f);
    EXPECT_NEAR(motion->opacity(), 1.0f, 1e-5f);
    Frames(15);  // 0.75 s: half faded
    // The fade runs over the second half of the 1 s life: (1 - 0.75) / 0.5 = 0.5.
    EXPECT_NEAR(motion->opacity(), 0.5f, 1e-4f);
    // 0.8 * 0.5 = 0.4.
    EXPECT_NEAR(label->Tint.a, 0.4f, 1e-4f) << "the fade scales the colour's own alpha";
    Frames(14);
    EXPECT_TRUE(handle) << "alive through its 59th frame";
    Frames(1);
    EXPECT_FALSE(handle) << "gone at the end of its 60th frame (1 s)";
}

TEST_F(HudFixture, ImmediateLabelsLastOneFrame) {
    struct Overlay : Behaviour<Overlay> {
        // The label is asked for again in each frame, as the service keeps it for one frame only.
        void LateUpdate() override { scene().FindService<UiService>()->Label({10, 20, 5, 0}, "1"); }
    };
    auto& overlay = scene.CreateObject("Price").AddComponent<Overlay>();
    Frames(1);
    ASSERT_EQ(ui.Labels().size(), 1u);
    EXPECT_EQ(ui.Labels()[0].Value, "1");
    EXPECT_EQ(ui.Labels()[0].Rect, (ScreenRect{10, 20, 5, 0}));
    Frames(1);
    EXPECT_EQ(ui.Labels().size(), 1u) << "cleared and drawn again, not piled up";
    overlay.SetEnabled(false);
    Frames(1);
    // The list is emptied even in a frame where nobody draws a label.
    EXPECT_TRUE(ui.Labels().empty());
}

TEST_F(HudFixture, CopiedButtonsCallTheirCopiesAndDropListeners) {
    // A panel template whose button is bound to a component inside the panel.
    GameObject& card = Hud("RewardCard", canvas, {0.5f, 0.5f}, {0, 0}, {400, 400});
    auto& cardShop = card.AddComponent<Shop>();
    cardShop.calls = &calls;
    GameObject& claim = Hud("Claim_Button", card, {0.5f, 0.5f}, {0, 0}, {100, 100});
    auto& claimButton = claim.AddComponent<Button>();
    claimButton.Target = &cardShop;
    claimButton.Operation = "PurchaseSoldiers";
    int heard = 0;
    claimButton.AddListener([&] { ++heard; });
    // The copy's button must point at the copy's own Shop, not at cardShop; the name in the
    // recorded call shows which one ran.
    GameObject& copy = scene.Instantiate(card);
    // Renamed before the press, because both the path lookup and the recorded name depend on it.
    copy.SetName("RewardCard 2");
    // Set on the copy itself, so the test does not rely on what Instantiate does with this
    // pointer.
    copy.GetComponent<Shop>()->calls = &calls;
    EXPECT_EQ(ui.Press("RewardCard 2/Claim_Button"), PressResult::Pressed);
    EXPECT_EQ(calls, (std::vector<std::string>{"RewardCard 2:PurchaseSoldiers"}));
    EXPECT_EQ(heard, 0) << "code listeners stay with the original";
}

TEST(Projection, WorldAndScreenRoundTrip) {
    Scene scene;
    EXPECT_EQ(WorldToScreenPoint(scene, {0, 0, 0}), std::nullopt) << "no camera, no projection";
    GameObject& cam = scene.CreateObject("MainCamera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    cam.transform().SetPosition({0, 10, -10});
    cam.transform().LookAt({0, 0, 0});

    auto centre = WorldToScreenPoint(scene, {0, 0, 0});
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 540.0f, 1e-2f);
    EXPECT_NEAR(centre->y, 960.0f, 1e-2f);
    // z is the depth in front of the camera. The origin lies on the view axis, so here it equals
    // the distance, sqrt(10² + 10²), about 14.14.
    EXPECT_NEAR(centre->z, std::sqrt(200.0f), 1e-3f);
    EXPECT_TRUE(IsOnScreen(*centre));

    const std::vector<Vec3> points = {{3, 0, 2}, {-4, 1, 5}, {0, 0, 30}, {7, -2, -3}, {0.1f, 9, -9}};
    for (Vec3 p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y << "," << p.z);
        Vec3 s = *WorldToScreenPoint(scene, p);
        // The depth in s.z is what makes the way back unique; x and y alone give only a ray.
        Vec3 back = *ScreenToWorldPoint(scene, s);
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
        EXPECT_NEAR(back.z, p.z, 1e-3f);
        Ray r = *ScreenPointToRay(scene, {s.x, s.y});
        // Going the distance from the ray's origin to p lands on p only if the direction has
        // length 1 and points at p.
        Vec3 along = r.GetPoint(Distance(r.origin, p));
        EXPECT_NEAR(Distance(along, p), 0.0f, 1e-3f) << "the ray through the point's screen point meets it";
    }
    // This point lies on the view axis, as far behind the camera as the origin is ahead of it. Its
    // x and y alone would not rule it out, so IsOnScreen has to look at the sign of z.
    Vec3 behind = *WorldToScreenPoint(scene, {0, 20, -20});
    EXPECT_LT(behind.z, 0.0f);
    EXPECT_FALSE(IsOnScreen(behind));
    // y is not flipped: 0.25 * 1920 = 480, counted from the bottom edge.
    EXPECT_EQ(ViewportToScreen({0.5f, 0.25f}), (Vec2{540, 480}));
    EXPECT_EQ(ScreenToViewport({540, 480}), (Vec2{0.5f, 0.25f}));
}

}  // namespace
}  // namespace bh
