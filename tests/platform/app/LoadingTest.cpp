// The loading screen: dots paced in real time, whatever the refresh rate; the percentage from
// the loader's steps, truncated.
#include <gtest/gtest.h>

#include "platform/app/Loading.h"

namespace bh {
namespace {

TEST(LoadingScreen, DotsChangeEvery1Point7SecondsAtAnyRefreshRate) {
    for (double hz : {30.0, 60.0, 144.0}) {
        SCOPED_TRACE(hz);
        LoadingScreen l;
        l.Step(0, 0);
        EXPECT_EQ(l.Progress_Text(), "0%");
        EXPECT_EQ(l.Loading_Text(), "") << "the first frame shows no dots";
        std::vector<std::string> seen;
        for (int frame = 1; frame <= static_cast<int>(hz * 1.7 * 4.5); ++frame) {
            l.Step(1.0 / hz, 0.5f);
            if (seen.empty() || seen.back() != l.Loading_Text()) seen.push_back(l.Loading_Text());
        }
        // 4.5 cycles of 1.7 s after the first frame: ".", "..", "...", "" and "." again.
        EXPECT_EQ(seen, (std::vector<std::string>{"", ".", "..", "...", ""}));
    }
}

TEST(LoadingScreen, PercentIsTruncatedAndEndsOn100) {
    LoadingScreen l;
    for (auto [p, text] :
         {std::pair{0.0f, "0%"}, {0.255f, "25%"}, {0.999f, "99%"}, {1.0f, "100%"}, {1.5f, "100%"}}) {
        l.Step(0.016, p);
        EXPECT_EQ(l.Progress_Text(), text);
    }
    EXPECT_EQ(l.FillAmount(), 1.0f);
}

}  // namespace
}  // namespace bh
