#include "platform/app/Scenario.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace bh {

namespace {

constexpr double kDefaultUntilTimeout = 30.0;
constexpr double kGotoTimeout = 60.0;

// Splits a line into words; double quotes group words with spaces. Returns an error text.
std::optional<std::string> Tokenize(std::string_view line, std::vector<std::string>& words, std::vector<bool>& quoted) {
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) return "a quoted name is not closed";
            words.emplace_back(line.substr(i + 1, end - i - 1));
            quoted.push_back(true);
            i = end + 1;
            continue;
        }
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
        words.emplace_back(line.substr(i, end - i));
        quoted.push_back(false);
        i = end;
    }
    return std::nullopt;
}

bool ToDouble(const std::string& s, double& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size() && std::isfinite(out);
}

std::optional<CompareOp> ToOp(const std::string& s) {
    if (s == "==") return CompareOp::Eq;
    if (s == "!=") return CompareOp::Ne;
    if (s == "<") return CompareOp::Lt;
    if (s == "<=") return CompareOp::Le;
    if (s == ">") return CompareOp::Gt;
    if (s == ">=") return CompareOp::Ge;
    return std::nullopt;
}

const char* OpText(CompareOp op) {
    switch (op) {
        case CompareOp::Eq: return "==";
        case CompareOp::Ne: return "!=";
        case CompareOp::Lt: return "<";
        case CompareOp::Le: return "<=";
        case CompareOp::Gt: return ">";
        case CompareOp::Ge: return ">=";
    }
    return "?";
}

template <class T>
bool Compare(T a, CompareOp op, T b) {
    switch (op) {
        case CompareOp::Eq: return a == b;
        case CompareOp::Ne: return a != b;
        case CompareOp::Lt: return a < b;
        case CompareOp::Le: return a <= b;
        case CompareOp::Gt: return a > b;
        case CompareOp::Ge: return a >= b;
    }
    return false;
}

// Parses an expression from words[at..]; returns an error text.
std::optional<std::string> ParseExpr(const std::vector<std::string>& w, size_t at, size_t end, ScenarioExpr& e) {
    if (at >= end) return "an expression is missing (key, label, object or near)";
    const std::string& kind = w[at];
    size_t n = end - at;
    if (kind == "key") {
        if (n != 4) return "want: key NAME OP VALUE";
        auto op = ToOp(w[at + 2]);
        if (!op) return "unknown comparison '" + w[at + 2] + "' (want == != < <= > >=)";
        e = {.kind = ScenarioExpr::Kind::Key, .name = w[at + 1], .op = *op, .value = w[at + 3]};
        return std::nullopt;
    }
    if (kind == "label") {
        if (n != 4 || w[at + 2] != "==") return "want: label NAME == \"TEXT\"";
        e = {.kind = ScenarioExpr::Kind::Label, .name = w[at + 1], .op = CompareOp::Eq, .value = w[at + 3]};
        return std::nullopt;
    }
    if (kind == "object") {
        if (n != 3 || (w[at + 2] != "active" && w[at + 2] != "inactive")) return "want: object NAME active|inactive";
        e = {.kind = ScenarioExpr::Kind::Object, .name = w[at + 1], .active = w[at + 2] == "active"};
        return std::nullopt;
    }
    if (kind == "near") {
        double d = 0;
        if (n != 3 || !ToDouble(w[at + 2], d) || d < 0) return "want: near NAME DISTANCE";
        e = {.kind = ScenarioExpr::Kind::Near, .name = w[at + 1], .distance = static_cast<float>(d)};
        return std::nullopt;
    }
    return "unknown expression '" + kind + "' (want key, label, object or near)";
}

}  // namespace

std::string ScenarioExpr::Describe() const {
    switch (kind) {
        case Kind::Key: return "key " + name + " " + OpText(op) + " " + value;
        case Kind::Label: return "label " + name + " == \"" + value + "\"";
        case Kind::Object: return "object " + name + (active ? " active" : " inactive");
        case Kind::Near: {
            char buf[32];
            auto r = std::to_chars(buf, buf + sizeof buf, distance);
            return "near " + name + " " + std::string(buf, r.ptr);
        }
    }
    return "";
}

ScenarioParse ParseScenario(std::string_view text) {
    ScenarioParse out;
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        std::vector<std::string> w;
        std::vector<bool> quoted;
        auto fail = [&](std::string msg) {
            out.errorLine = lineNo;
            out.error = std::move(msg);
            out.commands.clear();
            return out;
        };
        if (auto err = Tokenize(line, w, quoted)) return fail(*err);
        if (w.empty()) continue;
        ScenarioCommand c;
        c.line = lineNo;
        const std::string& cmd = w[0];
        auto number = [&](size_t i, double& v) { return i < w.size() && ToDouble(w[i], v); };
        double a = 0, b = 0, s = 0;
        if (cmd == "wait") {
            if (w.size() != 2 || !number(1, s) || s < 0) return fail("want: wait SECONDS");
            c.kind = ScenarioCommand::Kind::Wait;
            c.seconds = s;
        } else if (cmd == "stick") {
            if (w.size() != 4 || !number(1, a) || !number(2, b) || !number(3, s) || s < 0 || std::fabs(a) > 1 ||
                std::fabs(b) > 1)
                return fail("want: stick X Y SECONDS, with X and Y in -1..1");
            c.kind = ScenarioCommand::Kind::Stick;
            c.x = static_cast<float>(a);
            c.y = static_cast<float>(b);
            c.seconds = s;
        } else if (cmd == "goto") {
            if (w.size() < 2 || w.size() > 3) return fail("want: goto NAME [DISTANCE]");
            c.kind = ScenarioCommand::Kind::Goto;
            c.name = w[1];
            if (w.size() == 3) {
                if (!number(2, a) || a < 0) return fail("want: goto NAME [DISTANCE]");
                c.distance = static_cast<float>(a);
            }
        } else if (cmd == "press") {
            if (w.size() != 2) return fail("want: press NAME");
            c.kind = ScenarioCommand::Kind::Press;
            c.name = w[1];
        } else if (cmd == "tap") {
            if (w.size() != 3 || !number(1, a) || !number(2, b) || a < 0 || a > 1 || b < 0 || b > 1)
                return fail("want: tap X Y, with X and Y in 0..1");
            c.kind = ScenarioCommand::Kind::Tap;
            c.x = static_cast<float>(a);
            c.y = static_cast<float>(b);
        } else if (cmd == "until" || cmd == "expect") {
            c.kind = cmd == "until" ? ScenarioCommand::Kind::Until : ScenarioCommand::Kind::Expect;
            size_t end = w.size();
            c.seconds = kDefaultUntilTimeout;
            if (c.kind == ScenarioCommand::Kind::Until && w.size() >= 3 && w[w.size() - 2] == "timeout" &&
                !quoted[w.size() - 2]) {
                if (!number(w.size() - 1, s) || s < 0) return fail("want: timeout SECONDS");
                c.seconds = s;
                end -= 2;
            }
            if (auto err = ParseExpr(w, 1, end, c.expr)) return fail(*err);
        } else if (cmd == "restart" || cmd == "crash") {
            if (w.size() != 1) return fail("'" + cmd + "' takes nothing after it");
            c.kind = cmd == "restart" ? ScenarioCommand::Kind::Restart : ScenarioCommand::Kind::Crash;
        } else {
            return fail("unknown command '" + cmd + "'");
        }
        out.commands.push_back(std::move(c));
    }
    return out;
}

std::optional<bool> CompareValues(std::string_view kind, std::string_view found, CompareOp op,
                                  std::string_view expected) {
    if (kind == "int") {
        long long f = 0, e = 0;
        auto rf = std::from_chars(found.data(), found.data() + found.size(), f);
        auto re = std::from_chars(expected.data(), expected.data() + expected.size(), e);
        if (re.ec != std::errc{} || re.ptr != expected.data() + expected.size()) return std::nullopt;
        if (rf.ec != std::errc{}) return std::nullopt;
        return Compare(f, op, e);
    }
    if (kind == "float") {
        float f = 0, e = 0;
        auto rf = std::from_chars(found.data(), found.data() + found.size(), f);
        auto re = std::from_chars(expected.data(), expected.data() + expected.size(), e);
        if (re.ec != std::errc{} || re.ptr != expected.data() + expected.size()) return std::nullopt;
        if (rf.ec != std::errc{}) return std::nullopt;
        return Compare(f, op, e);
    }
    return Compare(found, op, expected);
}

ScenarioResult RunScenario(const std::vector<ScenarioCommand>& commands, ScenarioHost& host,
                           const std::string& file) {
    const double dt = host.FrameStep();
    auto framesFor = [&](double seconds) { return static_cast<long>(std::ceil(seconds / dt - 1e-9)); };
    auto where = [&](const ScenarioCommand& c) { return file + ":" + std::to_string(c.line) + ": "; };
    for (const ScenarioCommand& c : commands) {
        switch (c.kind) {
            case ScenarioCommand::Kind::Wait:
                for (long i = framesFor(c.seconds); i > 0; --i) host.StepFrame();
                break;
            case ScenarioCommand::Kind::Stick:
                host.SetStick(c.x, c.y);
                for (long i = framesFor(c.seconds); i > 0; --i) host.StepFrame();
                host.SetStick(0, 0);
                host.StepFrame();  // the release is seen by the game
                break;
            case ScenarioCommand::Kind::Goto: {
                long limit = framesFor(kGotoTimeout);
                auto state = ScenarioHost::GotoState::Moving;
                for (long i = 0; i <= limit; ++i) {
                    state = host.SteerToward(c.name, c.distance);
                    if (state != ScenarioHost::GotoState::Moving) break;
                    host.StepFrame();
                }
                host.SetStick(0, 0);
                host.StepFrame();
                if (state == ScenarioHost::GotoState::NotFound)
                    return {1, where(c) + "goto " + c.name + ": no active object of that name"};
                if (state == ScenarioHost::GotoState::NoPath)
                    return {1, where(c) + "goto " + c.name + ": no path there on the navmesh"};
                if (state != ScenarioHost::GotoState::Arrived)
                    return {1, where(c) + "goto " + c.name + ": not reached within 60 s"};
                break;
            }
            case ScenarioCommand::Kind::Press:
                if (auto err = host.Press(c.name)) return {1, where(c) + "press " + c.name + ": " + *err};
                host.StepFrame();
                break;
            case ScenarioCommand::Kind::Tap:
                host.Tap(c.x, c.y);
                host.StepFrame();
                break;
            case ScenarioCommand::Kind::Until: {
                long limit = framesFor(c.seconds);
                ScenarioHost::Evaluation ev;
                for (long i = 0;; ++i) {
                    ev = host.Evaluate(c.expr);
                    if (ev.error) return {1, where(c) + "until " + c.expr.Describe() + ": " + *ev.error};
                    if (ev.holds) break;
                    if (i >= limit) {
                        char secs[32];
                        std::snprintf(secs, sizeof secs, "%g", c.seconds);
                        return {1, where(c) + "until " + c.expr.Describe() + ": timed out after " + secs +
                                       " s; found " + ev.found};
                    }
                    host.StepFrame();
                }
                break;
            }
            case ScenarioCommand::Kind::Expect: {
                auto ev = host.Evaluate(c.expr);
                if (ev.error) return {1, where(c) + "expect " + c.expr.Describe() + ": " + *ev.error};
                if (!ev.holds) return {1, where(c) + "expect " + c.expr.Describe() + ": found " + ev.found};
                break;
            }
            case ScenarioCommand::Kind::Restart:
                if (auto err = host.Restart(false)) return {2, where(c) + *err};
                break;
            case ScenarioCommand::Kind::Crash:
                if (auto err = host.Restart(true)) return {2, where(c) + *err};
                break;
        }
    }
    return {0, ""};
}

}  // namespace bh
