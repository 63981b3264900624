/*
 * Reads the player's settings from a JSON file, checks them and writes them back. ParseSettings
 * starts from the defaults and overwrites them key by key: a bad value costs only itself and adds
 * a line to the problems, while text that is not a JSON object, or is nested too deep, gives no
 * settings at all. LoadSettings turns the first case into a report and the second into a file
 * moved aside with the defaults written in its place. Keys the game does not know travel through
 * Settings::Unknown, so saving does not lose them.
 */
#include "platform/app/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include <SDL.h>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "platform/core/FileKind.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/UserFolders.h"

namespace bh {

namespace {

using nlohmann::json;

// Index d here is index d of Settings::WalkKeys, for reading and for writing. Another order would
// give a player's saved keys to other directions.
constexpr const char* kWalkNames[kWalkDirections] = {"walk_up", "walk_left", "walk_down", "walk_right"};
constexpr int kMinWindow = 64, kMaxWindow = 16384;  // as --window takes them
// A settings file is a few hundred bytes; these are far beyond any the game writes.
constexpr uintmax_t kMaxSettingsBytes = 1u << 20;
constexpr int kMaxSettingsDepth = 32;
// Unknown keys named in the one line; the rest are counted.
constexpr size_t kUnknownNamed = 3;

// The window's own spelling of a key ("w" and "W" are both "W"); empty for no key it knows.
std::string CanonicalKey(std::string_view name) {
    // The copy into a string gives SDL the terminating zero that a string_view need not have.
    SDL_Keycode k = SDL_GetKeyFromName(std::string(name).c_str());
    if (k == SDLK_UNKNOWN) return {};
    return SDL_GetKeyName(k);
}

// A stream prints six significant digits, so a float 0.7 reads as "0.7" in a message and not as
// 0.699999988.
std::string Number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// A key as a message shows it: in JSON quotes (so a control character cannot break the line),
// shortened when long.
std::string KeyText(const std::string& key) {
    // Bytes that are not valid UTF-8 are replaced; by default dump would throw on them.
    std::string q = json(key).dump(-1, ' ', false, json::error_handler_t::replace);
    // A long key keeps its first 39 bytes, the opening quote among them, then gets three dots and
    // a closing quote.
    if (q.size() > 42) q = q.substr(0, 39) + "...\"";
    return q;
}

// What keeps the file from being read as settings: empty when it is a regular file of a sane
// size (links followed).
std::string FileProblem(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    // The kind is checked before the size, since a size means something only for a regular file. A
    // file of exactly 1 MiB still passes.
    if (std::string why = FileKindProblem(file); !why.empty()) return why;
    std::error_code ec;
    const uintmax_t size = fs::file_size(file, ec);
    if (ec) return "cannot be read (" + ec.message() + ")";
    if (size > kMaxSettingsBytes) return "is larger than 1 MiB, the most a settings file may hold";
    return {};
}

// The first free name for a broken file kept aside: settings.json.broken, then -2, -3, ...
std::filesystem::path FreeBrokenName(const std::filesystem::path& file) {
    for (int n = 1;; ++n) {
        std::filesystem::path aside = file;
        aside += ".broken" + (n > 1 ? "-" + std::to_string(n) : std::string());
        std::error_code ec;
        // The link itself is looked at, not what it points to, so a dangling link counts as a name
        // in use and is not replaced by the rename.
        if (!std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) return aside;
    }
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

// Unknown is not compared, so two settings that differ only in keys the game does not know are the
// same here. A new setting has to be added to this list, or a change to it goes unnoticed.
bool Settings::SameAs(const Settings& o) const {
    return MusicVolume == o.MusicVolume && EffectsVolume == o.EffectsVolume && WindowWidth == o.WindowWidth &&
           WindowHeight == o.WindowHeight && Fullscreen == o.Fullscreen && WalkKeys == o.WalkKeys &&
           Ads == o.Ads && Multisampling == o.Multisampling;
}

// The name is brought to SDL's spelling first, so "escape" is turned down just like "Escape".
// Entries in kKept must therefore be written as SDL_GetKeyName gives them.
bool UsableWalkKey(std::string_view name) {
    const std::string k = CanonicalKey(name);
    if (k.empty()) return false;
    static constexpr std::string_view kKept[] = {"Escape", "Return", "Keypad Enter", "Up",
                                                 "Down",   "Left",   "Right"};
    return std::find(std::begin(kKept), std::end(kKept), k) == std::end(kKept);
}

// ============================== text ==============================

std::optional<Settings> ParseSettings(std::string_view text, std::vector<std::string>& problems) {
    // Checked on the raw text, before a document is built: dump, used below on unknown values,
    // calls itself once per level. The result is the line where it gets too deep, or 0.
    if (size_t line = JsonTooDeepAt(text, kMaxSettingsDepth)) {
        problems.push_back("line " + std::to_string(line) + ": values nested deeper than " +
                           std::to_string(kMaxSettingsDepth) + " levels");
        return std::nullopt;
    }
    // Keys of the top object given more than once: the last is used, and said.
    std::vector<std::string> twice;
    std::unordered_set<std::string> seen;
    // Depth 1 is the top object, so equal names inside nested values are not counted. A key given
    // three times lands in the list twice. Returning true keeps the value; false would drop it
    // from the document.
    const json::parser_callback_t keys = [&](int depth, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::key && depth == 1 && !seen.insert(parsed.get<std::string>()).second)
            twice.push_back(parsed.get<std::string>());
        return true;
    };
    json doc;
    try {
        doc = json::parse(text.begin(), text.end(), keys);
    } catch (const json::exception& e) {  // a syntax error, or a number beyond a double
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." from its text on.
        if (auto at = what.find("] "); at != std::string::npos && what.rfind("[json.", 0) == 0)
            what.erase(0, at + 2);
        problems.push_back("it is not JSON (" + what + ")");
        return std::nullopt;
    }
    // Text such as `[1]` is valid JSON but has no keys to look up. From here on nothing makes the
    // whole file fail.
    if (!doc.is_object()) {
        problems.push_back(std::string("it holds a JSON ") + doc.type_name() + ", not an object");
        return std::nullopt;
    }
    for (const std::string& key : twice)
        problems.push_back(KeyText(key) + " is given twice, the last is used");

    // A key that is not in the file leaves its default in place without a message.
    Settings s;
    // A value of the wrong type keeps the default, while a number out of range moves to the nearer
    // end: "loud" changes nothing, 1.5 becomes 1 and -0.2 becomes 0.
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
        // 800.0 and 8e2 are floating-point numbers to the parser, so they are turned down although
        // their value is whole.
        if (!it->is_number_integer()) {
            problems.push_back(std::string(key) + " is not a whole number, " + std::to_string(into) +
                               " is used");
            return;
        }
        // Beyond int64 (up to 2^64 - 1) the number is unsigned: the upper bound, not a negative.
        const bool huge = it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(kMaxWindow);
        const int64_t v = huge ? int64_t(kMaxWindow) + 1 : it->get<int64_t>();
        if (v < kMinWindow || v > kMaxWindow) {
            into = static_cast<int>(std::clamp<int64_t>(v, kMinWindow, kMaxWindow));
            problems.push_back(std::string(key) + " " + it->dump() + " is not within " +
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
    // The values named in the messages for fullscreen and ads are fixed text, not read from the
    // defaults, so a changed default needs its message changed too.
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

    if (auto it = doc.find("multisampling"); it != doc.end()) {
        const std::string v = it->is_string() ? it->get<std::string>() : std::string();
        // The first character is read as a digit only after the text is known to be one of the
        // three: "2x" gives 2 and "4x" gives 4.
        if (v == "off" || v == "2x" || v == "4x")
            s.Multisampling = v == "off" ? 0 : v[0] - '0';
        else
            problems.push_back("multisampling " + it->dump() + " is not off, 2x or 4x, the default is used");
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
        // Stored in SDL's spelling, so the search for repeats below sees "w" and "W" as the same
        // key.
        into = CanonicalKey(it->get<std::string>());
    }
    // The earlier direction keeps the key. The default is looked for among all directions, this
    // one included: if walk_up was given the key that walk_left has by default and walk_left is
    // not in the file, that default is not free and walk_left ends up empty.
    for (int d = 1; d < kWalkDirections; ++d) {
        std::string& key = s.WalkKeys[static_cast<size_t>(d)];
        auto first = s.WalkKeys.begin() + d;
        if (std::find(s.WalkKeys.begin(), first, key) == first) continue;
        const std::string& fallback = defaults.WalkKeys[static_cast<size_t>(d)];
        const bool free = std::find(s.WalkKeys.begin(), s.WalkKeys.end(), fallback) == s.WalkKeys.end();
        // `key` refers to the stored entry, so the message has to be built before the entry is
        // overwritten.
        problems.push_back(std::string(kWalkNames[d]) + " \"" + key + "\" walks another way already" +
                           (free ? ", \"" + fallback + "\" is used" : ", it is left without a key"));
        key = free ? fallback : std::string();
    }

    // A new setting has to be listed here as well. Otherwise its key also lands in Unknown, is
    // reported as no setting, and its old text overwrites the new value when FormatSettings
    // writes.
    static constexpr std::string_view kKnown[] = {
        "music_volume", "effects_volume", "window_width", "window_height", "fullscreen",   "walk_up",
        "walk_left",    "walk_down",      "walk_right",   "ads",           "multisampling"};
    std::string named;
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (std::find(std::begin(kKnown), std::end(kKnown), it.key()) == std::end(kKnown)) {
            // The value is kept as JSON text, which FormatSettings parses again. The document
            // sorts its keys, so the ones named in the message are the first three by name: five
            // unknown keys read as three names "and 2 more".
            s.Unknown.emplace_back(it.key(), it->dump(-1, ' ', false, json::error_handler_t::replace));
            if (s.Unknown.size() <= kUnknownNamed) named += (named.empty() ? "" : ", ") + KeyText(it.key());
        }
    if (s.Unknown.size() == 1)
        problems.push_back(named + " is no setting of this game, it is kept as it is");
    else if (!s.Unknown.empty())
        problems.push_back(named +
                           (s.Unknown.size() > kUnknownNamed
                                ? " and " + std::to_string(s.Unknown.size() - kUnknownNamed) + " more"
                                : std::string()) +
                           " are no settings of this game, they are kept as they are");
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
    // Written only when it differs from the default, so a file without the key follows the default
    // even if that changes. 0 and 1 both become "off", and 2 becomes "2x", as ParseSettings reads
    // them.
    if (s.Multisampling != Settings::kDefaultSamples)
        doc["multisampling"] = s.Multisampling > 1 ? std::to_string(s.Multisampling) + "x" : "off";
    // Comes after the known keys, so unknown ones end up at the end of the file wherever they
    // stood before.
    for (const auto& [key, text] : s.Unknown)
        doc[key] = nlohmann::ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
    return doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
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

// The Value returned can be used whatever happened: it holds the defaults unless the file was
// parsed. Report is empty when there is nothing to tell, and MovedTo is set only when a broken
// file was really moved. The call can write to disk, as a broken file is replaced.
SettingsLoad LoadSettings(const std::filesystem::path& file) {
    SettingsLoad load;
    std::error_code ec;
    // Nothing there (not even a dangling link) means the defaults; anything but a regular file of
    // a sane size is told and left alone, and the defaults are used.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return load;
    if (std::string why = FileProblem(file); !why.empty()) {
        load.Report = "settings file " + DisplayPath(file) + " " + why + "; the defaults are used";
        return load;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Catches a file that could not be opened, for instance for lack of permission. Without this
    // its empty text would fail to parse, and a good file would be moved aside as broken.
    if (!in && !in.eof()) {
        load.Report = "settings file " + DisplayPath(file) + " cannot be read; the defaults are used";
        return load;
    }
    std::vector<std::string> problems;
    std::optional<Settings> read = ParseSettings(text.str(), problems);
    std::string said;
    for (const std::string& p : problems) said += (said.empty() ? "" : "; ") + p;
    // Settings that were read with problems are used as corrected, and the file stays as the
    // player wrote it.
    if (read) {
        load.Value = std::move(*read);
        if (!said.empty()) load.Report = "settings file " + DisplayPath(file) + ": " + said;
        return load;
    }
    // Broken: kept aside for the player to look at, and the defaults written in its place.
    const std::filesystem::path aside = FreeBrokenName(file);
    std::filesystem::rename(file, aside, ec);
    std::string kept = ec ? "; it could not be moved aside (" + ec.message() + ")"
                          : "; it was kept as " + DisplayPath(aside);
    std::string why;
    // The defaults are written only once the broken file is out of the way. If the move failed,
    // saving would overwrite the very file that was to be kept.
    if (!ec) {
        load.MovedTo = aside;
        if (!SaveSettings(file, load.Value, why))
            kept += ", and the defaults could not be written (" + why + ")";
    }
    load.Report =
        "settings file " + DisplayPath(file) + " is broken: " + said + kept + "; the defaults are used";
    return load;
}

// Writes a new file beside the old one and renames it into place, so until the rename the old
// settings stay whole, and a failure on the way leaves them untouched. Both names are in one
// folder because a rename does not work across file systems. On false, `error` says which step
// failed.
bool SaveSettings(const std::filesystem::path& file, const Settings& settings, std::string& error) {
    std::error_code ec;
    // A bare file name has no parent, and there is then no folder to make.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        error = "cannot make the folder " + file.parent_path().string() + " (" + ec.message() + ")";
        return false;
    }
    std::filesystem::path temp = file;
    temp += ".new";
    // A temporary left by a crash (or a link planted there) is removed, never written through.
    ::unlink(temp.c_str());
    // O_EXCL makes the open fail if something has taken the name again since the unlink, rather
    // than write into it.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + temp.string() + " (" +
                std::error_code(errno, std::generic_category()).message() + ")";
        return false;
    }
    const std::string text = FormatSettings(settings);
    size_t done = 0;
    // write may take only part of the text, so `done` marks where the next call goes on. A call
    // interrupted by a signal is simply repeated.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // Read before close, which can change errno. A write that stopped short without an error code
    // is reported as EIO. close is checked too, since some file systems report a failed write only
    // there.
    const int writeErrno = done == text.size() ? 0 : (errno ? errno : EIO);
    const bool closed = ::close(fd) == 0;
    if (writeErrno || !closed) {
        error = "cannot write " + temp.string() + " (" +
                std::error_code(writeErrno ? writeErrno : errno, std::generic_category()).message() + ")";
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        // The message is built first because the remove below reuses `ec`.
        error = "cannot put " + temp.string() + " in place (" + ec.message() + ")";
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace bh
