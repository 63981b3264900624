/*
 * Events go first to the open menu, then to whatever ends the pause, and only then to the Input
 * service and the sticks. Both pause reasons, the player's and lost focus, change through SetPause
 * alone, which opens the menu, lets the controls go and tells the scene. The menu answers with an
 * Outcome, which Act turns into a resume or a request to quit. FeedStick runs once a frame after
 * the events, since it combines the state they left.
 */
#include "platform/app/Controls.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/Projection.h"
#include "platform/ui/UiService.h"

namespace bh {

namespace {
bool Is(std::string_view name, std::string_view want) {
    if (name.size() != want.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) !=
            std::tolower(static_cast<unsigned char>(want[i])))
            return false;
    return true;
}
}  // namespace

void Controls::PointerDown(Vec2 at) {
    if (menuOpen()) {
        swallowRelease_ = true;
        Act(menu_->Tap(at));
        return;
    }
    if (paused()) {
        // Clears both reasons, so the click also ends a pause for lost focus.
        SetPause(false, false);  // a click anywhere plays on
        swallowRelease_ = true;
        return;
    }
    if (pauseButton_.width > 0 && pauseButton_.Contains(at)) {
        SetPause(true, pausedByFocus_);
        // Set after SetPause, because entering a pause runs LetGo, which clears this flag.
        swallowRelease_ = true;
        return;
    }
    input_.FeedPointer(true, at);
    if (!ui_.TopmostAt(ScreenToViewport(at))) touch_.Press(at);
}

void Controls::PointerMove(Vec2 to) {
    if (menuOpen()) menu_->Hover(to);
    input_.FeedPointerMove(to);
    touch_.Drag(to);
}

void Controls::PointerUp(Vec2 at) {
    if (swallowRelease_) {
        swallowRelease_ = false;
        return;
    }
    input_.FeedPointer(false, at);
    touch_.Release();
}

void Controls::Key(std::string_view name, bool down) {
    if (menuOpen()) {
        // Releases are dropped here; LetGo already released the held keys when the pause began.
        if (down) Act(menu_->Key(name));
        return;
    }
    if (Is(name, "Escape")) {
        if (down) SetPause(!paused(), false);
        return;
    }
    if (paused()) return;
    keys_.Key(name, down);
    input_.FeedKey(name, down);
    if (down && (Is(name, "Return") || Is(name, "Keypad Enter"))) PressTopButton();
}

void Controls::Focus(bool gained) {
    if (gained)
        SetPause(pausedByKey_, false);
    else
        SetPause(pausedByKey_, true);
}

void Controls::PadPress(PadButton button) {
    if (menuOpen() && button != PadButton::Start) {
        // Indexed by PadButton's value, so the order must match the enum: A is 1 and becomes
        // "Return", B is 2 and becomes "Escape". Start never gets here.
        static constexpr std::string_view kAsKeys[] = {"", "Return", "Escape", "Up", "Down", "Left", "Right"};
        Act(menu_->Key(kAsKeys[static_cast<int>(button)]));
        return;
    }
    if (button == PadButton::Start) SetPause(!paused(), false);
    if (button == PadButton::A && !paused()) PressTopButton();
}

void Controls::SetPad(Vec2 axes) {
    pad_ = axes;
    const float ax = std::fabs(axes.x), ay = std::fabs(axes.y);
    // Two thresholds keep a wavering stick from stepping twice: a push to 0.7 steps once, easing
    // to 0.5 changes nothing, and only below 0.3 is the next step armed.
    if (std::max(ax, ay) < 0.3f) stickStepped_ = false;
    if (!menuOpen() || stickStepped_ || std::max(ax, ay) < 0.6f) return;
    stickStepped_ = true;
    Act(menu_->Key(ax > ay ? (axes.x > 0 ? "Right" : "Left") : (axes.y > 0 ? "Up" : "Down")));
}

void Controls::FeedStick() {
    if (paused()) {
        input_.ReleaseStick();
        return;
    }
    Vec2 s = CombineSticks(touch_.Axes(), keys_.Axes(), pad_);
    input_.FeedStick(s.x, s.y);
}

void Controls::LetGo() {
    input_.ReleaseAll();
    keys_.ReleaseAll();
    touch_.Release();
    swallowRelease_ = false;
}

void Controls::Act(PauseMenu::Outcome o) {
    // Only the player's reason is cleared; a window still without focus stays paused.
    if (o == PauseMenu::Outcome::Resume) SetPause(false, pausedByFocus_);
    if (o == PauseMenu::Outcome::Quit) quit_ = true;
}

void Controls::SetPause(bool byKey, bool byFocus) {
    // Only a fresh pause by the player opens the menu, so losing or regaining focus while it is
    // open keeps its page.
    if (menu_ && byKey && !pausedByKey_) menu_->Open();
    const bool was = paused();
    pausedByKey_ = byKey;
    pausedByFocus_ = byFocus;
    // The scene hears only a change of the combined state, not one reason being added to another.
    if (paused() == was) return;
    if (paused()) LetGo();
    scene_.SendApplicationPause(paused());
}

void Controls::PressTopButton() {
    std::vector<GameObject*> list = ui_.DrawList();
    // The list is walked backwards, so the element drawn last comes first, and one press reaches
    // at most one button.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (auto* b = (*it)->GetComponent<Button>(); b && b->CanPress()) {
            b->Press();
            return;
        }
}

}  // namespace bh
