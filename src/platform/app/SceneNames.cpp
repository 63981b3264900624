/*
 * Finds scene objects by a name or a slash-separated path, where `*` stands for one level of any
 * name. A search goes through the scene's name index first and turns to the names stored in
 * components when that finds nothing. One object is then picked by its number or by being active,
 * and the count of matches is returned with it. That pair is what the failure text is made from,
 * so the text needs the same number and active flag as the search. The objects are handed out as
 * plain pointers into the scene.
 */
#include "platform/app/SceneNames.h"

#include <vector>

#include "platform/content/ContentLibrary.h"
#include "platform/core/Scene.h"

namespace bh {

namespace {

// `o` and its parents spell the path, the first part naming any object; a part that is just `*`
// stands for an object of any name.
bool IsAtPath(const GameObject& o, std::string_view path) {
    const GameObject* at = &o;
    while (true) {
        // Works from the last part upwards, one parent a round. Running out of parents before
        // parts is a mismatch; parents left over are fine, so a path need not start at a root.
        size_t slash = path.rfind('/');
        std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (!at || (last != "*" && at->name() != last)) return false;
        if (slash == std::string_view::npos) return true;
        path = path.substr(0, slash);
        at = at->transform().parent();
    }
}

bool HasStoredName(const GameObject& o, std::string_view name,
                   const std::vector<const ComponentType*>& types) {
    // The cast is there because find takes a non-const object; the field is only read and
    // compared.
    for (const ComponentType* t : types)
        if (Component* c = t->find(const_cast<GameObject&>(o)))
            if (const std::string* text = t->textField(*c, "Name"); text && *text == name) return true;
    return false;
}

// The objects at `parts` below `o` (a `*` part takes every child).
void Below(GameObject& o, const std::vector<std::string_view>& parts, size_t at,
           std::vector<GameObject*>& out) {
    // With no parts left the object itself is the match, which is how a path without a trailing
    // `*` returns the named object.
    if (at == parts.size()) {
        out.push_back(&o);
        return;
    }
    for (GameObject* child : o.transform().children())
        if (parts[at] == "*" || child->name() == parts[at]) Below(*child, parts, at + 1, out);
}

// Objects at the path, through the scene's name index: the path's last named part is looked up,
// the parts after it are followed down and the parts before it checked up.
std::vector<GameObject*> AtPath(const Scene& scene, std::string_view path) {
    std::vector<std::string_view> parts;
    for (size_t at = 0;;) {
        size_t slash = path.find('/', at);
        parts.push_back(
            path.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at));
        if (slash == std::string_view::npos) break;
        at = slash + 1;
    }
    size_t named = parts.size();
    while (named > 0 && parts[named - 1] == "*") --named;
    std::vector<GameObject*> matches;
    if (named == 0) {  // nothing but `*`: every object at that depth or deeper
        scene.ForEachObject([&](GameObject& o) {
            if (IsAtPath(o, path)) matches.push_back(&o);
        });
        return matches;
    }
    const std::string_view above =
        path.substr(0, static_cast<size_t>(parts[named - 1].data() - path.data()) + parts[named - 1].size());
    std::vector<GameObject*> candidates = scene.FindAllNamed(parts[named - 1]);
    for (GameObject* c : candidates)
        if (IsAtPath(*c, above)) Below(*c, parts, named, matches);
    // Matches are gathered candidate by candidate, so with several candidates they are put back
    // into scene order; match numbers depend on it.
    return candidates.size() > 1 ? scene.InSceneOrder(matches) : matches;
}

}  // namespace

std::vector<GameObject*> FindMatches(const Scene& scene, std::string_view name) {
    std::vector<GameObject*> matches = AtPath(scene, name);
    if (matches.empty()) {
        if (auto* content = scene.FindService<ContentService>()) {
            // The types with a "Name" field are picked once, so the walk over the scene tries just
            // those on an object.
            std::vector<const ComponentType*> named;
            for (const ComponentType* t : content->registry().Types())
                for (const std::string& f : t->fields)
                    if (f == "Name") named.push_back(t);
            if (!named.empty())
                scene.ForEachObject([&](GameObject& o) {
                    if (HasStoredName(o, name, named)) matches.push_back(&o);
                });
        }
    }
    return matches;
}

NamedObject FindNamed(const Scene& scene, std::string_view name, int nth, bool activeOnly) {
    std::vector<GameObject*> matches = FindMatches(scene, name);
    NamedObject out{.matches = matches.size()};
    // Numbers count from 1 over inactive matches too, so NAME#2 stays the same object when the
    // first is switched off. A number past the end leaves the object null.
    if (nth > 0) {
        if (static_cast<size_t>(nth) <= matches.size()) out.object = matches[nth - 1];
        if (out.object && activeOnly && !out.object->activeInHierarchy()) out.object = nullptr;
        return out;
    }
    // Without a number the first active match wins, even when inactive ones are allowed; those
    // serve only as the fallback below.
    for (GameObject* o : matches)
        if (o->activeInHierarchy()) {
            out.object = o;
            return out;
        }
    if (!activeOnly && !matches.empty()) out.object = matches.front();
    return out;
}

std::string DescribeNotFound(const NamedObject& found, int nth, bool activeOnly) {
    if (found.matches == 0) return activeOnly ? "no active object of that name" : "no object of that name";
    // Number 3 with one match gives "only 1 object of that name". Past this test a numbered object
    // does exist, so being inactive is what ruled it out.
    if (nth > 0 && static_cast<size_t>(nth) > found.matches)
        return "only " + std::to_string(found.matches) + (found.matches == 1 ? " object" : " objects") +
               " of that name";
    return nth > 0 ? "that object is not active" : "no active object of that name";
}

}  // namespace bh
