#pragma once
// Reading editor-set fields from content values. Every field kind a component may declare in
// its Fields() table has a reader here:
//
//   bool, int and other integers, float, double, std::string, enums (as integers),
//   Vec2 [x, y], Vec3 [x, y, z], Quat (Euler degrees [x, y, z]),
//   Color ([r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa"),
//   Handle<GameObject> and Handle<SomeComponent> ({"ref": path}, {"template": name} or null),
//   Handle<Material> (material name or null), Handle<Texture> (picture file or null),
//   std::vector of any of these, and plain records that declare their own Fields() table.
//
// A reader that meets a value of the wrong kind throws FieldError; the loader adds the file,
// object, component and field to it.

#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/content/ContentValue.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace bh {

// A field value that does not fit. `path` is the part inside the field ("[2]", ".Islands[0]").
// `file`, when set, is the file at fault (a picture that does not read): the error names it
// first, and the content file and field that name it after.
class FieldError : public std::runtime_error {
  public:
    explicit FieldError(const std::string& message, std::string file = {})
        : std::runtime_error(message), file(std::move(file)) {}
    std::string path;
    std::string file;
};

// What a field reader needs from the loader: references, pictures and materials.
class ContentReader {
  public:
    virtual ~ContentReader() = default;
    // {"ref": path} inside the file's tree, {"template": name[, "ref": path below it]}, or null.
    virtual GameObject* ResolveObject(const ContentValue& v) = 0;
    // A picture file, relative to the content file that names it, or null.
    virtual Texture* ResolvePicture(const ContentValue& v) = 0;
    // A material by name, or null.
    virtual Material* ResolveMaterial(const ContentValue& v) = 0;
};

// The closed range of values a numeric field takes (each number of a Vec3 or a list).
struct NumberRange {
    double lo = 0;
    double hi = 0;
};

namespace content {

// Every number in `v` (itself, or the elements of an array, at any depth) lies in `range`; else
// FieldError naming the range, with the element's place in `path`.
void CheckRange(const ContentValue& v, NumberRange range);
// A text as a quoted JSON string, shortened when long, on one line (for error texts).
std::string Excerpt(std::string_view text);

[[noreturn]] void Expected(std::string_view what, const ContentValue& got);
bool ReadBool(const ContentValue& v);
long long ReadInteger(const ContentValue& v, long long lo, long long hi);
double ReadNumber(const ContentValue& v);
std::string ReadString(const ContentValue& v);
Vec2 ReadVec2(const ContentValue& v);
Vec3 ReadVec3(const ContentValue& v);
Quat ReadEuler(const ContentValue& v);
Color ReadColor(const ContentValue& v);

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class>
inline constexpr bool kAlwaysFalse = false;

// The class name without its namespaces, for error texts.
std::string ShortTypeName(const std::string& demangled);
template <class T>
std::string TypeLabel() {
    return ShortTypeName(detail::Demangle(typeid(T).name()));
}

}  // namespace content

template <class M>
void ReadField(const ContentValue& v, M& out, ContentReader& reader);

// Sets the field `key` of a record or component with a Fields() table. False: no such field.
template <class S>
bool ReadNamedField(S& record, std::string_view key, const ContentValue& v, ContentReader& reader) {
    bool found = false;
    std::apply(
        [&](auto... f) {
            ((found || key != f.name ? void() : (found = true, ReadField(v, record.*(f.member), reader))),
             ...);
        },
        S::Fields());
    return found;
}

// The field `key` of a record or component when it is a std::string; null otherwise.
template <class S>
const std::string* FindTextField(const S& record, std::string_view key) {
    const std::string* found = nullptr;
    auto one = [&](auto f) {
        using M = std::remove_cvref_t<decltype(record.*(f.member))>;
        if constexpr (std::is_same_v<M, std::string>)
            if (!found && key == f.name) found = &(record.*(f.member));
    };
    std::apply([&](auto... f) { (one(f), ...); }, S::Fields());
    return found;
}

template <class S>
std::vector<std::string> FieldNames() {
    std::vector<std::string> names;
    if constexpr (detail::HasFields<S>)
        std::apply([&](auto... f) { (names.emplace_back(f.name), ...); }, S::Fields());
    return names;
}

std::string JoinNames(const std::vector<std::string>& names);

template <class S>
void ReadRecord(const ContentValue& v, S& record, ContentReader& reader) {
    if (!v.IsObject()) content::Expected("an object", v);
    for (const std::string& key : v.Keys()) {
        bool known = false;
        try {
            known = ReadNamedField(record, key, *v.Find(key), reader);
        } catch (FieldError& e) {
            e.path = "." + key + e.path;
            throw;
        }
        if (!known)
            throw FieldError("unknown field \"" + key + "\" (fields: " + JoinNames(FieldNames<S>()) + ")");
    }
}

template <class M>
void ReadField(const ContentValue& v, M& out, ContentReader& reader) {
    using namespace content;
    if constexpr (std::is_same_v<M, bool>) {
        out = ReadBool(v);
    } else if constexpr (std::is_enum_v<M>) {
        using U = std::underlying_type_t<M>;
        out = static_cast<M>(ReadInteger(v, std::numeric_limits<U>::min(), std::numeric_limits<U>::max()));
    } else if constexpr (std::is_integral_v<M>) {
        static_assert(sizeof(M) < sizeof(long long) || std::is_signed_v<M>,
                      "unsigned 64-bit fields are not read");
        out = static_cast<M>(ReadInteger(v, std::numeric_limits<M>::min(), std::numeric_limits<M>::max()));
    } else if constexpr (std::is_floating_point_v<M>) {
        const double d = ReadNumber(v);
        if (d > static_cast<double>(std::numeric_limits<M>::max()) ||
            d < -static_cast<double>(std::numeric_limits<M>::max()))
            Expected("a number within the range of a float", v);
        out = static_cast<M>(d);
    } else if constexpr (std::is_same_v<M, std::string>) {
        out = ReadString(v);
    } else if constexpr (std::is_same_v<M, Vec2>) {
        out = ReadVec2(v);
    } else if constexpr (std::is_same_v<M, Vec3>) {
        out = ReadVec3(v);
    } else if constexpr (std::is_same_v<M, Quat>) {
        out = ReadEuler(v);
    } else if constexpr (std::is_same_v<M, Color>) {
        out = ReadColor(v);
    } else if constexpr (IsHandle<M>::value) {
        using T = typename IsHandle<M>::Target;
        if constexpr (std::is_same_v<T, GameObject>) {
            out = reader.ResolveObject(v);
        } else if constexpr (std::is_base_of_v<Component, T>) {
            GameObject* o = reader.ResolveObject(v);
            if (!o) {
                out = nullptr;
                return;
            }
            T* c = o->GetComponent<T>();
            if (!c)
                throw FieldError("expected an object with a " + TypeLabel<T>() + " component, got " +
                                 v.Describe());
            out = c;
        } else if constexpr (std::is_same_v<T, Material>) {
            out = reader.ResolveMaterial(v);
        } else if constexpr (std::is_same_v<T, Texture>) {
            out = reader.ResolvePicture(v);
        } else {
            static_assert(kAlwaysFalse<M>, "no content reader for handles of this type");
        }
    } else if constexpr (IsVector<M>::value) {
        if (!v.IsArray()) Expected("an array", v);
        M items;
        items.reserve(v.Size());
        for (size_t i = 0; i < v.Size(); ++i) {
            typename M::value_type item{};
            try {
                ReadField(v.At(i), item, reader);
            } catch (FieldError& e) {
                e.path = "[" + std::to_string(i) + "]" + e.path;
                throw;
            }
            items.push_back(std::move(item));
        }
        out = std::move(items);
    } else if constexpr (detail::HasFields<M>) {
        ReadRecord(v, out, reader);
    } else {
        static_assert(kAlwaysFalse<M>, "no content reader for this field type");
    }
}

}  // namespace bh
