#pragma once
// The component types content files may name, each with a factory and field setters generated
// from its Fields() table. Registration is explicit (the game's classes live in a static
// library, so nothing registers itself):
//
//   ComponentRegistry registry;
//   RegisterEngineComponents(registry);       // Camera, MeshRenderer
//   registry.Register<Ground>("Ground");
//   registry.SetRange("Ground", "Types", 0, 8);     // every number a file may write has a range
//
// Numbers: every field that holds numbers (integers, enums, floats, Vec2, Vec3 and lists of them)
// is given the range of values that make sense for it; the loader refuses a value outside it,
// naming the range. NumericFields lists them, UnrangedFields the ones still without a range (a
// test keeps that list empty). Text fields that name a file below the content folder are marked
// with SetContentPath: such a path must be relative and must not climb out with "..".

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/content/FieldCodec.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace bh {

namespace content {
template <class M>
struct IsNumericField
    : std::bool_constant<(std::is_arithmetic_v<M> && !std::is_same_v<M, bool>) || std::is_enum_v<M> ||
                         std::is_same_v<M, Vec2> || std::is_same_v<M, Vec3>> {};
template <class T, class A>
struct IsNumericField<std::vector<T, A>> : IsNumericField<T> {};

// The names of the fields of S whose member type passes Pick.
template <class S, template <class> class Pick>
std::vector<std::string> FieldNamesOf() {
    std::vector<std::string> names;
    if constexpr (detail::HasFields<S>) {
        auto one = [&](auto f) {
            using M = std::remove_cvref_t<decltype(std::declval<S&>().*(f.member))>;
            if constexpr (Pick<M>::value) names.emplace_back(f.name);
        };
        std::apply([&](auto... f) { (one(f), ...); }, S::Fields());
    }
    return names;
}
template <class M>
using IsTextField = std::is_same<M, std::string>;
}  // namespace content

struct ComponentType {
    std::string name;
    Component& (*add)(GameObject&) = nullptr;
    // The object's first component of this type, or null.
    Component* (*find)(GameObject&) = nullptr;
    bool (*is)(const Component&) = nullptr;
    // Sets one field from a content value; false when the type has no field of that name.
    // Throws FieldError when the value does not fit.
    bool (*setField)(Component&, std::string_view field, const ContentValue&, ContentReader&) = nullptr;
    std::vector<std::string> fields;
    // The text of a std::string field (scripts find a plot by the `Name` its save keys carry);
    // null when the type has no text field of that name.
    const std::string* (*textField)(const Component&, std::string_view field) = nullptr;
    std::vector<std::string> numericFields;  // the fields that hold numbers, in table order
    std::vector<std::string> textFields;
    std::map<std::string, NumberRange, std::less<>> ranges;
    std::vector<std::string> contentPaths;  // text fields naming a file below the content folder
};

class ComponentRegistry {
  public:
    template <class T>
    void Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
        ComponentType t;
        t.name = std::move(name);
        t.add = [](GameObject& o) -> Component& { return o.AddComponent<T>(); };
        t.find = [](GameObject& o) -> Component* { return o.GetComponent<T>(); };
        t.is = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        t.setField = [](Component& c, std::string_view field, const ContentValue& v,
                        ContentReader& r) -> bool {
            if constexpr (detail::HasFields<T>)
                return ReadNamedField(static_cast<T&>(c), field, v, r);
            else
                return false;
        };
        t.fields = FieldNames<T>();
        t.numericFields = content::FieldNamesOf<T, content::IsNumericField>();
        t.textFields = content::FieldNamesOf<T, content::IsTextField>();
        t.textField = [](const Component& c, std::string_view field) -> const std::string* {
            if constexpr (detail::HasFields<T>)
                return FindTextField(static_cast<const T&>(c), field);
            else
                return nullptr;
        };
        Add(std::move(t));
    }

    const ComponentType* Find(std::string_view name) const;
    // Declares the range of a numeric field. An unknown type or field, or a field that holds no
    // numbers, is a programming error (std::logic_error).
    void SetRange(std::string_view type, std::string_view field, double lo, double hi);
    struct FieldRange {
        const char* type;
        const char* field;
        double lo, hi;
    };
    void SetRanges(std::initializer_list<FieldRange> rows);
    // Marks a text field as a file path below the content folder (std::logic_error as above).
    void SetContentPath(std::string_view type, std::string_view field);
    // "Type.Field" of every numeric field without a declared range.
    std::vector<std::string> UnrangedFields() const;
    // Every registered type, by name.
    std::vector<const ComponentType*> Types() const;

  private:
    // A second registration under the same name is a programming error (std::logic_error).
    void Add(ComponentType type);
    std::map<std::string, ComponentType, std::less<>> types_;
};

// The engine's own components that content may use: Camera, MeshRenderer.
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace bh
