// The default level's HUD on tall phone screens and wide desktop ones: what shows at the same time
// keeps clear of each other and on the screen (the counters, the goal tracker, the pause button and
// each panel; the bar of missing bricks and the tutorial's dialogue box; a purchase refusal
// floating up and the purchase panel's fill line), its words stay large enough to read, and what
// sits over the world's price tags hides them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/PauseMenu.h"
#include "platform/core/Camera.h"
#include "platform/core/Scene.h"
#include "platform/store/Store.h"
#include "platform/ui/HudDraw.h"
#include "platform/ui/UiService.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/WorldTag.h"

#include "economy/Character.h"
#include "economy/Ground.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "shell/HouseAds.h"
#include "support/DefaultLevel.h"
#include "tutorial/GoalTracker.h"
#include "tutorial/MainTutorial.h"
#include "tutorial/WayPoint.h"
#include "world/MainGame.h"

namespace bh {
namespace {

constexpr const char* kTower = "ObjectWorld0154";  // a home tower plot

struct Screen {
    int w, h;
};
constexpr Screen kScreens[] = {{540, 960}, {720, 1280}, {1280, 720}, {1920, 1080}};
// The smallest letters the HUD may draw, in pixels: below it a counter or a hint is a smudge on a
// desktop monitor.
constexpr float kMinTextPixels = 16;

// Puts the screen back as it was, whatever the test did to it.
struct ScreenGuard {
    int w = Camera::ScreenWidth(), h = Camera::ScreenHeight();
    ~ScreenGuard() { Camera::SetScreenSize(w, h); }
};

ScreenRect RectOf(GameObject& o) { return o.GetComponent<RectTransform>()->screenRect(); }

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string Describe(const ScreenRect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
           std::to_string(r.height) + ")";
}

void Show(const Handle<GameObject>& o) {
    ASSERT_TRUE(o);
    o->SetActive(true);
}

bool OnScreen(const ScreenRect& r, Screen s) {
    return r.x >= 0 && r.y >= 0 && r.x + r.width <= static_cast<float>(s.w) &&
           r.y + r.height <= static_cast<float>(s.h);
}

// What shows at the same time in play, by what he is doing: each group's rectangles keep clear of
// each other and of the pause button, all on the screen, and every word of the HUD drawn then is
// at least kMinTextPixels high.
TEST(HudOverlap, EachViewsPanelsFitTheScreenClearOfEachOtherInReadableWords) {
    ScreenGuard guard;
    // The level starts on each screen: a hidden panel wakes only when first shown, long after
    // the HUD was fitted to the screen.
    for (Screen s : kScreens) {
        Camera::SetScreenSize(s.w, s.h);
        testing::DefaultLevel level;
        level.Start(2);
        MainGame& game = level.game();
        auto* tracker = level.scene().FindObjectOfType<GoalTracker>(true);
        ASSERT_NE(tracker, nullptr);
        ASSERT_TRUE(tracker->Panel);
        ASSERT_TRUE(game.Text_Money);
        GameObject* topBar = game.Text_Money->transform().parent();
        ASSERT_NE(topBar, nullptr);
        struct View {
            const char* name;
            std::vector<GameObject*> shown;
        };
        const View views[] = {
            {"walking", {topBar, tracker->Panel.Get()}},
            {"building a tower", {topBar, tracker->Panel.Get(), game.Bar_Tower.Get()}},
            {"buying soldiers", {topBar, tracker->Panel.Get(), game.PanelPurchaseSoldiers.Get()}},
            {"at a locked bridge", {topBar, tracker->Panel.Get(), game.PanelBridgeInfo.Get()}},
            {"a war's start",
             {topBar, tracker->Panel.Get(), game.Bar_EnemySoldiers.Get(), game.Panel_Fight.Get()}},
            {"a war won",
             {topBar, tracker->Panel.Get(), game.Bar_EnemySoldiers.Get(), game.PanelYouWin.Get()}},
            {"a war lost",
             {topBar, tracker->Panel.Get(), game.Bar_EnemySoldiers.Get(), game.PanelYouLose.Get()}},
            {"a reward model played", {topBar, tracker->Panel.Get(), game.BarProgressRewardModel.Get()}},
        };
        std::vector<GameObject*> all;
        for (const View& v : views)
            for (GameObject* o : v.shown) {
                ASSERT_NE(o, nullptr) << v.name;
                all.push_back(o);
            }
        UiService* ui = level.scene().FindService<UiService>();
        ASSERT_NE(ui, nullptr);
        for (const View& v : views) {
            SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + ", " + v.name);
            for (GameObject* o : all) o->SetActive(false);
            for (GameObject* o : v.shown) o->SetActive(true);
            level.Frames(1);
            std::vector<std::pair<std::string, ScreenRect>> rects{
                {"the pause button", PauseMenu::PauseButton(s.w, s.h)}};
            for (GameObject* o : v.shown) rects.emplace_back(o->name(), RectOf(*o));
            for (size_t i = 0; i < rects.size(); ++i) {
                EXPECT_TRUE(OnScreen(rects[i].second, s))
                    << rects[i].first << " " << Describe(rects[i].second);
                for (size_t j = i + 1; j < rects.size(); ++j)
                    EXPECT_FALSE(Overlap(rects[i].second, rects[j].second))
                        << rects[i].first << " " << Describe(rects[i].second) << " on " << rects[j].first
                        << " " << Describe(rects[j].second);
            }
            std::vector<HudShape> shapes;
            BuildHud(*ui, shapes);
            int words = 0;
            for (const HudShape& shape : shapes) {
                if (shape.Type != HudShape::Kind::Text) continue;
                ++words;
                EXPECT_GE(shape.PixelSize, kMinTextPixels) << "\"" << shape.Value << "\"";
                EXPECT_TRUE(OnScreen(shape.Rect, s)) << "\"" << shape.Value << "\" " << Describe(shape.Rect);
            }
            EXPECT_GT(words, 0);
        }
    }
}

// The panels that cover the whole screen: their cards, with every button on them, stay on it.
TEST(HudOverlap, TheRewardAndAdvertisementCardsFitEveryScreen) {
    ScreenGuard guard;
    testing::DefaultLevel level;
    level.Start(2);
    ASSERT_TRUE(level.game().PanelRewardModel);
    auto* ads = level.scene().FindObjectOfType<HouseAds>(true);
    ASSERT_NE(ads, nullptr);
    ASSERT_TRUE(ads->PanelHouseAd);
    std::vector<GameObject*> cards;
    for (GameObject* panel : {level.game().PanelRewardModel.Get(), ads->PanelHouseAd.Get()})
        for (GameObject* child : panel->transform().children())
            if (child->GetComponent<Image>()) cards.push_back(child);
    ASSERT_EQ(cards.size(), 2u) << "the reward card and the advertisement's card";
    for (Screen s : kScreens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Camera::SetScreenSize(s.w, s.h);
        level.Frames(1);
        for (GameObject* card : cards) {
            EXPECT_TRUE(OnScreen(RectOf(*card), s)) << card->name() << " " << Describe(RectOf(*card));
            for (Button* b : card->GetComponentsInChildren<Button>(true))
                EXPECT_TRUE(OnScreen(RectOf(b->gameObject()), s)) << b->gameObject().name();
        }
    }
}

TEST(HudOverlap, TheBarsOfMissingBricksKeepClearOfTheTutorialDialogue) {
    ScreenGuard guard;
    testing::DefaultLevel level;
    level.Start(2);
    auto* tutorial = level.scene().FindObjectOfType<MainTutorial>(true);
    ASSERT_NE(tutorial, nullptr);
    // A tutorial step's dialogue up while he stands on a site.
    Show(tutorial->PanelTutorial);
    Show(tutorial->PanelDialogue);
    Show(level.game().Bar_Tower);
    Show(level.game().Bar_Bridge);
    for (Screen s : kScreens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Camera::SetScreenSize(s.w, s.h);
        level.Frames(1);
        const ScreenRect box = RectOf(*tutorial->PanelDialogue);
        for (GameObject* bar : {level.game().Bar_Tower.Get(), level.game().Bar_Bridge.Get()}) {
            const ScreenRect r = RectOf(*bar);
            EXPECT_FALSE(Overlap(r, box))
                << bar->name() << " " << Describe(r) << " on the dialogue " << Describe(box);
            // Still on the screen.
            EXPECT_GE(r.y, 0.0f);
            EXPECT_LE(r.y + r.height, static_cast<float>(s.h));
        }
    }
}

TEST(HudOverlap, APurchaseRefusalFloatsUpClearOfThePanel) {
    ScreenGuard guard;
    for (Screen s : kScreens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Camera::SetScreenSize(s.w, s.h);
        testing::DefaultLevel level;
        Store& store = level.store();
        store.SetString(SaveKeys::GroundState(kTower), SaveFlags::Unlocked);
        store.SetString(SaveKeys::GroundOwner(kTower), SaveKeys::Principal);
        store.SetString(SaveKeys::StatusBuilding(kTower), SaveFlags::Complete);
        store.SetInt(SaveKeys::Money, 0);
        level.Start(2);
        MainGame& game = level.game();
        GameObject* tower = nullptr;
        for (const Handle<Ground>& g : game.Level().Islands[0]->GetComponent<Island>()->ListGrounds)
            if (g && g->Name == kTower) tower = g->Building.Get();
        ASSERT_NE(tower, nullptr);
        game.ManagePanelPurchaseSoldiers(&game.PrincipalCharacter->gameObject(), tower, true);
        level.Frames(1);
        ASSERT_TRUE(game.PanelPurchaseSoldiers->activeInHierarchy());
        game.PurchaseSoldiers();
        ASSERT_TRUE(game.DefaultFX_Text);
        EXPECT_EQ(game.DefaultFX_Text->GetComponentInChildren<Text>(true)->Value, "NOT ENOUGH MONEY");
        const ScreenRect panel = RectOf(*game.PanelPurchaseSoldiers);
        // The red words stand on a dark backing as wide as they are.
        Image* backing = game.DefaultFX_Text->GetComponentInChildren<Image>(false);
        ASSERT_NE(backing, nullptr) << "a refusal has its backing shown";
        EXPECT_GE(backing->Tint.a, 0.5f);
        const Text* words = game.DefaultFX_Text->GetComponentInChildren<Text>(true);
        EXPECT_GE(RectOf(backing->gameObject()).width,
                  0.6f * static_cast<float>(words->FontSize * words->Value.size()) * UiScale());
        // Over its whole rise, until it goes.
        for (int frame = 0; frame < 58 && game.DefaultFX_Text; ++frame) {
            for (const ScreenRect text : {RectOf(*game.DefaultFX_Text), RectOf(backing->gameObject())}) {
                ASSERT_FALSE(Overlap(text, panel)) << "frame " << frame << ": the text " << Describe(text)
                                                   << " on the panel " << Describe(panel);
                EXPECT_LE(text.y + text.height, static_cast<float>(s.h)) << "frame " << frame;
            }
            level.Frames(1);
        }
    }
}

// The far plots' price tags crowd the top of the view, under the counters, the pause button and the
// enemy's soldier bar. The world's labels are drawn before the HUD, so a see-through backing
// shows the tags' words and coins among the counters' numbers.
TEST(HudOverlap, TheFirstStepsHandPointsAtTheStoneClearOfThePriceTags) {
    ScreenGuard guard;
    testing::DefaultLevel level(testing::DefaultLevel::Setup{.tutorial = true});
    level.Start(2);
    auto* tutorial = level.scene().FindObjectOfType<MainTutorial>(true);
    ASSERT_NE(tutorial, nullptr);
    for (int i = 0; i < 60 * 10 && !tutorial->PanelTutorial->activeInHierarchy(); ++i) level.Frames(1);
    ASSERT_TRUE(tutorial->PanelTutorial->activeInHierarchy()) << "the first step's panel";
    ASSERT_EQ(tutorial->CurrentStep, 0);
    Camera* camera = Camera::Main(level.scene());
    ASSERT_NE(camera, nullptr);
    for (Screen s : kScreens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Camera::SetScreenSize(s.w, s.h);
        level.Frames(1);
        std::vector<WorldLabel> labels;
        for (WorldTag* tag : level.scene().FindObjectsOfType<WorldTag>())
            if (auto* text = tag->gameObject().GetComponent<Text>())
                labels.push_back({text, tag->transform().position(), tag});
        ASSERT_FALSE(labels.empty());
        std::vector<HudShape> shapes;
        BuildWorldLabels(labels, *camera, shapes);
        // The hand's whole tap, from rest to its highest.
        ScreenRect hand = RectOf(*tutorial->Hand);
        hand.height += 18.0f * hand.height / 150.0f;
        for (const HudShape& shape : shapes)
            EXPECT_FALSE(Overlap(hand, shape.Rect))
                << "the hand " << Describe(hand) << " on \"" << shape.Value << shape.Sprite << "\" "
                << Describe(shape.Rect);
        // Nor does the dialogue box cover the hand or the middle of the screen, where the stone is.
        const ScreenRect box = RectOf(*tutorial->PanelDialogue);
        EXPECT_FALSE(Overlap(hand, box))
            << "the hand " << Describe(hand) << " under the dialogue " << Describe(box);
        EXPECT_LT(box.y + box.height, 0.45f * static_cast<float>(s.h)) << "the dialogue " << Describe(box);
    }
}

TEST(HudOverlap, TheBarsOverTheTopOfTheViewHideThePriceTagsUnderThem) {
    constexpr float kHides = 0.9f;  // of what lies under it
    testing::DefaultLevel level;
    level.Start(2);
    MainGame& game = level.game();
    ASSERT_TRUE(game.Text_Money);
    ASSERT_TRUE(game.Text_EnemySoldiers);
    // Each bar's backing is the Image on the label's parent.
    for (GameObject* label : {game.Text_Money.Get(), game.Text_EnemySoldiers.Get()}) {
        GameObject* bar = label->transform().parent();
        ASSERT_NE(bar, nullptr) << label->name();
        auto* backing = bar->GetComponent<Image>();
        ASSERT_NE(backing, nullptr) << bar->name();
        EXPECT_GE(backing->Tint.a, kHides) << bar->name();
    }
    for (Screen s : kScreens) {
        std::vector<HudShape> button;
        PauseMenu::BuildPauseButton(s.w, s.h, button);
        ASSERT_FALSE(button.empty());
        EXPECT_GE(button.front().Tint.a, kHides) << "the pause button's backing, " << s.w << "x" << s.h;
    }
}

// The guide marker is drawn over the HUD (on the tutorial's canvas): each of the HUD's panels is
// one it hides under, or it would show over the panel's buttons and words. The house ad's card has
// a canvas of its own drawn above every other; the marker hides under it all the same.
TEST(HudOverlap, TheGuideMarkerHidesUnderEveryPanelOfTheHud) {
    testing::DefaultLevel level;
    level.Start(2);
    auto* guide = level.scene().FindObjectOfType<WayPointGuide>(true);
    ASSERT_NE(guide, nullptr);
    // The HUD: the purchase panel's parent.
    ASSERT_TRUE(level.game().PanelPurchaseSoldiers);
    GameObject* hud = level.game().PanelPurchaseSoldiers->transform().parent();
    ASSERT_NE(hud, nullptr);
    int panels = 0;
    for (GameObject* child : hud->transform().children()) {
        if (child->name().rfind("Panel", 0) != 0 || child->name() == "Panel_GoalTracker") continue;
        ++panels;
        bool listed = false;
        for (const Handle<GameObject>& p : guide->Panels) listed = listed || p.Get() == child;
        EXPECT_TRUE(listed) << child->name() << " is not among the panels the marker hides under";
    }
    EXPECT_GE(panels, 6) << "the purchase, the bridge, the fight, the win, the loss and the cards";
    auto* ads = level.scene().FindObjectOfType<HouseAds>(true);
    ASSERT_NE(ads, nullptr);
    bool adListed = false;
    for (const Handle<GameObject>& p : guide->Panels)
        adListed = adListed || p.Get() == ads->PanelHouseAd.Get();
    EXPECT_TRUE(adListed) << "the house ad's card is not among the panels the marker hides under";
}

}  // namespace
}  // namespace bh
