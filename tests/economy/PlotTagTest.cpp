// The price tags of the default level's plots for sale, and the show a plot makes when it is
// bought, driven headless on the real level.
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "platform/app/SessionHost.h"
#include "platform/core/Scene.h"
#include "platform/render/Effects.h"
#include "platform/store/Store.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/WorldTag.h"

#include "economy/Character.h"
#include "economy/Ground.h"
#include "economy/GroundKinds.h"
#include "game/HudText.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "support/DefaultLevel.h"
#include "world/MainGame.h"

namespace bh {
namespace {

// Drives the default level headless to check what a plot for sale shows before, during and after
// it is bought. Each test seeds the stored money, starts the game, steers the commander to the
// nearest plot not yet owned and lets frames run while money drains into it. The stored price is
// the reference: the tag's words must match it and the fill must match the part already paid.
// Store writes come before the start, and every later check reads the live scene or the store
// after a counted number of frames.
class Game : public testing::DefaultLevel {
  public:
    // A negative amount leaves the money key unwritten, whereas 0 is stored as a real zero. The
    // write has to precede Start() so that the game begins with it.
    explicit Game(int money = -1) {
        if (money >= 0) store().SetInt(SaveKeys::Money, money);
        Start();
    }
    Island& home() { return *game().Level().Islands[0]->GetComponent<Island>(); }
    Character& player() { return *scene().FindObjectOfType<Character>(); }
    // The plot for sale nearest the commander: the walk there crosses only owned plots.
    Ground& NearestPlotForSale() {
        // At least one plot must still be for sale, since the result is dereferenced at the end.
        // On equal distances the earlier plot in the list wins.
        Ground* best = nullptr;
        float bestD = 1e9f;
        for (auto& g : home().ListGrounds) {
            if (g->Free) continue;
            float d = PlanarDistance(player().transform().position(), g->transform().position());
            if (d < bestD) bestD = d, best = g.Get();
        }
        return *best;
    }
    void WalkOnto(Ground& plot) {
        for (int i = 0; i < 60 * 30; ++i) {
            if (host().SteerTo(plot.transform().position(), 1.0f) != ScenarioHost::GotoState::Moving) break;
            Frames(1);
        }
        host().SetStick(0, 0);
    }
    // This is what is still owed, not the full price: after 10 is paid on a plot of 50 it reads
    // 40.
    int StoredPrice(const Ground& plot) { return store().GetInt(SaveKeys::GroundPrice(plot.Name)); }
};

WorldTag& TagOf(Ground& plot) { return *plot.TM_Price->GetComponent<WorldTag>(); }
const std::string& Words(Ground& plot) { return plot.TM_Price->GetComponent<Text>()->Value; }

TEST(PlotTag, EveryPlotForSaleNamesWhatItHoldsWithPicturesThatExist) {
    Game g;
    const std::filesystem::path sprites = std::filesystem::path(BRIDGEHEAD_CONTENT_DIR) / "sprites";
    std::set<Ground::Type> kinds;
    for (Island* island : {&g.home()})
        for (auto& h : island->ListGrounds) {
            Ground& plot = *h;
            if (plot.Free) continue;
            kinds.insert(plot.Types);
            // TagOf() and Words() dereference the label without checking, so this has to stop the
            // test first.
            ASSERT_TRUE(plot.TM_Price && plot.TM_Price->GetComponent<WorldTag>()) << plot.Name;
            WorldTag& tag = TagOf(plot);
            const GroundKind& kind = KindOf(plot.Types);
            EXPECT_EQ(tag.BadgeText, kind.TagCaption) << plot.Name;
            EXPECT_EQ(tag.BadgeIcon, kind.TagIcon) << plot.Name;
            EXPECT_EQ(tag.fillAmount(), 0.0f) << plot.Name << " is not paid at all";
            EXPECT_EQ(Words(plot), *PriceLabelText(g.StoredPrice(plot))) << plot.Name;
            for (const std::string& picture : {tag.Icon, tag.BadgeIcon})
                EXPECT_TRUE(std::filesystem::is_regular_file(sprites / (picture + ".png")))
                    << plot.Name << ": " << picture << " has no picture";
        }
    // The kinds a player buys on the home island each bring their own badge.
    EXPECT_EQ(kinds,
              (std::set<Ground::Type>{Ground::Type::Normal, Ground::Type::Stone, Ground::Type::Tower}));
    // No market is among the plots for sale gathered above, so its badge is checked straight from
    // the table of kinds.
    for (Ground::Type t :
         {Ground::Type::Normal, Ground::Type::Stone, Ground::Type::Tower, Ground::Type::Market})
        EXPECT_FALSE(KindOf(t).TagIcon.empty() || KindOf(t).TagCaption.empty());
}

TEST(PlotTag, APartPaymentFillsTheTagByThePartPaid) {
    Game g(10);
    Ground& plot = g.NearestPlotForSale();
    const int price = g.StoredPrice(plot);
    ASSERT_GT(price, 10);
    float last = 0;
    bool rising = true;
    // Ends at the first payment or on arrival, so the frames watched below cover the draining;
    // 1800 passes is the upper limit.
    for (int i = 0; i < 60 * 30 && g.StoredPrice(plot) == price; ++i) {
        if (g.host().SteerTo(plot.transform().position(), 1.0f) != ScenarioHost::GotoState::Moving) break;
        g.Frames(1);
    }
    g.host().SetStick(0, 0);
    for (int i = 0; i < 90; ++i) {
        g.Frames(1);
        rising = rising && TagOf(plot).fillAmount() >= last;
        last = TagOf(plot).fillAmount();
    }
    EXPECT_TRUE(rising) << "the fill never goes back while money drains in";
    ASSERT_EQ(g.StoredPrice(plot), price - 10);
    EXPECT_EQ(Words(plot), *PriceLabelText(price - 10));
    // With a price of 40, for example, 10 paid gives a fill of 0.25.
    EXPECT_NEAR(TagOf(plot).fillAmount(), 10.0f / static_cast<float>(price), 1e-5f);
    EXPECT_EQ(g.store().GetString(plot.Name), SaveFlags::Locked);

    // After a restart the words keep the rest and the fill the part paid, measured against the
    // plot's whole price, not against the rest this start began with.
    const std::string name = plot.Name;
    g.Script("restart");
    // Without this flag the loop would pass without checking anything if no plot bore the name.
    bool found = false;
    for (auto& h : g.home().ListGrounds)
        if (h->Name == name) {
            found = true;
            EXPECT_EQ(Words(*h), *PriceLabelText(price - 10));
            EXPECT_NEAR(TagOf(*h).fillAmount(), 10.0f / static_cast<float>(price), 1e-5f);
        }
    EXPECT_TRUE(found);
}

TEST(PlotTag, ABoughtPlotSpringsOutAndBurstsThenRests) {
    int price = 0;
    {
        // The probe only reads the price and is gone before the real game starts with exactly that
        // sum, enough for this one plot.
        Game probe;
        price = probe.StoredPrice(probe.NearestPlotForSale());
    }
    Game g(price);
    Ground& plot = g.NearestPlotForSale();
    GameObject& floor = *plot.Floor;
    // Copied before the purchase, because the show changes the floor's scale.
    const Vec3 size = floor.transform().localScale();
    // Both branches advance exactly one frame per pass, so the loop stops in the very frame the
    // plot unlocks, which the check for a smaller floor depends on.
    for (int i = 0; i < 60 * 30 && g.store().GetString(plot.Name) != SaveFlags::Unlocked; ++i) {
        if (g.host().SteerTo(plot.transform().position(), 1.0f) == ScenarioHost::GotoState::Moving)
            g.Frames(1);
        else
            g.Frames(1), g.host().SetStick(0, 0);
    }
    g.host().SetStick(0, 0);
    ASSERT_EQ(g.store().GetString(plot.Name), SaveFlags::Unlocked);
    // The frame it unlocked in: the floor starts smaller, bursts go up over the plot.
    EXPECT_LT(floor.transform().localScale().x, size.x);
    int bursts = 0;
    for (ParticleEffect* p : plot.gameObject().GetComponentsInChildren<ParticleEffect>())
        if (p->isPlaying()) ++bursts;
    EXPECT_GE(bursts, 1);
    // It springs past its size and settles back; the bursts go and the plot's logic rests.
    float widest = 0;
    for (int i = 0; i < 90; ++i) {
        g.Frames(1);
        widest = std::max(widest, floor.transform().localScale().x);
    }
    EXPECT_GT(widest, size.x) << "a spring, not a slide";
    EXPECT_NEAR(floor.transform().localScale().x, size.x, 1e-4f);
    EXPECT_NEAR(floor.transform().localScale().z, size.z, 1e-4f);
    // Stricter than none playing: no effect may remain under the plot at all.
    EXPECT_TRUE(plot.gameObject().GetComponentsInChildren<ParticleEffect>(true).empty());
    EXPECT_FALSE(plot.enabled());
}

}  // namespace
}  // namespace bh
