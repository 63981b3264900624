// The report's picture: three bands over game time (money, bricks, soldiers), each scaled to its
// own highest value, the minutes along the bottom, and a red line with the island's number at
// each war won (of several runs: at its median, over a pale band between its quartiles, the other
// runs pale beneath the median run). Drawn pixel by pixel with a small built-in font, written by the engine's
// PNG writer.

#include "autopilot/Chart.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/render/Texture.h"

namespace bh {

namespace {

// Margins around a 960 by 600 picture. They leave 870 pixels of width for the plot and 488 of
// height for the three bands once the two gaps between them are taken off.
constexpr int kWidth = 960, kHeight = 600;
constexpr int kLeft = 70, kRight = 20, kTop = 40, kBottom = 40, kGap = 16;

// 5 x 7 glyphs, rows top first; '#' is ink.
struct Glyph {
    // Letters are stored as capitals, because Text raises each character to upper case before it
    // looks here.
    char c;
    const char* rows[7];
};
// Every row must hold five characters, since Text reads columns 0 to 4 without checking. A
// character with no entry draws nothing but still takes its width, so a new label using J, Q, V, X
// or Z needs its glyph added first.
constexpr Glyph kFont[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {':', {"     ", "  #  ", "  #  ", "     ", "  #  ", "  #  ", "     "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {',', {"     ", "     ", "     ", "     ", " ##  ", "  #  ", " #   "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'/', {"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "}},
};

const Color kInk{0.15f, 0.15f, 0.18f, 1};
const Color kGrid{0.88f, 0.88f, 0.9f, 1};
const Color kMark{0.85f, 0.1f, 0.1f, 1};
const Color kMoney{0.85f, 0.62f, 0.05f, 1};
const Color kBricks{0.62f, 0.32f, 0.12f, 1};
const Color kSoldiers{0.15f, 0.35f, 0.85f, 1};
// Behind the lines: an island's conquest between its quartiles.
const Color kMarkBand{0.98f, 0.85f, 0.85f, 1};

// A colour three quarters of the way to white: the runs other than the median.
Color Pale(Color c) { return {0.25f * c.r + 0.75f, 0.25f * c.g + 0.75f, 0.25f * c.b + 0.75f, 1}; }

class Canvas {
  public:
    Canvas() : picture_(kWidth, kHeight) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) picture_.SetPixel(x, y, Color::White());
    }
    // (x, y) from the top-left corner, as one reads a chart.
    void Dot(int x, int y, Color c) { picture_.SetPixel(x, kHeight - 1 - y, c); }
    void Box(int x0, int y0, int x1, int y1, Color c) {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
            for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) Dot(x, y, c);
    }
    // `weight` pixels thick.
    void Line(float x0, float y0, float x1, float y1, Color c, int weight) {
        const int n =
            std::max(1, static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)))));
        for (int i = 0; i <= n; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(n);
            const int x = static_cast<int>(std::lround(x0 + (x1 - x0) * f));
            const int y = static_cast<int>(std::lround(y0 + (y1 - y0) * f));
            Box(x, y, x + weight - 1, y + weight - 1, c);
        }
    }
    // Text at (x, y), its top-left corner, `scale` pixels a font pixel. Returns its width.
    int Text(int x, int y, const std::string& text, Color c, int scale = 2) {
        int at = x;
        for (char ch : text) {
            const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            for (const Glyph& g : kFont)
                if (g.c == up)
                    for (int row = 0; row < 7; ++row)
                        for (int col = 0; col < 5; ++col)
                            if (g.rows[row][col] == '#')
                                Box(at + col * scale, y + row * scale, at + col * scale + scale - 1,
                                    y + row * scale + scale - 1, c);
            at += 6 * scale;
        }
        return at - x;
    }
    const Texture& picture() const { return picture_; }

  private:
    Texture picture_;
};

// The band's top value: 1, 2 or 5 times a power of ten, at or above the highest value.
double NiceTop(double highest) {
    // With no data or only zeros the logarithm below has no use, and the result must stay above
    // zero because WriteChart divides by it.
    if (highest <= 0) return 1;
    // The power of ten at or below the value. For 340 it is 100, and the steps 100, 200 and 500
    // stop at 500; for 700 only the last step is enough, giving 1000.
    const double p = std::pow(10.0, std::floor(std::log10(highest)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= highest) return m * p;
    return 10 * p;
}

std::string Whole(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }

}  // namespace

std::vector<int> LabelRows(const std::vector<std::pair<int, int>>& spans) {
    constexpr int kSpace = 8;        // pixels between two labels on one row
    std::vector<int> rows, rowEnds;  // each row's rightmost pixel taken so far
    for (const auto& [left, right] : spans) {
        size_t row = 0;
        while (row < rowEnds.size() && rowEnds[row] + kSpace > left) ++row;
        if (row == rowEnds.size()) rowEnds.push_back(right);
        rowEnds[row] = right;
        rows.push_back(static_cast<int>(row));
    }
    return rows;
}

ChartPlan PlanChart(const std::vector<RunReport>& runs) {
    ChartPlan plan;
    std::vector<const RunReport*> sorted;
    for (const RunReport& r : runs) {
        sorted.push_back(&r);
        plan.end = std::max(plan.end, r.gameSeconds);
        plan.stopped += r.status != 0;
    }
    if (sorted.empty()) return plan;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const RunReport* a, const RunReport* b) { return a->gameSeconds < b->gameSeconds; });
    plan.median = sorted[sorted.size() / 2];
    for (const RunReport& r : runs)
        if (&r != plan.median) plan.faint.push_back(&r);
    for (int island : IslandsOf(runs)) {
        ChartIsland c;
        c.island = island;
        std::vector<double> won;
        for (const RunReport& r : runs)
            for (const IslandReport& i : r.islands)
                if (i.island == island) {
                    if (i.wonAt) won.push_back(*i.wonAt);
                    (i.wonAt ? c.taken : c.stalled)++;
                }
        // An island no run took has no time to draw: the table and the report say who stalled.
        if (std::optional<Spread> s = SpreadOf(won)) {
            c.wonAt = *s;
            plan.islands.push_back(c);
        }
    }
    return plan;
}

int ChartPlan::XOf(double seconds) const {
    const int plotWidth = kWidth - kLeft - kRight;
    return static_cast<int>(std::lround(kLeft + seconds / std::max(1.0, end) * plotWidth));
}

bool WriteChart(const std::vector<RunReport>& runs, const std::string& path, std::string& why) {
    const ChartPlan plan = PlanChart(runs);
    if (!plan.median) {
        why = "no run to draw in the chart " + path;
        return false;
    }
    const RunReport& run = *plan.median;
    Canvas canvas;
    const double end = std::max(1.0, plan.end);
    const int bandHeight = (kHeight - kTop - kBottom - 2 * kGap) / 3;
    auto xOf = [&](double t) { return static_cast<float>(plan.XOf(t)); };

    std::string title = "AUTOPILOT, ";
    if (runs.size() == 1)
        title += "SEED " + std::to_string(run.seed) + ": ";
    else
        title += std::to_string(runs.size()) + " SEEDS" +
                 (plan.stopped ? " (" + std::to_string(plan.stopped) + " STOPPED)" : std::string()) +
                 ": MEDIAN SEED " + std::to_string(run.seed) + ", ";
    int won = 0;
    for (const IslandReport& r : run.islands) won += r.wonAt.has_value();
    title += std::to_string(won) + (won == 1 ? " ISLAND" : " ISLANDS") + (runs.size() == 1 ? " TAKEN" : "") +
             " IN " + Whole(std::floor(run.gameSeconds / 60)) + ":" +
             (static_cast<int>(run.gameSeconds) % 60 < 10 ? "0" : "") +
             Whole(static_cast<int>(run.gameSeconds) % 60);
    canvas.Text(kLeft, 12, title, kInk);

    // Each island's conquest over the runs: its quartiles as a pale band behind everything.
    for (const ChartIsland& c : plan.islands)
        if (c.wonAt.q3 > c.wonAt.q1)
            canvas.Box(plan.XOf(c.wonAt.q1), kTop, plan.XOf(c.wonAt.q3), kHeight - kBottom, kMarkBand);

    // Minutes along the bottom: every minute, or every few on a long run.
    const int minutes = static_cast<int>(end / 60);
    const int every = std::max(1, minutes / 12);
    for (int m = 0; m <= minutes; m += every) {
        const int x = static_cast<int>(xOf(m * 60.0));
        canvas.Box(x, kTop, x, kHeight - kBottom, kGrid);
        canvas.Text(x - 4, kHeight - kBottom + 8, std::to_string(m), kInk);
    }
    canvas.Text(10, kHeight - kBottom + 8, "MIN", kInk);

    struct Band {
        const char* name;
        Color colour;
        int (*value)(const RunSample&);
    };
    const Band bands[] = {
        {"MONEY", kMoney, [](const RunSample& s) { return s.money; }},
        {"BRICKS", kBricks, [](const RunSample& s) { return s.bricks; }},
        {"SOLDIERS", kSoldiers, [](const RunSample& s) { return s.soldiers; }},
    };
    for (int b = 0; b < 3; ++b) {
        const Band& band = bands[b];
        const int top = kTop + b * (bandHeight + kGap);
        const int bottom = top + bandHeight;
        double highest = 0;
        for (const RunReport& r : runs)
            for (const RunSample& s : r.samples)
                highest = std::max(highest, static_cast<double>(band.value(s)));
        const double scale = NiceTop(highest);
        canvas.Box(kLeft, top, kWidth - kRight, top, kGrid);
        canvas.Box(kLeft, (top + bottom) / 2, kWidth - kRight, (top + bottom) / 2, kGrid);
        canvas.Box(kLeft, bottom, kWidth - kRight, bottom, kInk);
        canvas.Box(kLeft, top, kLeft, bottom, kInk);
        canvas.Text(kLeft + 8, top + 4, band.name, band.colour);
        const std::string topLabel = Whole(scale);
        canvas.Text(kLeft - 8 - 12 * static_cast<int>(topLabel.size()), top, topLabel, kInk);
        canvas.Text(kLeft - 20, bottom - 14, "0", kInk);
        auto yOf = [&](int v) { return static_cast<float>(bottom - v / scale * bandHeight); };
        auto draw = [&](const RunReport& r, Color colour, int weight) {
            for (size_t i = 1; i < r.samples.size(); ++i) {
                const RunSample& a = r.samples[i - 1];
                const RunSample& c = r.samples[i];
                canvas.Line(xOf(a.time), yOf(band.value(a)), xOf(c.time), yOf(band.value(c)), colour, weight);
            }
        };
        for (const RunReport* r : plan.faint) draw(*r, Pale(band.colour), 1);
        draw(run, band.colour, 2);
    }
    // Each island taken: a line through the bands at its median, its number beside it (a row
    // lower when the label before it would still run over it); of several runs, how many took it.
    std::vector<std::pair<int, int>> spans;
    std::vector<std::string> labels;
    for (const ChartIsland& c : plan.islands) {
        const int x = plan.XOf(c.wonAt.median);
        canvas.Box(x, kTop, x + 1, kHeight - kBottom, kMark);
        labels.push_back("ISLAND " + std::to_string(c.island));
        if (runs.size() > 1)
            labels.back() += " " + std::to_string(c.taken) + "/" + std::to_string(runs.size());
        const int width = 12 * static_cast<int>(labels.back().size());
        // At the chart's right edge the label goes left of its line.
        const int left = x + 4 + width <= kWidth - 4 ? x + 4 : x - 4 - width;
        spans.push_back({left, left + width});
    }
    const std::vector<int> rows = LabelRows(spans);
    for (size_t i = 0; i < labels.size(); ++i)
        canvas.Text(spans[i].first, kTop + 4 + 18 * (1 + rows[i]), labels[i], kMark);
    return SavePicture(canvas.picture(), path, &why);
}

}  // namespace bh
