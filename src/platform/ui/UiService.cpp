/*
 * Finds HUD objects by walking the scene from its roots and turns taps into button presses. A tap
 * goes from a viewport point to pixels, then through the draw list from the top down to the first
 * element that takes taps, and from there up to the button that owns it. Drawing and hit-testing
 * share that one list, so what is seen on top is also what gets tapped. Between pointer down and
 * pointer up the service remembers the button in a handle. BeginFrame has to run before the
 * frame's Label calls, because it empties their list.
 */
#include "platform/ui/UiService.h"

#include <algorithm>
#include <functional>

#include "platform/core/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Projection.h"

namespace bh {

namespace {

// Yields at least one part, so callers may use back(): "A/B" gives two, a name without a slash
// gives itself, and "A//B" keeps the empty middle part. The parts are views into the caller's text
// and must not outlive it.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (true) {
        size_t slash = path.find('/');
        parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// The object's own name is the path's last part and its ancestors carry the ones before.
bool EndsPath(const GameObject& o, const std::vector<std::string_view>& parts) {
    const GameObject* at = &o;
    // Counts down from the last part while climbing one parent at a time, so the named ancestors
    // must follow each other without gaps. A path longer than the chain of parents fails on the
    // null parent.
    for (size_t i = parts.size(); i-- > 0;) {
        if (!at || at->name() != parts[i]) return false;
        at = at->transform().parent();
    }
    return true;
}

// An enabled button takes taps even with no image or text of its own. Other objects need an
// enabled image or text marked as a raycast target.
bool TakesTaps(const GameObject& o) {
    if (auto* b = o.GetComponent<Button>(); b && b->isActiveAndEnabled()) return true;
    for (Image* i : o.GetComponents<Image>())
        if (i->RaycastTarget && i->isActiveAndEnabled()) return true;
    for (Text* t : o.GetComponents<Text>())
        if (t->RaycastTarget && t->isActiveAndEnabled()) return true;
    return false;
}

// Visits a parent before its children. Without includeInactive, an inactive object cuts off its
// whole subtree.
void PreOrder(GameObject& o, bool includeInactive, const std::function<void(GameObject&)>& fn) {
    if (!includeInactive && !o.activeInHierarchy()) return;
    fn(o);
    for (GameObject* c : o.transform().children()) PreOrder(*c, includeInactive, fn);
}

}  // namespace

const char* ToString(PressResult r) {
    switch (r) {
        case PressResult::Pressed:
            return "pressed";
        case PressResult::NotFound:
            return "no object of that name";
        case PressResult::Hidden:
            return "the object is hidden (inactive)";
        case PressResult::NotAButton:
            return "the object is not a button";
        case PressResult::NotInteractable:
            return "the button is disabled or not interactable";
        case PressResult::Missed:
            return "no HUD element there";
        case PressResult::Blocked:
            return "a HUD element that is not a button lies there";
    }
    return "";
}

// ============================== frame ==============================

void UiService::BeginFrame() {
    labels_.clear();
    // The fitted size starts at 0 x 0, so the first frame with a real screen size also lays out
    // the HUD.
    if (Camera::ScreenWidth() != fittedWidth_ || Camera::ScreenHeight() != fittedHeight_) Refit();
}

void UiService::FrameStep(float /*dt*/) {
    Input* in = scene_.FindService<Input>();
    if (!in) return;
    // Down is handled before up, so a press and release arriving in the same frame still count as
    // a tap. Going down beside every button stores null.
    if (in->GetPointerDown()) pointerButton_ = ButtonAt(ScreenToViewport(in->PointerDownPosition()));
    if (in->GetPointerUp()) {
        // The handle gives null if the button was destroyed while the pointer was held. It is
        // cleared on every release, so a drag that ends elsewhere leaves nothing behind.
        Button* b = pointerButton_.Get();
        pointerButton_ = nullptr;
        // A press counts when the pointer is let go over the button it went down on.
        if (b && ButtonAt(ScreenToViewport(in->PointerPosition())) == b) b->Press();
    }
}

void UiService::Refit() {
    // The size is noted so that BeginFrame does not refit again next frame. All canvases are
    // fitted before any Relayout, which works from the difference between a parent's old and new
    // size.
    fittedWidth_ = Camera::ScreenWidth();
    fittedHeight_ = Camera::ScreenHeight();
    for (GameObject* root : scene_.Roots())
        if (auto* c = root->GetComponent<Canvas>()) c->Fit();
    // Parents first, so each child sees its parent's new size; hidden ones too, so that they
    // show in the right place later.
    for (GameObject* root : scene_.Roots()) {
        if (!root->GetComponent<RectTransform>()) continue;
        PreOrder(*root, true, [](GameObject& o) {
            if (auto* rt = o.GetComponent<RectTransform>()) rt->Relayout();
        });
    }
}

// ============================== look-up ==============================

GameObject* UiService::FindObject(std::string_view nameOrPath, bool includeInactive) const {
    if (nameOrPath.empty()) return nullptr;
    const std::vector<std::string_view> parts = SplitPath(nameOrPath);
    // The first inactive match is only a fallback: an active match found later in the walk still
    // wins.
    GameObject* hidden = nullptr;
    // Scenario scripts poll labels every frame; a plain walk that stops at the first shown match
    // keeps that cheap in a level of thousands of objects.
    auto visit = [&](auto& self, GameObject& o) -> GameObject* {
        // The object's own name is compared first, so the climb through its parents runs only for
        // likely matches. Objects already marked for destruction are skipped.
        if (o.name() == parts.back() && !o.destroyPending() && EndsPath(o, parts)) {
            if (o.activeInHierarchy()) return &o;
            if (!hidden) hidden = &o;
        }
        for (GameObject* c : o.transform().children())
            if (GameObject* f = self(self, *c)) return f;
        return nullptr;
    };
    for (GameObject* root : scene_.Roots())
        if (GameObject* f = visit(visit, *root)) return f;
    return includeInactive ? hidden : nullptr;
}

Text* UiService::FindLabel(std::string_view nameOrPath) const {
    GameObject* o = FindObject(nameOrPath);
    if (!o) return nullptr;
    // A text on the object itself goes before any caption among its children.
    if (auto* t = o->GetComponent<Text>()) return t;
    return o->GetComponentInChildren<Text>();
}

std::optional<std::string> UiService::LabelText(std::string_view nameOrPath) const {
    if (Text* t = FindLabel(nameOrPath)) return t->Value;
    return std::nullopt;
}

Button* UiService::FindButton(std::string_view nameOrPath) const {
    GameObject* o = FindObject(nameOrPath);
    return o ? o->GetComponent<Button>() : nullptr;
}

// ============================== pressing ==============================

PressResult UiService::Press(std::string_view nameOrPath) {
    // Hidden objects are included so that Hidden can be told apart from NotFound. The checks run
    // in order, and the first that fails names the result.
    GameObject* o = FindObject(nameOrPath, true);
    if (!o) return PressResult::NotFound;
    if (!o->activeInHierarchy()) return PressResult::Hidden;
    Button* b = o->GetComponent<Button>();
    if (!b) return PressResult::NotAButton;
    return b->Press() ? PressResult::Pressed : PressResult::NotInteractable;
}

std::vector<GameObject*> UiService::DrawList() const {
    std::vector<std::pair<int, GameObject*>> roots;
    for (GameObject* r : scene_.Roots()) {
        if (!r->activeInHierarchy() || !r->GetComponent<RectTransform>()) continue;
        auto* c = r->GetComponent<Canvas>();
        roots.emplace_back(c && c->isActiveAndEnabled() ? c->SortOrder : 0, r);
    }
    // The sort has to be stable to keep creation order among equal sort orders: roots A, B, C with
    // orders 5, 0, 0 come out as B, C, A. A root with no canvas, or a disabled one, counts as 0.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<GameObject*> out;
    for (const auto& [order, root] : roots)
        PreOrder(*root, false, [&](GameObject& o) {
            // An object without a RectTransform is left out, but its children are still visited.
            if (o.GetComponent<RectTransform>()) out.push_back(&o);
        });
    return out;
}

GameObject* UiService::TopmostAtPixel(Vec2 pixel) const {
    std::vector<GameObject*> list = DrawList();
    // Walked backwards, because the last one drawn lies on top. The RectTransform needs no null
    // check here, since DrawList keeps only objects that have one.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        GameObject* o = *it;
        if (TakesTaps(*o) && o->GetComponent<RectTransform>()->screenRect().Contains(pixel)) return o;
    }
    return nullptr;
}

// Lets a tap on a caption or icon reach the button around it. Disabled buttons are passed over in
// favour of one further up. A button that is enabled but not interactable is still returned, so
// Tap reports NotInteractable instead of Blocked.
Button* UiService::OwningButton(GameObject* hit) const {
    for (GameObject* o = hit; o; o = o->transform().parent())
        if (auto* b = o->GetComponent<Button>(); b && b->isActiveAndEnabled()) return b;
    return nullptr;
}

GameObject* UiService::TopmostAt(Vec2 viewport) const { return TopmostAtPixel(ViewportToScreen(viewport)); }

Button* UiService::ButtonAt(Vec2 viewport) const { return OwningButton(TopmostAt(viewport)); }

// Presses at once, with no pointer down or up, and looks up the hit element separately so that an
// empty spot (Missed) differs from a covering panel (Blocked).
PressResult UiService::Tap(Vec2 viewport) {
    GameObject* hit = TopmostAt(viewport);
    if (!hit) return PressResult::Missed;
    Button* b = OwningButton(hit);
    if (!b) return PressResult::Blocked;
    return b->Press() ? PressResult::Pressed : PressResult::NotInteractable;
}

// ============================== immediate labels ==============================

void UiService::Label(ScreenRect rect, std::string value, Color tint, int fontSize) {
    // Each call adds an entry, even for the same text and place; they stay until the next
    // BeginFrame.
    labels_.push_back({rect, std::move(value), tint, fontSize});
}

}  // namespace bh
