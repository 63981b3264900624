#pragma once
// What the game controller serves to every object of the level: the HUD counters, floating
// texts, named sounds, collect effects, the player's commander and waking rivals. Objects take
// the services once (FindGameServices, or a GameServicesRef member) and keep them; the lookup is
// a service-table read, never a walk of the scene.
//
// Only the controller implements this; the game's folders call it through this header alone.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include "game/ServiceRef.h"
#include "game/SoundClips.h"
#include "game/Workers.h"

namespace bh {

class AudioSource;
class Scene;

// Where a collect effect flies: a world object toward the HUD, or a HUD icon across the screen.
enum class Environment { World, Screen };
// The look of a collect effect, and what landing pays ("Coins" pays money).
enum class CollectKind { None, Coins, Diamond };
// Which bricks counter a building site feeds.
enum class BuildingCounter { Tower, Bridge };

// The content and stored texts of these values ("World", "Screen", "Coins", "Diamond"); none for
// any other text.
std::optional<Environment> EnvironmentByName(std::string_view text);
std::optional<CollectKind> CollectKindByName(std::string_view text);

class GameServices {
  public:
    virtual ~GameServices() = default;

    // ---- counters: the value abbreviated (1.5k, 12k, 2M) ----
    virtual void UpdateMoney(float Value) = 0;
    virtual void UpdateBricks(float Value) = 0;
    virtual void UpdateSoldiers(float Value) = 0;
    virtual void UpdateEnemySoldiers(float Value) = 0;
    virtual void UpdateDiamonds(float Value) = 0;
    // The bricks still missing (Length - Value) on the tower or the bridge counter.
    virtual void UpdateBuildingBricks(float Value, float Length, BuildingCounter Type) = 0;
    virtual void UpdateProgressRewardModel(float Value) = 0;
    // Shows (true) or hides (false) the reward model's progress bar.
    virtual void ShowBarProgressRewardModel(bool Value) { (void)Value; }
    // The reward cards panel (its component on it or below it); null when the level has none.
    virtual GameObject* RewardPanel() const { return nullptr; }

    // ---- floating texts ----
    // A floating text under Rect at Position, its boxes grown by Scale; gone after 1 second.
    virtual GameObject* ManageFX_Text(const std::string& Text, Color Color, Handle<GameObject> Rect,
                                      Vec3 Position, Vec2 Scale) = 0;
    // A refusal ("NOT ENOUGH MONEY !"): red words that float up from Rect on a dark backing.
    virtual GameObject* ManageFX_Refusal(const std::string& Text, Handle<GameObject> Rect) {
        return ManageFX_Text(Text, Color{1, 0, 0, 1}, Rect, {0, 100, 0}, {0, 0});
    }
    // The anchor floating texts usually appear under (the controller's RectFXText).
    virtual Handle<GameObject> FXTextAnchor() const = 0;

    // ---- sounds ----
    // Plays the clip once on AS, over whatever plays there.
    virtual void ManageSound(AudioSource* AS, SoundClip Clip) = 0;
    // The controller's own sound source (its AS).
    virtual AudioSource* SoundSource() const = 0;

    // ---- collect effects ----
    virtual void CollectEffect(Environment Where, CollectKind Type, Vec3 Point, float ValueSpeed,
                               Color DefaultColor) = 0;
    virtual void ManageFX_IMG(CollectKind Type, int Count, Handle<GameObject> Rect, Vec3 OffSet,
                              int CollectValue, float ValueSpeed) = 0;
    // A landed reward coin pays the player (without storing: the store has it already).
    virtual void CollectMoney(int Length) = 0;

    // ---- building sites and soldiers ----
    // Shows (true) or hides (false) the HUD bar of a tower's or a bridge's missing bricks.
    virtual void ShowBuildingBar(BuildingCounter Type, bool Value) = 0;
    // Opens and fills (true) or closes (false) the soldier purchase panel for that buyer (the
    // player's commander) and tower (an object carrying a BuildingSite).
    virtual void ManagePanelPurchaseSoldiers(GameObject* ObjectBuyer, GameObject* ObjectTower,
                                             bool Value) = 0;
    // The bridges of the player's islands recount their targets.
    virtual void UpdateBridge() = 0;

    // ---- bridges ----
    // Fills the bridge info panel with a bridge's three counts and targets, and shows it (Show
    // true) or hides it.
    virtual void ShowPanelBridgeInfo(bool Show, int ValueLengthTowers, int ValueUnlockTowers,
                                     int ValueLengthGrounds, int ValueUnlockGrounds, int ValueLengthSoldiers,
                                     int ValueUnlockSoldiers) = 0;
    // The player finished the site of Bridge (an object carrying a Bridge): the war for the next
    // island begins.
    virtual void StartWar(GameObject* Bridge) = 0;

    // ---- the level ----
    // The island roots, in the order of the level record.
    virtual std::span<const Handle<GameObject>> Islands() const = 0;
    // The player's commander; null before it exists.
    virtual GameObject* Principal() const = 0;
    // The island root the player's commander is at war for (his Occupied_Island); null outside a
    // war. The camera hands a lost soldier's framing over to that island's holder.
    virtual GameObject* OccupiedIsland() const { return nullptr; }
    // The war's scenes are over with Result "Win" or "Lose": the player's commander takes the
    // stick again and the result panel shows 2 s later. Called by the rival's (or the boss's)
    // last step of a war; nothing outside a war.
    virtual void FinishedWar(std::string_view Result) { (void)Result; }
    // Asks every living rival to re-check its island.
    virtual void ManageCompetitors() = 0;
    // Gives every worker (the objects tagged "Logger") the order: Escape, Mission (back to work
    // 10 s later) or BricksWareHouseIsEmpty.
    virtual void ManageLoggers(LoggerOrder Type) { (void)Type; }
};

// The services of a scene, as a weak reference: it reads as gone once the controller is.
using GameServicesRef = ServiceRef<GameServices>;

// The controller offers its services to the scene (once, when it is created).
inline void ProvideGameServices(Scene& scene, Component& owner, GameServices& api) {
    GameServicesRef::Provide(scene, owner, api);
}
inline GameServicesRef FindGameServices(const Scene& scene) { return GameServicesRef::Find(scene); }

}  // namespace bh
