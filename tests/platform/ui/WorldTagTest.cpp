// World tags: a price over a plot drawn as a coin, the price and a fill, under a badge.
#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

#include "platform/core/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/HudDraw.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/WorldTag.h"

namespace bh {
namespace {

bool Inside(const ScreenRect& inner, const ScreenRect& outer) {
    const float e = 0.01f;
    return inner.x >= outer.x - e && inner.y >= outer.y - e &&
           inner.x + inner.width <= outer.x + outer.width + e &&
           inner.y + inner.height <= outer.y + outer.height + e;
}

struct WorldTagFixture : ::testing::Test {
    Scene scene;
    Camera* camera = nullptr;
    Text label;
    WorldTag tag;

    void SetUp() override {
        Camera::SetScreenSize(540, 960);
        GameObject& cam = scene.CreateObject("Camera");
        camera = &cam.AddComponent<Camera>();
        cam.transform().SetPosition({0, 0, -20});
        label.Value = "+1.5k";
        label.Tint = Color::White();
        label.FontSize = 110;
        tag.Icon = "Coin";
        tag.BadgeIcon = "Kind_Stone";
        tag.BadgeText = "STONES";
    }
    void TearDown() override { Camera::SetScreenSize(1080, 1920); }

    std::vector<HudShape> Draw(Vec3 at = {0, 0, 0}) {
        std::vector<HudShape> shapes;
        BuildWorldLabels({{&label, at, &tag}}, *camera, shapes);
        return shapes;
    }
    static const HudShape* Find(const std::vector<HudShape>& shapes, HudShape::Kind kind,
                                const std::string& what) {
        for (const HudShape& s : shapes)
            if (s.Type == kind && (kind == HudShape::Kind::Text ? s.Value == what : s.Sprite == what))
                return &s;
        return nullptr;
    }
};

TEST_F(WorldTagFixture, PriceReadsAsACoinAndWordsOnABackingUnderTheBadge) {
    std::vector<HudShape> shapes = Draw();
    const HudShape* words = Find(shapes, HudShape::Kind::Text, "+1.5k");
    const HudShape* coin = Find(shapes, HudShape::Kind::Rect, "Coin");
    const HudShape* badgeIcon = Find(shapes, HudShape::Kind::Rect, "Kind_Stone");
    const HudShape* caption = Find(shapes, HudShape::Kind::Text, "STONES");
    ASSERT_TRUE(words && coin && badgeIcon && caption);
    // The first shape is the price's backing, drawn under the rest; nothing is filled yet.
    const ScreenRect back = shapes[0].Rect;
    EXPECT_TRUE(shapes[0].Sprite.empty());
    EXPECT_EQ(std::count_if(shapes.begin(), shapes.end(),
                            [](const HudShape& s) { return s.Fill != ImageFill::None; }),
              0);
    // Centred on the label's point, the coin before the words, both on the backing.
    EXPECT_NEAR(back.Center().x, 270, 0.5f);
    EXPECT_NEAR(back.Center().y, 480, 0.5f);
    EXPECT_TRUE(Inside(coin->Rect, back));
    EXPECT_TRUE(Inside(words->Rect, back));
    EXPECT_LE(coin->Rect.x + coin->Rect.width, words->Rect.x);
    EXPECT_NEAR(coin->Rect.height, words->PixelSize * 1.1f, 0.01f) << "the coin stands as tall as the words";
    EXPECT_TRUE(words->Shadow);
    // The badge sits above the backing, smaller words than the price.
    EXPECT_GT(badgeIcon->Rect.y, back.y + back.height);
    EXPECT_GT(caption->Rect.y, back.y + back.height);
    EXPECT_LT(caption->PixelSize, words->PixelSize);
    EXPECT_LE(badgeIcon->Rect.x + badgeIcon->Rect.width, caption->Rect.x);
}

TEST_F(WorldTagFixture, TheFillCoversThePaidPartOfTheBacking) {
    struct Case {
        float amount;
        float shown;  // the part of the backing the fill shows
    } cases[] = {{0.25f, 0.25f}, {1.0f, 1.0f}, {1.7f, 1.0f}, {-0.5f, 0.0f}};
    for (const Case& c : cases) {
        tag.SetFillAmount(c.amount);
        std::vector<HudShape> shapes = Draw();
        auto fill = std::find_if(shapes.begin(), shapes.end(),
                                 [](const HudShape& s) { return s.Fill != ImageFill::None; });
        if (c.shown == 0) {
            EXPECT_EQ(fill, shapes.end()) << "nothing paid draws no fill, at " << c.amount;
            continue;
        }
        ASSERT_NE(fill, shapes.end()) << c.amount;
        EXPECT_EQ(fill->Rect, shapes[0].Rect) << "the fill crosses the backing itself";
        EXPECT_EQ(fill - shapes.begin(), 1) << "over the backing, under the coin and the words";
        EXPECT_EQ(fill->Fill, ImageFill::Horizontal);
        EXPECT_NEAR(FillRect(fill->Rect, fill->Fill, fill->Amount).width, shapes[0].Rect.width * c.shown,
                    0.01f);
    }
    tag.FillAmount = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(tag.fillAmount(), 0.0f);
}

TEST_F(WorldTagFixture, WordsStayReadableOnTallAndWideScreensAndFarAway) {
    // The game's camera is some 45 units from the plot under it and 70 from the far row.
    struct Screen {
        int w, h;
    } screens[] = {{540, 960}, {1280, 720}, {1080, 1920}};
    for (const Screen& s : screens) {
        Camera::SetScreenSize(s.w, s.h);
        const float near = WorldTagPixelSize(label.FontSize, tag.MinPixelSize, 45);
        const float far = WorldTagPixelSize(label.FontSize, tag.MinPixelSize, 70);
        EXPECT_GE(near, 18.0f) << s.w << "x" << s.h;
        EXPECT_GE(far, tag.MinPixelSize) << s.w << "x" << s.h;
        EXPECT_LE(far, near);
        // A tag over a far plot has the same shapes, smaller.
        std::vector<HudShape> shapes = Draw({0, 0, 50});
        ASSERT_NE(Find(shapes, HudShape::Kind::Text, "+1.5k"), nullptr);
        EXPECT_GE(Find(shapes, HudShape::Kind::Text, "+1.5k")->PixelSize, tag.MinPixelSize);
    }
    // Like the plots, a tag grows with the screen's height.
    Camera::SetScreenSize(1080, 1920);
    const float big = WorldTagPixelSize(label.FontSize, 0, 45);
    Camera::SetScreenSize(540, 960);
    EXPECT_NEAR(WorldTagPixelSize(label.FontSize, 0, 45), big * 0.5f, 0.01f);
}

TEST_F(WorldTagFixture, ATagFadesOverWhatMustShowAndHidesUnderTheHudsBackings) {
    // The tag's object lies under a sign; a clearance is a ball of one unit (some 40 pixels here).
    GameObject& sign = scene.CreateObject("Sign");
    GameObject& own = scene.CreateObject("Tag", &sign);
    GameObject& commander = scene.CreateObject("Commander");
    const Vec3 at{0, 0, 0};
    HudShape bar;  // a HUD backing across the middle of the screen
    bar.Rect = {0, 440, 540, 80};
    bar.HidesWorld = true;
    HudShape seeThrough = bar;
    seeThrough.HidesWorld = false;
    HudShape aside = bar;
    aside.Rect = {0, 900, 540, 60};
    struct Case {
        const char* what;
        std::vector<TagClearZone> clear;
        std::vector<HudShape> hud;
        float opacity;  // of every shape of the tag; 0: none drawn
    } cases[] = {
        {"nothing to keep clear", {}, {}, 1},
        {"over the commander", {{at, 1, 0.2f, &commander}}, {}, 0.2f},
        {"the faintest of two", {{at, 1, 0.5f, &commander}, {{0, 0.5f, 0}, 1, 0.3f, &commander}}, {}, 0.3f},
        {"the commander well aside", {{{8, 0, 0}, 1, 0.2f, &commander}}, {}, 1},
        {"the commander behind the camera", {{{0, 0, -30}, 1, 0.2f, &commander}}, {}, 1},
        {"over its own sign", {{at, 1, 0.2f, &sign}}, {}, 1},
        {"under a HUD backing", {}, {bar}, 0},
        {"under a see-through HUD image", {}, {seeThrough}, 1},
        {"a backing elsewhere", {}, {aside}, 1},
    };
    const std::vector<HudShape> whole = Draw(at);
    ASSERT_FALSE(whole.empty());
    for (const Case& c : cases) {
        std::vector<HudShape> shapes;
        BuildWorldLabels({{&label, at, &tag, &own}}, c.clear, c.hud, *camera, shapes);
        if (c.opacity == 0) {
            EXPECT_TRUE(shapes.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(shapes.size(), whole.size()) << c.what;
        for (size_t i = 0; i < shapes.size(); ++i)
            EXPECT_NEAR(shapes[i].Tint.a, whole[i].Tint.a * c.opacity, 1e-4f) << c.what << ", shape " << i;
    }
}

TEST_F(WorldTagFixture, ATagBehindTheCameraOrOffTheScreenDrawsNothing) {
    EXPECT_TRUE(Draw({0, 0, -40}).empty());
    EXPECT_TRUE(Draw({500, 0, 0}).empty());
    // A disabled tag leaves a plain label.
    tag.SetEnabled(false);
    std::vector<HudShape> shapes = Draw();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].Type, HudShape::Kind::Text);
}

}  // namespace
}  // namespace bh
