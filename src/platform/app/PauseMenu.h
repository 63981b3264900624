#pragma once
// The pause menu of the windowed game: what it shows, where, and what the player's keys, taps
// and gamepad do to it. It draws nothing itself: Build() lists HUD shapes for the front-end, so
// the whole menu is tested headless.
//
//   main       Resume · Settings · Quit
//   settings   Music and Effects volume (steps of a tenth), Window (a list of sizes and the full
//              screen), the four walk keys, Smoothing (multisampled edges: off, 2x, 4x), Back
//   key wait   the next key pressed walks that way (Escape gives up); a key another way
//              already uses swaps with it
//
// Keys by the window's names: Up and Down move between rows, Left and Right change a value,
// Return (or Space) chooses, Escape goes back a page and, from the main page, resumes. A tap
// chooses the row under it (the "-" and "+" ends of a value step it); a tap off the panel
// resumes. A gamepad sends its d-pad as the arrows, A as Return and B as Escape.
//
// Screen points are pixels from the bottom-left corner; the layout is the one of the screen size
// last given to SetScreen, large enough to read from 540 x 960 to a desktop screen.

#include <string>
#include <string_view>
#include <vector>

#include "platform/app/Settings.h"
#include "platform/core/Math.h"
#include "platform/ui/HudDraw.h"

namespace bh {

class PauseMenu {
  public:
    enum class Page { Main, Settings, KeyWait };
    enum class Outcome { None, Resume, Quit };
    enum class RowKind { Button, Volume, Window, Edges, Key };

    explicit PauseMenu(Settings settings = {}) : settings_(std::move(settings)) {}

    // Shows the main page with Resume chosen.
    void Open();
    void SetScreen(int width, int height);
    // The window's size as it is now (in the settings' units), which the Window row shows: a run's
    // --window, or a window the player resized, may differ from the size the file asks for.
    void SetWindowSize(int width, int height);

    Outcome Key(std::string_view name);
    Outcome Tap(Vec2 at);
    void Hover(Vec2 at);  // the row under the pointer becomes the chosen one

    Page page() const { return page_; }
    int focus() const { return focus_; }
    const Settings& settings() const { return settings_; }
    void SetSettings(Settings settings) { settings_ = std::move(settings); }
    // Whether the game draws in software, which decides the smooth edges a default means.
    void SetSoftwareRenderer(bool software) { softwareRenderer_ = software; }
    // Whether the settings changed since the last call (the front-end applies and saves them).
    bool TakeChange();

    // A row of the shown page as it is laid out now. `Less` and `More`: the ends that step a
    // value (empty for other rows).
    struct Row {
        RowKind Kind = RowKind::Button;
        std::string Label, Value;
        ScreenRect Rect, Less, More;
    };
    std::vector<Row> Rows() const;
    ScreenRect Panel() const;
    // The row labelled so on the shown page; -1 when there is none.
    int Find(std::string_view label) const;

    // The dimmed screen, the panel and its rows, the chosen one lit.
    void Build(std::vector<HudShape>& out) const;

    // The on-screen button that opens the menu (top right, below the counters), and its look.
    static ScreenRect PauseButton(int width, int height);
    static void BuildPauseButton(int width, int height, std::vector<HudShape>& out);

    // The window sizes the menu offers, then the full screen.
    static constexpr int kWindowChoices = 5;

  private:
    int RowCount() const;
    float Scale() const;
    Outcome Choose(int row);
    void Step(int row, int direction);
    void SetWalkKey(WalkDirection d, const std::string& key);
    int WindowChoice() const;
    int ShownWidth() const;  // the window's size as the Window row shows it
    int ShownHeight() const;

    Settings settings_;
    Page page_ = Page::Main;
    int focus_ = 0;
    WalkDirection waitingFor_ = WalkDirection::Up;
    std::string notice_;  // one line under the rows: why a key was not taken
    bool changed_ = false;
    bool softwareRenderer_ = false;
    int width_ = 540, height_ = 960;
    int windowWidth_ = 0, windowHeight_ = 0;  // 0: not told, the settings' size
};

}  // namespace bh
