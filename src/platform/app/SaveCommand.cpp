/*
 * Implements the `save` subcommand, which lists, reads, writes or sets aside a saved game from the
 * command line. SaveCommand packs the help text and a callback; the callback enters Run, which
 * parses the arguments, refuses bad combinations, settles the path and only then touches the save.
 * Reset works on the file without opening it as a store, while the other verbs open it, read-only
 * unless they set. Results go to `out` and complaints to `err`, and the exit code tells success
 * (0), absence (1) and refusal or failure (2) apart.
 */
#include "platform/app/SaveCommand.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/app/Flags.h"
#include "platform/store/TextForms.h"

namespace bh {

namespace {

// The flags are not described here, since SaveCommand appends their help from the same table the
// parser uses.
const char* kSaveUsage =
    "usage: bridgehead save dump [--json] [--save FILE]\n"
    "       bridgehead save get KEY [--save FILE]\n"
    "       bridgehead save set KEY int|float|text VALUE [--create] [--save FILE]\n"
    "       bridgehead save reset [--save FILE]\n"
    "\n"
    "  dump    every key with its kind and value, sorted by key (tab-separated; \\t, \\n, \\\\ escaped)\n"
    "  get     the value stored under KEY\n"
    "  set     stores VALUE under KEY as an int, a float or a text (warns when the game reads no such key;\n"
    "          refuses a value the game never stores there, an empty key, a NUL or bytes that are no\n"
    "          UTF-8, unless --force is given)\n"
    "  reset   moves the save aside as FILE.<date-time>; the next game starts afresh\n"
    "\n";

// Run's return values must stay in step with this text. A reset that finds no save counts as done
// and returns 0, not 1.
const char* kSaveExitStatus =
    "  0  done\n"
    "  1  no such key, or no save (set: add --create to start one)\n"
    "  2  bad usage, or a save that cannot be used\n";

// Keys and texts may hold tabs and line breaks; the dump keeps one entry per line.
std::string Escaped(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the `< 0x20` test;
        // unsigned, they fall through unchanged and UTF-8 letters stay readable.
        unsigned char u = static_cast<unsigned char>(c);
        // The backslash is escaped too, so a real tab (shown as \t) differs from a typed backslash
        // and t (shown as \\t).
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (u < 0x20 || u == 0x7f) {
            // Two hex digits, high half first: the escape byte 27 gives 27 >> 4 = 1 and 27 & 15 =
            // 11, so \x1b.
            const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string ValueText(const StoreValue& v) {
    // The case chosen must match the type the variant holds, because std::get throws on any other.
    switch (KindOf(v)) {
        case StoreKind::Int:
            return std::to_string(std::get<int32_t>(v));
        case StoreKind::Float:
            return text::FloatText(std::get<float>(v));
        case StoreKind::Text:
            return std::get<std::string>(v);
    }
    return {};
}

nlohmann::json JsonValue(const StoreValue& v) {
    switch (KindOf(v)) {
        case StoreKind::Int:
            return std::get<int32_t>(v);
        case StoreKind::Float: {
            float f = std::get<float>(v);
            // JSON has no number for infinity, and the library would write null, so it goes out as
            // a string.
            if (!std::isfinite(f)) return f > 0 ? "inf" : "-inf";
            // Through the float's shortest digits, so the JSON shows 0.1 rather than 0.100000001490116.
            std::string digits = text::FloatText(f);
            double d = 0;
            std::from_chars(digits.data(), digits.data() + digits.size(), d);
            return d;
        }
        case StoreKind::Text:
            return std::get<std::string>(v);
    }
    return nullptr;
}

// The parsed command line: `words` holds what follows the verb, so for set it is KEY, KIND, VALUE
// in that order.
struct Args {
    std::string verb;
    std::vector<std::string> words;
    std::string save;
    bool json = false;
    bool create = false;
    bool force = false;
};

// The handlers write into the fields of `a`, so it has to outlive the parsing done with this
// table. The entry for --help carries no handler and sets nothing here.
FlagTable SaveFlags(Args& a) {
    return {
        {"--save", "FILE", "the save to use (default: $XDG_DATA_HOME/bridgehead/save.db)",
         TakeText(a.save, "a file name"), "a file name"},
        {"--json", "", "(dump) print a JSON array of {key, kind, value}", TakeSwitch(a.json)},
        {"--create", "", "(set) start a new save when FILE does not exist", TakeSwitch(a.create)},
        {"--force", "", "(set) store a value the game never stores there", TakeSwitch(a.force)},
        {"--help", "", "show this help", nullptr},
    };
}

// Flags go straight into `a`, and what is left over is split into verb and arguments: `set coins
// int 5 --create` gives the verb set, three words and create = true. No words at all is still a
// success with an empty verb, which Run answers with the usage text.
bool ParseArgs(const std::vector<std::string>& in, Args& a, std::ostream& err) {
    std::vector<std::string> words;
    if (auto refused = ParseFlags(in, SaveFlags(a), words, " (see bridgehead save --help)")) {
        err << "bridgehead save: " << *refused << "\n";
        return false;
    }
    if (!words.empty()) {
        a.verb = words[0];
        a.words.assign(words.begin() + 1, words.end());
    }
    return true;
}

// A file name as the shell reads it back, for advice the player can paste.
std::string ShellWord(const std::string& s) {
    // An empty name is not plain: unquoted it would vanish from the command, so it becomes ''.
    bool plain = !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_-+./,:@%=", c);
    });
    if (plain) return s;
    std::string out = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::optional<int32_t> ParseInt(std::string_view s) {
    // std::from_chars takes no leading plus, so one is dropped: +7 reads as 7. The plus stays in
    // front of a minus, or +-7 would pass as -7.
    if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
    int32_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used up, so 12x is refused although 12 was read; 2147483648 fails
    // through the error code as out of range.
    if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Where a text is no valid UTF-8 (the offset of its first bad byte); nothing when it is.
std::optional<size_t> BadUtf8At(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte give the sequence length. A stray continuation byte such
        // as 0x80 matches no pattern and gets 0.
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return i;
        // The mask keeps the lead byte's payload: 0x1f for two bytes, 0x0f for three, 0x07 for
        // four. For C3 A9, 0xC3 leaves 3, and (3 << 6) | 0x29 makes 0xE9.
        uint32_t cp = n == 1 ? c : c & (0x7f >> n);
        for (size_t k = 1; k < n; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            // The offset returned is where the sequence starts, even when a later byte of it is
            // the wrong one.
            if ((d >> 6) != 2) return i;
            cp = (cp << 6) | (d & 0x3f);
        }
        // Overlong forms, UTF-16 halves and beyond U+10FFFF are no UTF-8 either.
        static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        // The least value is looked up by length: C0 AF decodes to 0x2F, below the 0x80 that two
        // bytes must reach, so it is refused.
        if (cp < kLeast[n] || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) return i;
        i += n;
    }
    return std::nullopt;
}

// The rule a key or text breaks that no game ever stores; nothing when it breaks none.
std::optional<std::string> TextRule(const char* what, std::string_view s) {
    // NUL needs its own test, since BadUtf8At accepts a zero byte as a one-byte character.
    if (s.find('\0') != std::string_view::npos) return std::string(what) + " holds a NUL byte";
    if (auto at = BadUtf8At(s))
        return std::string(what) + " holds bytes that are no UTF-8 (at byte " + std::to_string(*at) + ")";
    return std::nullopt;
}

int Run(const std::vector<std::string>& argv, const SaveKeyCheck& check, const SaveValueCheck& values,
        std::ostream& out, std::ostream& err) {
    Args a;
    if (!ParseArgs(argv, a, err)) return 2;
    if (a.verb.empty()) {
        err << kSaveUsage;
        return 2;
    }
    // The number of words each verb takes after itself; 99 marks an unknown verb and must be
    // caught before the count is compared, or the message would ask for 99 arguments.
    size_t wanted = a.verb == "dump" || a.verb == "reset" ? 0
                    : a.verb == "get"                     ? 1
                    : a.verb == "set"                     ? 3
                                                          : 99;
    if (wanted == 99) {
        err << "bridgehead save: unknown command '" << a.verb << "' (see bridgehead save --help)\n";
        return 2;
    }
    if (a.words.size() != wanted) {
        err << "bridgehead save " << a.verb << ": expected " << wanted << " argument"
            << (wanted == 1 ? "" : "s") << ", got " << a.words.size() << " (see bridgehead save --help)\n";
        return 2;
    }
    // A flag that does not belong to the verb is an error rather than ignored, here and in the
    // next two checks.
    if (a.json && a.verb != "dump") {
        err << "bridgehead save: --json goes with dump only\n";
        return 2;
    }
    if (a.create && a.verb != "set") {
        err << "bridgehead save: --create goes with set only\n";
        return 2;
    }
    if (a.force && a.verb != "set") {
        err << "bridgehead save: --force goes with set only\n";
        return 2;
    }

    bool writes = a.verb == "set";
    std::string path = a.save;
    if (path.empty()) {
        std::string why;
        auto def = DefaultSavePath(writes && a.create, why);
        if (!def) {
            err << "bridgehead save: " << why << "\n";
            return 2;
        }
        path = *def;
    }

    // Reset is handled before Store::Open, so a damaged save that cannot be opened can still be
    // moved aside, as DescribeOpenFailure advises.
    if (a.verb == "reset") {
        StoreError e;
        auto moved = MoveSaveAside(path, e);
        if (!moved) {
            if (e.kind == StoreErrorKind::Missing) {
                out << "no save at " << path << "; nothing to reset\n";
                return 0;
            }
            err << "bridgehead save reset: " << e.message << "\n";
            return 2;
        }
        out << "moved " << path << " to " << *moved << "; the next game starts a new save\n";
        return 0;
    }

    // Parse the value before the save is opened, so a typo never creates a file.
    StoreValue value;
    if (writes) {
        // An unknown kind stops here, before the value is looked at, because the kind decides how
        // the value is parsed.
        auto kind = StoreKindFromName(a.words[1]);
        const std::string& v = a.words[2];
        if (!kind) {
            err << "bridgehead save set: the kind is int, float or text, not '" << a.words[1] << "'\n";
            return 2;
        }
        if (*kind == StoreKind::Int) {
            auto i = ParseInt(v);
            if (!i) {
                err << "bridgehead save set: '" << v
                    << "' is not a whole number from -2147483648 to 2147483647\n";
                return 2;
            }
            value = *i;
        } else if (*kind == StoreKind::Float) {
            auto f = text::ParseUserFloat(v);
            if (!f) {
                err << "bridgehead save set: '" << v << "' is not a finite number that fits a 32-bit float\n";
                return 2;
            }
            value = *f;
        } else {
            value = v;
        }
        // Values the game never stores, refused before the save is opened.
        const std::string& key = a.words[0];
        // Holds the first rule broken; later checks run only while it is empty, and the caller's
        // own check comes last, with the parsed value. --force overrides these rules only, not a
        // value that failed to parse above.
        std::optional<std::string> broken;
        if (key.empty()) broken = "the key is empty";
        if (!broken) broken = TextRule("the key", key);
        if (!broken && *kind == StoreKind::Text) broken = TextRule("the text", v);
        if (!broken && values) broken = values(key, value);
        if (broken && !a.force) {
            err << "bridgehead save set: refused '" << Escaped(key) << "' = '" << Escaped(v)
                << "': " << *broken << " (add --force to store it anyway)\n";
            return 2;
        }
    }

    if (writes && !a.create) {
        std::error_code ec;
        // symlink_status does not follow links, so a link whose target is gone still counts as
        // present. Errors other than "not found" also pass on, to be reported by Store::Open.
        if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found) {
            err << "bridgehead save set: no save at " << path << "; add --create to start a new one there\n";
            return 1;
        }
    }

    StoreError e;
    StoreOptions options;
    options.readOnly = !writes;
    auto store = Store::Open(path, e, options);
    if (!store) {
        // Dump and get learn here that there is no save, and return 1 like set does above; other
        // failures return 2.
        if (e.kind == StoreErrorKind::Missing) {
            err << "bridgehead save: no save at " << path << "\n";
            return 1;
        }
        err << DescribeOpenFailure(e, path);
        return 2;
    }

    if (a.verb == "dump") {
        if (a.json) {
            auto entries = store->Entries();
            out << "[";
            for (size_t i = 0; i < entries.size(); ++i) {
                // A braced list of pairs that start with strings becomes a JSON object, not an
                // array.
                nlohmann::json j = {{"key", entries[i].key},
                                    {"kind", StoreKindName(KindOf(entries[i].value))},
                                    {"value", JsonValue(entries[i].value)}};
                // The separator goes before each entry, so none trails the last. The replace
                // handler matters because --force can store bytes that are no UTF-8, on which dump
                // would otherwise throw.
                out << (i ? ",\n " : "\n ")
                    << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            }
            out << (entries.empty() ? "]\n" : "\n]\n");
        } else {
            out << DumpText(*store);
        }
        return 0;
    }

    const std::string& key = a.words[0];
    if (a.verb == "get") {
        // Asking for the kind first selects the matching getter and tells an absent key from a
        // stored 0 or empty text.
        auto kind = store->KindOfKey(key);
        if (!kind) {
            err << "bridgehead save get: no key '" << Escaped(key) << "' in " << path << "\n";
            return 1;
        }
        switch (*kind) {
            case StoreKind::Int:
                out << store->GetInt(key) << '\n';
                break;
            case StoreKind::Float:
                out << text::FloatText(store->GetFloat(key)) << '\n';
                break;
            case StoreKind::Text:
                // Text is printed as stored, without the escaping that dump applies, so it may
                // span several lines.
                out << store->GetString(key) << '\n';
                break;
        }
        return 0;
    }

    // set
    if (auto held = store->KindOfKey(key); held && *held != KindOf(value)) {
        // --force does not lift this: setting a key that holds an int to float 2 returns 2 and
        // leaves the stored value as it was.
        err << "bridgehead save set: key '" << Escaped(key) << "' holds " << StoreKindName(*held)
            << "; the game reads each key as one kind, so it stays " << StoreKindName(*held) << "\n";
        return 2;
    }
    // Stored all the same: a designer may prepare a key a level of their own reads.
    if (check)
        if (auto hint = check(key))
            err << "bridgehead save set: warning: the game reads no key '" << Escaped(key) << "'"
                << (hint->empty() ? "" : " (" + *hint + ")") << "; stored anyway\n";
    switch (KindOf(value)) {
        case StoreKind::Int:
            store->SetInt(key, std::get<int32_t>(value));
            break;
        case StoreKind::Float:
            store->SetFloat(key, std::get<float>(value));
            break;
        case StoreKind::Text:
            store->SetString(key, std::get<std::string>(value));
            break;
    }
    // The setters' calls give no result here, so the store is asked afterwards; without this a
    // failed write would exit with 0.
    if (store->WritesFailing()) {
        err << "bridgehead save set: could not write " << path << "\n";
        return 2;
    }
    return 0;
}

}  // namespace

// Writes key, kind and value per line. Both key and value are escaped, so a line always has
// exactly two raw tabs and can be split on them. The order is the one Entries() gives.
std::string DumpText(const Store& store) {
    std::string out;
    for (const auto& en : store.Entries()) {
        out += Escaped(en.key);
        out += '\t';
        out += StoreKindName(KindOf(en.value));
        out += '\t';
        out += Escaped(ValueText(en.value));
        out += '\n';
    }
    return out;
}

std::string DescribeOpenFailure(const StoreError& e, const std::string& path) {
    std::string s = "bridgehead: cannot use the save " + e.message + "\n";
    // The path is quoted by ShellWord, so a name with spaces still pastes as one argument.
    const std::string reset = "`bridgehead save reset --save " + ShellWord(path) + "`";
    switch (e.kind) {
        case StoreErrorKind::NotASave:
        case StoreErrorKind::Damaged:
            s += "  run " + reset + " to move it aside (it is kept, not deleted) and start a new game\n";
            break;
        case StoreErrorKind::NewerSchema:
            s += "  play it with the newer version, or run " + reset +
                 " to move it aside (it is kept) and start a new game\n";
            break;
        // No reset is suggested here, unlike for a damaged or newer save. Kinds without a case get
        // the first line alone.
        case StoreErrorKind::InUse:
            s += "  only one game can play a save at a time\n";
            break;
        default:
            break;
    }
    return s;
}

// The checks are moved into the callback, which owns them for as long as the Subcommand lives.
// Either may be empty: Run tests each before calling it, and then skips the warning or the value
// rule.
Subcommand SaveCommand(SaveKeyCheck check, SaveValueCheck values) {
    Subcommand c;
    c.name = "save";
    c.summary = "look at or change the saved game: dump [--json] | get KEY | set KEY KIND VALUE | reset";
    c.run = [check = std::move(check), values = std::move(values)](const std::vector<std::string>& args,
                                                                   std::ostream& out, std::ostream& err) {
        return Run(args, check, values, out, err);
    };
    // A throwaway target: the flag table needs an Args to bind to even when only its help text is
    // wanted.
    Args none;
    c.usage = kSaveUsage + FlagHelp(SaveFlags(none)) +
              "  --           what follows is KEY or VALUE even if it starts with '-'\n";
    c.exitStatus = kSaveExitStatus;
    return c;
}

}  // namespace bh
