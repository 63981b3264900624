/*
 * Turns a command line into one run and its exit status. RunMain hands a leading word to the
 * matching subcommand, answers help, or has ParseOptions fill Options through the flag table and
 * refuse combinations that make no run. A headless run then reads its script, lays the script's
 * settings over the options and steps a session frame by frame; otherwise the windowed run takes
 * over. Refusals are written to err as one printable line and give status 2.
 */
#include "platform/app/App.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>

#include "platform/app/Flags.h"
#include "platform/app/Frame.h"
#include "platform/app/SaveCommand.h"
#include "platform/app/Scenario.h"
#include "platform/app/Session.h"
#include "platform/app/SessionHost.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/services/Ads.h"
#include "platform/store/Store.h"

namespace bh {

namespace {

const char* kUsageHead =
    "usage: bridgehead [options]\n"
    "       bridgehead <command> [args]   (bridgehead <command> --help for its own)\n"
    "\n"
    "Flags take their value as --flag VALUE or --flag=VALUE.\n"
    "\n"
    "Options:\n";

// Text for the help only: the codes themselves are returned by the functions below, so a change
// there needs one here.
const char* kExitStatus =
    "  0  done\n"
    "  1  a scenario's line did not hold (--script), or the screenshot could not be written\n"
    "  2  bad usage, broken content, no display for a window, or a save that cannot be used\n";

// The whole string must be a number: "5s" stops at the s and is refused, as is an empty string.
// from_chars also reads "inf" and "nan", which isfinite turns away. A refused value may still have
// been written to out, so callers parse into a local first.
bool ParseDouble(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc{} && r.ptr == e && std::isfinite(out);
}

// Decimal digits only: a minus sign does not parse for an unsigned type, and a value above the
// 64-bit range is refused rather than wrapped.
bool ParseU64(const std::string& s, uint64_t& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc{} && r.ptr == e;
}

using Refusal = std::optional<std::string>;

// The optional stays empty until the flag is given, which keeps "not given" apart from "off". The
// handler holds a reference to it, so it must outlive the flag table.
std::function<Refusal(const std::string&)> TakeOnOff(std::optional<bool>& into) {
    return [&into](const std::string& v) -> Refusal {
        if (v != "on" && v != "off") return "wants on or off, not '" + v + "'";
        into = v == "on";
        return std::nullopt;
    };
}

// The game run's flags, in the order --help lists them. A new flag is a row here (and a field of
// Options when the run needs to know it).
FlagTable GameFlags(Options& o, bool& help, bool& version, const std::vector<AppSwitch>& switches = {}) {
    // The handlers write straight into o, help and version through references, so the table may be
    // used only while those live. Each row is both the parser's rule and the help's line, which
    // keeps the two in step.
    FlagTable flags{
        {"--headless", "",
         "run without a window, at a fixed frame step of 1/60 s (with --seconds or --script)",
         TakeSwitch(o.headless)},
        {"--seconds", "S", "(headless) run S seconds of game time, then quit",
         [&o](const std::string& v) -> Refusal {
             double s = 0;
             if (!ParseDouble(v, s) || s < 0 || s > kMaxScenarioSeconds)
                 return "wants a number of seconds of at least 0 and at most " +
                        std::to_string(static_cast<long>(kMaxScenarioSeconds)) + " (24 h), not '" + v + "'";
             // Set only once the value is accepted. A 0 counts as given, so CheckRun lets
             // --headless --seconds 0 through and RunHeadless gets no frames from it.
             o.seconds = s;
             return std::nullopt;
         }},
        {"--script", "FILE", "(headless) run a scenario script", TakeText(o.script, "a file name"),
         "a file name"},
        {"--seed", "N", "seed of the game's random source (default 0)",
         [&o](const std::string& v) -> Refusal {
             if (!ParseU64(v, o.seed)) return "wants a whole number of at least 0, not '" + v + "'";
             return std::nullopt;
         }},
        {"--level", "DIR", "level directory (default: the default level)", TakeText(o.level, "a folder"),
         "a folder"},
        {"--save", "FILE", "save file (default: $XDG_DATA_HOME/bridgehead/save.db)",
         TakeText(o.save, "a file name"), "a file name"},
        {"--window", "WxH", "size of the window in pixels (default 540x960)",
         [&o](const std::string& v) -> Refusal {
             // The test for a missing x must come first: npos + 1 wraps to 0, so "540" would
             // otherwise be read as 540x540. In "540x960x2" the second part is "960x2", which
             // ParseU64 refuses. The bounds also make the casts to int below exact.
             uint64_t w = 0, h = 0;
             size_t x = v.find('x');
             if (x == std::string::npos || !ParseU64(v.substr(0, x), w) || !ParseU64(v.substr(x + 1), h) ||
                 w < 64 || h < 64 || w > 16384 || h > 16384)
                 return "wants a size such as 540x960 (64 to 16384 pixels a side), not '" + v + "'";
             o.windowWidth = static_cast<int>(w);
             o.windowHeight = static_cast<int>(h);
             o.windowGiven = true;
             return std::nullopt;
         }},
        {"--fullscreen", "", "fill the screen", TakeSwitch(o.fullscreen)},
        {"--frames", "N", "run N frames at the fixed frame step, then quit",
         [&o](const std::string& v) -> Refusal {
             uint64_t n = 0;
             if (!ParseU64(v, n) || n < 1 || n > 100000000)
                 return "wants a whole number of at least 1, not '" + v + "'";
             o.frames = static_cast<int64_t>(n);
             return std::nullopt;
         }},
        {"--screenshot", "FILE",
         "write the last frame as a PNG picture, then quit (default: after 60 frames)",
         TakeText(o.screenshot, "a file name"), "a file name"},
        {"--ads", "simulated|house|off",
         "advertising: simulated (invisible, headless), house (the game's own cards; default in a "
         "window), off (never any)",
         [&o](const std::string& v) -> Refusal {
             // The lookup only checks the name; the option keeps the text.
             if (!AdModeByName(v)) return "wants simulated, house or off, not '" + v + "'";
             o.ads = v;
             return std::nullopt;
         }},
        {"--ad-fill", "on|off", "(simulated ads) every load fills, or none does (default on)",
         TakeOnOff(o.adFill)},
        {"--ad-watch", "on|off", "(simulated ads) rewarded videos are watched to the end (default on)",
         TakeOnOff(o.adWatch)},
        {"--ad-show", "S", "(simulated ads) seconds a shown ad plays (default 5)",
         [&o](const std::string& v) -> Refusal {
             double s = 0;
             if (!ParseDouble(v, s) || s < 0 || s > 3600)
                 return "wants seconds from 0 to 3600, not '" + v + "'";
             o.adShowSeconds = s;
             return std::nullopt;
         }},
        {"--diagnostics", "",
         "show the frame rate, a debug label, the advertising history and the save's write rate",
         TakeSwitch(o.diagnostics)},
        {"--loading-screenshot", "FILE", "write the loading screen halfway (50 %) as a PNG picture",
         TakeText(o.loadingScreenshot, "a file name"), "a file name"},
        {"--verbose", "", "also log what the game and its services do (advertising events, ...) on stderr",
         TakeSwitch(o.verbose)},
        {"--help", "", "show this help", TakeSwitch(help)},
        {"--version", "", "show the version", TakeSwitch(version)},
    };
    // The game's own on/off switches, for one run.
    for (const AppSwitch& sw : switches)
        flags.push_back(
            {"--" + sw.name, "on|off", sw.summary, [&o, name = sw.name](const std::string& v) -> Refusal {
                 if (v != "on" && v != "off") return "wants on or off, not '" + v + "'";
                 // An entry appears only for a switch given for this run, so a missing one means
                 // the game's own setting stands. The name is copied into the handler, which
                 // therefore does not depend on the caller's vector of switches.
                 o.switches[name] = v == "on";
                 return std::nullopt;
             }});
    return flags;
}

// Flags that parse one by one but do not make a run together. Returns the refusal, or nothing.
Refusal CheckRun(const Options& o) {
    // Flags that need a window are refused first, so the later checks can take it that a headless
    // run has none of them.
    if (o.headless &&
        (!o.screenshot.empty() || o.frames || o.fullscreen || o.diagnostics || !o.loadingScreenshot.empty()))
        return "--screenshot, --loading-screenshot, --frames, --fullscreen and --diagnostics need a window; "
               "leave out --headless";
    // Tests whether seconds were given, not their value.
    if (o.headless && !o.seconds && o.script.empty())
        return "--headless runs no game time by itself: add --seconds S or --script FILE";
    if (!o.headless && (!o.script.empty() || o.seconds))
        return "--script and --seconds are for headless runs; add --headless";
    // Reached only for windowed runs. Asking about the folder now spares the user a run whose
    // picture could not be written at the end.
    if (!o.screenshot.empty())
        if (auto why = FolderRefusesWrite(o.screenshot))
            return "--screenshot cannot write " + o.screenshot + ": " + *why;
    return std::nullopt;
}

// The table needs somewhere to write, so it gets throwaway options; here it is only printed, never
// parsed with.
std::string GameUsage(const AppHooks& hooks) {
    Options o;
    bool help = false, version = false;
    std::string s = kUsageHead + FlagHelp(GameFlags(o, help, version, hooks.switches));
    if (!hooks.subcommands.empty()) {
        s += "\nCommands:\n";
        size_t width = 0;
        // Summaries line up two spaces after the longest name: with a longest name of 9 letters,
        // one of 4 gets 7 spaces. As width is the maximum, the subtraction below cannot wrap.
        for (const auto& sc : hooks.subcommands) width = std::max(width, sc.name.size());
        for (const auto& sc : hooks.subcommands)
            s += "  " + sc.name + std::string(width - sc.name.size() + 2, ' ') + sc.summary + "\n";
    }
    return s + HelpFooter(kExitStatus);
}

}  // namespace

// Returns a status when the program is to end here (0 after help or version, 2 after a refusal)
// and nothing when the run should go on with o.
std::optional<int> ParseOptions(const std::vector<std::string>& args, Options& o, std::ostream& out,
                                std::ostream& err, const std::vector<AppSwitch>& switches) {
    // Comes before parsing, so a request for help wins over a bad flag beside it. This help has no
    // hooks and so lists neither commands nor the game's switches; RunMain answers with the full
    // one before calling here.
    if (AsksForHelp(args)) {
        out << GameUsage({});
        return 0;
    }
    bool help = false, version = false;
    std::vector<std::string> words;
    Refusal refused = ParseFlags(args, GameFlags(o, help, version, switches), words, " (see --help)");
    // Only the first leftover word is reported. A lone "-" counts as a word, not as an option.
    if (!refused && !words.empty())
        refused = (words[0].size() > 1 && words[0][0] == '-' ? "unknown option '" + words[0] + "'"
                                                             : "unexpected word '" + words[0] + "'") +
                  " (see --help)";
    if (refused) {
        err << "bridgehead: " << PrintableLine(*refused) << "\n";
        return 2;
    }
    // After the parse but before CheckRun: a bad flag still refuses, while --version --headless
    // prints the version although --headless alone would be refused.
    if (version) {
        out << "bridgehead " << BRIDGEHEAD_VERSION << "\n";
        return 0;
    }
    if (auto bad = CheckRun(o)) {
        err << "bridgehead: " << PrintableLine(*bad) << "\n";
        return 2;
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
                << PrintableLine(o.script + ":" + std::to_string(script.errorLine) + ": " + script.error)
                << "\n";
            return 2;
        }
    }
    // A script's switches override the command line's for its run.
    Options run = o;
    // Switch names belong to the game, so they are checked here against the hooks; one it does not
    // have is reported as an unknown command at its script line. Switches from the command line
    // have already passed the flag table.
    for (const ScenarioSwitch& s : script.switches) {
        if (std::none_of(hooks.switches.begin(), hooks.switches.end(),
                         [&](const AppSwitch& known) { return known.name == s.name; })) {
            err << "bridgehead: "
                << PrintableLine(o.script + ":" + std::to_string(s.line) + ": unknown command '" + s.name +
                                 "'")
                << "\n";
            return 2;
        }
        run.switches[s.name] = s.on;
    }
    // Only what the script sets is replaced; the rest keeps the command line's value.
    if (script.ads.mode) run.ads = *script.ads.mode;
    if (script.ads.fill) run.adFill = script.ads.fill;
    if (script.ads.watch) run.adWatch = script.ads.watch;
    if (script.ads.showSeconds) run.adShowSeconds = script.ads.showSeconds;
    // Built from run, not o, so everything the script overrides must be merged before this point.
    HeadlessSession session(run, hooks, err);
    // Has to be registered before Begin. The callback refers to script, which is declared before
    // the session and so outlives it.
    if (!script.seeds.empty()) session.BeforeNextSetUp([&](Store& store) { SeedSave(script.seeds, store); });
    if (int status = session.Begin(); status != 0) return status;
    int status = 0;
    if (!o.script.empty()) {
        // The level sets itself up in its first frame; the script starts once it has.
        session.Frame();
        SessionHost host(session);
        // A failed script sets the status, which skips the frames of --seconds below but still
        // lets the session end in order.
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

int RunMain(const std::vector<std::string>& args, const AppHooks& hooks, std::ostream& out,
            std::ostream& err) {
    // A command must be the first argument; a word after flags goes to ParseOptions, which refuses
    // it as unexpected.
    if (!args.empty() && !args[0].empty() && args[0][0] != '-') {
        for (const auto& sc : hooks.subcommands) {
            if (sc.name != args[0]) continue;
            std::vector<std::string> rest(args.begin() + 1, args.end());
            // Help is answered here for every command, so its run function is not called for it. A
            // command without usage text gets a short one made from its name and summary.
            if (AsksForHelp(rest)) {
                out << (sc.usage.empty() ? "usage: bridgehead " + sc.name + " ...\n  " + sc.summary + "\n"
                                         : sc.usage)
                    << HelpFooter(sc.exitStatus);
                return 0;
            }
            return sc.run(rest, out, err);
        }
        err << "bridgehead: unknown command '" << PrintableLine(args[0]) << "' (see --help)\n";
        return 2;
    }
    if (AsksForHelp(args)) {
        out << GameUsage(hooks);
        return 0;
    }
    Options o;
    // Tests whether a status is present, not its value, so the 0 after --version ends the program
    // too.
    if (auto status = ParseOptions(args, o, out, err, hooks.switches)) return *status;
    if (o.verbose) {
        log::SetVerbose(true);
        if (!hooks.contentDir.empty()) log::Info("content from " + hooks.contentDir);
    }
    int status = o.headless ? RunHeadless(o, hooks, out, err) : RunWindowed(o, hooks, out, err);
    // The setting lives in the log, not in this run's options, so it is put back for a later call
    // in the same process. The earlier returns come before it is switched on.
    log::SetVerbose(false);
    return status;
}

}  // namespace bh
