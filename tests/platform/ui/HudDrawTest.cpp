/*
 * Builds small HUD layouts and world labels and checks the shapes produced for drawing: their
 * order, pixel rectangles, text sizes, tints, fills and whether they hide the world. The fixture
 * fixes the screen size before it makes the canvas, Box hangs rectangles below it, and BuildHud
 * turns the active widgets into shapes. World labels skip the canvas and are projected through a
 * camera instead. A vector that already holds shapes is cleared before it is built into again, so
 * each size check counts one build.
 */
#include <gtest/gtest.h>

#include "platform/core/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/render/RenderList.h"
#include "platform/ui/HudDraw.h"
#include "platform/ui/UiService.h"

namespace bh {
namespace {

// Members are initialised in declaration order, so scene has to stay above the two services that
// are added to it.
struct HudDrawFixture : ::testing::Test {
    Scene scene;
    Input& input = scene.AddService<Input>();
    UiService& ui = scene.AddService<UiService>(scene);
    GameObject* canvas = nullptr;

    void SetUp() override {
        Camera::SetScreenSize(540, 960);  // half the reference: one reference unit is half a pixel
        canvas = &scene.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
    }
    // The screen size is static and outlives the scene, so it is set back here for the tests that
    // run afterwards.
    void TearDown() override { Camera::SetScreenSize(1080, 1920); }
    // The anchor is a fraction of the parent's rectangle with y pointing up; offset and size are
    // in reference units, not pixels.
    GameObject& Box(const char* name, GameObject& parent, Vec2 anchor, Vec2 offset, Vec2 size) {
        GameObject& o = scene.CreateObject(name, &parent);
        o.AddComponent<RectTransform>(anchor, offset, size);
        return o;
    }
};

TEST_F(HudDrawFixture, ShowsImagesAndTextsInDrawOrderAtScreenSize) {
    // Anchored to the middle of the top edge with its centre 100 units below it. Halved, that puts
    // the centre at y = 910 pixels and the left edge at (540 - 500) / 2 = 20.
    GameObject& bar = Box("TopBar", *canvas, {0.5f, 1}, {0, -100}, {1000, 200});
    bar.AddComponent<Image>().Tint = {0, 0, 0, 0.5f};
    GameObject& money = Box("Text_Money", bar, {0.5f, 0.5f}, {0, 0}, {200, 100});
    auto& label = money.AddComponent<Text>();
    label.Value = "1.5k";
    label.FontSize = 60;
    label.Tint = Color::White();
    GameObject& hidden = Box("Panel", *canvas, {0.5f, 0.5f}, {0, 0}, {100, 100});
    hidden.AddComponent<Image>();
    hidden.SetActive(false);
    GameObject& clear = Box("Invisible", *canvas, {0.5f, 0.5f}, {0, 0}, {100, 100});
    clear.AddComponent<Image>().Tint = {1, 1, 1, 0};

    std::vector<HudShape> shapes;
    BuildHud(ui, shapes);
    ASSERT_EQ(shapes.size(), 2u) << "the hidden panel and the transparent image are left out";
    EXPECT_EQ(shapes[0].Type, HudShape::Kind::Rect);
    EXPECT_EQ(shapes[1].Type, HudShape::Kind::Text);
    // Reference units are halved on a 540 x 960 screen: the bar is 500 x 100 pixels, centred,
    // its centre 50 pixels below the top.
    EXPECT_NEAR(shapes[0].Rect.width, 500, 0.01f);
    EXPECT_NEAR(shapes[0].Rect.height, 100, 0.01f);
    EXPECT_NEAR(shapes[0].Rect.x, 20, 0.01f);
    EXPECT_NEAR(shapes[0].Rect.y + shapes[0].Rect.height * 0.5f, 960 - 50, 0.01f);
    EXPECT_EQ(shapes[1].Value, "1.5k");
    EXPECT_NEAR(shapes[1].PixelSize, 30, 0.01f);
    EXPECT_TRUE(shapes[1].Shadow) << "white words over the world get a shadow";

    // A held button darkens with everything on it; its neighbours do not.
    std::vector<HudShape> held;
    BuildHud(ui, held, &bar);
    ASSERT_EQ(held.size(), 2u);
    EXPECT_LT(held[1].Tint.r, shapes[1].Tint.r) << "the label on the held bar";
    EXPECT_EQ(held[1].Tint.a, shapes[1].Tint.a);
    held.clear();
    // The held object draws nothing itself here, so the label must keep the tint it had in the
    // first build.
    BuildHud(ui, held, &clear);
    EXPECT_EQ(held[1].Tint, shapes[1].Tint);

    // The same layout on a wide screen keeps the bar at the top.
    Camera::SetScreenSize(1920, 1080);
    ui.Refit();  // the service does this itself at the next frame's start
    shapes.clear();
    BuildHud(ui, shapes);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_NEAR(shapes[0].Rect.y + shapes[0].Rect.height, 1080, 0.5f) << "its top edge on the screen's";
    EXPECT_NEAR(shapes[0].Rect.Center().x, 960, 0.5f);
}

// A cut keeps the rectangle's x and y and shortens one side: a quarter of a width of 200 leaves
// 50, half of a height of 100 leaves 50. Amounts are clamped to 0..1, so 7 gives the whole
// rectangle and -1 a width of zero. None and Radial return the rectangle unchanged, whatever the
// amount.
TEST_F(HudDrawFixture, FillsCutTheirRectangle) {
    struct Case {
        ImageFill fill;
        float amount;
        ScreenRect want;
    };
    const ScreenRect r{10, 20, 200, 100};
    const Case cases[] = {
        {ImageFill::None, 0.3f, r},
        {ImageFill::Horizontal, 0.25f, {10, 20, 50, 100}},
        {ImageFill::Vertical, 0.5f, {10, 20, 200, 50}},
        {ImageFill::Radial, 0.5f, r},
        {ImageFill::Horizontal, 7.0f, r},  // clamped
        {ImageFill::Horizontal, -1.0f, {10, 20, 0, 100}},
    };
    for (const Case& c : cases) {
        ScreenRect got = FillRect(r, c.fill, c.amount);
        EXPECT_EQ(got, c.want) << static_cast<int>(c.fill) << " " << c.amount;
    }
    // An empty fill draws nothing at all.
    GameObject& bar = Box("Progress", *canvas, {0.5f, 0.5f}, {0, 0}, {400, 40});
    auto& img = bar.AddComponent<Image>();
    img.Fill = ImageFill::Horizontal;
    img.SetFillAmount(0);
    std::vector<HudShape> shapes;
    BuildHud(ui, shapes);
    EXPECT_TRUE(shapes.empty());
    img.SetFillAmount(0.5f);
    BuildHud(ui, shapes);
    ASSERT_EQ(shapes.size(), 1u);
    // The shape carries the fill amount along with its rectangle, so the cut can be worked out
    // from the shape alone.
    EXPECT_EQ(shapes[0].Amount, 0.5f);
}

// Alpha decides only for plain images: 0.5 hides the world and 0.3 does not, so the limit lies
// between them. A picture or a fill mode rules hiding out even at full alpha.
TEST_F(HudDrawFixture, DenseUncutRectanglesAreBackingsThatHideTheWorld) {
    struct Case {
        const char* what;
        const char* sprite;
        float alpha;
        ImageFill fill;
        bool hides;
    } cases[] = {
        {"a dark bar", "", 0.9f, ImageFill::None, true},
        {"half opaque", "", 0.5f, ImageFill::None, true},
        {"a faint shade", "", 0.3f, ImageFill::None, false},
        {"a picture", "Hand", 1, ImageFill::None, false},
        {"a progress fill", "", 1, ImageFill::Horizontal, false},
    };
    for (const Case& c : cases) {
        GameObject& o = Box(c.what, *canvas, {0.5f, 0.5f}, {0, 0}, {200, 100});
        auto& img = o.AddComponent<Image>();
        img.Sprite = c.sprite;
        img.Tint = {0.1f, 0.1f, 0.2f, c.alpha};
        img.Fill = c.fill;
        // Set in every case, but it matters only to the horizontal one, since an image without a
        // fill mode ignores the amount.
        img.SetFillAmount(0.5f);
        std::vector<HudShape> shapes;
        BuildHud(ui, shapes);
        ASSERT_EQ(shapes.size(), 1u) << c.what;
        EXPECT_EQ(shapes[0].HidesWorld, c.hides) << c.what;
        // Objects stay in the scene between cases, so each is switched off to leave the next build
        // with exactly one shape.
        o.SetActive(false);
    }
}

TEST_F(HudDrawFixture, WorldLabelsFollowTheCameraAndHideBehindIt) {
    GameObject& cam = scene.CreateObject("Camera");
    auto& camera = cam.AddComponent<Camera>();
    // The camera looks along +z from z = -20, so the label at 0 is 20 units ahead and the one at
    // -40 is 20 units behind.
    cam.transform().SetPosition({0, 0, -20});
    std::vector<WorldLabel> labels;
    // These texts belong to no object. The labels hold only their addresses, so both must outlive
    // every build that uses the list.
    Text ahead, behind;
    ahead.Value = "100";
    ahead.Tint = Color::White();
    behind.Value = "200";
    labels.push_back({&ahead, {0, 0, 0}});
    labels.push_back({&behind, {0, 0, -40}});
    std::vector<HudShape> shapes;
    BuildWorldLabels(labels, camera, shapes);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].Value, "100");
    // A point straight ahead lands on the middle of the 540 x 960 screen.
    EXPECT_NEAR(shapes[0].Rect.Center().x, 270, 0.5f);
    EXPECT_NEAR(shapes[0].Rect.Center().y, 480, 0.5f);
    // Twice as far: half the size.
    float near = shapes[0].PixelSize;
    // Moves the label from 20 to 40 units away from the camera.
    labels[0].Position = {0, 0, 20};
    shapes.clear();
    BuildWorldLabels(labels, camera, shapes);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_NEAR(shapes[0].PixelSize, near * 0.5f, 0.01f);
}

}  // namespace
}  // namespace bh
