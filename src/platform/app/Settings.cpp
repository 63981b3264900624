#include "platform/app/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/UserFolders.h"

namespace bh {

namespace {

using nlohmann::json;

constexpr const char* kWalkNames[kWalkDirections] = {"walk_up", "walk_left", "walk_down", "walk_right"};
constexpr int kMinWindow = 64, kMaxWindow = 16384;  // as --window takes them

// The window's own spelling of a key ("w" and "W" are both "W"); empty for no key it knows.
std::string CanonicalKey(std::string_view name) {
    SDL_Keycode k = SDL_GetKeyFromName(std::string(name).c_str());
    if (k == SDLK_UNKNOWN) return {};
    return SDL_GetKeyName(k);
}

std::string Number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

}  // namespace

const char* ToString(WalkDirection direction) {
    switch (direction) {
        case WalkDirection::Up:
            return "up";
        case WalkDirection::Left:
            return "left";
        case WalkDirection::Down:
            return "down";
        case WalkDirection::Right:
            return "right";
    }
    return "?";
}

bool Settings::SameAs(const Settings& o) const {
    return MusicVolume == o.MusicVolume && EffectsVolume == o.EffectsVolume && WindowWidth == o.WindowWidth &&
           WindowHeight == o.WindowHeight && Fullscreen == o.Fullscreen && WalkKeys == o.WalkKeys &&
           Ads == o.Ads;
}

bool UsableWalkKey(std::string_view name) {
    const std::string k = CanonicalKey(name);
    if (k.empty()) return false;
    static constexpr std::string_view kKept[] = {"Escape", "Return", "Keypad Enter", "Up",
                                                 "Down",   "Left",   "Right"};
    return std::find(std::begin(kKept), std::end(kKept), k) == std::end(kKept);
}

// ============================== text ==============================

std::optional<Settings> ParseSettings(std::string_view text, std::vector<std::string>& problems) {
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." from "parse error" on.
        if (auto at = what.find("parse error"); at != std::string::npos) what = what.substr(at);
        problems.push_back("it is not JSON (" + what + ")");
        return std::nullopt;
    }
    if (!doc.is_object()) {
        problems.push_back(std::string("it holds a JSON ") + doc.type_name() + ", not an object");
        return std::nullopt;
    }

    Settings s;
    auto volume = [&](const char* key, float& into) {
        auto it = doc.find(key);
        if (it == doc.end()) return;
        if (!it->is_number() || !std::isfinite(it->get<double>())) {
            problems.push_back(std::string(key) + " is not a number, " + Number(into) + " is used");
            return;
        }
        const double v = it->get<double>();
        if (v < 0 || v > 1) {
            into = static_cast<float>(std::clamp(v, 0.0, 1.0));
            problems.push_back(std::string(key) + " " + Number(v) + " is not within 0..1, " + Number(into) +
                               " is used");
            return;
        }
        into = static_cast<float>(v);
    };
    auto size = [&](const char* key, int& into) {
        auto it = doc.find(key);
        if (it == doc.end()) return;
        if (!it->is_number_integer()) {
            problems.push_back(std::string(key) + " is not a whole number, " + std::to_string(into) +
                               " is used");
            return;
        }
        const int64_t v = it->get<int64_t>();
        if (v < kMinWindow || v > kMaxWindow) {
            into = static_cast<int>(std::clamp<int64_t>(v, kMinWindow, kMaxWindow));
            problems.push_back(std::string(key) + " " + std::to_string(v) + " is not within " +
                               std::to_string(kMinWindow) + ".." + std::to_string(kMaxWindow) + ", " +
                               std::to_string(into) + " is used");
            return;
        }
        into = static_cast<int>(v);
    };
    volume("music_volume", s.MusicVolume);
    volume("effects_volume", s.EffectsVolume);
    size("window_width", s.WindowWidth);
    size("window_height", s.WindowHeight);
    if (auto it = doc.find("fullscreen"); it != doc.end()) {
        if (it->is_boolean())
            s.Fullscreen = it->get<bool>();
        else
            problems.push_back("fullscreen is not true or false, false is used");
    }
    if (auto it = doc.find("ads"); it != doc.end()) {
        if (it->is_string() && (it->get<std::string>() == "house" || it->get<std::string>() == "off"))
            s.Ads = it->get<std::string>();
        else
            problems.push_back("ads " + it->dump() + " is not \"house\" or \"off\", \"house\" is used");
    }

    // Each walk key on its own, then no key for two directions: a later one that repeats an
    // earlier one goes back to its default, if that is free.
    const Settings defaults;
    for (int d = 0; d < kWalkDirections; ++d) {
        auto it = doc.find(kWalkNames[d]);
        if (it == doc.end()) continue;
        std::string& into = s.WalkKeys[static_cast<size_t>(d)];
        if (!it->is_string() || !UsableWalkKey(it->get<std::string>())) {
            problems.push_back(std::string(kWalkNames[d]) + " " + it->dump() +
                               " is no key that can walk, \"" + into + "\" is used");
            continue;
        }
        into = CanonicalKey(it->get<std::string>());
    }
    for (int d = 1; d < kWalkDirections; ++d) {
        std::string& key = s.WalkKeys[static_cast<size_t>(d)];
        auto first = s.WalkKeys.begin() + d;
        if (std::find(s.WalkKeys.begin(), first, key) == first) continue;
        const std::string& fallback = defaults.WalkKeys[static_cast<size_t>(d)];
        const bool free = std::find(s.WalkKeys.begin(), s.WalkKeys.end(), fallback) == s.WalkKeys.end();
        problems.push_back(std::string(kWalkNames[d]) + " \"" + key + "\" walks another way already" +
                           (free ? ", \"" + fallback + "\" is used" : ", it is left without a key"));
        key = free ? fallback : std::string();
    }

    static constexpr std::string_view kKnown[] = {
        "music_volume", "effects_volume", "window_width", "window_height", "fullscreen",
        "walk_up",      "walk_left",      "walk_down",    "walk_right",    "ads"};
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (std::find(std::begin(kKnown), std::end(kKnown), it.key()) == std::end(kKnown)) {
            s.Unknown.emplace_back(it.key(), it->dump());
            problems.push_back("\"" + it.key() + "\" is no setting of this game, it is kept as it is");
        }
    return s;
}

std::string FormatSettings(const Settings& s) {
    // nlohmann's ordered_json keeps the order written, so the file reads as the header shows it.
    nlohmann::ordered_json doc;
    // Hundredths are all a volume needs, and they read better than a float's last digits.
    auto hundredths = [](float v) { return std::round(static_cast<double>(v) * 100) / 100; };
    doc["music_volume"] = hundredths(s.MusicVolume);
    doc["effects_volume"] = hundredths(s.EffectsVolume);
    doc["window_width"] = s.WindowWidth;
    doc["window_height"] = s.WindowHeight;
    doc["fullscreen"] = s.Fullscreen;
    doc["ads"] = s.Ads;
    for (int d = 0; d < kWalkDirections; ++d) doc[kWalkNames[d]] = s.WalkKeys[static_cast<size_t>(d)];
    for (const auto& [key, text] : s.Unknown)
        doc[key] = nlohmann::ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
    return doc.dump(2) + "\n";
}

// ============================== the file ==============================

std::optional<std::filesystem::path> DefaultSettingsPath(std::string& error) {
    const std::optional<std::filesystem::path> folder = UserFolder("XDG_CONFIG_HOME", ".config");
    if (!folder) {
        error = "neither XDG_CONFIG_HOME nor HOME is set";
        return std::nullopt;
    }
    return *folder / "settings.json";
}

SettingsLoad LoadSettings(const std::filesystem::path& file) {
    SettingsLoad load;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return load;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        load.Report = "settings file " + DisplayPath(file) + " cannot be read; the defaults are used";
        return load;
    }
    std::vector<std::string> problems;
    std::optional<Settings> read = ParseSettings(text.str(), problems);
    std::string said;
    for (const std::string& p : problems) said += (said.empty() ? "" : "; ") + p;
    if (read) {
        load.Value = std::move(*read);
        if (!said.empty()) load.Report = "settings file " + DisplayPath(file) + ": " + said;
        return load;
    }
    // Broken: kept aside for the player to look at, and the defaults written in its place.
    std::filesystem::path aside = file;
    aside += ".broken";
    std::filesystem::rename(file, aside, ec);
    std::string kept = ec ? "; it could not be moved aside (" + ec.message() + ")"
                          : "; it was kept as " + DisplayPath(aside);
    std::string why;
    if (!ec) {
        load.MovedTo = aside;
        if (!SaveSettings(file, load.Value, why))
            kept += ", and the defaults could not be written (" + why + ")";
    }
    load.Report =
        "settings file " + DisplayPath(file) + " is broken: " + said + kept + "; the defaults are used";
    return load;
}

bool SaveSettings(const std::filesystem::path& file, const Settings& settings, std::string& error) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        error = "cannot make the folder " + file.parent_path().string() + " (" + ec.message() + ")";
        return false;
    }
    std::filesystem::path temp = file;
    temp += ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << FormatSettings(settings);
        out.flush();
        if (!out) {
            error = "cannot write " + temp.string();
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        error = "cannot put " + temp.string() + " in place (" + ec.message() + ")";
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace bh
