// Reward models on the default level: the knock-down count's edges, the cubes held while the
// sculpture rises, the win at the first check after the last cube, a sculpture index past the
// list, the tutorial's last step only in its turn, and the cards panel's cycle and claims. The
// player's walk into the model is handed to it directly, as his trigger handling does; scenario
// scripts (tests/scenarios/reward_model_*.txt) walk him there and tap for real.
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Store.h"

#include "game/SaveKeys.h"
#include "rewards/MainRewardModel.h"
#include "rewards/RewardModel.h"
#include "support/DefaultLevel.h"
#include "tutorial/MainTutorial.h"
#include "world/MainGame.h"

namespace bh {
namespace {

TEST(RewardModelCount, CubesCountByTheirPlaceAgainstTheCentre) {
    const Vec3 centre{10, 10, 10};
    struct Row {
        const char* what;
        Vec3 cube;
        bool off;
    } rows[] = {
        {"4.9 from the centre at its height still stands", {14.9f, 10, 10}, false},
        {"5.0 from the centre counts", {15, 10, 10}, true},
        {"slid 3 but above the centre", {10, 10.5f, 13}, false},
        {"at the centre's height exactly", {10, 10, 10}, false},
        {"a little below the centre", {10, 9.99f, 10}, true},
        {"far up but 5 away on the plane", {13, 40, 14}, true},
    };
    for (const Row& r : rows) EXPECT_EQ(CubeKnockedOff(r.cube, centre), r.off) << r.what;
}

// The first rival's island, conquered: its reward model waits on a free plot.
struct RewardModels : ::testing::Test {
    testing::DefaultLevel level;

    void Conquered(Store& s) {
        s.SetString(SaveKeys::CommanderState("CompetitorsWorld011"), SaveFlags::Death);
    }
    RewardModel& Model() {
        GameObject* o = level.scene().Find("Island 1");
        GameObject* m = o ? o->transform().Find("Plot RewardModel/Unlocked/RewardModel") : nullptr;
        if (!m) throw std::runtime_error("no reward model on Island 1");
        return *m->GetComponent<RewardModel>();
    }
    MainRewardModel& Cards() {
        return *level.game().PanelRewardModel->GetComponentInChildren<MainRewardModel>(true);
    }
    bool AnyKinematic(RewardModel& m) {
        for (auto& c : m.ListCubes)
            if (c && c->GetComponent<Rigidbody>()->isKinematic()) return true;
        return false;
    }
    // Seats him and runs the rise to its end.
    void Play(RewardModel& m) {
        m.Detected();
        for (int i = 0; i < 200 && !m.Play; ++i) level.Frames(1);
        ASSERT_TRUE(m.Play);
    }
};

TEST_F(RewardModels, CubesStayKinematicWhileTheSculptureRises) {
    Conquered(level.store());
    level.Start();
    RewardModel& m = Model();
    ASSERT_GT(m.LengthCubes, 0);
    m.Detected();
    // Halfway up: nothing may fall, nothing counts.
    level.Frames(60);
    EXPECT_TRUE(m.CheckPosition);
    EXPECT_TRUE(AnyKinematic(m));
    for (int i = 0; i < 120 && !m.Play; ++i) level.Frames(1);
    ASSERT_TRUE(m.Play);
    EXPECT_FALSE(AnyKinematic(m)) << "up at last, the cubes take their weight";
    // Standing on the platform, no cube counts before a shot.
    level.Frames(150);
    EXPECT_EQ(m.LengthDestroyCubes, 0);
    EXPECT_EQ(level.store().GetString(SaveKeys::RewardModel(m.Name)), "");
}

TEST_F(RewardModels, TheWinComesAtTheFirstCheckAfterTheLastCubeAndStoresItsMoney) {
    Conquered(level.store());
    level.store().SetInt(SaveKeys::Money, 40);
    level.Start();
    RewardModel& m = Model();
    Play(m);
    level.Frames(2);
    const float checkAt = m.Rate;
    // Every cube thrown off the platform at once.
    for (auto& c : m.ListCubes) {
        Vec3 p = c->transform().position();
        c->transform().SetPosition({p.x, p.y - 6, p.z + 8});
        c->GetComponent<Rigidbody>()->SetIsKinematic(true);
    }
    int frames = 0;
    while (level.store().GetString(SaveKeys::RewardModel(m.Name)) != SaveFlags::Rewarded && frames < 120) {
        level.Frames(1);
        ++frames;
    }
    ASSERT_EQ(level.store().GetString(SaveKeys::RewardModel(m.Name)), SaveFlags::Rewarded);
    EXPECT_LE(level.scene().time().time(), checkAt + m.Timer + 0.05f) << "within Timer of the last cube";
    // Money and win together; the panel open on the first card.
    EXPECT_EQ(level.store().GetInt(SaveKeys::Money), 140);
    EXPECT_TRUE(level.game().PanelRewardModel->activeSelf());
    EXPECT_FALSE(m.Play);
    EXPECT_FALSE(m.DefaultModel->activeSelf());
}

TEST_F(RewardModels, ASculptureIndexPastTheListShowsTheLastOne) {
    Conquered(level.store());
    // The level check refuses such a record; one that slips through must not index past the list.
    level.game().LevelGenerators.front().NumberModels[1] = 7;
    level.Start();
    RewardModel& m = Model();
    ASSERT_FALSE(m.ListModels.empty());
    EXPECT_EQ(m.DefaultModel.Get(), m.ListModels.back().Get());
    EXPECT_TRUE(m.DefaultModel->activeSelf());
}

TEST_F(RewardModels, TheTutorialsLastStepComesOnlyInItsTurn) {
    Store& s = level.store();
    Conquered(s);
    s.SetString(SaveKeys::ActiveTutorial, SaveFlags::True);
    s.SetInt(SaveKeys::Tutorial, 3);  // the tower step: the reward model's is still far off
    level.Start();
    Play(Model());
    level.Frames(150);
    auto* tutorial = level.scene().FindObjectOfType<MainTutorial>(true);
    ASSERT_NE(tutorial, nullptr);
    EXPECT_NE(tutorial->CurrentStep, 8) << "no reward-model step over the tower step";
    EXPECT_EQ(s.GetInt(SaveKeys::Tutorial), 3);
    EXPECT_FALSE(s.HasKey(SaveKeys::FirstRewardModel));
}

TEST_F(RewardModels, TheCardsCycleAndAClaimOnlyCountsWhileThePanelShows) {
    Store& s = level.store();
    Conquered(s);
    s.SetInt(SaveKeys::RewardModelCard, 7);  // past the cards: read modulo their count
    level.Start();
    MainRewardModel& cards = Cards();
    const int n = static_cast<int>(cards.ListCards.size());
    ASSERT_GT(n, 1);
    EXPECT_EQ(cards.CurrentCard(), 7 % n);
    // A claim that arrives with the panel closed changes nothing.
    cards.Claim("Done");
    EXPECT_EQ(s.GetInt(SaveKeys::RewardModelCard), 7);
    EXPECT_FALSE(s.HasKey(SaveKeys::EscapeScenario));

    s.SetInt(SaveKeys::RewardModelCard, 2 * n - 1);  // the last card, read modulo their count
    cards.Open();
    level.Frames(1);
    cards.NoThanks();  // the last card: back to the first, the escape left alone
    EXPECT_EQ(s.GetInt(SaveKeys::RewardModelCard), 0);
    EXPECT_FALSE(s.HasKey(SaveKeys::EscapeScenario));
    EXPECT_FALSE(level.game().PanelRewardModel->activeSelf());
    cards.Claim("Done");  // late: the panel is closed
    EXPECT_EQ(s.GetInt(SaveKeys::RewardModelCard), 0);

    cards.Open();
    level.Frames(1);
    cards.Claim("Later");  // not the reward
    EXPECT_TRUE(level.game().PanelRewardModel->activeSelf());
    cards.Claim("Done");
    EXPECT_EQ(s.GetInt(SaveKeys::EscapeScenario), cards.ValueCard[0]);
    EXPECT_EQ(s.GetInt(SaveKeys::RewardModelCard), 1);
    EXPECT_FALSE(level.game().PanelRewardModel->activeSelf());
}

}  // namespace
}  // namespace bh
