#pragma once
// Scene objects and their transforms.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace bh {

class GameObject;

// Placement of a scene object: local position, rotation and scale relative to the parent,
// ordered children. World placement is composed from the parents on demand.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        Touch();
    }
    void SetLocalRotation(Quat q) {
        localRotation_ = q.Normalized();
        Touch();
    }
    void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        Touch();
    }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
    void SetPositionAndRotation(Vec3 p, Quat q) {
        SetPosition(p);
        SetRotation(q);
    }

    Vec3 forward() const { return rotation() * Vec3::Forward(); }
    Vec3 right() const { return rotation() * Vec3::Right(); }
    Vec3 up() const { return rotation() * Vec3::Up(); }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return rotation().Inverse() * world; }
    void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }
    // Multiplying on the right applies the new turn first, so it goes around the object's own
    // axes: after a yaw of 90 degrees, a pitch turns around the object's right, not the world's.
    // Translate, by contrast, takes a world offset.
    void Rotate(Vec3 eulerDegrees) { SetLocalRotation(localRotation_ * Quat::Euler(eulerDegrees)); }
    void LookAt(Vec3 worldPoint, Vec3 up = Vec3::Up());

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    // keepWorld: the object stays where it is in the world; otherwise its local values are kept.
    void SetParent(GameObject* parent, bool keepWorld = true);
    size_t childCount() const { return children_.size(); }
    // Not range-checked: i must be below childCount().
    GameObject& GetChild(size_t i) const { return *children_[i]; }
    const std::vector<GameObject*>& children() const { return children_; }
    size_t GetSiblingIndex() const;
    // Descendant by name or by a path of names ("Model/Arm").
    GameObject* Find(std::string_view path) const;
    bool IsChildOf(const GameObject& ancestor) const;

    // Bumped on every change of this transform's local values (physics syncing reads it).
    uint32_t version() const { return version_; }
    // Something follows this transform's world pose (physics): from now on a change of it or of
    // an object above it is listed in the scene's moved transforms until they are taken.
    void Watch();
    bool watched() const { return watched_; }

  private:
    friend class Scene;
    friend class GameObject;
    void Touch() {
        ++version_;
        if (watched_ && !listed_) NoteMoved();
    }
    void NoteMoved();

    GameObject& owner_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    uint32_t version_ = 0;
    bool watched_ = false;  // this transform or one below it is watched (see Watch)
    bool listed_ = false;   // in the scene's moved transforms
};

class GameObject : public Object {
  public:
    GameObject(Scene& scene, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;

    Scene& scene() const { return scene_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void SetName(std::string name);
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    // True between a call to Destroy and the end of the frame that carries it out.
    bool destroyPending() const { return destroyPending_; }

    // Components.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        // Taken before the move, because c is empty once Attach has the ownership.
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        // The first match in attach order wins, and a class derived from T matches too.
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) {
        // An inactive object ends its branch, since nothing below it can be active either.
        // Otherwise the search is depth first: this object, then the whole subtree of the first
        // child before the second.
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (GameObject* child : transform_.children_)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() {
        // Starts at this object itself and does not look at activity, so a component on an
        // inactive ancestor is found too.
        for (GameObject* o = this; o; o = o->transform_.parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (GameObject* child : transform_.children_) child->CollectInChildren(out, includeInactive);
    }
    void Attach(std::unique_ptr<Component> c);

    Scene& scene_;
    Transform transform_{*this};
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    bool destroyed_ = false;  // being torn down: lifecycle calls are over
    std::vector<std::unique_ptr<Component>> components_;
    size_t sceneIndex_ = 0;
    size_t nameSlot_ = 0, tagSlot_ = 0;  // places in the scene's name and tag indices
};

}  // namespace bh
