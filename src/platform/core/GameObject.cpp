/*
 * Keeps each object's local placement and parent links, and composes world placement by walking up
 * the parents on each request, so no cached world value can go stale. World setters convert
 * through the parent and end in the local setters, which bump the version and list a watched
 * transform as moved. Changes of parent, name, tag, active state or components are passed on to
 * the scene.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Scene.h"

namespace bh {

// ---- Transform ----

Vec3 Transform::position() const {
    Vec3 p = localPosition_;
    for (const GameObject* o = parent_; o; o = o->transform_.parent_) {
        const Transform& t = o->transform_;
        // Each parent applies scale, then rotation, then its offset: a local (1, 0, 0) under an
        // unrotated parent at (5, 0, 0) with scale 2 gives (7, 0, 0).
        p = t.localPosition_ + t.localRotation_ * Scale(t.localScale_, p);
    }
    return p;
}

Quat Transform::rotation() const {
    Quat q = localRotation_;
    for (const GameObject* o = parent_; o; o = o->transform_.parent_) q = o->transform_.localRotation_ * q;
    return q;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (const GameObject* o = parent_; o; o = o->transform_.parent_) s = Scale(o->transform_.localScale_, s);
    return s;
}

// Divides per component, giving 0 where the divisor is almost zero, so a flattened parent yields
// no infinities.
static Vec3 SafeDiv(Vec3 a, Vec3 b) {
    auto d = [](float x, float y) { return std::fabs(y) > 1e-12f ? x / y : 0.0f; };
    return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}

void Transform::SetPosition(Vec3 p) {
    if (!parent_) {
        SetLocalPosition(p);
        return;
    }
    SetLocalPosition(parent_->transform_.InverseTransformPoint(p));
}

void Transform::SetRotation(Quat q) {
    if (!parent_) {
        SetLocalRotation(q);
        return;
    }
    SetLocalRotation(parent_->transform_.rotation().Inverse() * q);
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    return position() + rotation() * Scale(lossyScale(), local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    return SafeDiv(rotation().Inverse() * (world - position()), lossyScale());
}

void Transform::LookAt(Vec3 worldPoint, Vec3 up) {
    Vec3 dir = worldPoint - position();
    // A target at the object's own position gives no direction, so the rotation stays as it was.
    if (dir.SqrLength() < 1e-12f) return;
    SetRotation(Quat::LookRotation(dir, up));
}

void Transform::SetParent(GameObject* parent, bool keepWorld) {
    if (parent == parent_) return;
    // Refuse cycles: an object cannot go under its own descendant.
    for (GameObject* p = parent; p; p = p->transform_.parent_)
        if (p == &owner_) return;
    // The world pose is read before the links change, because it is composed through the current
    // parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    GameObject* old = parent_;
    if (old) {
        auto& c = old->transform_.children_;
        c.erase(std::find(c.begin(), c.end(), &owner_));
    }
    parent_ = parent;
    if (parent) parent->transform_.children_.push_back(&owner_);
    // Keeps the rule that everything above a watched transform is watched; the early stop in Watch
    // depends on it.
    if (watched_ && parent) parent->transform_.Watch();
    if (keepWorld) {
        SetPosition(wp);
        SetRotation(wr);
        // World scale 2 under a parent of scale 4 becomes local 0.5.
        localScale_ = parent ? SafeDiv(ws, parent->transform_.lossyScale()) : ws;
    }
    // Needed even when the local values are kept, since a new parent can still move the object in
    // the world.
    Touch();
    owner_.scene().OnParentChanged(owner_, old);
}

void Transform::Watch() {
    // Everything above a watched transform is watched: stop at the first that already is.
    for (Transform* t = this; t && !t->watched_; t = t->parent_ ? &t->parent_->transform_ : nullptr)
        t->watched_ = true;
}

// Touch calls this only while `listed_` is false, so a transform is not listed twice.
void Transform::NoteMoved() {
    listed_ = true;
    owner_.scene().moved_.push_back(this);
}

size_t Transform::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->transform_.children_ : owner_.scene().Roots();
    return static_cast<size_t>(std::find(list.begin(), list.end(), &owner_) - list.begin());
}

// Takes one name per level, and the first child of that name wins, with no return to a later
// namesake. An empty path or a trailing slash ends in null.
GameObject* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        GameObject* next = nullptr;
        for (GameObject* c : at->children_)
            if (c->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        if (slash == std::string_view::npos) return next;
        at = &next->transform_;
        path.remove_prefix(slash + 1);
    }
    return nullptr;
}

bool Transform::IsChildOf(const GameObject& ancestor) const {
    for (const GameObject* o = &owner_; o; o = o->transform_.parent_)
        if (o == &ancestor) return true;
    return false;
}

// ---- GameObject ----

GameObject::GameObject(Scene& scene, std::string name) : scene_(scene), name_(std::move(name)) {}

GameObject::~GameObject() {
    // The scene's moved list holds raw pointers, so this transform must leave it before it dies.
    if (transform_.listed_) scene_.ForgetMoved(transform_);
}

void GameObject::SetName(std::string name) {
    if (name == name_) return;
    // The object leaves the scene's indices under its old name before the name changes.
    scene_.Unindex(*this);
    name_ = std::move(name);
    scene_.Index(*this);
}

void GameObject::SetTag(std::string tag) {
    if (tag == tag_) return;
    scene_.Unindex(*this);
    tag_ = std::move(tag);
    scene_.Index(*this);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    activeSelf_ = active;
    scene_.RefreshActive(*this);
}

void GameObject::Attach(std::unique_ptr<Component> c) { scene_.AttachComponent(*this, std::move(c)); }

}  // namespace bh
