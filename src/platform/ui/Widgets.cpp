/*
 * Lays out HUD rectangles for the current screen and runs what a button press triggers. A canvas
 * turns the pixel size into a root scale, so rectangles below it work in reference units while
 * their world positions are pixels. Each rectangle remembers its parent and that parent's size
 * from the last layout, and a relayout shifts it by its anchor's share of the change. Parents must
 * therefore be refitted before their children, and a wide-screen placement is applied last, over
 * the shifted position.
 */
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace bh {

bool WideScreen(int width, int height) { return width > height; }

// The smaller ratio wins so that neither axis overflows: 720 x 1280 gives min(0.667, 0.667), and a
// square 1440 x 1440, which counts as tall, gives min(1.333, 0.75) = 0.75.
float UiScaleFor(int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    if (WideScreen(width, height)) return std::min(w / kReferenceHeight, h / kReferenceWidth);
    return std::min(w / kReferenceWidth, h / kReferenceHeight);
}

float UiScale() { return UiScaleFor(Camera::ScreenWidth(), Camera::ScreenHeight()); }

Vec2 ReferenceSize() {
    if (WideScreen(Camera::ScreenWidth(), Camera::ScreenHeight())) return {kReferenceHeight, kReferenceWidth};
    return {kReferenceWidth, kReferenceHeight};
}

namespace {

// Exact comparison on purpose of both orientations: a frame already turned must be recognised to
// be turned back, while a 1080 x 2400 rectangle is left alone.
bool IsScreenFrame(Vec2 size) {
    return (size.x == kReferenceWidth && size.y == kReferenceHeight) ||
           (size.x == kReferenceHeight && size.y == kReferenceWidth);
}

}  // namespace

// ============================== RectTransform ==============================

RectTransform::RectTransform(const RectTransform& o)
    : Behaviour<RectTransform>(o), Anchor(o.Anchor), Pivot(o.Pivot), Size(o.Size) {}

// Looks at the direct parent only; a parent without a rectangle gives null even if an object
// further up has one.
RectTransform* RectTransform::parentRect() const {
    GameObject* p = transform().parent();
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

Vec2 RectTransform::AnchoredPosition() const {
    Vec3 local = transform().localPosition();
    const RectTransform* p = parentRect();
    if (!p) return {local.x, local.y};
    // Local positions count from the parent's pivot. With a 1080-wide parent, pivot 0.5 and anchor
    // 1, the anchor lies at 540, so local x 500 reads as -40.
    return {local.x - (Anchor.x - p->Pivot.x) * p->Size.x, local.y - (Anchor.y - p->Pivot.y) * p->Size.y};
}

void RectTransform::SetAnchoredPosition(Vec2 offset) {
    Vec3 local = transform().localPosition();
    const RectTransform* p = parentRect();
    Vec2 base = p ? Vec2{(Anchor.x - p->Pivot.x) * p->Size.x, (Anchor.y - p->Pivot.y) * p->Size.y} : Vec2{};
    transform().SetLocalPosition({base.x + offset.x, base.y + offset.y, local.z});
}

ScreenRect RectTransform::screenRect() const {
    Vec3 pos = transform().position();
    Vec3 scale = transform().lossyScale();
    // The absolute scale keeps width and height positive for a mirrored object, as Contains needs.
    // Rotation is not considered.
    float w = Size.x * std::fabs(scale.x);
    float h = Size.y * std::fabs(scale.y);
    return {pos.x - Pivot.x * w, pos.y - Pivot.y * h, w, h};
}

Vec2 RectTransform::screenPosition() const {
    Vec3 p = transform().position();
    return {p.x, p.y};
}

void RectTransform::SetScreenPosition(Vec2 pixels) {
    Vec3 p = transform().position();
    transform().SetPosition({pixels.x, pixels.y, p.z});
}

Vec2 RectTransform::MadeSize() const {
    if (!madeSizeKnown_) {
        madeSize_ = Size;
        madeSizeKnown_ = true;
    }
    return madeSize_;
}

void RectTransform::FirstLayout() {
    if (laidOut_) return;
    laidOut_ = true;
    // Records the size before Relayout can turn a screen frame; children laid out later still need
    // the original.
    MadeSize();
    // A rectangle of the level is placed for its parent as made; one placed in code, for the
    // parent as it is.
    RectTransform* p = parentRect();
    laidOutIn_ = p;
    laidOutParentSize_ = p ? (placeOnAwake_ ? p->Size : p->MadeSize()) : Vec2{};
}

void RectTransform::Awake() {
    // Must come before placeOnAwake_ is cleared, since FirstLayout reads it to choose the parent
    // size.
    FirstLayout();
    if (placeOnAwake_) {
        placeOnAwake_ = false;
        SetAnchoredPosition(initialOffset_);
    }
}

void RectTransform::Relayout() {
    FirstLayout();
    RectTransform* p = parentRect();
    // After a change of parent the old size means nothing, so the position stays and only the
    // baseline is renewed.
    if (p && laidOutIn_ == p && !(laidOutParentSize_ == p->Size)) {
        Vec2 grow = p->Size - laidOutParentSize_;
        Vec3 local = transform().localPosition();
        // Parent width 1080 to 1920 with pivot 0.5 and anchor 1 moves x by 0.5 * 840 = 420; an
        // anchor on the pivot moves nothing.
        transform().SetLocalPosition({local.x + (Anchor.x - p->Pivot.x) * grow.x,
                                      local.y + (Anchor.y - p->Pivot.y) * grow.y, local.z});
    }
    laidOutIn_ = p;
    laidOutParentSize_ = p ? p->Size : Vec2{};
    if (IsScreenFrame(Size)) Size = ReferenceSize();
    if (auto* wide = gameObject().GetComponent<WideLayout>())
        wide->Apply(WideScreen(Camera::ScreenWidth(), Camera::ScreenHeight()));
}

// ============================== WideLayout ==============================

void WideLayout::Apply(bool wide) {
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    // First applied just after its rectangle's first layout: where it stands is the tall place.
    if (!captured_) {
        tallOffset_ = rt->AnchoredPosition();
        tallScale_ = transform().localScale();
        captured_ = true;
    }
    // Both values start from the captured ones, so repeated calls do not compound the scale.
    rt->SetAnchoredPosition(wide ? Offset : tallOffset_);
    transform().SetLocalScale(wide ? Vec3{tallScale_.x * Scale, tallScale_.y * Scale, tallScale_.z}
                                   : tallScale_);
}

// ============================== Canvas ==============================

void Canvas::Awake() { Fit(); }

void Canvas::Fit() {
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) rt = &gameObject().AddComponent<RectTransform>();
    float s = UiScale();
    float w = static_cast<float>(Camera::ScreenWidth());
    float h = static_cast<float>(Camera::ScreenHeight());
    rt->Anchor = {0.5f, 0.5f};
    rt->Pivot = {0.5f, 0.5f};
    // Dividing by the scale makes the canvas cover the screen exactly: 1440 x 1440 at 0.75 is 1920
    // x 1920 units.
    rt->Size = {w / s, h / s};
    transform().SetPosition({w * 0.5f, h * 0.5f, 0});
    transform().SetRotation(Quat::Identity());
    transform().SetLocalScale({s, s, 1});
}

// ============================== Image ==============================

void Image::SetFillAmount(float amount) { FillAmount = std::isfinite(amount) ? Clamp01(amount) : 0.0f; }
// Checked again on reading because the public field can be set without SetFillAmount; infinity
// also reads as 0.
float Image::fillAmount() const { return std::isfinite(FillAmount) ? Clamp01(FillAmount) : 0.0f; }

// ============================== Button ==============================

bool Button::CanPress() const { return Interactable && isActiveAndEnabled(); }

bool Button::Press() {
    if (!CanPress()) return false;
    // Counted before anything runs, so the operation and listeners already see this press, and a
    // missing target still counts.
    ++presses_;
    if (!Operation.empty()) {
        if (Component* target = Target.Get()) {
            target->CallByName(Operation);
        } else {
            const std::string& name = gameObject().name();
            log::Once("button-target:" + name + ":" + Operation, log::Level::Warning,
                      "button \"" + name + "\": the target of its operation \"" + Operation +
                          "\" is missing or gone; the press did nothing");
        }
    }
    // A listener may add or remove listeners; run the ones present at the press.
    std::vector<std::function<void()>> run = listeners_;
    for (auto& fn : run)
        if (fn) fn();
    return true;
}

}  // namespace bh
