#pragma once
// The start scene: while the level loads, the game's name, a bar and a percentage that fill from
// the loader's real steps, and a row of dots that cycles ("", ".", "..", "...") every 1.7 s of
// real time, whatever the display's refresh rate.

#include <string>
#include <vector>

namespace bh {

struct HudShape;

class LoadingScreen {
  public:
    static constexpr double DotSeconds = 1.7;

    // A frame `realSeconds` after the one before, at `progress` (0 to 1).
    void Step(double realSeconds, float progress);
    // "42%": the progress in whole percent, truncated.
    const std::string& Progress_Text() const { return progress_; }
    const std::string& Loading_Text() const { return dots_; }
    float FillAmount() const { return fill_; }
    void Build(int width, int height, std::vector<HudShape>& out) const;

  private:
    double sinceDots_ = 0;
    int LengthLoadingText = 0;  // the dots shown next: 0 none ... 3 "..."
    bool first_ = true;
    float fill_ = 0;
    std::string progress_ = "0%", dots_;
};

}  // namespace bh
