#pragma once
// Every key of the saved game, formed in one place from the names of the objects concerned, and
// the text forms of stored positions and rotations. No game class joins a key by hand: it asks
// here. Composite keys join their parts with nothing between them, so names must be unique
// across every family (all keys share one flat space).
//
// Sections: names that form keys | game-wide keys | per commander | per island | per ground plot
// | per building | per bridge | brick table, prison, reward model | per worker group | per barn
// animal | stored text flags | positions and rotations

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace bh {

class Store;

namespace SaveKeys {

// ---- names that form keys ----
// Owner name N of the player's commander.
inline constexpr std::string_view Principal = "Principal";
// Owner name N of a rival or boss: "Competitors" + NameWorld + island index (decimal).
std::string CompetitorsName(std::string_view nameWorld, int islandIndex);
// Worker group name L: "Logger" + NameWorld + island index; every worker freed from one island's
// prison carries it and so shares its keys.
std::string LoggerGroupName(std::string_view nameWorld, int islandIndex);

// ---- game-wide keys ----
inline constexpr std::string_view Money = "Money";                      // int: the player's money
inline constexpr std::string_view DiamondsValue = "DiamondsValue";      // float
inline constexpr std::string_view PlayerPosition = "PlayerPosition";    // text (position), y stored as 0
inline constexpr std::string_view PlayerRotation = "PlayerRotation";    // text (rotation)
inline constexpr std::string_view StartWar = "StartWar";                // int: 1 while a war is under way
inline constexpr std::string_view EscapeScenario = "Escape Scenario";   // int
inline constexpr std::string_view AttackScenario = "Attack Scenario";   // int: 0 cannon .. 3 fighter aircraft
inline constexpr std::string_view RewardModelCard = "RewardModelCard";  // int
inline constexpr std::string_view Tutorial = "Tutorial";                // int: tutorial step 0..9
inline constexpr std::string_view ActiveTutorial = "ActiveTutorial";    // text: "True" / "False"
inline constexpr std::string_view FirstStone = "FirstStone";            // text: "Done"
inline constexpr std::string_view FirstSell = "FirstSell";              // text: "Done"
inline constexpr std::string_view FirstGroundPurchased = "FirstGroundPurchased";  // text: "Done"
inline constexpr std::string_view FirstBuildComplete = "FirstBuildComplete";      // text: "Done"
inline constexpr std::string_view FirstRewardModel = "FirstRewardModel";          // text: "Done"
inline constexpr std::string_view GoldenStone = "GoldenStone";                    // text: "True" / "False"
inline constexpr std::string_view GenerateIslandPrice = "GenerateIslandPrice";    // text: "Done"
// Every game-wide key, for the level's check that no object's key falls on one of them.
inline constexpr std::string_view GameWide[] = {
    Money,          DiamondsValue,      PlayerPosition,       PlayerRotation,     StartWar,
    EscapeScenario, AttackScenario,     RewardModelCard,      Tutorial,           ActiveTutorial,
    FirstStone,     FirstSell,          FirstGroundPurchased, FirstBuildComplete, FirstRewardModel,
    GoldenStone,    GenerateIslandPrice};

// ---- per commander (owner name N) ----
std::string LengthBrick(std::string_view owner);      // int: "LengthBrick" + N
std::string LengthSoldiers(std::string_view owner);   // int: "LengthSoldiers" + N
std::string FreeSoldiers(std::string_view owner);     // text: "FreeSoldiers" + N, "Done"
std::string RivalMoney(std::string_view owner);       // int: "Money" + N (the player uses Money)
std::string LengthMissions(std::string_view owner);   // int: "LengthMissions" + N
std::string LimitedGround(std::string_view owner);    // int: "LimitedGround" + N
std::string LimitedBuilding(std::string_view owner);  // int: "LimitedBuilding" + N
std::string CommanderState(std::string_view owner);   // text: N itself, "Death" once beaten for good

// ---- per island (island name I) ----
std::string IslandState(std::string_view island);  // text: I itself, "Was Colonized"

// ---- per ground plot (ground name G) ----
std::string GroundState(std::string_view ground);  // text: G itself, "Locked" / "Unlocked"
std::string GroundPrice(std::string_view ground);  // int: G + "Price", still to pay
std::string GroundOwner(std::string_view ground);  // text: "Owner" + G, an owner name

// ---- per building (building name B: a tower's ground name, a bridge's bridge name) ----
std::string StatusBuilding(std::string_view building);        // text: "Complete", or empty once destroyed
std::string LengthBricksBuilding(std::string_view building);  // int
std::string Capacity(std::string_view building);              // int

// ---- per bridge (bridge name R) ----
std::string BridgeState(std::string_view bridge);            // text: R itself, "Locked" / "Unlocked"
std::string BridgeUnlockedForever(std::string_view bridge);  // text: R + "UnlockedForever", "True"

// ---- brick table, prison, reward model (each by its ground's name G) ----
std::string LengthTableBricks(std::string_view ground);  // int
std::string Prison(std::string_view ground);             // text: "Prison" + G, "Empty"
std::string RewardModel(std::string_view ground);        // text: "RewardModel" + G, "Rewarded"

// ---- per worker group (group name L) ----
std::string LoggerFree(std::string_view group);  // text: "LoggerFree" + L, "Done"
std::string LoggerLengthBrick(
    std::string_view group);  // int: "LengthBrick" + L (older saves: the whole group's)
// int: "LengthBrick" + L + "_" + the worker's place in its prison: each worker's own load (one key
// for a whole group would mint or lose bricks at a restart). The "_" keeps group 1's worker 2 off
// group 12's keys.
std::string LoggerLengthBrick(std::string_view group, int index);

// ---- per barn animal (animal name A) ----
std::string AnimalX(std::string_view animal);         // float: A + "X"
std::string AnimalY(std::string_view animal);         // float: A + "Y"
std::string AnimalZ(std::string_view animal);         // float: A + "Z"
std::string AnimalRotation(std::string_view animal);  // text (rotation): A itself

}  // namespace SaveKeys

// ---- stored text flags, spelled as the game stores them ----
namespace SaveFlags {
inline constexpr std::string_view True = "True";
inline constexpr std::string_view False = "False";
inline constexpr std::string_view Done = "Done";
inline constexpr std::string_view Locked = "Locked";
inline constexpr std::string_view Unlocked = "Unlocked";
inline constexpr std::string_view Complete = "Complete";
inline constexpr std::string_view Death = "Death";
inline constexpr std::string_view Empty = "Empty";
inline constexpr std::string_view Rewarded = "Rewarded";
inline constexpr std::string_view WasColonized = "Was Colonized";
}  // namespace SaveFlags

// ---- positions and rotations ----
// Text form: a JSON object without white space, members x, y, z (and w) in that order, each the
// shortest number that reads back to the same 32-bit float: {"x":12.5,"y":0,"z":-3.25}.
// A component that is not finite has no JSON form: PositionText / RotationText give nothing then.
std::optional<std::string> PositionText(Vec3 position);
std::optional<std::string> RotationText(Quat rotation);
// Reads the form back (white space between tokens and any member order are accepted, for saves
// edited by hand). A rotation must be of unit length, within a rounding margin.
std::optional<Vec3> ParsePosition(std::string_view text);
std::optional<Quat> ParseRotation(std::string_view text);

// Stores the text form under `key`. A position or rotation that is not finite is not stored (the
// key keeps its earlier value) and is reported once.
void SetPosition(Store& store, std::string_view key, Vec3 position);
void SetRotation(Store& store, std::string_view key, Quat rotation);
// Absent key: the zero vector / the identity. A text that does not read as a position or
// rotation: the same default, reported once per key.
Vec3 GetPosition(const Store& store, std::string_view key);
Quat GetRotation(const Store& store, std::string_view key);

}  // namespace bh
