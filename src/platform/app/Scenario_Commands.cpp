// The scenario language, commands: the parser of a script and the save it seeds.

#include <charconv>
#include <cmath>

#include "platform/app/Scenario.h"
#include "platform/app/Scenario_Words.h"
#include "platform/store/TextForms.h"

namespace bh {

using namespace scenario;

// ============================== commands ==============================

ScenarioParse ParseScenario(std::string_view text) {
    ScenarioParse out;
    // Grows line by line as `remember` lines are accepted, so a `$VAR` can only name a variable
    // from an earlier line of the file.
    Variables vars;
    int lineNo = 0;
    size_t pos = 0;
    // `<=` lets an empty last line through: for "a\n" the second pass starts at pos 2, the size,
    // and yields an empty line. After the last line pos is size + 1, which ends the loop.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        Words w;
        // Every refusal leaves through here. The lists are emptied so that a script with an error
        // hands out no half-read commands, seeds or switches, and errorLine above 0 marks the
        // failure. The lambda returns a copy of `out`.
        auto fail = [&](std::string msg) {
            out.errorLine = lineNo;
            out.error = std::move(msg);
            out.commands.clear();
            out.seeds.clear();
            out.switches.clear();
            return out;
        };
        if (auto err = Tokenize(line, w)) return fail(*err);
        // A line without words is skipped only after lineNo has counted it, so later errors still
        // name the right line.
        if (w.empty()) continue;
        ScenarioCommand c;
        c.line = lineNo;
        const std::string& cmd = w[0].text;
        // False for an absent word as well as an unreadable one. It checks no range; `stick` and
        // `tap` do that themselves.
        auto number = [&](size_t i, double& v) { return i < w.size() && ToDouble(w[i].text, v); };
        // A duration or distance out of its range says so after the command's usage.
        std::string note;
        // Only a number out of range fills `note`; an absent or unreadable word leaves it empty,
        // and the message is then the bare usage. `wait 90000` is over the 86400 s limit, so its
        // usage is followed by the note.
        auto bounded = [&](size_t i, double hi, const char* unit, double& v) {
            if (i >= w.size()) return false;
            Bounded r = ToBounded(w[i].text, 0, hi, v);
            if (r == Bounded::OutOfRange) note = RangeNote("'" + w[i].text + "'", hi, unit);
            return r == Bounded::Ok;
        };
        auto seconds = [&](size_t i, double& v) {
            return bounded(i, kMaxScenarioSeconds, " s of game time", v);
        };
        auto distance = [&](size_t i, double& v) { return bounded(i, kMaxScenarioDistance, "", v); };
        double a = 0, b = 0, s = 0;
        // `goto` checks match numbers in its own branch, and ParseExpr does so for `until` and
        // `expect`.
        if (cmd != "goto")
            for (const Word& word : w)
                if (word.nth > 0 && cmd != "until" && cmd != "expect")
                    return fail("a match number (#N) only follows an object's name");
        // Only real commands enter out.commands, so `set`, `ads` and switch lines may be mixed in
        // any order above the first of them.
        if (cmd == "set") {
            if (!out.commands.empty())
                return fail(
                    "'set' lines come before every other command: they seed the save before the level "
                    "starts");
            // The count is tested first, so w[2] is read only when it exists. A wrong count and an
            // unknown kind share one message.
            auto kind = w.size() == 4 ? StoreKindFromName(w[2].text) : std::nullopt;
            if (!kind) return fail("want: set KEY int|float|text VALUE");
            ScenarioSeed seed{.line = lineNo, .key = w[1].text};
            const std::string& v = w[3].text;
            if (*kind == StoreKind::Int) {
                int32_t i = 0;
                // r.ptr has to reach the end of the word, otherwise "12x" would be stored as 12. A
                // number such as 2147483648 sets r.ec instead of wrapping.
                auto r = std::from_chars(v.data(), v.data() + v.size(), i);
                if (r.ec != std::errc{} || r.ptr != v.data() + v.size())
                    return fail("set: '" + v + "' is not a whole number from -2147483648 to 2147483647");
                // The type assigned here selects the variant's alternative, and SeedSave picks the
                // store's setter by it.
                seed.value = i;
            } else if (*kind == StoreKind::Float) {
                auto f = text::ParseUserFloat(v);
                if (!f) return fail("set: '" + v + "' is not a finite number that fits a 32-bit float");
                seed.value = *f;
            } else {
                seed.value = v;
            }
            out.seeds.push_back(std::move(seed));
            continue;
        }
        if (cmd == "wait") {
            // seconds() runs inside the condition, so `note` is already filled when the message is
            // put together.
            if (w.size() != 2 || !seconds(1, s)) return fail("want: wait SECONDS" + note);
            c.kind = ScenarioCommand::Kind::Wait;
            c.seconds = s;
        } else if (cmd == "stick") {
            if (w.size() != 4 || !number(1, a) || !number(2, b) || std::fabs(a) > 1 || std::fabs(b) > 1 ||
                !seconds(3, s))
                return fail("want: stick X Y SECONDS, with X and Y in -1..1" + note);
            c.kind = ScenarioCommand::Kind::Stick;
            c.x = static_cast<float>(a);
            c.y = static_cast<float>(b);
            c.seconds = s;
        } else if (cmd == "goto") {
            // `goto nearest NAME`; an object called so is written "nearest".
            const size_t at =
                w.size() >= 3 && w[1].text == "nearest" && !w[1].quoted && w[1].nth == 0 ? 2 : 1;
            // `at` is the index of the name. `goto nearest` alone has two words and so means an
            // object of that name, while `goto nearest 3` looks for the closest match called "3".
            const char* want = at == 2 ? "want: goto nearest NAME [DISTANCE], NAME without #N"
                                       : "want: goto [nearest] NAME [DISTANCE]";
            // The name may be followed by one word at most, the distance, which carries no #N.
            // After `nearest` the name takes none either, because the match is chosen by distance
            // to the player.
            if (w.size() < at + 1 || w.size() > at + 2 || (w.size() == at + 2 && w[at + 1].nth > 0) ||
                (at == 2 && w[2].nth > 0))
                return fail(want);
            c.kind = ScenarioCommand::Kind::Goto;
            c.nearest = at == 2;
            c.name = w[at].text;
            c.nth = w[at].nth;
            if (w.size() == at + 2) {
                if (!distance(at + 1, a)) return fail(want + note);
                c.distance = static_cast<float>(a);
            }
        } else if (cmd == "press") {
            if (w.size() != 2) return fail("want: press NAME");
            c.kind = ScenarioCommand::Kind::Press;
            c.name = w[1].text;
        } else if (cmd == "tap") {
            if (w.size() != 3 || !number(1, a) || !number(2, b) || a < 0 || a > 1 || b < 0 || b > 1)
                return fail("want: tap X Y, with X and Y in 0..1");
            c.kind = ScenarioCommand::Kind::Tap;
            c.x = static_cast<float>(a);
            c.y = static_cast<float>(b);
        } else if (cmd == "until" || cmd == "expect") {
            c.kind = cmd == "until" ? ScenarioCommand::Kind::Until : ScenarioCommand::Kind::Expect;
            size_t end = w.size();
            // Stands when the line gives no timeout of its own.
            c.seconds = kDefaultUntilTimeout;
            // The timeout is cut off the tail before the expression is parsed. `until key Money >=
            // 10 timeout 30` has 7 words, so end drops from 7 to 5 and ParseExpr sees words 1 to
            // 4. `until timeout 5` leaves end at 1 and is refused as having no expression. A
            // quoted "timeout" stays part of the expression.
            if (c.kind == ScenarioCommand::Kind::Until && w.size() >= 3 &&
                w[w.size() - 2].text == "timeout" && !w[w.size() - 2].quoted) {
                if (!seconds(w.size() - 1, s)) return fail("want: timeout SECONDS" + note);
                c.seconds = s;
                end -= 2;
            }
            if (auto err = ParseExpr(w, 1, end, vars, c.expr)) return fail(*err);
        } else if (cmd == "remember") {
            // The two forms differ in length, 4 words against 5, so a key or label named
            // "position" is not mistaken for the player's position.
            const bool position =
                w.size() == 4 && w[1].text == "position" && w[2].text == "as" && IsVariableName(w[3].text);
            if (!position && (w.size() != 5 || (w[1].text != "key" && w[1].text != "label") ||
                              w[3].text != "as" || !IsVariableName(w[4].text)))
                return fail(
                    "want: remember key|label NAME as VAR or remember position as VAR (VAR: letters, digits "
                    "and _)");
            c.kind = ScenarioCommand::Kind::Remember;
            c.name = position ? w[3].text : w[4].text;
            c.expr = {.kind = position             ? ScenarioExpr::Kind::Position
                              : w[1].text == "key" ? ScenarioExpr::Kind::Key
                                                   : ScenarioExpr::Kind::Label,
                      .name = position ? "" : w[2].text};
            // Added only once the line has passed its checks. Using the same name again is
            // accepted.
            vars.insert(c.name);
        } else if (cmd == "restart" || cmd == "crash") {
            c.kind = cmd == "restart" ? ScenarioCommand::Kind::Restart : ScenarioCommand::Kind::Crash;
            // Without `level DIR`, c.level stays empty, which stands for the level being played.
            if (cmd == "restart" && w.size() == 3 && w[1].text == "level") {
                c.level = w[2].text;
            } else if (w.size() != 1) {
                return fail(cmd == "restart" ? "'restart' takes nothing after it, or: restart level DIR"
                                             : "'crash' takes nothing after it");
            }
        } else if (cmd == "ads" && !w[0].quoted) {
            // This branch has to come before the switch branch below, or `ads off` would be taken
            // for a switch named "ads".
            if (!out.commands.empty())
                return fail("'ads' lines come before every other command: they set up the run");
            const char* usage = "want: ads simulated|house|off [fill on|off] [watch on|off] [show S]";
            if (w.size() < 2 || !(w[1].text == "simulated" || w[1].text == "house" || w[1].text == "off"))
                return fail(usage);
            out.ads.mode = w[1].text;
            // Options come in pairs, and one without its value is refused. A repeated option
            // overwrites the earlier one, also across several `ads` lines. `note` is set only by a
            // `show` time out of range, which then gets its own message.
            for (size_t i = 2; i < w.size(); i += 2) {
                if (i + 1 >= w.size()) return fail(usage);
                const std::string& what = w[i].text;
                const std::string& v = w[i + 1].text;
                if ((what == "fill" || what == "watch") && (v == "on" || v == "off"))
                    (what == "fill" ? out.ads.fill : out.ads.watch) = v == "on";
                else if (what == "show" && seconds(i + 1, s))
                    out.ads.showSeconds = s;
                else
                    return fail(note.empty() ? usage : "'ads show' wants " + note);
            }
            continue;
        } else if (w.size() == 2 && (w[1].text == "on" || w[1].text == "off") && !w[0].quoted) {
            // A switch of the game's: which names exist is the game's to say when the run starts.
            if (!out.commands.empty())
                return fail("'" + cmd +
                            " on|off' lines come before every other command: they set up the run");
            // Reached only by words that no branch above claims: `wait on` is a faulty `wait`, not
            // a switch.
            out.switches.push_back({.line = lineNo, .name = cmd, .on = w[1].text == "on"});
            continue;
        } else {
            return fail("unknown command '" + cmd + "'");
        }
        // `set`, `ads` and switch lines have left through `continue` by now, which keeps
        // out.commands empty for the "before every other command" checks.
        out.commands.push_back(std::move(c));
    }
    return out;
}

// Writes in script order, so for a key set twice the later line is written last.
void SeedSave(const std::vector<ScenarioSeed>& seeds, Store& store) {
    for (const ScenarioSeed& s : seeds) {
        // Each case must name the alternative that belongs to its kind, since std::get throws on
        // any other.
        switch (KindOf(s.value)) {
            case StoreKind::Int:
                store.SetInt(s.key, std::get<int32_t>(s.value));
                break;
            case StoreKind::Float:
                store.SetFloat(s.key, std::get<float>(s.value));
                break;
            case StoreKind::Text:
                store.SetString(s.key, std::get<std::string>(s.value));
                break;
        }
    }
}

}  // namespace bh
