/*
 * Runs the pause menu as a small state machine over three pages: the main list, the settings and
 * the wait for a new walk key. Key, Tap and Hover move the focus or pass a row number to Step and
 * Choose, which edit the settings and set a change mark that the caller collects through
 * TakeChange. Resuming and quitting are only reported, as an Outcome for the caller to carry out.
 * Rows computes the layout afresh for both hit tests and drawing, so the two agree as long as
 * SetScreen has the current size.
 */
#include "platform/app/PauseMenu.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "platform/ui/Widgets.h"

namespace bh {

namespace {

// Compares without regard to ASCII case. The sizes are compared first because std::equal would
// otherwise read past the end of a shorter want.
bool Is(std::string_view name, std::string_view want) {
    return name.size() == want.size() &&
           std::equal(name.begin(), name.end(), want.begin(), [](char a, char b) {
               // tolower is undefined for negative values, which a plain char can hold for bytes
               // outside ASCII, hence the casts.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

struct WindowSize {
    int Width, Height;
};
// Phone-shaped first, as the game is laid out; the last choice is the full screen.
constexpr WindowSize kWindowSizes[PauseMenu::kWindowChoices - 1] = {
    {540, 960}, {720, 1280}, {1280, 720}, {1920, 1080}};

// Choose acts on these rows by number, so a change of order here needs the same change there.
constexpr const char* kMainRows[] = {"Resume", "Settings", "Quit"};
constexpr int kMainCount = 3;
// Settings rows: music, effects, window, the four walk keys, smooth edges (multisampling), back.
constexpr int kFirstKeyRow = 3;
// With four walk keys in rows 3 to 6, this is row 7, Back is row 8 and the count is 9. Step,
// Choose and Rows depend on this numbering.
constexpr int kEdgesRow = kFirstKeyRow + kWalkDirections;
constexpr int kSampleChoices[] = {0, 2, 4};
constexpr int kSettingsCount = kEdgesRow + 2;
constexpr const char* kWalkLabels[kWalkDirections] = {"Walk up", "Walk left", "Walk down", "Walk right"};

constexpr Color kPanel{0.09f, 0.14f, 0.27f, 0.96f};
constexpr Color kRow{0.19f, 0.29f, 0.5f, 1};
constexpr Color kLit{0.99f, 0.78f, 0.22f, 1};
constexpr Color kDarkText{0.08f, 0.08f, 0.14f, 1};
constexpr Color kStepBox{0.1f, 0.16f, 0.3f, 0.9f};

HudShape Box(ScreenRect r, Color tint) {
    HudShape s;
    s.Rect = r;
    s.Tint = tint;
    return s;
}

HudShape Words(ScreenRect r, std::string value, float size, Color tint, TextAlign align = TextAlign::Center) {
    HudShape s;
    s.Type = HudShape::Kind::Text;
    s.Rect = r;
    s.Value = std::move(value);
    s.PixelSize = size;
    s.Tint = tint;
    s.Align = align;
    return s;
}

}  // namespace

// ============================== state ==============================

void PauseMenu::Open() {
    // Going back to the main page also ends a wait for a key that was still open. A change not yet
    // collected stays marked.
    page_ = Page::Main;
    focus_ = 0;
    notice_.clear();
}

void PauseMenu::SetScreen(int width, int height) {
    // At least one pixel each way, so the layout never works with a zero or negative size.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

// A size of zero or less counts as unknown; ShownWidth and ShownHeight then fall back to the saved
// size.
void PauseMenu::SetWindowSize(int width, int height) {
    windowWidth_ = width;
    windowHeight_ = height;
}

// Reads and clears the mark in one go, so several edits between two calls are reported as one
// change.
bool PauseMenu::TakeChange() { return std::exchange(changed_, false); }

int PauseMenu::ShownWidth() const { return windowWidth_ > 0 ? windowWidth_ : settings_.WindowWidth; }
int PauseMenu::ShownHeight() const { return windowHeight_ > 0 ? windowHeight_ : settings_.WindowHeight; }

// The wait for a key has the settings page's rows, as it is shown on that page.
int PauseMenu::RowCount() const { return page_ == Page::Main ? kMainCount : kSettingsCount; }

// Matches the size the window really has, where known, before the saved one: 1280 x 720 gives 2.
// Full screen is the last index, whatever the size.
int PauseMenu::WindowChoice() const {
    if (settings_.Fullscreen) return kWindowChoices - 1;
    for (int i = 0; i < kWindowChoices - 1; ++i)
        if (kWindowSizes[i].Width == ShownWidth() && kWindowSizes[i].Height == ShownHeight()) return i;
    return -1;  // a size of the player's own, from the file
}

void PauseMenu::SetWalkKey(WalkDirection d, const std::string& key) {
    std::string& mine = settings_.WalkKeys[static_cast<size_t>(d)];
    // A key that walks another way already swaps with this one, so no key walks two ways.
    for (std::string& other : settings_.WalkKeys)
        if (&other != &mine && Is(other, key)) other = mine;
    // Has to come after the loop, which hands the old key on. With W for up and A for left,
    // choosing A for up gives W to left and then A to up.
    mine = key;
    changed_ = true;
}

// ============================== input ==============================

void PauseMenu::Step(int row, int direction) {
    // Rows without a stepper, the walk keys and Back, match no branch below and stay as they are.
    if (page_ == Page::Main || direction == 0) return;
    if (row == 0 || row == 1) {
        float& v = row == 0 ? settings_.MusicVolume : settings_.EffectsVolume;
        // Snaps to whole tenths, so repeated steps gather no float error and an odd value from the
        // file falls into line: 0.73 stepped up gives 0.83, then 0.8. At either end the clamp
        // returns the same value and no change is marked.
        const float stepped = Clamp01(std::round((v + 0.1f * static_cast<float>(direction)) * 10) / 10);
        if (stepped != v) changed_ = true;
        v = stepped;
    } else if (row == 2) {
        const int at = WindowChoice();
        // The choices form a ring. From a size not in the list, right goes to the first size and
        // left to full screen. Left otherwise adds one less than the count instead of subtracting
        // 1, which keeps the remainder from going negative.
        const int next = at < 0 ? (direction > 0 ? 0 : kWindowChoices - 1)
                                : (at + (direction > 0 ? 1 : kWindowChoices - 1)) % kWindowChoices;
        if (next == kWindowChoices - 1) {
            // The saved width and height are left alone, so the windowed size is still there after
            // full screen.
            settings_.Fullscreen = true;
        } else {
            settings_.Fullscreen = false;
            // Only the saved size changes here. While SetWindowSize's figures are set,
            // WindowChoice goes by them, so the caller must report the new size before another
            // step can move on.
            settings_.WindowWidth = kWindowSizes[next].Width;
            settings_.WindowHeight = kWindowSizes[next].Height;
        }
        changed_ = true;
    } else if (row == kEdgesRow) {
        // Starts from the number of samples in effect for this renderer, which need not equal the
        // saved setting.
        const int now = settings_.Samples(softwareRenderer_);
        int at = 0;
        while (at < 2 && kSampleChoices[at] < now) ++at;
        // The loop stops at the first choice not below the current count, or at the last. From 4
        // samples (index 2), right wraps to 0 and left gives 2.
        settings_.Multisampling = kSampleChoices[(at + (direction > 0 ? 1 : 2)) % 3];
        changed_ = true;
    }
}

PauseMenu::Outcome PauseMenu::Choose(int row) {
    if (page_ == Page::Main) {
        if (row == 0) return Outcome::Resume;
        if (row == 1) {
            page_ = Page::Settings;
            focus_ = 0;
            notice_.clear();
        }
        if (row == 2) return Outcome::Quit;
        return Outcome::None;
    }
    // Choosing a list row moves it one step forward, wrapping at the end, so it can be worked
    // without left and right. Choosing a volume row does nothing.
    if (row == 2 || row == kEdgesRow) Step(row, 1);
    if (row >= kFirstKeyRow && row < kFirstKeyRow + kWalkDirections) {
        // The focus stays on this row, which is how Build knows where to highlight the prompt.
        page_ = Page::KeyWait;
        waitingFor_ = static_cast<WalkDirection>(row - kFirstKeyRow);
        notice_.clear();
    }
    if (row == kSettingsCount - 1) {
        page_ = Page::Main;
        // Row 1 of the main page is Settings, so the player lands where they left.
        focus_ = 1;
    }
    return Outcome::None;
}

PauseMenu::Outcome PauseMenu::Key(std::string_view name) {
    // Comes before the navigation keys: during the wait, arrows and Return are candidates for
    // walking and must not move the focus or choose a row.
    if (page_ == Page::KeyWait) {
        if (Is(name, "Escape")) {
            page_ = Page::Settings;
            notice_.clear();
        } else if (UsableWalkKey(name)) {
            SetWalkKey(waitingFor_, std::string(name));
            page_ = Page::Settings;
            notice_.clear();
        } else {
            // The page does not change, so the menu goes on waiting for another key or Escape.
            notice_ = "\"" + std::string(name) + "\" cannot walk; try another key";
        }
        return Outcome::None;
    }
    const int n = RowCount();
    // Adding n before subtracting keeps the remainder from going negative: on the settings page,
    // Up from row 0 gives (0 + 9 - 1) % 9 = 8, the Back row.
    if (Is(name, "Up")) focus_ = (focus_ + n - 1) % n;
    if (Is(name, "Down")) focus_ = (focus_ + 1) % n;
    // Has no effect on the main page, where Step returns at once.
    if (Is(name, "Left")) Step(focus_, -1);
    if (Is(name, "Right")) Step(focus_, 1);
    if (Is(name, "Return") || Is(name, "Keypad Enter") || Is(name, "Space")) return Choose(focus_);
    if (Is(name, "Escape")) {
        // Escape goes back one level at a time: from the settings to the main page, and from there
        // to the game.
        if (page_ == Page::Main) return Outcome::Resume;
        page_ = Page::Main;
        focus_ = 1;
    }
    return Outcome::None;
}

PauseMenu::Outcome PauseMenu::Tap(Vec2 at) {
    // A tap beside the panel resumes from whichever page is open, even during the wait for a key.
    if (!Panel().Contains(at)) return Outcome::Resume;
    if (page_ == Page::KeyWait) page_ = Page::Settings;  // a tap gives up waiting, then counts
    const std::vector<Row> rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const int row = static_cast<int>(i);
        // The step boxes lie inside the row's rectangle, so they are tested first; otherwise a tap
        // on the left arrow of a list row would count as choosing the row and step it forward. The
        // width test passes over rows that have no step boxes.
        if (r.Less.width > 0 && r.Less.Contains(at)) {
            focus_ = row;
            Step(row, -1);
            return Outcome::None;
        }
        if (r.More.width > 0 && r.More.Contains(at)) {
            focus_ = row;
            Step(row, 1);
            return Outcome::None;
        }
        if (r.Rect.Contains(at)) {
            focus_ = row;
            // On a list row, a tap between the step boxes therefore acts like the right arrow.
            return Choose(row);
        }
    }
    return Outcome::None;
}

void PauseMenu::Hover(Vec2 at) {
    // Moving the focus now would take the highlight off the row whose key is being chosen.
    if (page_ == Page::KeyWait) return;
    const std::vector<Row> rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Rect.Contains(at)) focus_ = static_cast<int>(i);
}

// ============================== layout ==============================

// Sizes below are for a 540 x 960 window and grow or shrink with the screen's shorter fit.
float PauseMenu::Scale() const {
    // A 1280 x 720 screen gives the smaller of 2.37 and 0.75, so 0.75. The limits stop the
    // shrinking at half size and the growth at three times.
    return std::clamp(std::min(static_cast<float>(width_) / 540.0f, static_cast<float>(height_) / 960.0f),
                      0.5f, 3.0f);
}

namespace {
// The heights and spacings shared by Panel, Rows and Build, already scaled. All three must use the
// same Scale, or the rows would not fit the panel.
struct Metrics {
    float row, gap, title, pad, notice;
};
Metrics Measure(float k) { return {62 * k, 10 * k, 96 * k, 22 * k, 44 * k}; }
}  // namespace

ScreenRect PauseMenu::Panel() const {
    const float k = Scale();
    const Metrics m = Measure(k);
    const int n = RowCount();
    const float w = std::min(static_cast<float>(width_) - 24 * k, 500 * k);
    // At scale 1 the settings page needs 44 + 96 + 558 + 80 + 44 = 822 pixels and the main page,
    // without the notice strip, 346.
    const float h = 2 * m.pad + m.title + static_cast<float>(n) * m.row + static_cast<float>(n - 1) * m.gap +
                    (page_ == Page::Main ? 0 : m.notice);
    return {(static_cast<float>(width_) - w) * 0.5f, (static_cast<float>(height_) - h) * 0.5f, w, h};
}

// A row's index in the result is the number that Step, Choose and focus_ use.
std::vector<PauseMenu::Row> PauseMenu::Rows() const {
    const float k = Scale();
    const Metrics m = Measure(k);
    const ScreenRect panel = Panel();
    std::vector<Row> rows;
    const int n = RowCount();
    rows.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Row r;
        // y grows upwards, so later rows get smaller values. At scale 1 on 540 x 960, the settings
        // page's row 0 has its top at 773 and row 1 at 701.
        const float top = panel.y + panel.height - m.pad - m.title - static_cast<float>(i) * (m.row + m.gap);
        r.Rect = {panel.x + m.pad, top - m.row, panel.width - 2 * m.pad, m.row};
        if (page_ == Page::Main) {
            r.Label = kMainRows[i];
        } else if (i < kFirstKeyRow || i == kEdgesRow) {
            r.Kind = i == 2 ? RowKind::Window : i == kEdgesRow ? RowKind::Edges : RowKind::Volume;
            const float step = m.row - 8 * k;
            r.More = {r.Rect.x + r.Rect.width - step - 4 * k, r.Rect.y + 4 * k, step, step};
            // Starts at the same 39% of the row where Build ends the label's box, so the two do
            // not overlap; change both together.
            r.Less = {r.Rect.x + r.Rect.width * 0.39f, r.More.y, step, step};
            if (i < 2) {
                r.Label = i == 0 ? "Music" : "Effects";
                const float v = i == 0 ? settings_.MusicVolume : settings_.EffectsVolume;
                // Rounded rather than truncated, so a stored float just under a tenth does not
                // show one percent too little.
                r.Value = std::to_string(std::lround(v * 100)) + "%";
            } else if (i == kEdgesRow) {
                r.Label = "Smoothing";
                const int samples = settings_.Samples(softwareRenderer_);
                r.Value = samples > 1 ? std::to_string(samples) + "\xc3\x97" : "Off";
            } else {
                r.Label = "Window";
                r.Value = settings_.Fullscreen
                              ? "Full screen"
                              : std::to_string(ShownWidth()) + " \xc3\x97 " + std::to_string(ShownHeight());
            }
        } else if (i < kFirstKeyRow + kWalkDirections) {
            r.Kind = RowKind::Key;
            const auto d = static_cast<WalkDirection>(i - kFirstKeyRow);
            r.Label = kWalkLabels[i - kFirstKeyRow];
            const std::string& key = settings_.WalkKey(d);
            // The key being replaced stays in the settings during the wait; only its text gives
            // way to the prompt.
            r.Value = page_ == Page::KeyWait && d == waitingFor_ ? "press a key"
                      : key.empty()                              ? "(none)"
                                                                 : key;
        } else {
            r.Label = "Back";
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

// Looks only at the rows of the page now open and ignores case; -1 means that page has no such
// label.
int PauseMenu::Find(std::string_view label) const {
    const std::vector<Row> rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (Is(rows[i].Label, label)) return static_cast<int>(i);
    return -1;
}

// ============================== drawing ==============================

void PauseMenu::Build(std::vector<HudShape>& out) const {
    const float k = Scale();
    const Metrics m = Measure(k);
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    // Shapes go from back to front: a dimming layer over the whole screen, the panel, the title,
    // then each row's box before its words.
    out.push_back(Box({0, 0, w, h}, {0.02f, 0.04f, 0.1f, 0.6f}));
    const ScreenRect panel = Panel();
    out.push_back(Box(panel, kPanel));
    HudShape title = Words({panel.x, panel.y + panel.height - m.pad - m.title, panel.width, m.title},
                           page_ == Page::Main ? "Paused" : "Settings", 54 * k, Color::White());
    title.Shadow = true;
    out.push_back(title);

    const float text = 30 * k;
    const std::vector<Row> rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const bool lit = static_cast<int>(i) == focus_;
        const Color ink = lit ? kDarkText : Color::White();
        out.push_back(Box(r.Rect, lit ? kLit : kRow));
        if (r.Kind == RowKind::Button) {
            out.push_back(Words(r.Rect, r.Label, text * 1.1f, ink));
            continue;
        }
        const ScreenRect label{r.Rect.x + 16 * k, r.Rect.y, r.Rect.width * 0.39f - 16 * k, r.Rect.height};
        out.push_back(Words(label, r.Label, text, ink, TextAlign::Left));
        if (r.Kind == RowKind::Key) {
            const ScreenRect key{r.Rect.x + r.Rect.width * 0.5f, r.Rect.y + 6 * k,
                                 r.Rect.width * 0.5f - 6 * k, r.Rect.height - 12 * k};
            out.push_back(Box(key, kStepBox));
            out.push_back(Words(key, r.Value, text, page_ == Page::KeyWait && lit ? kLit : Color::White()));
            continue;
        }
        const bool list = r.Kind == RowKind::Window || r.Kind == RowKind::Edges;
        out.push_back(Box(r.Less, kStepBox));
        out.push_back(Words(r.Less, list ? "<" : "-", text * 1.2f, Color::White()));
        out.push_back(Box(r.More, kStepBox));
        out.push_back(Words(r.More, list ? ">" : "+", text * 1.2f, Color::White()));
        // The value is centred in the space between the two step boxes, so its place does not
        // depend on the label.
        const float from = r.Less.x + r.Less.width;
        out.push_back(
            Words({from, r.Rect.y, r.More.x - from, r.Rect.height}, r.Value, text * (list ? 0.8f : 1), ink));
    }
    // Panel reserves the strip for the hint on the other pages only.
    if (page_ == Page::Main) return;
    std::string hint = notice_;
    // A notice about a refused key takes the place of the usual hint until it is cleared.
    if (hint.empty())
        hint = page_ == Page::KeyWait
                   ? std::string("Press the key to walk ") + ToString(waitingFor_) + " \xc2\xb7 Esc: keep it"
                   : "Enter: change \xc2\xb7 Esc: back";
    out.push_back(
        Words({panel.x, panel.y + m.pad * 0.5f, panel.width, m.notice}, hint, 22 * k, {0.85f, 0.9f, 1, 1}));
}

ScreenRect PauseMenu::PauseButton(int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The HUD's own reference scale, so the button sits just below the counters' bar.
    const float s = UiScaleFor(width, height);
    // Never under 44 pixels, so the button stays big enough to press in small windows. At a HUD
    // scale of 0.5 in a 540 x 960 window it is 60 pixels wide, with its corner at (468, 815).
    const float size = std::max(44.0f, 120 * s);
    return {w - 24 * s - size, h - 170 * s - size, size, size};
}

void PauseMenu::BuildPauseButton(int width, int height, std::vector<HudShape>& out) {
    // Takes its place from PauseButton, so a caller testing presses against that rectangle matches
    // what is drawn.
    const ScreenRect r = PauseButton(width, height);
    // All but opaque: the far plots' price tags pass under it.
    out.push_back(Box(r, {0.09f, 0.14f, 0.27f, 0.95f}));
    // The two bars are set off from the centre by 13% of the width. On a 60-pixel button each is 9
    // wide and 7.8 off centre, which leaves a gap of 6.6.
    const float barW = r.width * 0.15f, barH = r.height * 0.5f;
    const Vec2 c = r.Center();
    for (float side : {-1.0f, 1.0f})
        out.push_back(
            Box({c.x + side * r.width * 0.13f - barW * 0.5f, c.y - barH * 0.5f, barW, barH}, Color::White()));
}

}  // namespace bh
