// The scenario language, the runner: playing a parsed script against a session.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/app/Scenario.h"
#include "platform/app/Scenario_Words.h"

namespace bh {

using namespace scenario;

// ============================== the runner ==============================

namespace {

// What a script remembers and what it has heard, across restarts.
class RunState {
  public:
    explicit RunState(ScenarioHost& host) : host_(host) {}

    // Marks every clip the script listens for as heard up to now: plays before the script count
    // for nothing.
    void ListenFrom(const std::vector<ScenarioCommand>& commands) {
        // The first mention of a clip fixes its starting count, and later mentions leave it alone.
        // Ads share the map with sounds under an "ad " prefix, the same key that Ad() and
        // Restarted() build. Where the host has no such service the count starts at 0, and the
        // check itself reports the lack later.
        for (const ScenarioCommand& c : commands)
            if (c.expr.kind == ScenarioExpr::Kind::Sound && !heard_.contains(c.expr.name))
                heard_[c.expr.name] = host_.SoundPlays(c.expr.name).value_or(0);
            else if (c.expr.kind == ScenarioExpr::Kind::Ad && !heard_.contains("ad " + c.expr.name))
                heard_["ad " + c.expr.name] = host_.Ads(c.expr.name).value_or(ScenarioHost::AdState{}).opened;
    }
    // A level started again counts its plays from nothing; the advertising is the run's and goes
    // on (after a crash, a new run's), so its shows count from those it has.
    void Restarted() {
        // The prefix tells the two kinds apart, and substr(3) cuts "ad " off to get the name back.
        // A sound heard 4 times goes back to 0, so its first play in the new level gives 1 - 0 =
        // 1; with the old count it would give 1 - 4 = -3 and go unnoticed.
        for (auto& [clip, heard] : heard_)
            heard = clip.starts_with("ad ")
                        ? host_.Ads(clip.substr(3)).value_or(ScenarioHost::AdState{}).opened
                        : 0;
    }
    // Remembering the same name again replaces the earlier value. Restarted() leaves these values
    // alone, so a script can compare across a restart.
    void Remember(const std::string& var, ScenarioHost::Reading r) { vars_[var] = std::move(r); }

    // Sounds and ads are answered from the counts kept here, `$` references are replaced by their
    // values first, and the rest goes to the host as it stands. Evaluating is not free of effects:
    // a check of plays or shows moves the count that the next one starts from.
    ScenarioHost::Evaluation Evaluate(const ScenarioExpr& e) {
        if (e.kind == ScenarioExpr::Kind::Sound) return Sound(e);
        if (e.kind == ScenarioExpr::Kind::Ad) return Ad(e);
        // This has to come before SplitReference, which accepts a leading `$` too and would put
        // the position's text into value instead of filling x and z.
        if (e.kind == ScenarioExpr::Kind::Near && e.atPoint && e.value.starts_with('$'))
            return NearRemembered(e);
        std::string_view var, offset;
        if (!SplitReference(e.value, var, offset)) return host_.Evaluate(e);
        // The parser saw the variable remembered on an earlier line; that line ran.
        const ScenarioHost::Reading& r = vars_.at(std::string(var));
        // The command's own expression stays unresolved, so an `until` can evaluate it again on
        // the next frame.
        ScenarioExpr resolved = e;
        if (auto err = Offset(r, offset, resolved.value)) return {false, "", *err};
        ScenarioHost::Evaluation ev = host_.Evaluate(resolved);
        // The message shows the remembered value without its offset: with GOLD at 120, `$GOLD+5`
        // compares against 125 while the text says "GOLD is 120".
        std::string shown = r.kind == "text" ? "\"" + r.value + "\"" : r.value;
        ev.found += " (" + std::string(var) + " is " + shown + ")";
        return ev;
    }

  private:
    // The remembered value plus or minus a number, in its kind.
    static std::optional<std::string> Offset(const ScenarioHost::Reading& r, std::string_view offset,
                                             std::string& out) {
        // Set before the offset is looked at, so a bare `$VAR` passes through unchanged whatever
        // its kind, text included.
        out = r.value;
        if (offset.empty()) return std::nullopt;
        // from_chars reads a leading minus but refuses a plus, so the plus is dropped: "+5" is
        // read as 5 and "-20" as -20.
        if (offset.front() == '+') offset.remove_prefix(1);
        if (r.kind == "int") {
            long long base = 0, add = 0, sum = 0;
            std::from_chars(r.value.data(), r.value.data() + r.value.size(), base);
            auto rr = std::from_chars(offset.data(), offset.data() + offset.size(), add);
            // The pointer check refuses leftovers: "1.5" would otherwise be read as 1 with ".5"
            // ignored.
            if (rr.ec != std::errc{} || rr.ptr != offset.data() + offset.size())
                return "an int is offset by a whole number, not '" + std::string(offset) + "'";
            // Signed overflow is undefined in C++, so the builtin adds and reports it instead; 120
            // with "-20" gives 100.
            if (__builtin_add_overflow(base, add, &sum))
                return "'" + std::string(offset) + "' takes the value out of range";
            out = std::to_string(sum);
        } else if (r.kind == "float") {
            float base = 0, add = 0;
            std::from_chars(r.value.data(), r.value.data() + r.value.size(), base);
            auto rr = std::from_chars(offset.data(), offset.data() + offset.size(), add);
            // Two finite floats can still add up to infinity, so the sum is tested and not just
            // the offset.
            if (rr.ec != std::errc{} || rr.ptr != offset.data() + offset.size() || !std::isfinite(base + add))
                return "'" + std::string(offset) + "' is not an offset a float can take";
            out = FormatNumber(base + add);
        } else {
            return "a remembered text cannot be offset";
        }
        return std::nullopt;
    }

    // `near $VAR D`: the point a `remember position` line kept.
    ScenarioHost::Evaluation NearRemembered(const ScenarioExpr& e) {
        // The whole rest after `$` is taken as the variable's name; no offset is split off for a
        // point.
        const std::string var = e.value.substr(1);
        const ScenarioHost::Reading& r = vars_.at(var);
        float x = 0, z = 0;
        // Both numbers must be read: "3.5 -2" gives 2 and passes, while a value with a single
        // number gives 1 and ends in the error.
        if (r.kind != "position" || std::sscanf(r.value.c_str(), "%f %f", &x, &z) != 2)
            return {false, "", "'" + var + "' holds no position (remember position as " + var + ")"};
        ScenarioExpr resolved = e;
        // The copy reaches the host as a plain point, with x and z filled in and the `$` reference
        // gone.
        resolved.value.clear();
        resolved.x = x;
        resolved.z = z;
        ScenarioHost::Evaluation ev = host_.Evaluate(resolved);
        ev.found += " (" + var + " is (" + FormatNumber(x) + ", " + FormatNumber(z) + "))";
        return ev;
    }

    // Compares the host's running total with the total at the last check, then stores the new one,
    // so a play counts for one check. With 2 heard and 5 played, this check sees 3 and the next
    // sees 0 unless the clip plays again.
    ScenarioHost::Evaluation Sound(const ScenarioExpr& e) {
        auto plays = host_.SoundPlays(e.name);
        if (!plays) return {false, "", "this level has no sound service"};
        int& heard = heard_[e.name];
        const int since = *plays - heard;
        heard = *plays;
        return {
            e.played ? since > 0 : since == 0,
            "played " + std::to_string(since) + (since == 1 ? " time" : " times") + " since the last check",
            std::nullopt};
    }

    // Like a sound: opened since the last check of that kind; `showing`: on the screen now.
    ScenarioHost::Evaluation Ad(const ScenarioExpr& e) {
        auto ads = host_.Ads(e.name);
        if (!ads) return {false, "", "this level has no advertising service"};
        // Returns before the count is touched, so asking whether an ad is showing does not use up
        // a show that a later check waits for.
        if (e.showing)
            return {ads->showing, ads->showing ? "on the screen" : "not on the screen", std::nullopt};
        int& heard = heard_["ad " + e.name];
        const int since = ads->opened - heard;
        heard = ads->opened;
        return {
            e.played ? since > 0 : since == 0,
            "shown " + std::to_string(since) + (since == 1 ? " time" : " times") + " since the last check",
            std::nullopt};
    }

    // Borrowed, so the host has to outlive this object.
    ScenarioHost& host_;
    std::map<std::string, ScenarioHost::Reading, std::less<>> vars_;
    // Totals at the last check, by clip name for sounds and by "ad " plus the name for ads.
    std::map<std::string, int, std::less<>> heard_;
};

}  // namespace

// Plays the commands in order and stops at the first failure. The result's code is 0 when the
// script ran through, 1 when a step failed and 2 when a restart failed, with the file and line in
// front of the message.
ScenarioResult RunScenario(const std::vector<ScenarioCommand>& commands, ScenarioHost& host,
                           const std::string& file) {
    const double dt = host.FrameStep();
    // Rounds up to whole frames: at a step of 1/60 s, 0.51 s is 30.6 and becomes 31. The small
    // subtraction absorbs floating-point error, so a quotient a hair above 30 stays 30. A time of
    // 0 gives no frames.
    auto framesFor = [&](double seconds) { return static_cast<long>(std::ceil(seconds / dt - 1e-9)); };
    auto where = [&](const ScenarioCommand& c) { return file + ":" + std::to_string(c.line) + ": "; };
    RunState state(host);
    state.ListenFrom(commands);
    for (const ScenarioCommand& c : commands) {
        switch (c.kind) {
            case ScenarioCommand::Kind::Wait:
                for (long i = framesFor(c.seconds); i > 0; --i) host.StepFrame();
                break;
            case ScenarioCommand::Kind::Stick:
                host.SetStick(c.x, c.y);
                for (long i = framesFor(c.seconds); i > 0; --i) host.StepFrame();
                // Without this the tilt would last into the following commands.
                host.SetStick(0, 0);
                host.StepFrame();  // the release is seen by the game
                break;
            case ScenarioCommand::Kind::Goto: {
                const std::string target = (c.nearest ? "goto nearest " : "goto ") + WithMatch(c.name, c.nth);
                // The nearest match is chosen once: the commander then keeps to it.
                const int nth = c.nearest ? host.NearestMatch(c.name) : c.nth;
                // NearestMatch counts from 1, so 0 means there was none. In a plain goto 0 just
                // says that the script gave no number, and it is passed on.
                if (c.nearest && nth == 0) return {1, where(c) + target + ": no active object of that name"};
                long limit = framesFor(kGotoTimeout);
                auto going = ScenarioHost::GotoState::Moving;
                // Steers before stepping, so a commander already there uses no frame in this loop.
                // At 1/60 s the limit is 3600, which allows 3601 rounds.
                for (long i = 0; i <= limit; ++i) {
                    going = host.SteerToward(c.name, nth, c.distance);
                    if (going != ScenarioHost::GotoState::Moving) break;
                    host.StepFrame();
                }
                // The stick is released before the outcome is looked at, so it is let go on
                // failure as well as on arrival.
                host.SetStick(0, 0);
                host.StepFrame();
                if (going == ScenarioHost::GotoState::NotFound)
                    return {1, where(c) + target + ": no active object of that name"};
                if (going == ScenarioHost::GotoState::NoPath)
                    return {1, where(c) + target + ": no path there on the navmesh"};
                // Still moving after the last round means the time ran out. The 60 in the text is
                // written by hand and has to follow kGotoTimeout.
                if (going != ScenarioHost::GotoState::Arrived)
                    return {1, where(c) + target + ": not reached within 60 s"};
                break;
            }
            case ScenarioCommand::Kind::Press:
                if (auto err = host.Press(c.name))
                    return {1, where(c) + "press " + WithMatch(c.name, 0) + ": " + *err};
                host.StepFrame();
                break;
            case ScenarioCommand::Kind::Tap:
                host.Tap(c.x, c.y);
                host.StepFrame();
                break;
            case ScenarioCommand::Kind::Until: {
                long limit = framesFor(c.seconds);
                ScenarioHost::Evaluation ev;
                // Checks first and steps after, so a condition that already holds costs no frame
                // and a timeout of 0 still gets one check. With 30 s at 1/60 s there are at most
                // 1801 checks and 1800 frames.
                for (long i = 0;; ++i) {
                    ev = state.Evaluate(c.expr);
                    // An error marked missing may clear up as the game goes on; another error ends
                    // the wait at once.
                    if (ev.error && !ev.missing)
                        return {1, where(c) + "until " + c.expr.Describe() + ": " + *ev.error};
                    if (ev.error)
                        ev.found = *ev.error;  // not there yet: keep waiting
                    else if (ev.holds)
                        break;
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
            // One check with no frame stepped. Unlike `until`, a missing thing is a failure here.
            case ScenarioCommand::Kind::Expect: {
                auto ev = state.Evaluate(c.expr);
                if (ev.error) return {1, where(c) + "expect " + c.expr.Describe() + ": " + *ev.error};
                if (!ev.holds) return {1, where(c) + "expect " + c.expr.Describe() + ": found " + ev.found};
                break;
            }
            case ScenarioCommand::Kind::Remember: {
                auto r = host.Read(c.expr);
                const char* what = c.expr.kind == ScenarioExpr::Kind::Key        ? "remember key "
                                   : c.expr.kind == ScenarioExpr::Kind::Position ? "remember position"
                                                                                 : "remember label ";
                if (r.error) return {1, where(c) + what + WithMatch(c.expr.name, 0) + ": " + *r.error};
                // What is kept is the reading of this moment; later changes in the game do not
                // alter it.
                state.Remember(c.name, std::move(r));
                break;
            }
            case ScenarioCommand::Kind::Restart:
            case ScenarioCommand::Kind::Crash:
                if (auto err = host.Restart(c.kind == ScenarioCommand::Kind::Crash, c.level))
                    return {2, where(c) + *err};
                // Has to follow the host's restart, because the ad counts are read afresh from the
                // run that is now going.
                state.Restarted();
                break;
        }
    }
    return {0, ""};
}

}  // namespace bh
