/*
 * Guards what a save depends on: the spelling of its keys and flags, and the text form of
 * positions and rotations. Key functions are compared with literal stored strings. Floats are then
 * written and read back bit for bit, and malformed texts must be refused by the parsers. The last
 * group repeats this through a real store on a temporary file, where an unreadable value becomes a
 * default and a log line instead of an empty result.
 */
#include <bit>
#include <cstdio>
#include <limits>

#include <gtest/gtest.h>

#include "platform/store/Store.h"
#include "platform/store/TextForms.h"

#include "game/SaveKeys.h"
#include "support/TempDir.h"

namespace bh {
namespace {

using namespace SaveKeys;

// ============================== the catalogue ==============================

TEST(SaveKeys, EveryKeyOfTheCatalogueIsFormedAsStored) {
    // These two formed names are fed back into the key functions below, so a change in how they
    // are built shows up in each key that contains them.
    const std::string rival = CompetitorsName("Desert", 3);
    const std::string workers = LoggerGroupName("Desert", 2);
    struct Row {
        std::string formed;
        const char* stored;
    };
    // The right-hand column is written out by hand on purpose: a save is looked up by these exact
    // strings, so a changed spelling would leave the values of existing saves unread. Several keys
    // are the bare name, for a ground, a bridge, an island, a rival's state and an animal's
    // rotation, so two such things with the same name would share one key.
    const std::vector<Row> catalogue = {
        // names that form keys
        {std::string(Principal), "Principal"},
        {rival, "CompetitorsDesert3"},
        {CompetitorsName("", 12), "Competitors12"},
        {workers, "LoggerDesert2"},
        // game-wide
        {std::string(Money), "Money"},
        {std::string(DiamondsValue), "DiamondsValue"},
        {std::string(PlayerPosition), "PlayerPosition"},
        {std::string(PlayerRotation), "PlayerRotation"},
        {std::string(StartWar), "StartWar"},
        {std::string(EscapeScenario), "Escape Scenario"},
        {std::string(AttackScenario), "Attack Scenario"},
        {std::string(RewardModelCard), "RewardModelCard"},
        {std::string(Tutorial), "Tutorial"},
        {std::string(ActiveTutorial), "ActiveTutorial"},
        {std::string(FirstStone), "FirstStone"},
        {std::string(FirstSell), "FirstSell"},
        {std::string(FirstGroundPurchased), "FirstGroundPurchased"},
        {std::string(FirstBuildComplete), "FirstBuildComplete"},
        {std::string(FirstRewardModel), "FirstRewardModel"},
        {std::string(GoldenStone), "GoldenStone"},
        {std::string(GenerateIslandPrice), "GenerateIslandPrice"},
        // per commander: the player's and a rival's
        {LengthBrick(Principal), "LengthBrickPrincipal"},
        {LengthSoldiers(Principal), "LengthSoldiersPrincipal"},
        {FreeSoldiers(Principal), "FreeSoldiersPrincipal"},
        {LengthBrick(rival), "LengthBrickCompetitorsDesert3"},
        {LengthSoldiers(rival), "LengthSoldiersCompetitorsDesert3"},
        {FreeSoldiers(rival), "FreeSoldiersCompetitorsDesert3"},
        {RivalMoney(rival), "MoneyCompetitorsDesert3"},
        {LengthMissions(rival), "LengthMissionsCompetitorsDesert3"},
        {LimitedGround(rival), "LimitedGroundCompetitorsDesert3"},
        {LimitedBuilding(rival), "LimitedBuildingCompetitorsDesert3"},
        {CommanderState(rival), "CompetitorsDesert3"},
        // per island
        {IslandState("Island Desert"), "Island Desert"},
        // per ground plot
        {GroundState("Ground 4"), "Ground 4"},
        {GroundPrice("Ground 4"), "Ground 4Price"},
        {GroundOwner("Ground 4"), "OwnerGround 4"},
        // per building: a tower by its ground's name, a bridge's building by the bridge's name
        {StatusBuilding("Ground 4"), "StatusBuildingGround 4"},
        {LengthBricksBuilding("Ground 4"), "LengthBricksBuildingGround 4"},
        {Capacity("Ground 4"), "CapacityGround 4"},
        {StatusBuilding("Bridge1"), "StatusBuildingBridge1"},
        // per bridge
        {BridgeState("Bridge1"), "Bridge1"},
        {BridgeUnlockedForever("Bridge1"), "Bridge1UnlockedForever"},
        // brick table, prison, reward model by their ground's name
        {LengthTableBricks("Ground 9"), "LengthTableBricksGround 9"},
        {Prison("Ground 9"), "PrisonGround 9"},
        {RewardModel("Ground 9"), "RewardModelGround 9"},
        // per worker group
        {LoggerFree(workers), "LoggerFreeLoggerDesert2"},
        {LoggerLengthBrick(workers), "LengthBrickLoggerDesert2"},
        // per barn animal
        {AnimalX("Cow 1"), "Cow 1X"},
        {AnimalY("Cow 1"), "Cow 1Y"},
        {AnimalZ("Cow 1"), "Cow 1Z"},
        {AnimalRotation("Cow 1"), "Cow 1"},
    };
    for (const auto& row : catalogue) EXPECT_EQ(row.formed, row.stored);
}

TEST(SaveKeys, StoredFlagsAreSpelledAsTheGameStoresThem) {
    // The values are compared as two lists in the same order, so a new flag needs its entry at the
    // same place in both. The last one is stored with a space that its constant's name does not
    // have.
    EXPECT_EQ(
        std::vector<std::string_view>({SaveFlags::True, SaveFlags::False, SaveFlags::Done, SaveFlags::Locked,
                                       SaveFlags::Unlocked, SaveFlags::Complete, SaveFlags::Death,
                                       SaveFlags::Empty, SaveFlags::Rewarded, SaveFlags::WasColonized}),
        std::vector<std::string_view>({"True", "False", "Done", "Locked", "Unlocked", "Complete", "Death",
                                       "Empty", "Rewarded", "Was Colonized"}));
}

// ============================== text forms ==============================

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// Significant digits in a number's text ("-0.00125" has 3, "1e-45" has 1).
int SignificantDigits(std::string_view s) {
    int n = 0, pendingZeros = 0;
    bool started = false;
    for (char c : s) {
        // Digits of the exponent say nothing about precision, so counting stops here.
        if (c == 'e' || c == 'E') break;
        if (c < '0' || c > '9') continue;
        // A zero counts only once a later nonzero digit shows it was inside the number. In "1050"
        // the first zero is added when the 5 arrives, giving 3, and the last one stays pending and
        // is dropped. Zeros before the first nonzero digit are skipped.
        if (c == '0') {
            if (started) ++pendingZeros;
            continue;
        }
        started = true;
        n += pendingZeros + 1;
        pendingZeros = 0;
    }
    // A text of zeros alone never starts the count, yet it still shows one digit.
    return std::max(n, 1);
}

// The shortest "%.Ng" text that reads back to `f`.
std::string ShortestPrintf(float f) {
    // Nine significant digits are enough to tell any two floats apart, so a finite value is found
    // by the last round at the latest. Going upwards makes the first match the shortest.
    for (int p = 1; p <= 9; ++p) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*g", p, static_cast<double>(f));
        auto back = text::ParseUserFloat(buf);
        // Compared as bits because 0 and -0 are equal as numbers, and a lost sign would pass
        // unnoticed.
        if (back && Bits(*back) == Bits(f)) return buf;
    }
    return "?";
}

// Values where a text form easily loses something: the sign of zero, subnormals, both ends of the
// range, and neighbours that differ only in the last digits. The vector is static, so the returned
// reference stays valid after the call.
const std::vector<float>& AwkwardFloats() {
    static const std::vector<float> v = {
        0.0f,
        -0.0f,
        std::numeric_limits<float>::denorm_min(),  // 1e-45
        -std::numeric_limits<float>::denorm_min(),
        1e-40f,                             // subnormal
        std::numeric_limits<float>::min(),  // smallest normal
        std::numeric_limits<float>::max(),
        std::numeric_limits<float>::lowest(),
        1e20f,  // written with an exponent
        1e-8f,
        0.1f,
        1.0f / 3.0f,
        16777217.0f,  // becomes 16777216: only what the float holds
        123456789.0f,
        10.1908455f,                        // needs all 9 digits
        std::bit_cast<float>(0x4123e63du),  // 10.2437105, 9 digits
        std::nextafter(1.0f, 2.0f),
        12.5f,
        -3.25f,
    };
    return v;
}

TEST(SaveTextForms, TheFormHasNoWhiteSpaceMembersInOrderAndShortestDigits) {
    EXPECT_EQ(PositionText({12.5f, 0.0f, -3.25f}), R"({"x":12.5,"y":0,"z":-3.25})");
    EXPECT_EQ(RotationText(Quat::Identity()), R"({"x":0,"y":0,"z":0,"w":1})");
    // The sign of zero is kept, and a whole number gets no decimal point.
    EXPECT_EQ(PositionText({-0.0f, 1e20f, 10.1908455f}), R"({"x":-0,"y":1e+20,"z":10.1908455})");
    for (float f : AwkwardFloats()) {
        // No longer a text than printf's shortest that reads back (a whole number such as
        // 123456792 is written out in full, which is shorter than 1.2345679e+08).
        std::string t = text::FloatText(f);
        std::string shortest = ShortestPrintf(f);
        EXPECT_LE(t.size(), shortest.size()) << t << " vs " << shortest;
        // Digits are compared only for texts with a point or an exponent. A whole number written
        // out may carry more of them: 123456792 has nine where 1.2345679e+08 has eight, though it
        // is the shorter text.
        if (t.find('.') != std::string::npos || t.find('e') != std::string::npos) {
            EXPECT_LE(SignificantDigits(t), SignificantDigits(shortest)) << t << " vs " << shortest;
        }
        auto back = text::ParseJsonFloat(t);
        ASSERT_TRUE(back) << t;
        EXPECT_EQ(Bits(*back), Bits(f)) << t;
    }
}

TEST(SaveTextForms, PositionsAndRotationsReadBackBitForBit) {
    const auto& fs = AwkwardFloats();
    for (size_t i = 0; i < fs.size(); ++i) {
        // The wrapping offsets bring each awkward value once into x, y and z, next to different
        // neighbours. With 19 values, the last round takes y from index 0 and z from index 4.
        Vec3 p{fs[i], fs[(i + 1) % fs.size()], fs[(i + 5) % fs.size()]};
        auto t = PositionText(p);
        ASSERT_TRUE(t);
        auto back = ParsePosition(*t);
        ASSERT_TRUE(back) << *t;
        EXPECT_EQ(Bits(back->x), Bits(p.x)) << *t;
        EXPECT_EQ(Bits(back->y), Bits(p.y)) << *t;
        EXPECT_EQ(Bits(back->z), Bits(p.z)) << *t;
    }
    // Unit rotations, including ones with awkward small components.
    const std::vector<Quat> rotations = {Quat::Identity(),
                                         {0.0f, 0.70710677f, 0.0f, 0.70710677f},
                                         {-0.0f, -0.0f, -0.0f, -1.0f},
                                         {1e-45f, 0.0f, 0.6f, 0.8f},
                                         {0.18257418f, 0.36514837f, 0.5477226f, 0.73029673f}};
    // Bitwise equality also means that reading must not normalise the rotation again or flip its
    // sign: the identity written with w = -1 has to come back as -1, negative zeros included.
    for (const Quat& q : rotations) {
        auto t = RotationText(q);
        ASSERT_TRUE(t);
        auto back = ParseRotation(*t);
        ASSERT_TRUE(back) << *t;
        EXPECT_EQ(Bits(back->x), Bits(q.x));
        EXPECT_EQ(Bits(back->y), Bits(q.y));
        EXPECT_EQ(Bits(back->z), Bits(q.z));
        EXPECT_EQ(Bits(back->w), Bits(q.w));
    }
    // JSON has no number for infinity or NaN, so the writers return no text instead of one that
    // could not be read back.
    EXPECT_FALSE(PositionText({std::numeric_limits<float>::infinity(), 0, 0}));
    EXPECT_FALSE(RotationText({0, std::numeric_limits<float>::quiet_NaN(), 0, 1}));
}

TEST(SaveTextForms, HandEditedTextsThatAreStillThePositionAreRead) {
    struct Case {
        const char* text;
        Vec3 expect;
    };
    // White space between tokens, any member order and either case of the exponent letter are
    // accepted. A value too small for a float becomes zero with its sign kept, so -1e-50 reads as
    // -0; one too large is refused in the next test.
    const std::vector<Case> cases = {
        {" { \"x\" : 1 ,\n\t\"y\":2 , \"z\" :3 } \r\n", {1, 2, 3}},
        {R"({"z":3,"x":1,"y":2})", {1, 2, 3}},
        {R"({"x":1E2,"y":-2.5e-1,"z":0.000})", {100, -0.25f, 0}},
        {R"({"x":1e-50,"y":-1e-50,"z":3.40282346e38})", {0, -0.0f, std::numeric_limits<float>::max()}},
    };
    for (const auto& c : cases) {
        auto p = ParsePosition(c.text);
        ASSERT_TRUE(p) << c.text;
        EXPECT_EQ(Bits(p->x), Bits(c.expect.x)) << c.text;
        EXPECT_EQ(Bits(p->y), Bits(c.expect.y)) << c.text;
        EXPECT_EQ(Bits(p->z), Bits(c.expect.z)) << c.text;
    }
}

TEST(SaveTextForms, TextsThatAreNotAPositionAreRefused) {
    // The three members must each appear exactly once, so even a repeated x with the same value is
    // refused, as is anything after the closing brace. Numbers follow the JSON grammar, which
    // rules out +1, 01, .5, 5. and 0x10, and must fit a float, whose limit is about 3.4e38. The
    // reader is stricter than JSON about names: an escaped x is not taken for x. A vertical tab is
    // not JSON white space.
    const char* bad[] = {
        "",
        "null",
        "{}",
        "[1,2,3]",
        "1",
        R"({"x":1,"y":2})",
        R"({"x":1,"y":2,"z":3,"w":4})",
        R"({"x":1,"y":2,"z":3,"x":1})",
        R"({"x":1,"y":2,"y":3})",
        R"({"x":1,"y":2,"z":3,})",
        R"({"x":1,,"y":2,"z":3})",
        R"({"x":1 "y":2,"z":3})",
        R"({"x":1,"y":2,"z":3}x)",
        R"({"x":1,"y":2,"z":3}})",
        R"({"x":1,"y":2,"z":3)",
        R"({"x":1,"y":2,"z":)",
        R"({"x":1,"y":2,"z":"3"})",
        R"({"x":1,"y":2,"z":null})",
        R"({"x":1,"y":2,"z":{"v":3}})",
        R"({"x":NaN,"y":2,"z":3})",
        R"({"x":Infinity,"y":2,"z":3})",
        R"({"x":-Infinity,"y":2,"z":3})",
        R"({"x":1e39,"y":2,"z":3})",
        R"({"x":-3.5e38,"y":2,"z":3})",
        R"({"x":+1,"y":2,"z":3})",
        R"({"x":01,"y":2,"z":3})",
        R"({"x":.5,"y":2,"z":3})",
        R"({"x":5.,"y":2,"z":3})",
        R"({"x":-,"y":2,"z":3})",
        R"({"x":1e,"y":2,"z":3})",
        R"({"x":0x10,"y":2,"z":3})",
        R"({"x":1-2,"y":2,"z":3})",
        R"({x:1,"y":2,"z":3})",
        R"({'x':1,"y":2,"z":3})",
        R"({"\u0078":1,"y":2,"z":3})",
        R"({"X":1,"y":2,"z":3})",
        "{\"x\":1,\"y\":2,\"z\":3\x01}",
        "{\"x\"\v:1,\"y\":2,\"z\":3}",
    };
    for (const char* t : bad) EXPECT_FALSE(ParsePosition(t)) << t;
    // The literal with the NUL byte inside.
    EXPECT_FALSE(ParsePosition(std::string_view("{\"x\":1,\"y\":2,\"z\":3}\0", 20)));
}

TEST(SaveTextForms, ARotationMustBeOfUnitLength) {
    EXPECT_FALSE(ParseRotation(R"({"x":0,"y":0,"z":0,"w":0})"));
    EXPECT_FALSE(ParseRotation(R"({"x":0,"y":0,"z":0,"w":2})"));
    // Each part is a finite float, but its square is too large for one, so the length check has to
    // cope with the overflow and still refuse.
    EXPECT_FALSE(ParseRotation(R"({"x":3e38,"y":3e38,"z":3e38,"w":3e38})"));
    EXPECT_FALSE(ParseRotation(R"({"x":0,"y":0,"z":0})"));
    // The length has some tolerance, since stored digits rarely give exactly 1: 0.9999 passes
    // while 0 and 2 do not.
    EXPECT_TRUE(ParseRotation(R"({"x":0,"y":0,"z":0,"w":0.9999})"));
    EXPECT_TRUE(ParseRotation(R"({"w":-1,"x":0,"y":0,"z":0})"));
}

// ============================== through the store ==============================

class SaveTextFormsInStore : public ::testing::Test {
  protected:
    // Each test gets its own fixture and so its own new save file. If opening fails, the fatal
    // assertion here keeps the test body from running and from using an empty store_.
    void SetUp() override {
        StoreError e;
        auto s = Store::Open(dir_.File("save.db"), e);
        ASSERT_TRUE(s) << e.message;
        store_.emplace(std::move(*s));
    }
    // Members are destroyed in reverse order, so the store goes first, while the log capture and
    // the directory holding its file still exist.
    testing::TempDir dir_;
    testing::LogCapture logs_;
    std::optional<Store> store_;
};

TEST_F(SaveTextFormsInStore, AbsentKeysReadAsZeroAndIdentityWithoutComplaint) {
    EXPECT_EQ(GetPosition(*store_, PlayerPosition), Vec3::Zero());
    EXPECT_EQ(GetRotation(*store_, PlayerRotation), Quat::Identity());
    store_->SetString(AnimalRotation("Cow"), "");
    EXPECT_EQ(GetRotation(*store_, AnimalRotation("Cow")), Quat::Identity());
    // A missing key is a normal state and is not logged, unlike the unreadable texts further down.
    EXPECT_TRUE(logs_.Lines().empty());
}

TEST_F(SaveTextFormsInStore, StoredPositionsAndRotationsComeBack) {
    // These parts are exact in binary, so the stored text can be compared literally. The rotation
    // is a turn of 45 degrees about y: its y and w are the sine and cosine of 22.5 degrees.
    SetPosition(*store_, PlayerPosition, {4.75f, 0.0f, -120.125f});
    SetRotation(*store_, PlayerRotation, {0.0f, 0.38268343f, 0.0f, 0.92387953f});
    EXPECT_EQ(store_->GetString(PlayerPosition), R"({"x":4.75,"y":0,"z":-120.125})");
    EXPECT_EQ(GetPosition(*store_, PlayerPosition), (Vec3{4.75f, 0.0f, -120.125f}));
    EXPECT_EQ(GetRotation(*store_, PlayerRotation), (Quat{0.0f, 0.38268343f, 0.0f, 0.92387953f}));
}

TEST_F(SaveTextFormsInStore, BadTextsReadAsTheDefaultAndAreReportedOncePerKey) {
    // Three ways to be unreadable: a missing member, a text that is not JSON, and a well-formed
    // rotation of length zero.
    store_->SetString(PlayerPosition, R"({"x":1,"y":2})");
    store_->SetString(PlayerRotation, "sideways");
    store_->SetString(AnimalRotation("Cow"), R"({"x":0,"y":0,"z":0,"w":0})");
    // Nine bad reads must leave three log lines, one for each key. The repeats matter because a
    // value read again and again would otherwise fill the log.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(GetPosition(*store_, PlayerPosition), Vec3::Zero());
        EXPECT_EQ(GetRotation(*store_, PlayerRotation), Quat::Identity());
        EXPECT_EQ(GetRotation(*store_, AnimalRotation("Cow")), Quat::Identity());
    }
    auto lines = logs_.Lines();
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    // The report quotes both the key and the stored text, so the bad entry can be found in the
    // save.
    EXPECT_EQ(logs_.CountContaining("'PlayerPosition' holds '{\"x\":1,\"y\":2}', which is not a position"),
              1u);
    EXPECT_EQ(logs_.CountContaining("'PlayerRotation' holds 'sideways', which is not a rotation"), 1u);
    EXPECT_EQ(logs_.CountContaining("'Cow'"), 1u);
}

TEST_F(SaveTextFormsInStore, APositionUnderAnotherKindIsReportedOnceByTheStore) {
    // The key exists but holds an int, so the read fails in the store before there is a text to
    // parse.
    store_->SetInt(PlayerPosition, 5);
    EXPECT_EQ(GetPosition(*store_, PlayerPosition), Vec3::Zero());
    EXPECT_EQ(GetPosition(*store_, PlayerPosition), Vec3::Zero());
    auto lines = logs_.Lines();
    // One line in all shows two things: the second read adds no report, and the position reader
    // adds no complaint of its own to the store's.
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("holds an int but was read as a text"), std::string::npos) << lines[0];
}

TEST_F(SaveTextFormsInStore, APositionThatIsNotFiniteIsNotStored) {
    // A good position is stored first, so the check below can tell a skipped write from one that
    // replaced or cleared the old value.
    SetPosition(*store_, PlayerPosition, {1, 2, 3});
    SetPosition(*store_, PlayerPosition, {std::numeric_limits<float>::infinity(), 2, 3});
    SetRotation(*store_, PlayerRotation, {std::numeric_limits<float>::quiet_NaN(), 0, 0, 1});
    EXPECT_EQ(GetPosition(*store_, PlayerPosition), (Vec3{1, 2, 3}));
    // The rotation had no earlier value, so a refused write must leave its key absent.
    EXPECT_FALSE(store_->HasKey(PlayerRotation));
    // One report for the position and one for the rotation: a refused write is logged, not
    // silently dropped.
    EXPECT_EQ(logs_.CountContaining("not finite"), 2u);
}

}  // namespace
}  // namespace bh
