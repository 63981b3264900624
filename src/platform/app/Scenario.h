#pragma once
// Scenario scripts: how QA and level designers drive a headless level.
//
//   # a comment
//   wait 2.5                      run 2.5 s of game time
//   stick 0 1 1.5                 hold the stick at (0, 1) for 1.5 s, then let go
//   goto "Island 0/Market" 2      steer along a navmesh path until within 2 (default 1); fails after 60 s
//   press "Button Sell"           press a UI button by name
//   tap 0.5 0.2                   pointer down and up at a screen point in 0..1
//   until key Money >= 10 timeout 30
//   expect label TextMoney == "10"
//   expect object "Island 1/Market" active
//   expect near Market 3          the player's planar distance to Market is at most 3
//   restart                       pause and quit, end the level, start it again on the same save
//   crash                         end at once with no quit events, start again on the same save
//
// Exit status: 0 when every line held; 1 when an `until` timed out or an `expect` failed; 2 when
// the script does not parse. Messages name the file and line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bh {

enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge };

struct ScenarioExpr {
    enum class Kind { Key, Label, Object, Near } kind = Kind::Key;
    std::string name;
    CompareOp op = CompareOp::Eq;
    std::string value;   // key: compared in the stored key's kind; label: the text
    bool active = true;  // object
    float distance = 0;  // near
    std::string Describe() const;
};

struct ScenarioCommand {
    enum class Kind { Wait, Stick, Goto, Press, Tap, Until, Expect, Restart, Crash } kind = Kind::Wait;
    int line = 0;
    double seconds = 0;  // wait, stick; until: timeout
    float x = 0, y = 0;  // stick, tap
    std::string name;    // goto, press
    float distance = 1;  // goto
    ScenarioExpr expr;   // until, expect
};

struct ScenarioParse {
    std::vector<ScenarioCommand> commands;
    int errorLine = 0;  // 0: no error
    std::string error;
};

ScenarioParse ParseScenario(std::string_view text);

// Compares `found` (in the kind of the stored key: "int", "float" or "text") with `expected` as
// written in the script. Returns nothing when `expected` cannot be read in that kind.
std::optional<bool> CompareValues(std::string_view kind, std::string_view found, CompareOp op, std::string_view expected);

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
    // Sets the stick toward the named object along a navmesh path; says whether it has arrived.
    virtual GotoState SteerToward(const std::string& name, float distance) = 0;
    struct Evaluation {
        bool holds = false;
        std::string found;  // what was found, for the failure message
        std::optional<std::string> error;  // the expression cannot be evaluated (unknown label, ...)
    };
    virtual Evaluation Evaluate(const ScenarioExpr& expr) = 0;
    // Returns an error text when the level does not start again.
    virtual std::optional<std::string> Restart(bool crash) = 0;
};

struct ScenarioResult {
    int status = 0;
    std::string message;  // empty on success
};

ScenarioResult RunScenario(const std::vector<ScenarioCommand>& commands, ScenarioHost& host,
                           const std::string& fileName);

}  // namespace bh
