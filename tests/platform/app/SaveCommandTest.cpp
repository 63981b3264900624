/*
 * Exercises the save command and the headless game's use of a save file, first in process with
 * string streams standing in for the console, then through the built program run by a shell. Each
 * test works on a save path inside its own temporary folder, so files made by one test don't reach
 * another. Statuses follow one scheme: 0 for done, 1 for a save or key that is absent, 2 for a
 * refused request or an unusable save. Where a request is refused or a save is unreadable, the
 * tests also check that the file is still absent or still holds its old bytes.
 */
#include <cstdio>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include "platform/app/App.h"
#include "platform/app/SaveCommand.h"
#include "platform/core/Scene.h"
#include "platform/store/Store.h"

#include "support/TempDir.h"

namespace bh {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// In-process calls keep the two streams apart; RunBinary puts both into out and leaves err empty.
struct Result {
    int status;
    std::string out;
    std::string err;
};

// Fresh streams for each call, so out and err hold what this one command printed and nothing from
// earlier calls.
Result Save(std::vector<std::string> args) {
    std::ostringstream out, err;
    int status = SaveCommand().run(args, out, err);
    return {status, out.str(), err.str()};
}

TEST(SaveCommand, SetGetAndDumpEveryKind) {
    TempDir dir;
    const std::string f = dir.File("save.db");
    EXPECT_EQ(Save({"set", "Money", "int", "120", "--create", "--save", f}).status, 0);
    // Options may stand before the command as well as after it, and -2 is read as a value, not as
    // an option.
    EXPECT_EQ(Save({"--save", f, "set", "Attack Scenario", "int", "-2"}).status, 0);
    EXPECT_EQ(Save({"set", "DiamondsValue", "float", "0.1", "--save", f}).status, 0);
    EXPECT_EQ(Save({"set", "PlayerPosition", "text", R"({"x":1.5,"y":0,"z":-3})", "--save", f}).status, 0);
    EXPECT_EQ(Save({"set", "Odd\tkey", "text", "two\nlines \\ here", "--save", f}).status, 0);
    // After a bare -- the words are taken as they stand: "-dash" is the key and the second -- is
    // the text stored under it.
    EXPECT_EQ(Save({"set", "--save", f, "--", "-dash", "text", "--"}).status, 0);

    EXPECT_EQ(Save({"get", "Money", "--save", f}).out, "120\n");
    EXPECT_EQ(Save({"get", "DiamondsValue", "--save", f}).out, "0.1\n");
    EXPECT_EQ(Save({"get", "Attack Scenario", "--save", f}).out, "-2\n");
    EXPECT_EQ(Save({"get", "--save", f, "--", "-dash"}).out, "--\n");

    Result dump = Save({"dump", "--save", f});
    EXPECT_EQ(dump.status, 0);
    // Rows come in byte order of the key, not in the order they were set, so '-' sorts before 'A'.
    // Tab, newline and backslash are written as escapes, which keeps one entry to one line and the
    // tabs free to part the columns.
    EXPECT_EQ(dump.out,
              "-dash\ttext\t--\n"
              "Attack Scenario\tint\t-2\n"
              "DiamondsValue\tfloat\t0.1\n"
              "Money\tint\t120\n"
              "Odd\\tkey\ttext\ttwo\\nlines \\\\ here\n"
              "PlayerPosition\ttext\t{\"x\":1.5,\"y\":0,\"z\":-3}\n");

    Result json = Save({"dump", "--json", "--save", f});
    ASSERT_EQ(json.status, 0);
    auto j = nlohmann::json::parse(json.out);
    ASSERT_EQ(j.size(), 6u);
    // The JSON array has the same order as the text dump, so index 1 is "Attack Scenario".
    EXPECT_EQ(j[1], (nlohmann::json{{"key", "Attack Scenario"}, {"kind", "int"}, {"value", -2}}));
    EXPECT_EQ(j[2]["kind"], "float");
    // Looks at the raw text for the digits as printed: a 32-bit 0.1 widened to double would come
    // out as 0.10000000149011612.
    EXPECT_NE(json.out.find("\"value\":0.1}"), std::string::npos)
        << "a float's shortest digits: " << json.out;
    EXPECT_EQ(j[4]["key"], "Odd\tkey");
    EXPECT_EQ(j[4]["value"], "two\nlines \\ here");
}

TEST(SaveCommand, BadRequestsAreRefusedAndCreateNoFile) {
    TempDir dir;
    const std::string f = dir.File("save.db");
    struct Case {
        std::vector<std::string> args;
        // A piece of the message expected on stderr, not the whole of it.
        const char* says;
    };
    // The numbers sit just past what fits: 2147483648 is one more than the largest 32-bit int, and
    // 1e39 is finite as a double but beyond the largest float, about 3.4e38.
    const std::vector<Case> cases = {
        {{"set", "Money", "number", "1"}, "int, float or text"},
        {{"set", "Money", "int", "2147483648"}, "not a whole number"},
        {{"set", "Money", "int", "12abc"}, "not a whole number"},
        {{"set", "Money", "int", ""}, "not a whole number"},
        {{"set", "DiamondsValue", "float", "nan"}, "not a finite number"},
        {{"set", "DiamondsValue", "float", "1e39"}, "not a finite number"},
        {{"set", "DiamondsValue", "float", "1,5"}, "not a finite number"},
        {{"set", "Money", "int"}, "expected 3 arguments, got 2"},
        {{"get"}, "expected 1 argument, got 0"},
        {{"dump", "extra"}, "expected 0 arguments, got 1"},
        {{"get", "Money", "--json"}, "--json goes with dump only"},
        {{"wipe"}, "unknown command 'wipe'"},
        {{"dump", "--everything"}, "unknown option '--everything'"},
        {{"dump", "--save"}, "--save needs a file name"},
        {{}, "usage:"},
    };
    for (const auto& c : cases) {
        auto args = c.args;
        // The case ending in --save must keep its missing file name; adding more words would
        // supply one. The empty case is tested first because back() on an empty vector is
        // undefined.
        if (args.empty() || args.back() != "--save") {
            args.push_back("--save");
            args.push_back(f);
        }
        Result r = Save(args);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(Exists(f)) << c.says;
    }
}

TEST(SaveCommand, AbsentKeysAndSavesAndKindConflicts) {
    TempDir dir;
    const std::string f = dir.File("save.db");
    Result none = Save({"dump", "--save", f});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no save at " + f), std::string::npos) << none.err;
    EXPECT_FALSE(Exists(f)) << "looking created the file";

    ASSERT_EQ(Save({"set", "Money", "int", "5", "--create", "--save", f}).status, 0);
    // Keys are case-sensitive, so "money" does not find "Money".
    Result missing = Save({"get", "money", "--save", f});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no key 'money'"), std::string::npos) << missing.err;

    // A key keeps the kind it was first stored with; the refused set leaves the 5 in place.
    Result conflict = Save({"set", "Money", "text", "lots", "--save", f});
    EXPECT_EQ(conflict.status, 2);
    EXPECT_NE(conflict.err.find("holds int"), std::string::npos) << conflict.err;
    EXPECT_EQ(Save({"get", "Money", "--save", f}).out, "5\n");
    EXPECT_EQ(Save({"dump", "--json", "--save", dir.File("empty.db")}).status, 1);
}

TEST(SaveCommand, ResetMovesTheSaveAsideAndSaysWhere) {
    TempDir dir;
    const std::string f = dir.File("save.db");
    // Resetting a save that isn't there counts as success, not as an absent save.
    Result nothing = Save({"reset", "--save", f});
    EXPECT_EQ(nothing.status, 0);
    EXPECT_NE(nothing.out.find("nothing to reset"), std::string::npos);

    WriteFile(f, "not a save");
    Result r = Save({"reset", "--save", f});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(Exists(f));
    auto at = r.out.find(f + ".");
    // Must stop the test here: substr with npos as its start would throw.
    ASSERT_NE(at, std::string::npos) << r.out;
    // Cuts the new name out of the message: the old path, the dot, and 15 characters after it.
    std::string moved = r.out.substr(at, f.size() + 16);
    EXPECT_EQ(ReadFile(moved), "not a save");
}

TEST(SaveCommand, ABrokenSaveIsReportedWithTheWayOut) {
    TempDir dir;
    const std::string f = dir.File("save.db");
    WriteFile(f, "garbage");
    Result r = Save({"dump", "--save", f});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(f + ": is not a Bridgehead save"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("bridgehead save reset"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(f), "garbage");
}

// ============================== the headless run and the save ==============================

TEST(HeadlessSave, TheLevelFindsTheStoreAndItsWritesLast) {
    TempDir dir;
    const std::string f = dir.File("save.db");
    AppHooks hooks;
    int contentLoads = 0;
    hooks.loadContent = [&](Scene&, const Options&, std::ostream&) {
        // Checked in the first run only, since that run leaves a save behind for the second.
        if (++contentLoads == 1) {
            EXPECT_FALSE(Exists(f)) << "the save was opened before the content was loaded";
        }
        return 0;
    };
    hooks.setUpLevel = [&](Scene& scene, const Options&, std::ostream&) {
        Store* store = scene.FindService<Store>();
        EXPECT_NE(store, nullptr);
        // An EXPECT doesn't leave the function, so the null case needs its own return; ASSERT
        // can't be used in a lambda that returns int.
        if (!store) return 1;
        // An absent key reads as 0, so the first run stores 10 and the second, reading that back,
        // stores 20.
        store->SetInt("Money", store->GetInt("Money") + 10);
        return 0;
    };
    std::ostringstream out, err;
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(RunMain({"--headless", "--seconds", "0.1", "--save", f}, hooks, out, err), 0) << err.str();
    EXPECT_EQ(contentLoads, 2);
    StoreError e;
    auto s = Store::Open(f, e);
    ASSERT_TRUE(s) << e.message;
    EXPECT_EQ(s->GetInt("Money"), 20);
}

TEST(HeadlessSave, BrokenContentNeverTouchesTheSave) {
    TempDir dir;
    const std::string f = dir.File("save.db");
    AppHooks hooks;
    hooks.loadContent = [](Scene&, const Options&, std::ostream& err) {
        err << "bridgehead: level.json: bad field\n";
        // This status becomes the run's own, and setUpLevel is then not called.
        return 2;
    };
    bool setUp = false;
    // The comma expression sets the flag and returns 0, so a call would show in the flag without
    // failing the run.
    hooks.setUpLevel = [&](Scene&, const Options&, std::ostream&) { return setUp = true, 0; };
    std::ostringstream out, err;
    EXPECT_EQ(RunMain({"--headless", "--seconds", "0", "--save", f}, hooks, out, err), 2);
    EXPECT_FALSE(Exists(f));
    EXPECT_FALSE(setUp);
}

TEST(HeadlessSave, AnUnusableSaveStopsTheRunWithStatusTwo) {
    TempDir dir;
    const std::string f = dir.File("save.db");
    WriteFile(f, "hand-written nonsense");
    AppHooks hooks;
    bool setUp = false;
    hooks.setUpLevel = [&](Scene&, const Options&, std::ostream&) { return setUp = true, 0; };
    std::ostringstream out, err;
    EXPECT_EQ(RunMain({"--headless", "--seconds", "0", "--save", f}, hooks, out, err), 2);
    EXPECT_FALSE(setUp);
    EXPECT_NE(err.str().find(f + ": is not a Bridgehead save"), std::string::npos) << err.str();
    // The way out names the save it means, not the default one.
    EXPECT_NE(err.str().find("run `bridgehead save reset --save " + f + "`"), std::string::npos) << err.str();
    EXPECT_EQ(ReadFile(f), "hand-written nonsense");
}

// The real program: its save command and its refusal of a broken save.
Result RunBinary(const std::string& args) {
    // The shell splits this line, so callers put quotes around paths; 2>&1 brings error messages
    // into the one pipe that popen reads.
    std::string cmd = std::string(BRIDGEHEAD_BINARY) + " " + args + " 2>&1";
    // Status -1 stays if the pipe can't be opened, and no expected status matches it.
    Result r{-1, {}, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // Called only after reading to the end, so the program can't be cut off or left blocked on a
    // full pipe.
    int status = pclose(p);
    // pclose returns a wait status, not the exit code; an end by signal is reported as -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(HeadlessSave, TheProgramCarriesTheSaveCommand) {
    TempDir dir;
    const std::string f = dir.File("save.db");
    EXPECT_EQ(RunBinary("save set Tutorial int 4 --create --save '" + f + "'").status, 0);
    // A short run of the real game on this save must leave the stored 4 as it was.
    EXPECT_EQ(RunBinary("--headless --seconds 0.05 --save '" + f + "'").status, 0);
    EXPECT_EQ(RunBinary("save get Tutorial --save '" + f + "'").out, "4\n");
    Result help = RunBinary("--help");
    EXPECT_NE(help.out.find("save"), std::string::npos);

    WriteFile(f, "junk");
    Result broken = RunBinary("--headless --seconds 0.05 --save '" + f + "'");
    EXPECT_EQ(broken.status, 2);
    EXPECT_NE(broken.out.find("bridgehead save reset"), std::string::npos) << broken.out;
    EXPECT_EQ(ReadFile(f), "junk");
}

}  // namespace
}  // namespace bh
