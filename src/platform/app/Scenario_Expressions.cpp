// The scenario language, expressions: what a line waits for or checks.

#include <cmath>
#include <cstdlib>

#include "platform/app/Scenario.h"
#include "platform/app/Scenario_Words.h"

namespace bh {

namespace scenario {

// ============================== expressions ==============================

namespace {

// Checks a value as written: a `$VAR[+N|-N]` must name a variable remembered on an earlier line.
std::optional<std::string> CheckValue(const Word& w, const Variables& vars) {
    // A quoted word, or one that SplitReference does not take for a reference, passes as a plain
    // value.
    std::string_view var, offset;
    if (w.quoted || !SplitReference(w.text, var, offset)) return std::nullopt;
    double n = 0;
    if (!offset.empty() && offset.front() == '+') offset.remove_prefix(1);
    if (!IsVariableName(var) || (!offset.empty() && !ToDouble(std::string(offset), n)))
        return "want $VAR, $VAR+N or $VAR-N, not '" + w.text + "'";
    if (!vars.contains(var)) return "'" + std::string(var) + "' is not remembered on an earlier line";
    return std::nullopt;
}

// `changed since VAR` / `unchanged since VAR` at w[at..at+2].
std::optional<std::string> ParseSince(const Words& w, size_t at, const Variables& vars, ScenarioExpr& e) {
    // Reads up to w[at + 2], so the caller must have made sure that three words are left.
    if (w[at + 1].text != "since" || !IsVariableName(w[at + 2].text))
        return "want: changed|unchanged since VAR";
    if (!vars.contains(w[at + 2].text))
        return "'" + w[at + 2].text + "' is not remembered on an earlier line";
    // A change is expressed as an ordinary comparison with the remembered value: `unchanged since
    // m0` becomes Eq with "$m0", `changed since m0` Ne with "$m0". `since` records the wording for
    // Describe.
    e.op = w[at].text == "unchanged" ? CompareOp::Eq : CompareOp::Ne;
    e.value = "$" + w[at + 2].text;
    e.since = true;
    return std::nullopt;
}

}  // namespace

// Parses an expression from words[at..end); returns an error text.
std::optional<std::string> ParseExpr(const Words& w, size_t at, size_t end, const Variables& vars,
                                     ScenarioExpr& e) {
    // `end` is exclusive and may lie before w.size(), because `until` keeps its timeout out of the
    // range. Nothing at or past it may be read.
    if (at >= end)
        return "an expression is missing (key, label, object, visible, hidden, colour, near, sound or "
               "camera)";
    const std::string& kind = w[at].text;
    // Counts the kind word too: `key Money >= 10` has n = 4. The length checks below all rely on
    // this, and each must come before the words it protects are read.
    const size_t n = end - at;
    using K = ScenarioExpr::Kind;
    // Only object names take a match number.
    for (size_t i = at; i < end; ++i) {
        // An object's name directly follows the kind word, except for `camera`, where `follows`
        // stands between. So `object Market#2 active` passes and `key Money#2 present` does not.
        bool objectName = i == at + 1 && (kind == "object" || kind == "visible" || kind == "hidden" ||
                                          kind == "colour" || kind == "near");
        objectName = objectName || (kind == "camera" && i == at + 2);
        if (w[i].nth > 0 && !objectName) return "a match number (#N) only follows an object's name";
    }
    auto changeWord = [&](size_t i) { return w[i].text == "changed" || w[i].text == "unchanged"; };
    if (kind == "key" || kind == "label") {
        const bool key = kind == "key";
        // Assigning the whole struct resets the fields not named here. n may still be 1, hence the
        // test before reading the name; the length checks below then refuse the line.
        e = {.kind = key ? K::Key : K::Label, .name = n >= 2 ? w[at + 1].text : ""};
        // `present` is for keys only; `label NAME present` falls through to the label's usage
        // message.
        if (n == 3 && (w[at + 2].text == "absent" || (key && w[at + 2].text == "present"))) {
            e.kind = key ? K::KeyStored : K::LabelShown;
            e.present = w[at + 2].text == "present";
            return std::nullopt;
        }
        // Five words with anything else in third place fall through to the usage messages, as both
        // remaining forms need exactly four.
        if (n == 5 && changeWord(at + 2)) return ParseSince(w, at + 2, vars, e);
        if (key) {
            if (n != 4)
                return "want: key NAME OP VALUE, key NAME present|absent or key NAME changed|unchanged since "
                       "VAR";
            auto op = ToOp(w[at + 2].text);
            if (!op) return "unknown comparison '" + w[at + 2].text + "' (want == != < <= > >=)";
            e.op = *op;
        } else if (n != 4 || w[at + 2].text != "==") {
            // Labels compare with == alone, so e.op keeps its default Eq.
            return "want: label NAME == \"TEXT\", label NAME absent or label NAME changed|unchanged since "
                   "VAR";
        }
        // Checked before it is stored, so a reference to a variable not yet remembered is refused
        // at parse time, not in the middle of a run.
        if (auto err = CheckValue(w[at + 3], vars)) return err;
        e.value = w[at + 3].text;
        return std::nullopt;
    }
    if (kind == "object") {
        // Any other length gives an empty state, which matches none of the three words, so one
        // test covers both a bad length and a bad word.
        const std::string state = n == 3 ? w[at + 2].text : "";
        if (state != "active" && state != "inactive" && state != "absent")
            return "want: object NAME active|inactive|absent (drawn or not: visible NAME, hidden NAME)";
        // `absent` clears both flags while `inactive` clears only `active`, so `present` has to be
        // looked at first.
        e = {.kind = K::Object,
             .name = w[at + 1].text,
             .nth = w[at + 1].nth,
             .active = state == "active",
             .present = state != "absent"};
        return std::nullopt;
    }
    if (kind == "visible" || kind == "hidden") {
        if (n != 2) return "want: " + kind + " NAME";
        e = {.kind = K::Visible, .name = w[at + 1].text, .nth = w[at + 1].nth, .visible = kind == "visible"};
        return std::nullopt;
    }
    if (kind == "colour") {
        const char* want =
            "want: colour NAME ==|!= COLOUR [within T], COLOUR #rrggbb, #rrggbbaa or a colour's name";
        if (n != 4 && n != 6) return want;
        auto op = ToOp(w[at + 2].text);
        auto colour = ParseColour(w[at + 3].text);
        // Colours have no order, so <, <=, > and >= are refused although ToOp knows them.
        if (!op || (*op != CompareOp::Eq && *op != CompareOp::Ne) || !colour) return want;
        e = {.kind = K::Colour,
             .name = w[at + 1].text,
             .nth = w[at + 1].nth,
             .op = *op,
             .colour = *colour,
             .tolerance = kDefaultColourTolerance};
        if (n == 6) {
            double t = 0;
            // The tolerance applies to channels that run from 0 to 1, hence the same range for T.
            if (w[at + 4].text != "within" || !ToDouble(w[at + 5].text, t) || t < 0 || t > 1) return want;
            e.tolerance = static_cast<float>(t);
        }
        return std::nullopt;
    }
    if (kind == "near") {
        const char* want = "want: near NAME DISTANCE, near X Z DISTANCE or near (X, Z) DISTANCE";
        // A point, with or without its brackets and comma: gather the words up to the distance.
        std::string point;
        // Joins everything between the kind word and the distance, with a space after each word:
        // `(1,` and `2)` become "(1, 2) ".
        for (size_t i = at + 1; i + 1 < end; ++i) point += w[i].text + " ";
        // A quoted first word is an object's name even if it begins with a bracket. If `point` is
        // not empty, w[at + 1] exists.
        const bool bracketed = !point.empty() && point.front() == '(' && !w[at + 1].quoted;
        double d = 0, px = 0, pz = 0;
        // The distance is the last word in every form, so it is checked once here. The test of n
        // comes first and also covers the reads of w[at + 1] below.
        if (n < 3 || ToBounded(w[end - 1].text, 0, kMaxScenarioDistance, d) != Bounded::Ok) return want;
        // An object whose name begins with $ has to be quoted to get past this branch.
        if (n == 3 && !w[at + 1].quoted && w[at + 1].text.starts_with('$')) {
            // A position remembered on an earlier line (`remember position as VAR`).
            const std::string var = w[at + 1].text.substr(1);
            // `vars` holds names without their kinds, so this tests only that the name was
            // remembered.
            if (!vars.contains(var)) return "'" + var + "' is not remembered on an earlier line";
            e = {
                .kind = K::Near, .value = w[at + 1].text, .atPoint = true, .distance = static_cast<float>(d)};
            return std::nullopt;
        }
        // Without brackets, four words mean two coordinates, as in `near 3 -4 2`. With brackets
        // the number of words is free, so `near (3,-4) 2` works as well.
        if (bracketed || n == 4) {
            if (bracketed) {
                // Only spaces may follow the closing bracket; a further word before the distance
                // is refused.
                size_t close = point.find(')');
                if (close == std::string::npos ||
                    point.find_first_not_of(' ', close + 1) != std::string::npos)
                    return want;
                // For "(1, 2) " the bracket closes at index 5, and the 4 characters from index 1
                // leave "1, 2".
                point = point.substr(1, close - 1);
            }
            // strtod skips leading spaces but stops at a comma, so the comma has to go before the
            // second number can be read.
            for (char& c : point)
                if (c == ',') c = ' ';
            char* rest = nullptr;
            px = std::strtod(point.c_str(), &rest);
            char* after = nullptr;
            pz = std::strtod(rest, &after);
            // An end pointer that has not moved means no number was read; text left after the
            // second number is refused too. The limits are written as !(x <= max) because strtod
            // also accepts "nan", which would slip through x > max.
            if (rest == point.c_str() || after == rest ||
                std::string_view(after).find_first_not_of(' ') != std::string_view::npos ||
                !(std::fabs(px) <= kMaxScenarioDistance) || !(std::fabs(pz) <= kMaxScenarioDistance))
                return want;
            e = {.kind = K::Near,
                 .atPoint = true,
                 .x = static_cast<float>(px),
                 .z = static_cast<float>(pz),
                 .distance = static_cast<float>(d)};
            return std::nullopt;
        }
        // What is left is an object's name, which must be a single word; a name with spaces has to
        // be quoted.
        if (n != 3) return want;
        e = {
            .kind = K::Near, .name = w[at + 1].text, .nth = w[at + 1].nth, .distance = static_cast<float>(d)};
        return std::nullopt;
    }
    if (kind == "sound") {
        bool played = n == 3 && w[at + 2].text == "played";
        bool notPlayed = n == 4 && w[at + 2].text == "not" && w[at + 3].text == "played";
        if (!played && !notPlayed) return "want: sound CLIP played or sound CLIP not played";
        e = {.kind = K::Sound, .name = w[at + 1].text, .played = played};
        return std::nullopt;
    }
    if (kind == "ad") {
        // ad shown KIND, ad not shown KIND, ad showing KIND
        const bool shown = n == 3 && w[at + 1].text == "shown";
        const bool notShown = n == 4 && w[at + 1].text == "not" && w[at + 2].text == "shown";
        const bool showing = n == 3 && w[at + 1].text == "showing";
        // n is at least 1, so the index is valid. For `ad` alone it is the kind word itself, which
        // is refused below.
        const std::string& ad = w[at + n - 1].text;
        if ((!shown && !notShown && !showing) || (ad != "banner" && ad != "interstitial" && ad != "rewarded"))
            return "want: ad shown KIND, ad not shown KIND or ad showing KIND (banner, interstitial or "
                   "rewarded)";
        // `showing` leaves `played` true, so readers must test `showing` first to tell it from
        // `shown`.
        e = {.kind = K::Ad, .name = ad, .played = !notShown, .showing = showing};
        return std::nullopt;
    }
    if (kind == "camera") {
        if (n != 3 || w[at + 1].text != "follows") return "want: camera follows NAME";
        e = {.kind = K::Camera, .name = w[at + 2].text, .nth = w[at + 2].nth};
        return std::nullopt;
    }
    return "unknown expression '" + kind +
           "' (want key, label, object, visible, hidden, colour, near, sound, ad or camera)";
}

}  // namespace scenario

using namespace scenario;

// Rebuilds the expression from its parsed fields, not from the script's text, so the wording can
// differ: `near 1 2 3` comes back with its point in brackets, and a colour comes with its
// tolerance even when the script gave none.
std::string ScenarioExpr::Describe() const {
    const std::string object = WithMatch(name, nth);
    const std::string named = WithMatch(name, 0);
    // Drops the $ of a `since` reference. It is worked out for every kind, and value is often
    // empty, where substr(1) would throw; hence the size test.
    const std::string sinceText = value.size() > 1 ? value.substr(1) : "";
    switch (kind) {
        case Kind::Key:
            if (since)
                return "key " + named + (op == CompareOp::Eq ? " unchanged since " : " changed since ") +
                       sinceText;
            return "key " + named + " " + OpText(op) + " " + value;
        case Kind::KeyStored:
            return "key " + named + (present ? " present" : " absent");
        case Kind::Label:
            if (since)
                return "label " + named + (op == CompareOp::Eq ? " unchanged since " : " changed since ") +
                       sinceText;
            // Quotes mark literal text; a value that begins with $ is shown bare, as a reference
            // is written.
            return "label " + named + " == " + (value.starts_with('$') ? value : "\"" + value + "\"");
        case Kind::LabelShown:
            return "label " + named + " absent";
        case Kind::Object:
            return "object " + object + (!present ? " absent" : active ? " active" : " inactive");
        case Kind::Visible:
            return (visible ? "visible " : "hidden ") + object;
        case Kind::Colour:
            return "colour " + object + " " + OpText(op) + " " + FormatColour(colour) + " within " +
                   FormatNumber(tolerance);
        case Kind::Position:
            return "position";
        case Kind::Near:
            // Has to precede the plain point: a remembered position leaves x and z at 0 and would
            // be shown as the origin.
            if (atPoint && value.starts_with('$')) return "near " + value + " " + FormatNumber(distance);
            if (atPoint)
                return "near (" + FormatNumber(x) + ", " + FormatNumber(z) + ") " + FormatNumber(distance);
            return "near " + object + " " + FormatNumber(distance);
        case Kind::Sound:
            return "sound " + named + (played ? " played" : " not played");
        case Kind::Camera:
            return "camera follows " + object;
        case Kind::Ad:
            return std::string(showing ? "ad showing " : played ? "ad shown " : "ad not shown ") + named;
    }
    // Every Kind returns from the switch; this serves only a value outside the enumeration.
    return "";
}

}  // namespace bh
