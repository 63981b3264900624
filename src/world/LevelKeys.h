#pragma once
// The saved game's keys share one flat space: a key is a prefix or suffix joined to an object's
// name with nothing between, so two objects can fall on the same key ("ObjectWorld012" is tile 2
// of level "World01" and tile 12 of level "World0"; a barn animal named like a plot stores its
// rotation under the plot's state). A level is checked before it starts: every key every named
// object of it would write is formed, and two different objects on one key refuse the level.

#include <climits>
#include <string>
#include <vector>

namespace bh {

class MainGame;

// The values the game ever stores under a key: an int within Min..Max, or one of Texts. A key
// with neither (a float, a position) takes any value of its kind.
struct KeyValues {
    bool Int = false;
    int Min = INT_MIN, Max = INT_MAX;
    std::vector<std::string> Texts;  // for a text key; empty for any text
};

struct LevelKey {
    std::string Key;
    std::string Writer;  // who writes it: "plot ObjectWorld012 (island 1, Plot Tower)", "the game", ...
    int WriterId = 0;    // one number per writer: two plots may read alike and still be two
    KeyValues Values;
    int Island = -1;  // the island it belongs to (the map's number, as "Island 1"); -1: the game's
    // What the key stands for whatever the objects are named: a tile's by its cell on the map and
    // its place among the tile's keys ("plot at column 7, row 3 #0"), a commander's by its island.
    // Two versions of a level that store one thing under two keys agree on it.
    std::string Identity;
};

// Every key the level's named objects would write, each with its writer (the level must be
// linked: islands, plots and bridges in the record).
std::vector<LevelKey> LevelKeys(const MainGame& game);
// One line a key, for `bridgehead level keys`: the key, its island, who writes it.
std::string ListLevelKeys(const MainGame& game);
// What an edit does to a level's saves: the keys of `before` that `after` stores under another
// name ("renamed OLD -> NEW") or not at all ("dropped OLD"), one line each, and how many keys it
// adds; empty when every key of `before` stays.
std::vector<std::string> CompareLevelKeys(const MainGame& before, const MainGame& after);
// The first key that two different writers share, as one line naming the key and both; empty
// when every key has one writer.
std::string FindKeyCollision(const MainGame& game);

}  // namespace bh
