/*
 * Builds the callbacks that judge a save key or value against what a level stores. A level is
 * loaded into a local scene, LevelKeys turns it into a list, and the callbacks then work from that
 * list alone. The default level's list is shared by its key and value checks and filled at the
 * first lookup, while LevelKeyCheck loads its folder at once and keeps the list inside its
 * callback. An empty result means no objection, which is also the answer when the level did not
 * load.
 */
#include "world/SaveKeyCheck.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <memory>
#include <variant>

#include "platform/core/Scene.h"

#include "world/Level.h"
#include "world/LevelKeys.h"

namespace bh {

namespace {

// Letters to change, add or remove to make one word the other; counts past `limit` as limit + 1.
size_t EditDistance(const std::string& a, const std::string& b, size_t limit) {
    // The length difference is a lower bound of the distance: with limit 2, words of 5 and 2
    // letters give 3 at once, without filling the table.
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) return limit + 1;
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // One row stands for the whole table, so the value up and to the left has to be saved
        // before it is overwritten.
        size_t diagonal = row[0];
        row[0] = i;
        size_t best = row[0];
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
            best = std::min(best, row[j]);
        }
        // Later rows build on this one and never fall below its smallest value, so the limit can
        // no longer be met.
        if (best > limit) return limit + 1;
    }
    return row[b.size()];
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The default level's keys, loaded once (without starting the level); null when it cannot be.
const std::vector<LevelKey>* DefaultLevelKeys() {
    // A failed load is remembered as well, so it is not tried again while the program runs.
    static const std::optional<std::vector<LevelKey>> keys = []() -> std::optional<std::vector<LevelKey>> {
        Scene scene;
        LevelLoad load = LoadLevel(scene, DefaultContentDir(), DefaultLevelDir());
        if (!load.ok() || !load.game) return std::nullopt;
        return LevelKeys(*load.game);
    }();
    return keys ? &*keys : nullptr;
}

// Joins quoted texts for a message: A, B and C give 'A', 'B' or 'C', and a single text stands
// alone because the first position is tested first.
std::string Listed(const std::vector<std::string>& texts) {
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i)
        out += (i == 0 ? "" : i + 1 == texts.size() ? " or " : ", ") + ("'" + texts[i] + "'");
    return out;
}

}  // namespace

SaveValueCheck DefaultLevelValueCheck() {
    return [](const std::string& key, const StoreValue& value) -> std::optional<std::string> {
        const std::vector<LevelKey>* keys = DefaultLevelKeys();
        if (!keys) return std::nullopt;
        auto it = std::find_if(keys->begin(), keys->end(), [&](const LevelKey& k) { return k.Key == key; });
        if (it == keys->end()) return std::nullopt;
        const KeyValues& v = it->Values;
        if (v.Int) {
            if (!std::holds_alternative<int32_t>(value)) return "the game stores it as an int";
            const int32_t n = std::get<int32_t>(value);
            if (n >= v.Min && n <= v.Max) return std::nullopt;
            // A top of INT_MAX counts as no upper bound, so the message names the lower one alone.
            if (v.Max == INT_MAX)
                return "the game stores it from " + std::to_string(v.Min) + " up, never below";
            return "the game stores it from " + std::to_string(v.Min) + " to " + std::to_string(v.Max);
        }
        if (!v.Texts.empty()) {
            if (!std::holds_alternative<std::string>(value)) return "the game stores it as a text";
            const std::string& t = std::get<std::string>(value);
            if (std::find(v.Texts.begin(), v.Texts.end(), t) != v.Texts.end()) return std::nullopt;
            return "the game stores " + Listed(v.Texts) + " there";
        }
        return std::nullopt;
    };
}

namespace {

// Nothing for one of `keys`; else the nearest key's hint, or that no object of `level` stores it.
std::optional<std::string> KeyHint(const std::vector<LevelKey>& keys, const std::string& key,
                                   const std::string& level) {
    const std::string* nearest = nullptr;
    // The limit shrinks with each better match, so a later key must be strictly nearer to replace
    // it and ties stay with the earlier key. The loop still goes on after a near match, because an
    // exact key further down must give no hint.
    size_t nearestDistance = 3;  // a slip of one or two letters
    for (const LevelKey& k : keys) {
        if (k.Key == key) return std::nullopt;
        size_t d = SameIgnoringCase(k.Key, key) ? 0 : EditDistance(k.Key, key, nearestDistance - 1);
        if (d < nearestDistance) {
            nearest = &k.Key;
            nearestDistance = d;
        }
    }
    if (!nearest) return "no object of " + level + " stores it";
    return "did you mean '" + *nearest + "'?";
}

}  // namespace

SaveKeyCheck DefaultLevelKeyCheck() {
    return [](const std::string& key) -> std::optional<std::string> {
        const std::vector<LevelKey>* loaded = DefaultLevelKeys();
        if (!loaded) return std::nullopt;
        return KeyHint(*loaded, key, "the default level");
    };
}

SaveKeyCheck LevelKeyCheck(const std::filesystem::path& level) {
    // Copies of the callback share this one list. The optional inside stays empty when the load
    // fails, which tells that apart from a level with no keys.
    auto keys = std::make_shared<std::optional<std::vector<LevelKey>>>();
    Scene scene;
    LevelLoad load = LoadLevel(scene, DefaultContentDir(), level);
    if (load.ok() && load.game) *keys = LevelKeys(*load.game);
    return
        [keys, name = "the level " + level.string()](const std::string& key) -> std::optional<std::string> {
            if (!*keys) return std::nullopt;
            return KeyHint(**keys, key, name);
        };
}

}  // namespace bh
