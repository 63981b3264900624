#pragma once
// How scenario scripts name scene objects.
//
// A name is an object's name or a path of names ("Island 0/Plot Tower": an object called
// "Island 0" anywhere in the scene, then children by name). A part that is just `*` stands for
// any one object ("Plot Stone Free/Unlocked/Stones/*": each stone of the field, whatever its
// name, so the first active one is wherever the level put one). When no object answers to it, it is
// taken as a stored name: the text of a component field called `Name` (a plot's `Ground.Name`,
// "ObjectWorld0154", the key of its stored state), read through the component field tables.
//
// Matches come in scene order: top-level objects in the order they were made, each followed by
// everything below it, children in their order (depth first). `nth` picks the nth match (from 1),
// active or not, so a number names the same object however the game shows and hides things;
// nth 0, as names without a number have always meant, is the first active match, or when none is
// active (and active objects are not asked for) the first match.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bh {

class GameObject;
class Scene;

struct NamedObject {
    GameObject* object = nullptr;  // null: none, too few matches, or not active when asked
    size_t matches = 0;            // how many objects the name names, active or not
};

NamedObject FindNamed(const Scene& scene, std::string_view name, int nth, bool activeOnly);

// Every object the name names, active or not, in scene order (match N is element N-1).
std::vector<GameObject*> FindMatches(const Scene& scene, std::string_view name);

// Why FindNamed found nothing, for a script's failure message.
std::string DescribeNotFound(const NamedObject& found, int nth, bool activeOnly);

}  // namespace bh
