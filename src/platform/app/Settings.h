#pragma once
// The player's settings: how loud, how large a window, which keys walk. Kept in a small JSON
// file in the user's config folder, read once when the window opens and written whenever the
// pause menu changes something, so that a change holds at once and across starts.
//
//   $XDG_CONFIG_HOME/bridgehead/settings.json   (~/.config/bridgehead/settings.json when
//                                                XDG_CONFIG_HOME is unset or not absolute)
//   {
//     "music_volume": 0.8,   "effects_volume": 1,          0..1
//     "window_width": 540,   "window_height": 960,         64..16384 pixels
//     "fullscreen": false,
//     "walk_up": "W", "walk_left": "A", "walk_down": "S", "walk_right": "D",
//     "multisampling": "off"                               off, 2x or 4x; left out: the default
//   }
//
// Reading is forgiving. A missing file means the defaults. A key missing from the file takes its
// default; a value of the wrong kind or out of range takes the default (or the nearest value in
// range); a key this game does not know is kept as it was and written back unchanged (a newer
// game may have put it there); a key given twice takes its last value. A file that is not a JSON
// object at all (or nests deeper than any settings do) is broken: it is moved aside to
// settings.json.broken (settings.json.broken-2, -3, ... when that is taken; never lost) and the
// defaults are written in its place. Anything there that is not a regular file of at most 1 MiB
// (a directory, a device, a FIFO, a link loop) is left alone and the defaults are used. Every
// problem found is told in one line naming the file; the game plays on.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bh {

// The directions the walk keys steer, in the order Settings::WalkKeys holds them.
enum class WalkDirection { Up, Left, Down, Right };
constexpr int kWalkDirections = 4;
const char* ToString(WalkDirection direction);  // "up", "left", "down", "right"

struct Settings {
    float MusicVolume = 0.8f;
    float EffectsVolume = 1.0f;
    int WindowWidth = 540;  // the window's size when not on the full screen
    int WindowHeight = 960;
    bool Fullscreen = false;
    // Key names as the window reports them ("W", "Space", "Keypad 8"); the arrows always walk
    // as well, whatever these say.
    std::array<std::string, kWalkDirections> WalkKeys{"W", "A", "S", "D"};
    // Advertising in a window: "house" (the game's own cards) or "off"; --ads wins for a run.
    std::string Ads = "house";
    // Samples a pixel for smooth edges: 0 (off), 2 or 4; kDefaultSamples until the player picks
    // one, which is off on a software renderer and 4 on a graphics card (Samples).
    static constexpr int kDefaultSamples = -1;
    int Multisampling = kDefaultSamples;
    // Keys the file held that this game does not know: name and JSON text, in file order.
    std::vector<std::pair<std::string, std::string>> Unknown;

    const std::string& WalkKey(WalkDirection d) const { return WalkKeys[static_cast<size_t>(d)]; }
    // The samples a pixel in effect, the default made out for the renderer there is.
    int Samples(bool softwareRenderer) const {
        return Multisampling != kDefaultSamples ? Multisampling : (softwareRenderer ? 0 : 4);
    }
    // Equal in what the game uses; unknown keys are left out.
    bool SameAs(const Settings& o) const;
};

// Whether a key may walk: a key the window knows by that name, and none the game keeps for
// itself (Escape opens the menu, Return presses buttons, the arrows walk already).
bool UsableWalkKey(std::string_view name);

// The text of a settings file, and back. `problems` gets one short phrase per value that could
// not be taken as it was ("effects_volume 7 is not within 0..1, 1 is used"). Returns nothing when
// the text is no JSON object at all (`problems` then holds why).
std::optional<Settings> ParseSettings(std::string_view text, std::vector<std::string>& problems);
std::string FormatSettings(const Settings& settings);

// $XDG_CONFIG_HOME/bridgehead/settings.json or ~/.config/bridgehead/settings.json; nothing when
// neither XDG_CONFIG_HOME nor HOME says where (`error` says so).
std::optional<std::filesystem::path> DefaultSettingsPath(std::string& error);

struct SettingsLoad {
    Settings Value;
    // One line for stderr, empty when the file was fine or missing: the file, and every problem.
    std::string Report;
    std::filesystem::path MovedTo;  // where a broken file went; empty when none was moved
};
// Reads the file as the header says; a broken one is moved aside and replaced by the defaults.
SettingsLoad LoadSettings(const std::filesystem::path& file);

// Writes the whole file (its folder made as needed) through a temporary file renamed over it,
// so a crash mid-write never leaves half a file; the temporary is made afresh (never written
// through a link). Returns false with the reason.
bool SaveSettings(const std::filesystem::path& file, const Settings& settings, std::string& error);

}  // namespace bh
