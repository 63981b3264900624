#pragma once
// Scenario scripts: how QA and level designers drive a headless level.
//
//   # a comment
//   set Money int 500             seeds the save before the level starts (only at the top)
//   tutorial off                  one of the game's switches for this run (only at the top)
//   ads house                     the run's advertising: simulated|house|off [fill on|off]
//                                 [watch on|off] [show S] (only at the top)
//   wait 2.5                      run 2.5 s of game time
//   stick 0 1 1.5                 hold the stick at (0, 1) for 1.5 s, then let go
//   goto "Island 0/Market" 2      steer along a navmesh path until within 2 (default 1); fails after 60 s
//   goto "Island 0/Plot Tower"#2  the second match of that path, in scene order
//   goto ObjectWorld0154          an object by its stored name (a component's `Name` field)
//   goto nearest "Stones/*" 0.5   the active match nearest the player (`*`: any one name)
//   press "Button Sell"           press a UI button by name
//   tap 0.5 0.2                   pointer down and up at a screen point in 0..1
//   remember key Money as m0      keep a value for later comparisons ($m0)
//   until key Money >= 10 timeout 30
//   expect key Money == $m0+10    a remembered value, optionally plus or minus a number
//   expect key Money unchanged since m0
//   expect label TextMoney == "10"
//   expect object "Island 1/Market" active
//   expect near Market 3          the player's planar distance to Market is at most 3
//   expect sound Clip_Coins played
//   restart                       pause and quit, end the level, start it again on the same save
//   restart level DIR             the same, on another level folder
//   crash                         end at once with no quit events, start again on the same save
// Every expression is listed in docs/scenario-scripts.md.
//
// Exit status: 0 when every line held; 1 when an `until` timed out or an `expect` failed; 2 when
// the script cannot be read or does not parse. Messages name the file and line.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/store/Store.h"

namespace bh {

enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge };

struct ScenarioExpr {
    enum class Kind {
        Key,         // key NAME OP VALUE
        KeyStored,   // key NAME present|absent
        Label,       // label NAME == "TEXT"
        LabelShown,  // label NAME absent
        Object,      // object NAME active|inactive|absent
        Visible,     // visible NAME, hidden NAME
        Colour,      // colour NAME ==|!= COLOUR [within T]
        Near,        // near NAME D, near X Z D
        Sound,       // sound CLIP played|not played
        Ad,          // ad shown|not shown|showing KIND (banner, interstitial, rewarded)
        Camera,      // camera follows NAME
        Position,    // the player's commander's position, as `remember position as VAR` reads it
    } kind = Kind::Key;
    std::string name;  // key, label, object or clip
    int nth = 0;       // object names: the n-th match (NAME#N, from 1); 0: the first, as without #N
    CompareOp op = CompareOp::Eq;
    std::string value;   // key: compared in the stored key's kind; label: the text; `$VAR[+N|-N]`: remembered
    bool since = false;  // key, label: written `changed|unchanged since VAR` (value is then `$VAR`)
    bool active = true;  // object: active or inactive
    bool present = true;   // key: present or absent; label, object: false for `absent`
    bool visible = true;   // visible or hidden
    bool played = true;    // sound: played or not played; ad: shown or not shown
    bool showing = false;  // ad: on the screen now (house ads)
    Color colour;          // colour
    float tolerance = 0;   // colour: how far each channel (0..1) may be off
    bool atPoint =
        false;  // near: a point (x, z), or a remembered position (value `$VAR`), instead of an object
    float x = 0, z = 0;  // near a point
    float distance = 0;  // near
    std::string Describe() const;
};

struct ScenarioCommand {
    enum class Kind {
        Wait,
        Stick,
        Goto,
        Press,
        Tap,
        Until,
        Expect,
        Remember,
        Restart,
        Crash
    } kind = Kind::Wait;
    int line = 0;
    double seconds = 0;    // wait, stick; until: timeout
    float x = 0, y = 0;    // stick, tap
    std::string name;      // goto, press; remember: the variable
    int nth = 0;           // goto: the n-th match (NAME#N); 0: the first active one
    bool nearest = false;  // goto nearest: the active match nearest the player when the goto starts
    float distance = 1;    // goto
    std::string level;     // restart: another level folder; empty: the level playing
    ScenarioExpr expr;     // until, expect; remember: the key or label read
};

// A `set` line: written to the save before the level sets itself up.
struct ScenarioSeed {
    int line = 0;
    std::string key;
    StoreValue value;
};

// A `NAME on|off` line at the top: one of the game's switches for the run (AppHooks::switches).
struct ScenarioSwitch {
    int line = 0;
    std::string name;
    bool on = false;
};

// An `ads MODE [fill on|off] [watch on|off] [show S]` line at the top: the run's advertising
// (as --ads, --ad-fill, --ad-watch, --ad-show).
struct ScenarioAds {
    std::optional<std::string> mode;
    std::optional<bool> fill, watch;
    std::optional<double> showSeconds;
};

struct ScenarioParse {
    std::vector<ScenarioSeed> seeds;
    std::vector<ScenarioSwitch> switches;
    ScenarioAds ads;
    std::vector<ScenarioCommand> commands;
    int errorLine = 0;  // 0: no error
    std::string error;
};

// Limits on what a script may ask for, so a typo or a hostile file is refused while parsing
// instead of running for ever or overflowing a conversion.
// A script is read whole before the level starts: a hand-written one is a few kilobytes.
inline constexpr size_t kMaxScenarioBytes = size_t{1} << 20;
// A duration (`wait`, `stick`, `timeout`): finite, 0 to 24 h of game time.
inline constexpr double kMaxScenarioSeconds = 24.0 * 3600.0;
// A distance or a coordinate of the world (`goto`, `near`): far beyond any level.
inline constexpr double kMaxScenarioDistance = 100000.0;

// Reads the script file at `path` into `text`. Refuses, without blocking, what is not a regular
// file (a directory, a pipe, a device such as /dev/zero), a file over kMaxScenarioBytes and an
// empty path. Returns why, worded to follow the file's name ("is a directory").
std::optional<std::string> ReadScenarioFile(const std::string& path, std::string& text);

// Parses a whole script. A parse error names its line (errorLine, from 1).
ScenarioParse ParseScenario(std::string_view text);

// `text` with control bytes (NUL, newline, escape, ...) written as \xNN: a message that echoes a
// script's bytes or a file's name stays one line and is harmless on a terminal.
std::string PrintableLine(std::string_view text);

// Writes the script's `set` lines to the save.
void SeedSave(const std::vector<ScenarioSeed>& seeds, Store& store);

// Compares `found` (in the kind of the stored key: "int", "float" or "text") with `expected` as
// written in the script. Returns nothing when `expected` cannot be read in that kind.
std::optional<bool> CompareValues(std::string_view kind, std::string_view found, CompareOp op,
                                  std::string_view expected);

// "#rrggbb", "#rrggbbaa" or a colour's name (white, black, red, green, blue, yellow, cyan, magenta,
// grey); nothing for anything else.
std::optional<Color> ParseColour(std::string_view text);
// "#rrggbbaa", as scripts write colours.
std::string FormatColour(Color c);

// What the runner needs of the running game.
class ScenarioHost {
  public:
    virtual ~ScenarioHost() = default;
    virtual double FrameStep() const { return 1.0 / 60.0; }
    virtual void StepFrame() = 0;
    virtual void SetStick(float x, float y) = 0;
    // Returns an error text when there is no such active button.
    virtual std::optional<std::string> Press(const std::string& name) = 0;
    virtual void Tap(float x, float y) = 0;
    enum class GotoState { Moving, Arrived, NotFound, NoPath };
    // Sets the stick toward the named object (the nth match, 0: the first active one) along a
    // navmesh path; says whether it has arrived.
    virtual GotoState SteerToward(const std::string& name, int nth, float distance) = 0;
    // The number (from 1, as NAME#N) of the active match of the name that stands nearest the
    // player's commander, heights ignored; 0 when none is active or there is no commander.
    virtual int NearestMatch(const std::string& name) = 0;
    struct Evaluation {
        bool holds = false;
        std::string found;                 // what was found, for the failure message
        std::optional<std::string> error;  // the expression cannot be evaluated (unknown label, ...)
        // With an error: what the expression names is not there (yet). `until` waits for it;
        // `expect` fails at once.
        bool missing = false;
    };
    // Sound expressions are the runner's (see SoundPlays); every other kind is the host's.
    virtual Evaluation Evaluate(const ScenarioExpr& expr) = 0;
    // What `remember` keeps: the value of a key in its kind ("int", "float", "text") or the text
    // of a label (kind "text"), or an error text.
    struct Reading {
        std::string kind;
        std::string value;
        std::optional<std::string> error;
    };
    virtual Reading Read(const ScenarioExpr& expr) = 0;
    // How many times the clip has played since the level (re)started; nothing when the level
    // has no sound service.
    virtual std::optional<int> SoundPlays(const std::string& clip) = 0;
    // How many ads of the kind ("banner", "interstitial", "rewarded") have opened since the level
    // (re)started, and whether one is on the screen now; nothing when the level has no
    // advertising service.
    struct AdState {
        int opened = 0;
        bool showing = false;
    };
    virtual std::optional<AdState> Ads(const std::string& /*kind*/) { return std::nullopt; }
    // Returns an error text when the level does not start again. `level`: another level folder;
    // empty: the same level.
    virtual std::optional<std::string> Restart(bool crash, const std::string& level) = 0;
};

struct ScenarioResult {
    int status = 0;
    std::string message;  // empty on success
};

ScenarioResult RunScenario(const std::vector<ScenarioCommand>& commands, ScenarioHost& host,
                           const std::string& fileName);

}  // namespace bh
