/*
 * Keeps the table of component types by name and fills it with the engine's own. Register, in the
 * header, builds a ComponentType and hands it to Add; after that SetRange and SetContentPath
 * attach limits to its fields, so a type has to be registered before its limits are declared. The
 * content loader looks a type up with Find, creates and fills components through its function
 * pointers, and checks values against `ranges` and `contentPaths`. Mistakes in these declarations
 * throw std::logic_error.
 */
#include "platform/content/ComponentRegistry.h"

#include <algorithm>
#include <stdexcept>

#include "platform/anim/LimbPose.h"
#include "platform/audio/Audio.h"
#include "platform/core/Camera.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavObstacle.h"
#include "platform/nav/NavSurface.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Effects.h"
#include "platform/render/FollowCamera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/ui/FloatingText.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/WorldTag.h"

namespace bh {

void ComponentRegistry::Add(ComponentType type) {
    // Copied first because `type` is moved into the map in the next statement, while the name is
    // still needed as the key and for the error text.
    std::string name = type.name;
    // emplace leaves an existing entry untouched and reports false, so the first registration
    // survives a second attempt under its name.
    if (!types_.emplace(name, std::move(type)).second)
        throw std::logic_error("component type \"" + name + "\" is registered twice");
}

// Null for an unknown name. The pointer stays good while the registry lives, also when more types
// are added, because std::map does not move its entries.
const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second;
}

// Checks type, field and bounds before it stores anything, so a misspelled name fails when the
// range is declared and not when a file is loaded.
void ComponentRegistry::SetRange(std::string_view type, std::string_view field, double lo, double hi) {
    auto it = types_.find(type);
    if (it == types_.end())
        throw std::logic_error("component type \"" + std::string(type) + "\" is not registered");
    const auto& numeric = it->second.numericFields;
    if (std::find(numeric.begin(), numeric.end(), field) == numeric.end())
        throw std::logic_error(std::string(type) + "." + std::string(field) + " is not a numeric field");
    // Written as !(lo <= hi) so that a NaN bound is refused as well; lo == hi is allowed and
    // permits a single value.
    if (!(lo <= hi)) throw std::logic_error(std::string(type) + "." + std::string(field) + ": empty range");
    // A later call for the same field replaces the earlier range.
    it->second.ranges[std::string(field)] = {lo, hi};
}

// Follows the same steps as SetRange, but against textFields. It records the field's name and
// nothing else; the path itself is tested when a file sets the field.
void ComponentRegistry::SetContentPath(std::string_view type, std::string_view field) {
    auto it = types_.find(type);
    if (it == types_.end())
        throw std::logic_error("component type \"" + std::string(type) + "\" is not registered");
    const auto& text = it->second.textFields;
    if (std::find(text.begin(), text.end(), field) == text.end())
        throw std::logic_error(std::string(type) + "." + std::string(field) + " is not a text field");
    // Calling this twice adds the name twice, which changes nothing for the loader: it merely asks
    // whether the name is in the list.
    it->second.contentPaths.emplace_back(field);
}

void ComponentRegistry::SetRanges(std::initializer_list<FieldRange> rows) {
    // Rows are applied in turn, so a faulty row throws with the rows before it already in place.
    for (const FieldRange& r : rows) SetRange(r.type, r.field, r.lo, r.hi);
}

std::vector<std::string> ComponentRegistry::UnrangedFields() const {
    std::vector<std::string> out;
    // Types come in name order, since the map is sorted, and the fields of a type in the order of
    // its table. An entry reads like "Camera.FarClip".
    for (const auto& [name, type] : types_)
        for (const std::string& f : type.numericFields)
            if (!type.ranges.count(f)) out.push_back(name + "." + f);
    return out;
}

std::vector<const ComponentType*> ComponentRegistry::Types() const {
    std::vector<const ComponentType*> out;
    // Points at the map's own entries, so the result must not outlive the registry.
    for (const auto& [name, type] : types_) out.push_back(&type);
    return out;
}

// Registers the types first and declares their limits afterwards, because SetRanges and
// SetContentPath look the names up. The name given here is what content files write as "type", so
// renaming one breaks the files that use it. Calling this twice on one registry throws at the
// first type.
void RegisterEngineComponents(ComponentRegistry& registry) {
    registry.Register<Camera>("Camera");
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<Outline>("Outline");
    registry.Register<FollowCamera>("FollowCamera");
    registry.Register<LimbPose>("LimbPose");
    registry.Register<ParticleEffect>("ParticleEffect");
    // the HUD
    registry.Register<Canvas>("Canvas");
    registry.Register<RectTransform>("RectTransform");
    registry.Register<WideLayout>("WideLayout");
    registry.Register<Text>("Text");
    registry.Register<Image>("Image");
    registry.Register<Button>("Button");
    registry.Register<FloatingText>("FloatingText");
    registry.Register<WorldTag>("WorldTag");
    registry.Register<TagClearance>("TagClearance");
    // sound
    registry.Register<AudioSource>("AudioSource");
    // physics
    registry.Register<Rigidbody>("Rigidbody");
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<CapsuleCollider>("CapsuleCollider");
    // navigation
    registry.Register<NavSurface>("NavSurface");
    registry.Register<NavObstacle>("NavObstacle");
    registry.Register<NavAgent>("NavAgent");

    // What each number may be (content/README.md lists them with the fields). Lengths and
    // positions stay within a world of some kilometres; sizes and times are never negative.
    constexpr double kFar = 100'000;  // positions and offsets, units
    constexpr double kBig = 10'000;   // sizes, units
    // Both bounds belong to the range. A type or field name here that does not match the
    // registered table throws at start-up, so renaming a field means changing its row too.
    registry.SetRanges({
        {"Camera", "FieldOfView", 1, 179},
        {"Camera", "NearClip", 0.001, kFar},
        {"Camera", "FarClip", 0.001, 1'000'000},
        {"Camera", "CullingMask", -2147483648.0, 2147483647.0},  // a bit per layer: any pattern
        {"MeshRenderer", "Shape", 0, 5},
        {"MeshRenderer", "Size", 0, kBig},
        {"Outline", "Mode", 0, 2},
        {"Outline", "OutlineWidth", 0, 100},
        {"FollowCamera", "Offset", -kBig, kBig},
        {"FollowCamera", "Smoothing", 0, 1000},
        {"LimbPose", "Stride", 0, 90},
        {"LimbPose", "StepLength", 0, 100},
        {"LimbPose", "WalkSpeed", 0, 1000},
        {"LimbPose", "SwingImpact", 0, 60},
        {"LimbPose", "SwingLength", 0, 60},
        {"LimbPose", "FallTime", 0, 60},
        {"ParticleEffect", "StartSize", 0, kBig},
        {"ParticleEffect", "StartSpeed", 0, kBig},
        {"ParticleEffect", "Lifetime", 0, 3600},
        {"ParticleEffect", "Duration", 0, 3600},
        {"ParticleEffect", "Count", 0, 1000},
        {"ParticleEffect", "SpreadAngle", 0, 180},
        {"ParticleEffect", "Gravity", -kBig, kBig},
        {"Canvas", "SortOrder", -32768, 32767},
        {"RectTransform", "Anchor", -10, 10},
        {"RectTransform", "Pivot", -10, 10},
        {"RectTransform", "Size", 0, kFar},
        {"WideLayout", "Offset", -kFar, kFar},
        {"WideLayout", "Scale", 0.1, 10},
        {"Text", "FontSize", 1, 1000},
        {"Text", "Alignment", 0, 2},
        {"Image", "Fill", 0, 3},
        {"Image", "FillAmount", 0, 1},
        {"FloatingText", "Lifetime", 0, 3600},
        {"FloatingText", "RiseSpeed", -kBig, kBig},
        {"FloatingText", "FadeStart", 0, 1},
        {"WorldTag", "MinPixelSize", 0, 1000},
        {"WorldTag", "FillAmount", 0, 1},
        {"TagClearance", "Offset", -kBig, kBig},
        {"TagClearance", "Radius", 0, 1000},
        {"TagClearance", "TagOpacity", 0, 1},
        {"AudioSource", "Volume", 0, 1},
        {"Rigidbody", "Mass", 0.001, 1'000'000},
        {"Rigidbody", "Drag", 0, 1000},
        {"Rigidbody", "AngularDrag", 0, 1000},
        {"Rigidbody", "Constraints", 0, 126},
        {"BoxCollider", "Center", -kBig, kBig},
        {"BoxCollider", "Size", 0, kBig},
        {"SphereCollider", "Center", -kBig, kBig},
        {"SphereCollider", "Radius", 0, kBig},
        {"CapsuleCollider", "Center", -kBig, kBig},
        {"CapsuleCollider", "Radius", 0, kBig},
        {"CapsuleCollider", "Height", 0, kBig},
        {"CapsuleCollider", "Direction", 0, 2},
        {"NavSurface", "Size", 0, kBig},
        {"NavSurface", "Center", -kBig, kBig},
        {"NavObstacle", "Size", 0, kBig},
        {"NavObstacle", "Center", -kBig, kBig},
        {"NavAgent", "Speed", 0, 1000},
        {"NavAgent", "Acceleration", 0, 10'000},
        {"NavAgent", "AngularSpeed", 0, 100'000},
        {"NavAgent", "StoppingDistance", 0, kBig},
        {"NavAgent", "Radius", 0, 100},
        {"NavAgent", "Height", 0, 1000},
        {"NavAgent", "BaseOffset", -1000, 1000},
    });
    // The loader then refuses a mesh path that is absolute or holds "..".
    registry.SetContentPath("MeshRenderer", "Mesh");
}

}  // namespace bh
