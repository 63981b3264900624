// Antennas: a whole 5 to 19 degrees a second either way, drawn apart from the game's own source;
// painted in their plot owner's colour, and again when the island passes to the player.
#include <set>

#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/Store.h"

#include "economy/Ground.h"
#include "game/Island.h"
#include "game/LevelGenerator.h"
#include "game/OwnerColors.h"
#include "game/SaveKeys.h"
#include "rivals/Antenne.h"
#include "support/DefaultLevel.h"
#include "world/MainGame.h"

namespace bh {
namespace {

TEST(Antenne, SpinIsAWholeFiveToNineteenEitherWay) {
    std::set<int> speeds;
    int up = 0;
    const int draws = 4000;
    Scene scene(7);
    for (int i = 0; i < draws; ++i) {
        Random stream = Random::Stream(scene.seed(), "ObjectWorld01" + std::to_string(i) + "/Antenna 0");
        int speed = 0;
        bool direction = false;
        Antenne::DrawSpin(stream, speed, direction);
        ASSERT_GE(speed, 5);
        ASSERT_LE(speed, 19);
        speeds.insert(speed);
        up += direction ? 1 : 0;
    }
    EXPECT_EQ(speeds.size(), 15u) << "both ends and everything between occur";
    EXPECT_NEAR(up, draws / 2, draws / 10) << "even odds for the direction";
}

TEST(Antenne, TheStreamLeavesTheGamesSourceAlone) {
    Scene a(3), b(3);
    Random stream = Random::Stream(a.seed(), "ObjectWorld0101/Antenna 1");
    int speed = 0;
    bool direction = false;
    Antenne::DrawSpin(stream, speed, direction);
    EXPECT_EQ(a.random().NextU32(), b.random().NextU32());
    // The same scene seed and name give the same spin; another seed another stream.
    Random again = Random::Stream(b.seed(), "ObjectWorld0101/Antenna 1");
    EXPECT_EQ(again.NextU32(), Random::Stream(a.seed(), "ObjectWorld0101/Antenna 1").NextU32());
    EXPECT_NE(Random::Stream(4, "ObjectWorld0101/Antenna 1").NextU32(),
              Random::Stream(a.seed(), "ObjectWorld0101/Antenna 1").NextU32());
}

// The antennas an island shows (chosen at its start), whether their plots are bought or not.
std::vector<Antenne*> AntennasOf(Scene& scene, GameObject* island) {
    std::vector<Antenne*> out;
    for (Antenne* a : scene.FindObjectsOfType<Antenne>(true))
        if (Ground* g = a->gameObject().GetComponentInParent<Ground>();
            g && g->Island.Get() == island && a->gameObject().activeSelf())
            out.push_back(a);
    return out;
}

std::string PlotOf(Antenne* a) { return a->gameObject().GetComponentInParent<Ground>()->Name; }

bool PaintedWith(Antenne* a, Material* m) {
    for (auto& h : a->Meshes)
        if (!h || h->SharedMaterial.Get() != m) return false;
    return !a->Meshes.empty();
}

TEST(Antenne, PaintedInTheOwnersColourAndRepaintedAtTheHandOver) {
    testing::DefaultLevel level;
    level.Start();
    // The antennas stand on plots for sale: the save says they were bought, the first island's by
    // the player and the second's by its rival, and the level starts again.
    Island& rivalIsland = *level.game().Level().Islands[1]->GetComponent<Island>();
    const std::string rivalName = rivalIsland.OriginalOwner;
    for (size_t i : {0u, 1u})
        for (Antenne* a : AntennasOf(level.scene(), level.game().Level().Islands[i].Get())) {
            level.store().SetString(SaveKeys::GroundState(PlotOf(a)), SaveFlags::Unlocked);
            level.store().SetString(SaveKeys::GroundOwner(PlotOf(a)), i == 0 ? "Principal" : rivalName);
        }
    level.Script("restart");
    level.Frames(2);
    const auto& islands = level.game().Level().Islands;
    Material* player = OwnerMaterial(level.scene(), "Principal");
    Material* rival = OwnerMaterial(level.scene(), rivalName);
    ASSERT_TRUE(player && rival);
    ASSERT_NE(rival, player);

    std::vector<Antenne*> home = AntennasOf(level.scene(), islands[0].Get());
    ASSERT_FALSE(home.empty()) << "the home island shows antennas";
    for (Antenne* a : home) EXPECT_TRUE(PaintedWith(a, player)) << PlotOf(a);
    std::vector<Antenne*> theirs = AntennasOf(level.scene(), islands[1].Get());
    ASSERT_FALSE(theirs.empty());
    for (Antenne* a : theirs) EXPECT_TRUE(PaintedWith(a, rival)) << PlotOf(a);

    // The won war hands the island over: its plain plots change hands and their antennas follow.
    islands[1]->GetComponent<Island>()->OwnerChange();
    for (Antenne* a : theirs) EXPECT_TRUE(PaintedWith(a, player)) << PlotOf(a);

    // They turn at their speed, about the up axis or the down one.
    Antenne* a = home.front();
    GameObject* dish = a->Transform_Antenne.Get();
    ASSERT_TRUE(dish);
    const float before = dish->transform().localEulerAngles().y;
    level.Frames(30);
    float turned = dish->transform().localEulerAngles().y - before;
    while (turned > 180) turned -= 360;
    while (turned < -180) turned += 360;
    EXPECT_NEAR(turned, (a->Direction ? 1.0f : -1.0f) * static_cast<float>(a->Speed) * 0.5f, 0.5f);
}

TEST(Antenne, AnOwnerNoCommanderAnswersToKeepsTheTemplateMaterial) {
    testing::DefaultLevel level;
    level.Start();
    std::vector<Antenne*> home = AntennasOf(level.scene(), level.game().Level().Islands[0].Get());
    ASSERT_FALSE(home.empty());
    const std::string plot = PlotOf(home.front());
    level.store().SetString(SaveKeys::GroundState(plot), SaveFlags::Unlocked);
    level.store().SetString(SaveKeys::GroundOwner(plot), "Nobody");
    level.Script("restart");
    level.Frames(2);
    for (Antenne* a : AntennasOf(level.scene(), level.game().Level().Islands[0].Get()))
        if (PlotOf(a) == plot) {
            ASSERT_TRUE(a->gameObject().activeInHierarchy());
            for (auto& h : a->Meshes) EXPECT_EQ(h->SharedMaterial->Color.r, 0xdd / 255.0f);
        }
}

}  // namespace
}  // namespace bh
