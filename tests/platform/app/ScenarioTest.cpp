#include <gtest/gtest.h>

#include <map>

#include "platform/app/Scenario.h"

namespace bh {
namespace {

TEST(ScenarioParse, CommandsCommentsAndQuotedNames) {
    auto p = ParseScenario(
        "# buy the first plot\n"
        "\n"
        "wait 1.5\n"
        "stick 0 -1 2   # walk south\n"
        "goto \"Island 2/Market\" 2\n"
        "goto Stone\n"
        "press \"Button Sell\"\n"
        "tap 0.5 0.25\n"
        "until key Money >= 10 timeout 12\n"
        "until label TextMoney == \"1.5k\"\n"
        "expect object \"Island 1\" inactive\n"
        "expect near Market 3\n"
        "restart\n"
        "crash\n");
    ASSERT_EQ(p.errorLine, 0) << p.error;
    ASSERT_EQ(p.commands.size(), 12u);
    using K = ScenarioCommand::Kind;
    EXPECT_EQ(p.commands[0].kind, K::Wait);
    EXPECT_EQ(p.commands[0].line, 3);
    EXPECT_DOUBLE_EQ(p.commands[0].seconds, 1.5);
    EXPECT_FLOAT_EQ(p.commands[1].y, -1.0f);
    EXPECT_EQ(p.commands[2].name, "Island 2/Market");
    EXPECT_FLOAT_EQ(p.commands[2].distance, 2.0f);
    EXPECT_FLOAT_EQ(p.commands[3].distance, 1.0f) << "goto's default distance";
    EXPECT_EQ(p.commands[4].name, "Button Sell");
    EXPECT_DOUBLE_EQ(p.commands[6].seconds, 12.0);
    EXPECT_EQ(p.commands[6].expr.op, CompareOp::Ge);
    EXPECT_EQ(p.commands[7].expr.value, "1.5k");
    EXPECT_FALSE(p.commands[8].expr.active);
    EXPECT_FLOAT_EQ(p.commands[9].expr.distance, 3.0f);
    EXPECT_EQ(p.commands[11].kind, K::Crash);
}

TEST(ScenarioParse, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"wiat 1", 1, "unknown command 'wiat'"},
        {"wait\n", 1, "wait SECONDS"},
        {"# ok\nwait -1", 2, "wait SECONDS"},
        {"stick 2 0 1", 1, "-1..1"},
        {"tap 0.5", 1, "tap X Y"},
        {"press \"Button", 1, "not closed"},
        {"until key Money => 3", 1, "unknown comparison '=>'"},
        {"expect label A != \"x\"", 1, "label NAME =="},
        {"expect object A visible", 1, "active|inactive"},
        {"until near A far", 1, "near NAME DISTANCE"},
        {"wait 1\n\nexpect color A", 3, "unknown expression 'color'"},
        {"until key A == 1 timeout never", 1, "timeout SECONDS"},
        {"restart now", 1, "takes nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto p = ParseScenario(c.text);
        EXPECT_EQ(p.errorLine, c.line);
        EXPECT_NE(p.error.find(c.says), std::string::npos) << p.error;
        EXPECT_TRUE(p.commands.empty());
    }
}

TEST(ScenarioCompare, ValuesCompareInTheKeysKind) {
    struct Case {
        const char* kind;
        const char* found;
        CompareOp op;
        const char* expected;
        std::optional<bool> result;
    };
    const Case cases[] = {
        {"int", "10", CompareOp::Ge, "10", true},
        {"int", "9", CompareOp::Ge, "10", false},
        {"int", "100", CompareOp::Gt, "20", true},  // numbers, not text order
        {"int", "5", CompareOp::Eq, "5.0", std::nullopt},
        {"float", "0.1", CompareOp::Eq, "0.1", true},
        {"float", "2.5", CompareOp::Lt, "3", true},
        {"text", "Unlocked", CompareOp::Eq, "Unlocked", true},
        {"text", "Locked", CompareOp::Ne, "Unlocked", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.found + " vs " + c.expected);
        EXPECT_EQ(CompareValues(c.kind, c.found, c.op, c.expected), c.result);
    }
}

// A tiny game: money rises by one a second while the stick is held up.
class FakeHost : public ScenarioHost {
public:
    int frames = 0;
    float stickY = 0;
    double money = 0;
    int restarts = 0, crashes = 0;
    std::vector<std::string> pressed;
    void StepFrame() override {
        ++frames;
        if (stickY > 0.5f) money += 1.0 / 60.0;
    }
    void SetStick(float, float y) override { stickY = y; }
    std::optional<std::string> Press(const std::string& name) override {
        if (name != "Button Sell") return "no active button of that name";
        pressed.push_back(name);
        return std::nullopt;
    }
    void Tap(float, float) override {}
    GotoState SteerToward(const std::string& name, int, float) override {
        if (name == "Nowhere") return GotoState::NotFound;
        if (name == "Far") return GotoState::Moving;
        return frames >= 10 ? GotoState::Arrived : GotoState::Moving;
    }
    Evaluation Evaluate(const ScenarioExpr& e) override {
        if (e.kind != ScenarioExpr::Kind::Key) return {false, "", "unsupported"};
        std::string found = std::to_string(static_cast<int>(money + 1e-9));
        auto r = CompareValues("int", found, e.op, e.value);
        if (!r) return {false, found, "the value is not an int"};
        return {*r, found, std::nullopt};
    }
    Reading Read(const ScenarioExpr&) override { return {"int", std::to_string(static_cast<int>(money + 1e-9)), {}}; }
    std::optional<int> SoundPlays(const std::string&) override { return 0; }
    std::optional<std::string> Restart(bool crash, const std::string&) override {
        (crash ? crashes : restarts)++;
        return std::nullopt;
    }
};

TEST(ScenarioRun, DrivesTheHostAndReportsFailuresWithLineAndValue) {
    {
        FakeHost host;
        auto p = ParseScenario("wait 1\nstick 0 1 3\nexpect key Money == 3\nrestart\ncrash\npress \"Button Sell\"");
        auto r = RunScenario(p.commands, host, "buy.txt");
        EXPECT_EQ(r.status, 0) << r.message;
        EXPECT_EQ(host.frames, 60 + 180 + 1 + 1);
        EXPECT_EQ(host.restarts, 1);
        EXPECT_EQ(host.crashes, 1);
    }
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"wait 1\nexpect key Money == 2", "buy.txt:2: expect key Money == 2: found 0"},
        {"stick 0 1 1\nuntil key Money >= 5 timeout 2", "buy.txt:2: until key Money >= 5: timed out after 2 s; found 1"},
        {"goto Nowhere", "buy.txt:1: goto Nowhere: no active object of that name"},
        {"goto Far", "buy.txt:1: goto Far: not reached within 60 s"},
        {"press Other", "buy.txt:1: press Other: no active button of that name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        FakeHost host;
        auto r = RunScenario(ParseScenario(c.script).commands, host, "buy.txt");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.message, c.message);
    }
    FakeHost host;
    auto r = RunScenario(ParseScenario("stick 0 1 2\nuntil key Money >= 1 timeout 5\ngoto Market").commands, host, "f");
    EXPECT_EQ(r.status, 0) << r.message;
}

}  // namespace
}  // namespace bh
