#include "platform/app/App.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>

#include "platform/app/Frame.h"
#include "platform/app/Scenario.h"
#include "platform/app/Session.h"
#include "platform/app/SessionHost.h"
#include "platform/core/Scene.h"
#include "platform/app/SaveCommand.h"
#include "platform/store/Store.h"

namespace bh {

namespace {

const char* kUsage =
    "usage: bridgehead [options]\n"
    "       bridgehead <command> [args]\n"
    "\n"
    "Options:\n"
    "  --headless         run without a window, at a fixed frame step of 1/60 s\n"
    "  --seconds S        (headless) run S seconds of game time, then quit\n"
    "  --seed N           seed of the game's random source (default 0)\n"
    "  --level DIR        level directory (default: the default level)\n"
    "  --save FILE        save file (default: $XDG_DATA_HOME/bridgehead/save.db)\n"
    "  --script FILE      (headless) run a scenario script\n"
    "  --window WxH       size of the window in pixels (default 540x960)\n"
    "  --fullscreen       fill the screen\n"
    "  --frames N         run N frames at the fixed frame step, then quit\n"
    "  --screenshot FILE  write the last frame as a PNG picture, then quit (default: after 60 frames)\n"
    "  --help             show this help\n"
    "  --version          show the version\n";

bool ParseDouble(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc{} && r.ptr == e && std::isfinite(out);
}

bool ParseU64(const std::string& s, uint64_t& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc{} && r.ptr == e;
}

}  // namespace

std::optional<int> ParseOptions(const std::vector<std::string>& args, Options& o, std::ostream& out,
                                std::ostream& err, const std::vector<AppSwitch>& switches) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) -> bool {
            if (i + 1 >= args.size()) {
                err << "bridgehead: " << a << " needs a value (see --help)\n";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return 0;
        } else if (a == "--version") {
            out << "bridgehead " << BRIDGEHEAD_VERSION << "\n";
            return 0;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v)) return 2;
            if (!ParseDouble(v, s) || s < 0 || s > kMaxScenarioSeconds) {
                err << "bridgehead: --seconds wants a number of seconds of at least 0 and at most "
                    << static_cast<long>(kMaxScenarioSeconds) << " (24 h), not '" << v << "'\n";
                return 2;
            }
            o.seconds = s;
        } else if (a == "--seed") {
            if (!value(v)) return 2;
            if (!ParseU64(v, o.seed)) {
                err << "bridgehead: --seed wants a whole number of at least 0, not '" << v << "'\n";
                return 2;
            }
        } else if (a == "--level") {
            if (!value(o.level)) return 2;
        } else if (a == "--save") {
            if (!value(o.save)) return 2;
        } else if (a == "--script") {
            if (!value(o.script)) return 2;
            if (o.script.empty()) {
                err << "bridgehead: --script wants a file name, not an empty one\n";
                return 2;
            }
        } else if (a == "--window") {
            if (!value(v)) return 2;
            uint64_t w = 0, h = 0;
            size_t x = v.find('x');
            if (x == std::string::npos || !ParseU64(v.substr(0, x), w) || !ParseU64(v.substr(x + 1), h) || w < 64 ||
                h < 64 || w > 16384 || h > 16384) {
                err << "bridgehead: --window wants a size such as 540x960 (64 to 16384 pixels a side), not '" << v
                    << "'\n";
                return 2;
            }
            o.windowWidth = static_cast<int>(w);
            o.windowHeight = static_cast<int>(h);
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--frames") {
            uint64_t n = 0;
            if (!value(v)) return 2;
            if (!ParseU64(v, n) || n < 1 || n > 100000000) {
                err << "bridgehead: --frames wants a whole number of at least 1, not '" << v << "'\n";
                return 2;
            }
            o.frames = static_cast<int64_t>(n);
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return 2;
        } else if (auto sw = std::find_if(switches.begin(), switches.end(),
                                          [&](const AppSwitch& s) { return a == "--" + s.name; });
                   sw != switches.end()) {
            if (!value(v)) return 2;
            if (v != "on" && v != "off") {
                err << "bridgehead: " << a << " wants on or off, not '" << v << "'\n";
                return 2;
            }
            o.switches[sw->name] = v == "on";
        } else {
            err << "bridgehead: unknown option '" << a << "' (see --help)\n";
            return 2;
        }
    }
    return std::nullopt;
}

int RunHeadless(const Options& o, const AppHooks& hooks, std::ostream& /*out*/, std::ostream& err) {
    // A script is read and checked before anything else, so a typo costs nothing.
    ScenarioParse script;
    if (!o.script.empty()) {
        std::string text;
        if (auto refused = ReadScenarioFile(o.script, text)) {
            err << "bridgehead: " << PrintableLine(o.script + ": " + *refused) << "\n";
            return 2;
        }
        script = ParseScenario(text);
        if (script.errorLine != 0) {
            err << "bridgehead: "
                << PrintableLine(o.script + ":" + std::to_string(script.errorLine) + ": " + script.error) << "\n";
            return 2;
        }
    }
    // A script's switches override the command line's for its run.
    Options run = o;
    for (const ScenarioSwitch& s : script.switches) {
        if (std::none_of(hooks.switches.begin(), hooks.switches.end(),
                         [&](const AppSwitch& known) { return known.name == s.name; })) {
            err << "bridgehead: "
                << PrintableLine(o.script + ":" + std::to_string(s.line) + ": unknown command '" + s.name + "'")
                << "\n";
            return 2;
        }
        run.switches[s.name] = s.on;
    }
    HeadlessSession session(run, hooks, err);
    if (!script.seeds.empty()) session.BeforeNextSetUp([&](Store& store) { SeedSave(script.seeds, store); });
    if (int status = session.Begin(); status != 0) return status;
    int status = 0;
    if (!o.script.empty()) {
        // The level sets itself up in its first frame; the script starts once it has.
        session.Frame();
        SessionHost host(session);
        ScenarioResult r = RunScenario(script.commands, host, o.script);
        if (r.status != 0) {
            err << "bridgehead: " << PrintableLine(r.message) << "\n";
            status = r.status;
        }
    }
    // Whole frames: a run of S seconds is the frames whose start lies before S.
    auto frames = static_cast<int64_t>(std::ceil(o.seconds.value_or(0.0) / o.frameStep - 1e-9));
    for (int64_t f = 0; f < frames && status == 0; ++f) session.Frame();
    session.End();
    return status;
}

int RunMain(const std::vector<std::string>& args, const AppHooks& hooks, std::ostream& out, std::ostream& err) {
    if (!args.empty() && !args[0].empty() && args[0][0] != '-') {
        for (const auto& sc : hooks.subcommands)
            if (sc.name == args[0]) return sc.run({args.begin() + 1, args.end()}, out, err);
        err << "bridgehead: unknown command '" << args[0] << "' (see --help)\n";
        return 2;
    }
    Options o;
    if (auto status = ParseOptions(args, o, out, err, hooks.switches)) {
        if (*status == 0 && !hooks.switches.empty() && (args[0] == "--help" || args[0] == "-h")) {
            out << "\nSwitches of the game's content, for one run:\n";
            for (const auto& sw : hooks.switches) out << "  --" << sw.name << " on|off  " << sw.summary << "\n";
        }
        if (*status == 0 && !hooks.subcommands.empty() && (args[0] == "--help" || args[0] == "-h")) {
            out << "\nCommands:\n";
            for (const auto& sc : hooks.subcommands) out << "  " << sc.name << "  " << sc.summary << "\n";
        }
        return *status;
    }
    if (o.headless && (!o.screenshot.empty() || o.frames || o.fullscreen)) {
        err << "bridgehead: --screenshot, --frames and --fullscreen need a window; leave out --headless\n";
        return 2;
    }
    if (!o.headless) {
        if (!o.script.empty() || o.seconds) {
            err << "bridgehead: --script and --seconds are for headless runs; add --headless\n";
            return 2;
        }
        return RunWindowed(o, hooks, out, err);
    }
    return RunHeadless(o, hooks, out, err);
}

}  // namespace bh
