/*
 * Forms the saved game's keys and turns positions and rotations into stored text and back. The key
 * functions are pure string joins, so the same name gives the same key on every run, and changing
 * a prefix or suffix cuts existing saves off from their values. The Set functions write only what
 * has a text form. The Get functions fall back to a default when the key is absent or its text is
 * unusable, so callers get a usable value either way.
 */
#include "game/SaveKeys.h"

#include <array>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/store/Store.h"
#include "platform/store/TextForms.h"

namespace bh {

namespace {

// Reserves the full length first, so the two appends do not have to grow the string.
std::string Join(std::string_view a, std::string_view b) {
    std::string s;
    s.reserve(a.size() + b.size());
    s.append(a);
    s.append(b);
    return s;
}

// The order here is the order in which the members are written, and each name goes with the value
// at the same index in the arrays below.
constexpr std::array<std::string_view, 3> kPositionMembers = {"x", "y", "z"};
constexpr std::array<std::string_view, 4> kRotationMembers = {"x", "y", "z", "w"};

// How far from unit length a stored rotation may be: a float rotation renormalised by the engine
// stays well inside; a hand-typed "w":0 or all zeros does not.
constexpr float kUnitMargin = 1e-3f;

// Makes stored text fit for a log line: at most 60 bytes, with control characters such as line
// breaks turned into '?'.
std::string Shown(std::string_view text) {
    std::string s(text.substr(0, 60));
    // The cast matters where char is signed: bytes from 0x80 up would be negative there, fall
    // below 0x20 and be replaced too.
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    if (text.size() > 60) s += "...";
    return s;
}

}  // namespace

namespace SaveKeys {

// The index goes in as it is, without the + 1 that island names get: world "A" and index 2 give
// "CompetitorsA2".
std::string CompetitorsName(std::string_view nameWorld, int islandIndex) {
    return Join(Join("Competitors", nameWorld), std::to_string(islandIndex));
}
std::string LoggerGroupName(std::string_view nameWorld, int islandIndex) {
    return Join(Join("Logger", nameWorld), std::to_string(islandIndex));
}

std::string LengthBrick(std::string_view owner) { return Join("LengthBrick", owner); }
std::string LengthSoldiers(std::string_view owner) { return Join("LengthSoldiers", owner); }
std::string FreeSoldiers(std::string_view owner) { return Join("FreeSoldiers", owner); }
// An empty owner name would give plain "Money", which is the player's own key.
std::string RivalMoney(std::string_view owner) { return Join("Money", owner); }
std::string LengthMissions(std::string_view owner) { return Join("LengthMissions", owner); }
std::string LimitedGround(std::string_view owner) { return Join("LimitedGround", owner); }
std::string LimitedBuilding(std::string_view owner) { return Join("LimitedBuilding", owner); }
std::string CommanderState(std::string_view owner) { return std::string(owner); }

std::string IslandState(std::string_view island) { return std::string(island); }

std::string GroundState(std::string_view ground) { return std::string(ground); }
std::string GroundPrice(std::string_view ground) { return Join(ground, "Price"); }
std::string GroundOwner(std::string_view ground) { return Join("Owner", ground); }

std::string StatusBuilding(std::string_view building) { return Join("StatusBuilding", building); }
std::string LengthBricksBuilding(std::string_view building) { return Join("LengthBricksBuilding", building); }
std::string Capacity(std::string_view building) { return Join("Capacity", building); }

std::string BridgeState(std::string_view bridge) { return std::string(bridge); }
std::string BridgeUnlockedForever(std::string_view bridge) { return Join(bridge, "UnlockedForever"); }

std::string LengthTableBricks(std::string_view ground) { return Join("LengthTableBricks", ground); }
std::string Prison(std::string_view ground) { return Join("Prison", ground); }
std::string RewardModel(std::string_view ground) { return Join("RewardModel", ground); }

std::string LoggerFree(std::string_view group) { return Join("LoggerFree", group); }
// Has the same form as LengthBrick(owner), so a group and a commander with the same name would
// share one count.
std::string LoggerLengthBrick(std::string_view group) { return Join("LengthBrick", group); }
std::string LoggerLengthBrick(std::string_view group, int index) {
    return Join(Join(Join("LengthBrick", group), "_"), std::to_string(index));
}

std::string AnimalX(std::string_view animal) { return Join(animal, "X"); }
std::string AnimalY(std::string_view animal) { return Join(animal, "Y"); }
std::string AnimalZ(std::string_view animal) { return Join(animal, "Z"); }
std::string AnimalRotation(std::string_view animal) { return std::string(animal); }

}  // namespace SaveKeys

// Tests each component first, because infinity and NaN cannot be written as JSON numbers.
std::optional<std::string> PositionText(Vec3 p) {
    std::array<float, 3> v = {p.x, p.y, p.z};
    for (float c : v)
        if (!std::isfinite(c)) return std::nullopt;
    return text::FloatObjectText(kPositionMembers, v);
}

std::optional<std::string> RotationText(Quat q) {
    std::array<float, 4> v = {q.x, q.y, q.z, q.w};
    for (float c : v)
        if (!std::isfinite(c)) return std::nullopt;
    return text::FloatObjectText(kRotationMembers, v);
}

std::optional<Vec3> ParsePosition(std::string_view s) {
    std::array<float, 3> v{};
    if (!text::ParseFloatObject(s, kPositionMembers, v)) return std::nullopt;
    return Vec3{v[0], v[1], v[2]};
}

// Gives nothing both for text that does not parse and for four numbers that are not a unit
// rotation.
std::optional<Quat> ParseRotation(std::string_view s) {
    std::array<float, 4> v{};
    if (!text::ParseFloatObject(s, kRotationMembers, v)) return std::nullopt;
    // In double: four floats near 1e19 would overflow a float sum.
    double norm2 = 0;
    for (float c : v) norm2 += static_cast<double>(c) * c;
    // Compares the squared length, which spares a square root; the margin is doubled because (1 +
    // e) squared is about 1 + 2e. A lone w of 1.0005 squares to about 1.001 and passes within
    // 0.002, while 1.01 squares to 1.0201 and is refused.
    if (std::fabs(norm2 - 1.0) > 2.0 * kUnitMargin) return std::nullopt;
    return Quat{v[0], v[1], v[2], v[3]};
}

void SetPosition(Store& store, std::string_view key, Vec3 p) {
    if (auto t = PositionText(p)) {
        store.SetString(key, *t);
        return;
    }
    // The save key is part of the report's name, so one bad key does not silence the report for
    // another.
    log::Once("savekeys.nonfinite:" + std::string(key), log::Level::Error,
              "save key '" + Shown(key) + "': a position that is not finite is not stored");
}

void SetRotation(Store& store, std::string_view key, Quat q) {
    if (auto t = RotationText(q)) {
        store.SetString(key, *t);
        return;
    }
    log::Once("savekeys.nonfinite:" + std::string(key), log::Level::Error,
              "save key '" + Shown(key) + "': a rotation that is not finite is not stored");
}

Vec3 GetPosition(const Store& store, std::string_view key) {
    // A missing key is the normal case in a new game, so it gives the default without a report.
    if (!store.HasKey(key)) return Vec3::Zero();
    // An empty text: either stored empty or held under another kind (which the store reported).
    std::string t = store.GetString(key);
    // Returns before the parse, which would otherwise add a second report for a key the store has
    // already complained about.
    if (t.empty()) return Vec3::Zero();
    if (auto p = ParsePosition(t)) return *p;
    log::Once(
        "savekeys.badtext:" + std::string(key), log::Level::Warning,
        "save key '" + Shown(key) + "' holds '" + Shown(t) + "', which is not a position; reading (0, 0, 0)");
    return Vec3::Zero();
}

// Works like GetPosition, but defaults to the identity, since a quaternion of all zeros is not a
// rotation.
Quat GetRotation(const Store& store, std::string_view key) {
    if (!store.HasKey(key)) return Quat::Identity();
    std::string t = store.GetString(key);
    if (t.empty()) return Quat::Identity();
    // Text with four readable numbers of the wrong length fails here too and is reported as not a
    // rotation.
    if (auto q = ParseRotation(t)) return *q;
    log::Once("savekeys.badtext:" + std::string(key), log::Level::Warning,
              "save key '" + Shown(key) + "' holds '" + Shown(t) +
                  "', which is not a rotation; reading the identity");
    return Quat::Identity();
}

}  // namespace bh
