/*
 * Pins the texts and bar fills of the counters as tables of inputs and expected results, one test
 * for each family of texts. The functions are called with plain numbers and need no scene. Numbers
 * are cut, not rounded, and some ranges have no text at all, which reads as an empty optional.
 */
#include <gtest/gtest.h>

#include "game/HudText.h"

namespace bh {
namespace {

TEST(HudText, AbbreviatedCounters) {
    struct Case {
        float value;
        std::optional<std::string> text;
    };
    // The tenth is cut and a zero tenth is dropped: 1999 is 1.9k and 1050 is 1k. 9999.5 lies
    // between the plain thousands and the range that starts at 10000, so it has no text.
    const Case cases[] = {
        {0, "0"},        {999, "999"},     {1000, "1k"},      {1050, "1k"},
        {1150, "1.1k"},  {1999, "1.9k"},   {9999, "9.9k"},    {9999.5f, std::nullopt},
        {12000, "12k"},  {99999, "99.9k"}, {100000, "100k"},  {123456, "123.4k"},
        {1000000, "1M"}, {2050000, "2M"},  {9999999, "9.9M"}, {10000000, std::nullopt},
        {2.5f, "2.5"},   {-3, "-3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(AbbreviateCounter(c.value), c.text);
    }
}

TEST(HudText, DiamondsPricesAndPercentages) {
    struct D {
        float value;
        const char* text;
    };
    // The digits fit a cut to four significant ones: 1.2345 reads 1.234, and 123.05 would be
    // 123.0, which drops its zero.
    for (D d : {D{0, "0 $"}, D{12.25f, "12.25 $"}, D{123.05f, "123 $"}, D{1500, "1.5k $"}, D{7, "7 $"},
                D{1.2345f, "1.234 $"}, D{20000000, ""}}) {
        SCOPED_TRACE(d.value);
        EXPECT_EQ(DiamondText(d.value), d.text);
    }
    struct P {
        int value;
        std::optional<std::string> text;
    };
    // The plus sign comes only with an abbreviated price, so 999 stays bare.
    for (P p : {P{0, "0"}, P{999, "999"}, P{1500, "+1.5k"}, P{12000, "+12k"}, P{2000000, "+2M"},
                P{10000000, std::nullopt}}) {
        SCOPED_TRACE(p.value);
        EXPECT_EQ(PriceLabelText(p.value), p.text);
    }
    EXPECT_EQ(PercentText(0.5f), "50%");
    // 49.99 percent is cut to 49, so a bar never claims a percent it has not reached.
    EXPECT_EQ(PercentText(0.4999f), "49%");
    EXPECT_EQ(PercentText(1.0f), "100%");
}

TEST(HudText, TowerFillsAreFullAtOrAboveTheCapacity) {
    struct F {
        int soldiers, capacity;
        const char* panel;
        const char* label;
    };
    for (F f : {F{0, 10, "0 / 10", "0/10"}, F{4, 10, "4 / 10", "4/10"}, F{9, 10, "9 / 10", "9/10"},
                F{10, 10, "FULL", "10/10"}, F{12, 10, "FULL", "12/10"}, F{5, 5, "FULL", "5/10"},
                F{3, 5, "3 / 5", "3/10"}}) {
        SCOPED_TRACE(std::to_string(f.soldiers) + " of " + std::to_string(f.capacity));
        EXPECT_EQ(PurchaseCapacityText(f.soldiers, f.capacity), f.panel);
        // The tower's own label always counts to 10, whatever one tower holds.
        EXPECT_EQ(TowerCapacityText(f.soldiers), f.label);
    }
}

// The fill is capped with the text: 5 of 3 gives 1, not 1.67.
TEST(HudText, BridgeCountsReadDoneAndFillFullOnceTheTargetIsMet) {
    struct B {
        int count, target;
        const char* label;
        const char* panel;
        float fill;
    };
    // A target of 0 is met at once: "Done" and a full bar, never a division by zero.
    for (B b : {B{0, 3, "0/3", "0 / 3", 0}, B{1, 3, "1/3", "1 / 3", 1.0f / 3}, B{3, 3, "Done", "Done", 1},
                B{5, 3, "Done", "Done", 1}, B{0, 0, "Done", "Done", 1}, B{2, 0, "Done", "Done", 1}}) {
        SCOPED_TRACE(std::to_string(b.count) + " of " + std::to_string(b.target));
        EXPECT_EQ(BridgeLabelText(b.count, b.target), b.label);
        EXPECT_EQ(BridgePanelText(b.count, b.target), b.panel);
        EXPECT_FLOAT_EQ(BridgeFill(b.count, b.target), b.fill);
    }
}

}  // namespace
}  // namespace bh
