#pragma once
// The component types content files may name, each with a factory and field setters generated
// from its Fields() table. Registration is explicit (the game's classes live in a static
// library, so nothing registers itself):
//
//   ComponentRegistry registry;
//   RegisterEngineComponents(registry);       // Camera, MeshRenderer
//   registry.Register<Ground>("Ground");

#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/content/FieldCodec.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace bh {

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
        t.textField = [](const Component& c, std::string_view field) -> const std::string* {
            if constexpr (detail::HasFields<T>)
                return FindTextField(static_cast<const T&>(c), field);
            else
                return nullptr;
        };
        Add(std::move(t));
    }

    const ComponentType* Find(std::string_view name) const;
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
