/*
 * Turns JSON content files into materials, template trees and level objects. An entry point parses
 * a file, keeps the document, registers its materials and templates by name, then builds the
 * templates; LoadText, where LoadLevel ends, also builds objects into the caller's scene. Building
 * makes the object tree first and sets component fields second, so a field can refer to an object
 * further down the file. Faults travel as exceptions: a FieldError gets its place added and
 * becomes a ContentError, which Guard turns into LoadResult::error.
 */
#include "platform/content/ContentLibrary.h"

// Sections: errors and files | the library's state | building object trees | references |
//           materials | loading entry points

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "platform/content/Json.h"
#include "platform/core/FileKind.h"
#include "platform/core/JsonText.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"

namespace bh {

namespace fs = std::filesystem;
using content::Json;

// ============================== errors and files ==============================

namespace {

// A fault in a content file, its text complete (file, place, problem). Thrown while loading
// only; the entry points turn it into LoadResult::error.
class ContentError : public std::runtime_error {
  public:
    explicit ContentError(const std::string& text) : std::runtime_error(text) {}
};

// 64u << 20 is 67,108,864 bytes; a file of exactly that size still passes.
constexpr uintmax_t kMaxFileBytes = 64u << 20;

// Kept by the library after loading, because template entries and a Builder's pending components
// point into `doc` instead of copying its nodes.
struct ParsedFile {
    std::string display;  // the file as errors name it
    fs::path dir;         // relative picture names start here
    Json doc;
};

// Names, keys and paths as errors show them: quoted, shortened, on one line.
std::string Quoted(std::string_view s) { return content::Excerpt(s); }

// Deeper nesting than any content needs is refused before the JSON library sees the text.
constexpr int kMaxDepth = 100;

// A path written in a content file that must stay below the folder it is relative to.
bool StaysInside(const fs::path& relative) {
    // Works on the text of the path and does not look at the disk. Whole parts are compared, so
    // "a..b/c.png" passes, while "a/../c.png" is refused although it would end up inside. An empty
    // path is refused too, so a caller that accepts one must test for it first.
    if (relative.empty() || relative.is_absolute() || relative.has_root_name() ||
        relative.has_root_directory())
        return false;
    for (const fs::path& part : relative)
        if (part == "..") return false;
    return true;
}

std::string Describe(const Json& j) { return ContentValue(&j).Describe(); }

// Reads and parses one file; the JSON library's own text says where the syntax broke.
std::unique_ptr<ParsedFile> Parse(std::string_view text, std::string display, fs::path dir) {
    auto file = std::make_unique<ParsedFile>();
    file->display = std::move(display);
    file->dir = std::move(dir);
    // The depth scan runs on the raw text ahead of the parser; a nonzero result is the line to
    // report, and 0 lets the text through.
    if (size_t line = JsonTooDeepAt(text, kMaxDepth))
        throw ContentError(file->display + ": line " + std::to_string(line) + ": values nested deeper than " +
                           std::to_string(kMaxDepth) + " levels; not a content file");
    try {
        file->doc = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true,
                                /*ignore_comments=*/true);
    } catch (const Json::exception& e) {  // a syntax error, or a number beyond a double
        // The library's messages start with a tag such as "[json.exception.parse_error.101] ". The
        // text up to and including the first "] " is cut, but just when it begins with "[json.",
        // so brackets in another message are left alone.
        std::string why = e.what();
        if (auto p = why.find("] "); p != std::string::npos && why.rfind("[json.", 0) == 0)
            why.erase(0, p + 2);
        throw ContentError(file->display + ": not valid JSON: " + why);
    }
    return file;
}

// Kind and size are checked before the file is opened, so an oversized one is refused without
// reading its bytes. An empty file gives an empty string, which Parse then reports as invalid
// JSON.
std::string ReadWholeFile(const fs::path& path, const std::string& display) {
    std::error_code ec;
    if (std::string why = FileKindProblem(path); !why.empty()) throw ContentError(display + ": " + why);
    uintmax_t size = fs::file_size(path, ec);
    if (ec) throw ContentError(display + ": cannot be read (" + ec.message() + ")");
    if (size > kMaxFileBytes) throw ContentError(display + ": larger than 64 MB; not a content file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ContentError(display + ": cannot be read");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// BuildNode refuses keys that are not listed here, so a new node key has to be added to this list
// as well as to the code that reads it.
const char* const kNodeKeys[] = {"name",     "template", "tag",   "layer",      "active",
                                 "position", "rotation", "scale", "components", "children"};
const char* const kFileKeys[] = {"materials", "templates", "objects"};

// The array is taken by reference, so N comes from the list itself and adding a key needs no count
// changed.
template <size_t N>
bool OneOf(const std::string& key, const char* const (&list)[N]) {
    return std::find(std::begin(list), std::end(list), key) != std::end(list);
}
template <size_t N>
std::string ListOf(const char* const (&list)[N]) {
    std::string out;
    for (const char* k : list) out += (out.empty() ? "" : ", ") + std::string(k);
    return out;
}

}  // namespace

// ============================== the library's state ==============================

namespace {
// A template goes from registered (both flags false) to `building` to `built`. `building` stays
// true afterwards, so a build in progress is `building && !built`. `node` points into file->doc.
struct TemplateEntry {
    std::string name;
    ParsedFile* file = nullptr;
    const Json* node = nullptr;
    std::string where;  // "templates[3]" until the root has a name
    // Set as soon as the root object exists, before its components and children, so it can be
    // non-null while `built` is still false.
    GameObject* root = nullptr;
    bool building = false;
    bool built = false;
};

struct MaterialEntry {
    std::unique_ptr<Material> material;
    // Named in the error when a content file defines the same material again.
    std::string file;
};
}  // namespace

struct ContentLibrary::Impl {
    explicit Impl(const ComponentRegistry& r) : registry(r) {
        // Templates hang below an inactive holder in a scene of their own, so building them wakes
        // nothing and leaves a level's scene untouched.
        holder = &templates.CreateObject("Templates", nullptr, /*active=*/false);
    }

    // Held by reference: the registry must outlive the library.
    const ComponentRegistry& registry;
    Scene templates;
    GameObject* holder = nullptr;
    // Held by pointer so that ParsedFile addresses survive the vector growing; templates refer to
    // their file and node by raw pointers.
    std::vector<std::unique_ptr<ParsedFile>> files;
    std::map<std::string, TemplateEntry, std::less<>> templateIndex;
    // Names in the order of registration, which the name-sorted index loses. BuildAll and
    // TemplateNames follow it.
    std::vector<std::string> templateOrder;
    std::map<std::string, MaterialEntry, std::less<>> materials;
    std::map<std::string, std::unique_ptr<Texture>> pictures;  // by normal absolute path

    ParsedFile& Keep(std::unique_ptr<ParsedFile> f) {
        files.push_back(std::move(f));
        return *files.back();
    }
    void Register(ParsedFile& file, bool levelFile);
    void RegisterMaterials(ParsedFile& file, const Json& list);
    void RegisterTemplates(ParsedFile& file, const Json& list);
    // Builds the template if needed. Unknown: null. Being built: its root (already made), or a
    // fault when `forCopy`, since a template cannot contain a copy of itself.
    TemplateEntry* Find(std::string_view name) {
        auto it = templateIndex.find(name);
        return it == templateIndex.end() ? nullptr : &it->second;
    }
    void Build(TemplateEntry& t);
    void BuildAll(const ParsedFile* onlyFile);
    // `damaged` tells a file that is there but does not read as a picture from one that is not
    // there or not a file.
    Texture* Picture(const fs::path& path, std::string* error, bool* damaged = nullptr);
};

// Looks in the cache before the disk, so later requests for a path share one Texture, owned by the
// library. The key is the absolute path normalised as text: "a/../b.png" and "b.png" from the same
// folder meet in one entry, while a symbolic link and its target get two. Failures are not
// remembered, so a later call tries the file again.
Texture* ContentLibrary::Impl::Picture(const fs::path& path, std::string* error, bool* damaged) {
    std::error_code ec;
    fs::path abs = fs::absolute(path, ec).lexically_normal();
    std::string key = abs.generic_string();
    if (auto it = pictures.find(key); it != pictures.end()) return it->second.get();
    if (std::string kind = FileKindProblem(abs); !kind.empty()) {
        if (error) *error = kind;
        return nullptr;
    }
    std::string why;
    std::unique_ptr<Texture> tex = bh::LoadPicture(abs.string(), &why);
    if (!tex) {
        if (error) *error = why;
        if (damaged) *damaged = true;
        return nullptr;
    }
    tex->SetName(DisplayPath(abs));
    return (pictures[key] = std::move(tex)).get();
}

// ============================== building object trees ==============================

namespace {

// A picture named in a field: a file relative to the content file that names it.
Texture* PictureField(ContentLibrary::Impl& lib, const ParsedFile& file, const ContentValue& v) {
    // Null means no picture, while an empty string is refused as a wrong value.
    if (v.IsNull()) return nullptr;
    if (!v.IsString() || v.AsString().empty()) content::Expected("a picture file name or null", v);
    if (!StaysInside(v.AsString()))
        throw FieldError(
            "picture " + Quoted(v.AsString()) +
            ": a picture is named by a path below the folder of the file that names it (no \"..\", "
            "not absolute)");
    // For a template this is the folder of the file that defines it, whichever file caused it to
    // be built, because Build gives the Builder the template's own file.
    fs::path path = file.dir / v.AsString();
    std::string why;
    bool damaged = false;
    Texture* t = lib.Picture(path, &why, &damaged);
    // A picture that is there but does not read is the picture's fault: the error names it first.
    if (!t && damaged) throw FieldError(why, DisplayPath(path));
    // Here the content file's reference is at fault, so no other file is passed along and the
    // error stays with the file that holds the field.
    if (!t) throw FieldError("picture " + Quoted(v.AsString()) + ": " + why + " (" + DisplayPath(path) + ")");
    return t;
}

// Builds the object nodes of one file into a scene below a holder object, then sets every
// component's fields once the whole tree exists, so references may point anywhere in it.
class Builder : public ContentReader {
  public:
    // The holder is the edge of the tree: PathOf leaves it out of names and FollowPath does not
    // climb onto it. The four arguments are kept by reference and must outlive the Builder.
    Builder(ContentLibrary::Impl& lib, ParsedFile& file, Scene& scene, GameObject& holder)
        : lib_(lib), file_(file), scene_(scene), holder_(holder) {}

    // Phase 1: objects, copies of templates, components (fields still at their defaults).
    // `made` is told of the object as soon as it exists (a template's root is needed early).
    GameObject& BuildTop(const Json& node, const std::string& where, GameObject** made = nullptr) {
        GameObject& o = BuildNode(node, holder_, where, made);
        // FollowPath searches this list for paths that start with '/'.
        tops_.push_back(&o);
        return o;
    }
    // Phase 2.
    void ApplyFields();

    // ContentReader.
    GameObject* ResolveObject(const ContentValue& v) override;
    Texture* ResolvePicture(const ContentValue& v) override;
    Material* ResolveMaterial(const ContentValue& v) override;

  private:
    // A component entry waiting for phase 2. `entry` points into the parsed file, and `object` is
    // where its relative references start.
    struct Pending {
        Component* component;
        const ComponentType* type;
        const Json* entry;
        GameObject* object;
    };

    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw ContentError(file_.display + ": " + (where.empty() ? "" : where + ": ") + what);
    }
    // A field's error; one about another file (a picture) names that file first.
    [[noreturn]] void Fail(const std::string& where, const std::string& field, const FieldError& e) const {
        // An error without a file of its own belongs to this content file. Otherwise the other
        // file leads, and this one moves into the "named by" part.
        if (e.file.empty()) Fail(where, field + ": " + e.what());
        throw ContentError(e.file + ": " + e.what() + " (named by " + file_.display + ": " +
                           (where.empty() ? "" : where + ": ") + field + ")");
    }
    // Walks up to the holder, putting names in front: a Label in Panel in the top object HUD gives
    // "HUD/Panel/Label". With a leading '/' that is also the form FollowPath accepts.
    std::string PathOf(const GameObject& o) const {
        std::string path = o.name();
        for (GameObject* p = o.transform().parent(); p && p != &holder_; p = p->transform().parent())
            path = p->name() + "/" + path;
        return path;
    }
    GameObject& BuildNode(const Json& node, GameObject& parent, const std::string& where, GameObject** made);
    void ApplyNodeKeys(const Json& node, GameObject& o);
    void AddComponents(const Json& list, GameObject& o, bool isCopy);
    GameObject* FollowPath(GameObject* from, const std::string& path) const;

    ContentLibrary::Impl& lib_;
    ParsedFile& file_;
    Scene& scene_;
    GameObject& holder_;
    std::vector<GameObject*> tops_;
    std::vector<Pending> pending_;
    GameObject* current_ = nullptr;  // the object whose fields are being read
};

// Makes an object and then its subtree: create or copy, rename, apply the node's keys, queue the
// components, recurse into the children. `made` is written before components and children are
// handled, so a template built on the way that refers back to this one already finds its root.
GameObject& Builder::BuildNode(const Json& node, GameObject& parent, const std::string& at,
                               GameObject** made) {
    if (!node.is_object()) Fail(at, "expected an object node, got " + Describe(node));
    // Until the object exists, faults are placed by its name when it has one.
    std::string where = at;
    // Read for error places before it is checked, so a fault in a child called Door is reported at
    // "House/Door" and not at "House/children[0]".
    if (auto n = node.find("name"); n != node.end() && n->is_string())
        where = (&parent == &holder_ ? "" : PathOf(parent) + "/") + n->get<std::string>();
    for (auto it = node.begin(); it != node.end(); ++it)
        if (!OneOf(it.key(), kNodeKeys))
            Fail(where, "unknown key " + Quoted(it.key()) + " (keys: " + ListOf(kNodeKeys) + ")");
    auto name = node.find("name");
    if (name != node.end() && !name->is_string())
        Fail(where, "\"name\": expected a string, got " + Describe(*name));
    // FollowPath splits at '/', so a name holding one could not be reached by a reference.
    if (name != node.end() && name->get<std::string>().find('/') != std::string::npos)
        Fail(where, "\"name\": a name cannot hold '/', which separates the names of a path");
    auto tpl = node.find("template");

    GameObject* o = nullptr;
    if (tpl != node.end()) {
        if (!tpl->is_string()) Fail(where, "\"template\": expected a template name, got " + Describe(*tpl));
        std::string tname = tpl->get<std::string>();
        TemplateEntry* t = lib_.Find(tname);
        if (!t) Fail(where, "unknown template " + Quoted(tname));
        // Build returns at once for a template in progress, which would leave a root that is null
        // or half made to copy.
        if (t->building && !t->built)
            Fail(where, "template " + Quoted(tname) +
                            " is still being built: a template cannot contain a copy of itself");
        // Finishes the source, fields included, before it is copied, so the copy starts from set
        // fields and not from defaults.
        lib_.Build(*t);
        o = &scene_.Instantiate(*t->root, &parent);
    } else {
        if (name == node.end()) Fail(where, "an object node needs a \"name\" (or a \"template\" to copy)");
        o = &scene_.CreateObject(name->get<std::string>(), &parent, true);
    }
    // A copy may leave out "name" and then keeps the one Instantiate gave it; for a new object
    // this sets the same name again.
    if (name != node.end()) o->SetName(name->get<std::string>());
    if (made) *made = o;
    ApplyNodeKeys(node, *o);
    if (auto comps = node.find("components"); comps != node.end())
        AddComponents(*comps, *o, tpl != node.end());
    if (auto children = node.find("children"); children != node.end()) {
        if (!children->is_array())
            Fail(PathOf(*o), "\"children\": expected an array, got " + Describe(*children));
        // A child node makes a new object, also on a copy: it is added beside the children that
        // came from the template and does not change one of the same name.
        for (size_t i = 0; i < children->size(); ++i)
            BuildNode((*children)[i], *o, PathOf(*o) + "/children[" + std::to_string(i) + "]", nullptr);
    }
    return *o;
}

void Builder::ApplyNodeKeys(const Json& node, GameObject& o) {
    // Name, template, components and children fall through the chain without effect; BuildNode
    // handles them and has already refused unknown keys.
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        ContentValue v(&*it);
        try {
            if (key == "tag") {
                o.SetTag(content::ReadString(v));
            } else if (key == "layer") {
                // -1 stands for no valid layer. A number such as 2.5 or -3 takes neither branch
                // and leaves it so, and the check below reports the value.
                int layer = -1;
                if (v.IsString())
                    layer = Layers::NameToLayer(v.AsString());
                else if (v.IsIntegral() && v.AsNumber() >= 0 && v.AsNumber() < Layers::Count)
                    layer = static_cast<int>(v.AsNumber());
                if (layer < 0) content::Expected("a layer: an index 0..31 or a layer name", v);
                o.SetLayer(layer);
            } else if (key == "active") {
                o.SetActive(content::ReadBool(v));
            } else if (key == "position") {
                o.transform().SetLocalPosition(content::ReadVec3(v));
            } else if (key == "rotation") {
                o.transform().SetLocalRotation(content::ReadEuler(v));
            } else if (key == "scale") {
                o.transform().SetLocalScale(content::ReadVec3(v));
            }
        } catch (const FieldError& e) {
            Fail(PathOf(o), Quoted(key), e);
        }
    }
}

// Finds or adds the component for an entry and queues the entry; apart from "enabled", values wait
// for ApplyFields, when the objects they may refer to exist.
void Builder::AddComponents(const Json& list, GameObject& o, bool isCopy) {
    const std::string where = PathOf(o);
    if (!list.is_array()) Fail(where, "\"components\": expected an array, got " + Describe(list));
    std::map<const ComponentType*, size_t> claimed;  // copies: how many of each type are overridden
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& entry = list[i];
        const std::string at = "components[" + std::to_string(i) + "]";
        if (!entry.is_object()) Fail(where, at + ": expected a component object, got " + Describe(entry));
        auto type = entry.find("type");
        if (type == entry.end() || !type->is_string())
            Fail(where, at + ": a component needs a \"type\" naming its class");
        const ComponentType* ct = lib_.registry.Find(type->get<std::string>());
        if (!ct) Fail(where, "unknown component type " + Quoted(type->get<std::string>()));

        // On a copy of a template, the n-th entry of a type changes the copy's n-th component
        // of that type; further entries add components.
        Component* c = nullptr;
        if (isCopy) {
            // With two BoxColliders on the copy, three BoxCollider entries get want = 0, 1 and 2:
            // the first two find the existing components, and the third finds none and is added
            // below.
            size_t seen = 0, want = claimed[ct]++;
            for (const auto& existing : o.components()) {
                // `is` does a dynamic_cast, so a component of a derived class counts towards its
                // base type as well.
                if (!ct->is(*existing)) continue;
                if (seen++ == want) {
                    c = existing.get();
                    break;
                }
            }
        }
        if (!c) c = &ct->add(o);
        // Read here in the same way for any type, not through the type's setField; ApplyFields
        // skips the key.
        if (auto en = entry.find("enabled"); en != entry.end()) {
            if (!en->is_boolean())
                Fail(where, "component " + ct->name + ": \"enabled\": expected a bool, got " + Describe(*en));
            c->SetEnabled(en->get<bool>());
        }
        pending_.push_back({c, ct, &entry, &o});
    }
}

// Must run after the last BuildTop. A value is stored first and checked against its declared
// limits afterwards; one that breaks them is already in the component, but the error ends the
// load.
void Builder::ApplyFields() {
    // By index: resolving a reference may build another template, never this file's tree.
    for (size_t i = 0; i < pending_.size(); ++i) {
        const Pending p = pending_[i];
        // ResolveObject is called back from setField and starts relative paths at this object.
        current_ = p.object;
        for (auto it = p.entry->begin(); it != p.entry->end(); ++it) {
            const std::string& key = it.key();
            if (key == "type" || key == "enabled") continue;
            bool known = false;
            try {
                const ContentValue value(&*it);
                // False means the type has no such field, reported below with the valid names; a
                // value of the wrong kind throws. Storing first makes a wrong kind show up as that
                // before a range is compared. A field without a declared range skips the range
                // check.
                known = p.type->setField(*p.component, key, value, *this);
                if (auto range = p.type->ranges.find(key); known && range != p.type->ranges.end())
                    content::CheckRange(value, range->second);
                // An empty string is let through here, since StaysInside would refuse it. Whether
                // the file exists is not tested.
                const auto& paths = p.type->contentPaths;
                if (known && value.IsString() && !value.AsString().empty() &&
                    std::find(paths.begin(), paths.end(), key) != paths.end() &&
                    !StaysInside(value.AsString()))
                    throw FieldError(
                        "expected a path below the content folder (no \"..\", not absolute), got " +
                        value.Describe());
            } catch (const FieldError& e) {
                Fail(PathOf(*p.object), "component " + p.type->name + ": field " + Quoted(key + e.path), e);
            }
            if (!known)
                Fail(PathOf(*p.object), "component " + p.type->name + ": unknown field " + Quoted(key) +
                                            " (fields: " + JoinNames(p.type->fields) + ")");
        }
    }
    current_ = nullptr;
}

// ============================== references ==============================

GameObject* Builder::FollowPath(GameObject* from, const std::string& path) const {
    // From HUD/Panel/Button, "../Label" goes up to Panel and down to its child Label, "/HUD/Panel"
    // starts at the top object HUD, and "." is the object itself. A step that finds nothing gives
    // null. Among siblings of the same name the first one is taken.
    GameObject* at = from;
    size_t pos = 0;
    if (!path.empty() && path[0] == '/') {
        // From the top of the file's tree: the first name is one of its top objects.
        size_t end = path.find('/', 1);
        // For "/HUD/Panel" `end` is 4, so three characters from 1 give "HUD" and the walk goes on
        // at 5. For "/HUD" there is no second slash and the top object itself is the answer.
        std::string first = path.substr(1, end == std::string::npos ? std::string::npos : end - 1);
        at = nullptr;
        for (GameObject* top : tops_)
            if (top->name() == first) {
                at = top;
                break;
            }
        if (!at || end == std::string::npos) return at;
        pos = end + 1;
    }
    while (at && pos <= path.size()) {
        // Empty parts and "." stay where they are, so "Panel/" gives Panel and "Panel//Icon" the
        // same object as "Panel/Icon".
        size_t end = path.find('/', pos);
        std::string part = path.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (part == "..") {
            GameObject* up = at->transform().parent();
            // The parent of a top object is the holder, which is no part of the file, so a path
            // that climbs that far finds nothing.
            at = up == &holder_ ? nullptr : up;
        } else if (!part.empty() && part != ".") {
            GameObject* next = nullptr;
            for (GameObject* c : at->transform().children())
                if (c->name() == part) {
                    next = c;
                    break;
                }
            at = next;
        }
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return at;
}

// "ref" alone is looked up from the object being filled, "template" alone gives a template's root,
// and both together an object below that root. For a template the result is the template's own
// object, not a copy of it.
GameObject* Builder::ResolveObject(const ContentValue& v) {
    constexpr const char* kWhat = "a reference: {\"ref\": path}, {\"template\": name} or null";
    if (v.IsNull()) return nullptr;
    if (!v.IsObject()) content::Expected(kWhat, v);
    for (const std::string& k : v.Keys())
        if (k != "ref" && k != "template") content::Expected(kWhat, v);
    auto ref = v.Find("ref");
    if (ref && (!ref->IsString() || ref->AsString().empty())) content::Expected(kWhat, v);
    if (auto tpl = v.Find("template")) {
        if (!tpl->IsString()) content::Expected(kWhat, v);
        std::string name = tpl->AsString();
        TemplateEntry* t = lib_.Find(name);
        if (!t) throw FieldError("unknown template " + Quoted(name));
        lib_.Build(*t);  // a template being built already has its root, unless its root is a copy
        // Happens when the root of A is a copy of B and a field in B names template A: B is built
        // before A has a root to give.
        if (!t->root)
            throw FieldError("template " + Quoted(name) +
                             " is still being copied from the template that refers to it");
        if (!ref) return t->root;
        // A path into a template leads down from its root. One with ".." or a leading '/' could
        // mean an object outside, so it is reported as not found.
        std::string sub = ref->AsString();
        GameObject* o =
            sub.find("..") == std::string::npos && sub[0] != '/' ? t->root->transform().Find(sub) : nullptr;
        if (!o) throw FieldError("template " + Quoted(name) + " has no object at " + Quoted(sub));
        return o;
    }
    if (!ref) content::Expected(kWhat, v);
    std::string path = ref->AsString();
    GameObject* o = FollowPath(current_, path);
    if (!o) throw FieldError("no object at " + Quoted(path) + " from " + Quoted(PathOf(*current_)));
    return o;
}

Texture* Builder::ResolvePicture(const ContentValue& v) { return PictureField(lib_, file_, v); }

// Register runs before building, so this sees the file's own materials, those loaded earlier and
// those from AddMaterial. The library keeps ownership.
Material* Builder::ResolveMaterial(const ContentValue& v) {
    if (v.IsNull()) return nullptr;
    if (!v.IsString()) content::Expected("a material name or null", v);
    auto it = lib_.materials.find(v.AsString());
    if (it == lib_.materials.end()) throw FieldError("unknown material " + Quoted(v.AsString()));
    return it->second.material.get();
}

// Material fields: pictures only.
class MaterialReader : public ContentReader {
  public:
    MaterialReader(ContentLibrary::Impl& lib, ParsedFile& file) : lib_(lib), file_(file) {}
    // Materials are read during registration, before the objects of their file are built.
    GameObject* ResolveObject(const ContentValue&) override {
        throw FieldError("a material cannot refer to scene objects");
    }
    Material* ResolveMaterial(const ContentValue&) override {
        throw FieldError("a material cannot name a material");
    }
    Texture* ResolvePicture(const ContentValue& v) override { return PictureField(lib_, file_, v); }

  private:
    ContentLibrary::Impl& lib_;
    ParsedFile& file_;
};

}  // namespace

// ============================== materials and templates ==============================

void ContentLibrary::Impl::RegisterMaterials(ParsedFile& file, const Json& list) {
    // Materials are completed here, unlike templates, as their fields can refer to pictures but
    // not to objects or other materials. A name is unique across the library, so a second
    // definition is refused and the error names where the first one came from.
    if (!list.is_array())
        throw ContentError(file.display + ": \"materials\": expected an array, got " + Describe(list));
    MaterialReader reader(*this, file);
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& m = list[i];
        std::string at = file.display + ": materials[" + std::to_string(i) + "]";
        if (!m.is_object()) throw ContentError(at + ": expected a material object, got " + Describe(m));
        auto name = m.find("name");
        if (name == m.end() || !name->is_string() || name->get<std::string>().empty())
            throw ContentError(at + ": a material needs a \"name\"");
        std::string n = name->get<std::string>();
        if (auto it = materials.find(n); it != materials.end())
            throw ContentError(at + ": material " + Quoted(n) + " is already defined in " + it->second.file);
        auto mat = std::make_unique<Material>(n);
        for (auto it = m.begin(); it != m.end(); ++it) {
            if (it.key() == "name") continue;
            bool known = false;
            try {
                known = ReadNamedField(*mat, it.key(), ContentValue(&*it), reader);
            } catch (const FieldError& e) {
                const std::string field = "material " + Quoted(n) + ": field " + Quoted(it.key() + e.path);
                if (!e.file.empty())
                    throw ContentError(e.file + ": " + e.what() + " (named by " + file.display + ": " +
                                       field + ")");
                throw ContentError(file.display + ": " + field + ": " + e.what());
            }
            if (!known)
                throw ContentError(file.display + ": material " + Quoted(n) + ": unknown field " +
                                   Quoted(it.key()) + " (fields: name, " + JoinNames(FieldNames<Material>()) +
                                   ")");
        }
        // Entered after its fields were read, so a material with a fault cannot be found by name.
        // Those before it in the list stay registered.
        materials[n] = {std::move(mat), file.display};
    }
}

void ContentLibrary::Impl::RegisterTemplates(ParsedFile& file, const Json& list) {
    // Notes the templates without building them. Building follows registration, so a template may
    // use one that stands later in the same file or, under LoadDirectory, in a later file.
    if (!list.is_array())
        throw ContentError(file.display + ": \"templates\": expected an array, got " + Describe(list));
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& node = list[i];
        std::string at = "templates[" + std::to_string(i) + "]";
        // node.end() merely fills the variable when the node is no object; the test below asks
        // is_object() first and then does not look at it.
        auto name = node.is_object() ? node.find("name") : node.end();
        if (!node.is_object() || name == node.end() || !name->is_string() || name->get<std::string>().empty())
            throw ContentError(file.display + ": " + at + ": a template needs a \"name\"");
        std::string n = name->get<std::string>();
        if (auto it = templateIndex.find(n); it != templateIndex.end())
            throw ContentError(file.display + ": " + at + ": template " + Quoted(n) +
                               " is already defined in " + it->second.file->display);
        TemplateEntry t;
        t.name = n;
        t.file = &file;
        // An address inside file.doc: the file must already be held through Keep, and its document
        // must not change afterwards.
        t.node = &node;
        t.where = at;
        templateIndex.emplace(n, std::move(t));
        templateOrder.push_back(n);
    }
}

void ContentLibrary::Impl::Register(ParsedFile& file, bool levelFile) {
    const Json& doc = file.doc;
    if (!doc.is_object())
        throw ContentError(file.display + ": expected an object at the top, got " + Describe(doc));
    // The keys are checked in a pass of their own, so an unknown one stops the file before
    // anything from it is registered. "objects" is accepted here for a level but read by LoadText.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!OneOf(it.key(), kFileKeys))
            throw ContentError(file.display + ": unknown key " + Quoted(it.key()) +
                               " (keys: " + ListOf(kFileKeys) + ")");
        if (it.key() == "objects" && !levelFile)
            throw ContentError(file.display +
                               ": \"objects\" belong in a level file; template files hold \"templates\"");
    }
    if (auto m = doc.find("materials"); m != doc.end()) RegisterMaterials(file, *m);
    if (auto t = doc.find("templates"); t != doc.end()) RegisterTemplates(file, *t);
}

// Runs on demand and recursively, since copying or naming a template builds it first. The early
// return ends cycles: if a field of A names B and a field of B names A, building A builds B, which
// takes A's existing root and finishes before A does.
void ContentLibrary::Impl::Build(TemplateEntry& t) {
    if (t.built || t.building) return;
    t.building = true;
    Builder b(*this, *t.file, templates, *holder);
    b.BuildTop(*t.node, t.where, &t.root);
    b.ApplyFields();
    // Reached when both phases went through; until then FindTemplate does not give the template
    // out.
    t.built = true;
}

// Null builds the templates of every file. With a file given, a template from another file is
// still built when one of this file's copies it or refers to it.
void ContentLibrary::Impl::BuildAll(const ParsedFile* onlyFile) {
    for (const std::string& name : templateOrder) {
        TemplateEntry& t = templateIndex.at(name);
        if (!onlyFile || t.file == onlyFile) Build(t);
    }
}

// ============================== loading entry points ==============================

namespace {
// The length of the well-formed UTF-8 sequence at text[i] (1 for ASCII); 0 when it is not one.
size_t Utf8Length(const std::string& text, size_t i) {
    // The lead byte gives the length: 0x41 gives 1, 0xC3 (>> 5 is 6) gives 2, 0xE2 (>> 4 is 0xe)
    // gives 3 and 0xF0 (>> 3 is 0x1e) gives 4. A stray 0x80 fits none and gives 0, as does a
    // sequence cut off by the end of the text.
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    if (n == 0 || i + n > text.size()) return 0;
    // The bytes that follow must lie in 0x80 to 0xBF, whose top two bits are 10.
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return 0;
    return n;
}
}  // namespace

// Copies the text one character at a time: a newline becomes the four characters \x0a, while
// longer UTF-8 sequences go through whole and are not cut in the middle.
std::string OneLineError(std::string text) {
    constexpr size_t kMax = 1000;
    std::string out;
    for (size_t i = 0; i < text.size();) {
        // Tested before a piece is added, so the limit can be passed by a little: at 999 bytes a
        // 4-byte piece makes 1003, and the dots then bring it to 1006. Text that ends right at the
        // limit gets no dots.
        if (out.size() >= kMax) {
            out += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t n = Utf8Length(text, i);
        if (n == 0 || c < 0x20 || c == 0x7f) {  // a control character, or a byte of no character
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

namespace {
// Runs a loader's body and turns its exceptions into an error text. Content faults keep their
// wording, and others get a general prefix. `objects` is emptied so that a failed result holds no
// pointers to destroyed objects. Templates and materials registered before the fault stay
// registered.
template <class F>
LoadResult Guard(F&& body) {
    LoadResult r;
    try {
        body(r);
    } catch (const ContentError& e) {
        r.error = OneLineError(e.what());
        r.objects.clear();
    } catch (const std::exception& e) {
        r.error = OneLineError(std::string("content loading failed: ") + e.what());
        r.objects.clear();
    }
    return r;
}
}  // namespace

ContentLibrary::ContentLibrary(const ComponentRegistry& registry) : impl_(std::make_unique<Impl>(registry)) {}
// Defined here, where Impl is complete, as unique_ptr needs that to delete it.
ContentLibrary::~ContentLibrary() = default;

// Registers the files one after another and builds once at the end, so the order of files does not
// limit which template may use which.
LoadResult ContentLibrary::LoadDirectory(const fs::path& root) {
    return Guard([&](LoadResult&) {
        std::error_code ec;
        if (!fs::is_directory(root, ec)) throw ContentError(DisplayPath(root) + ": no such content folder");
        std::vector<fs::path> found;
        // With an error_code the walk ends at a fault instead of throwing, and the check after the
        // loop then refuses to go on with a partial list.
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            // Skips the levels folder directly below the root, whose files LoadLevel reads; a
            // folder of that name deeper down is walked like others.
            if (it->is_directory() && it->path().lexically_relative(root) == "levels") {
                it.disable_recursion_pending();
                continue;
            }
            // Every *.json is read, so one that is not a file is refused rather than passed over.
            if (it->path().extension() == ".json") found.push_back(it->path());
        }
        if (ec) throw ContentError(DisplayPath(root) + ": cannot be listed (" + ec.message() + ")");
        // The order of a directory listing is unspecified. Sorting fixes the order of the
        // templates and which file is blamed when two define the same name.
        std::sort(found.begin(), found.end());
        for (const fs::path& p : found) {
            std::string display = DisplayPath(p);
            ParsedFile& f = impl_->Keep(Parse(ReadWholeFile(p, display), display, p.parent_path()));
            impl_->Register(f, false);
        }
        impl_->BuildAll(nullptr);
    });
}

// The templates may use those loaded earlier, but not ones from a file loaded later, as names are
// resolved during this call.
LoadResult ContentLibrary::LoadFile(const fs::path& file) {
    return Guard([&](LoadResult&) {
        std::string display = DisplayPath(file);
        ParsedFile& f = impl_->Keep(Parse(ReadWholeFile(file, display), display, file.parent_path()));
        impl_->Register(f, false);
        impl_->BuildAll(&f);
    });
}

// Takes a level folder or the .json file itself: "levels/one" becomes "levels/one/level.json", and
// "one.json" stays as it is unless it is a folder, in which case its level.json is read.
LoadResult ContentLibrary::LoadLevel(const fs::path& level, Scene& scene, GameObject* parent) {
    std::error_code ec;
    const fs::file_type kind = fs::status(level, ec).type();
    fs::path file =
        kind == fs::file_type::directory || level.extension() != ".json" ? level / "level.json" : level;
    std::string text;
    std::string display = DisplayPath(file);
    // Reading has a Guard of its own because LoadText brings another; a fault here returns before
    // anything is registered.
    LoadResult read = Guard([&](LoadResult&) {
        // Catches a path that exists, is no folder and lacks the .json ending. One that does not
        // exist goes on to ReadWholeFile, so the error names the file that was looked for.
        if (kind != fs::file_type::directory && kind != fs::file_type::not_found && file != level)
            throw ContentError(DisplayPath(level) + ": " +
                               (kind == fs::file_type::regular
                                    ? std::string("is not a level folder or a .json level file")
                                    : FileKindProblem(level)));
        text = ReadWholeFile(file, display);
    });
    if (!read) return read;
    // The display name doubles as a path here: LoadText takes the folder for relative pictures
    // from it.
    return LoadText(text, display, &scene, parent);
}

// Registers the file, builds its templates and then makes the objects, which may copy those
// templates. A file without "objects" succeeds with an empty list, and `scene` may be null for it.
LoadResult ContentLibrary::LoadText(std::string_view text, const std::string& fileName, Scene* scene,
                                    GameObject* parent) {
    return Guard([&](LoadResult& result) {
        fs::path dir = fs::path(fileName).parent_path();
        ParsedFile& f = impl_->Keep(Parse(text, fileName, dir));
        const bool hasObjects = f.doc.is_object() && f.doc.contains("objects");
        if (hasObjects && !scene)
            throw ContentError(fileName +
                               ": \"objects\" can only be loaded into a scene (load it as a level)");
        // A mistake of the caller, not of the file; Guard catches it and reports it under its
        // general prefix. Tested before Register, so the library takes no names from the file.
        if (scene && parent && &parent->scene() != scene)
            throw std::logic_error("a level's parent object must belong to the scene it is loaded into");
        impl_->Register(f, true);
        impl_->BuildAll(&f);
        if (!hasObjects) return;
        const Json& list = f.doc["objects"];
        if (!list.is_array())
            throw ContentError(fileName + ": \"objects\": expected an array, got " + Describe(list));

        // Built below an inactive holder so nothing wakes before every field is set.
        GameObject& holder = scene->CreateObject("(loading " + fileName + ")", nullptr, /*active=*/false);
        std::vector<GameObject*> tops;
        try {
            // One Builder serves the whole list, so a '/' path in one object can reach the other
            // top objects. Fields wait until the last of them is built.
            Builder b(*impl_, f, *scene, holder);
            for (size_t i = 0; i < list.size(); ++i)
                tops.push_back(&b.BuildTop(list[i], "objects[" + std::to_string(i) + "]"));
            b.ApplyFields();
        } catch (...) {
            // Takes the half-built objects with it, so a failed load leaves none of them in the
            // caller's scene.
            scene->DestroyImmediate(&holder);
            throw;
        }
        // Has to come before the holder is destroyed, which would take its children along. With
        // keepWorld false the positions from the file stay as they are and count from `parent`.
        // Leaving the inactive holder is also what lets the objects wake, now that their fields
        // are set.
        for (GameObject* o : tops) o->transform().SetParent(parent, /*keepWorld=*/false);
        scene->DestroyImmediate(&holder);
        result.objects = std::move(tops);
    });
}

// Null for an unknown name and for a template whose build has not finished. The object is the
// template itself and belongs to the library's scene.
GameObject* ContentLibrary::FindTemplate(std::string_view name) const {
    auto it = impl_->templateIndex.find(name);
    return it == impl_->templateIndex.end() || !it->second.built ? nullptr : it->second.root;
}

// In order of registration, and including names whose template is not built.
std::vector<std::string> ContentLibrary::TemplateNames() const { return impl_->templateOrder; }

Material* ContentLibrary::FindMaterial(std::string_view name) const {
    auto it = impl_->materials.find(name);
    return it == impl_->materials.end() ? nullptr : it->second.material.get();
}

// Shares the cache with pictures named in content files, so the Texture belongs to the library and
// must not be deleted by the caller.
Texture* ContentLibrary::LoadPicture(const fs::path& file, std::string* error) {
    return impl_->Picture(file, error);
}

Material& ContentLibrary::AddMaterial(std::unique_ptr<Material> material) {
    // Read before the pointer is moved into the slot.
    std::string name = material->Name;
    auto& slot = impl_->materials[name];
    // "(code)" stands in the place of a file name, so a content file that defines the same name
    // later is told it is already defined in (code).
    slot = {std::move(material), "(code)"};
    return *slot.material;
}

Scene& ContentLibrary::TemplateScene() { return impl_->templates; }
const ComponentRegistry& ContentLibrary::Registry() const { return impl_->registry; }

}  // namespace bh
