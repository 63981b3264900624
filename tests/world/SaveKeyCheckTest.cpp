/*
 * Checks the default level's rules for save keys and values from two sides. The first test calls
 * the key check directly and compares its whole answer. The second builds the `save` command
 * around the key and value checks, runs it with argument lists, and reads back the status, the
 * error text and the resulting save. Both walk a table of cases, so a rule is covered by adding a
 * row.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "world/SaveKeyCheck.h"

namespace bh {
namespace {

// The default level's own keys pass; a slip of a letter or of case is pointed at the key meant.
TEST(SaveKeyCheck, KnowsTheDefaultLevelsKeysAndNamesTheNearest) {
    const SaveKeyCheck check = DefaultLevelKeyCheck();
    struct Case {
        const char* key;
        // nullopt means the key is accepted. Otherwise this is the complete message, compared by
        // equality, so rewording it in the check fails here.
        std::optional<std::string> says;
    };
    const Case cases[] = {
        {"Money", std::nullopt},
        {"Tutorial", std::nullopt},
        {"FreeSoldiersPrincipal", std::nullopt},           // per commander
        {"LengthBrickCompetitorsWorld011", std::nullopt},  // a rival's, by the level's names
        {"Mony", "did you mean 'Money'?"},
        {"money", "did you mean 'Money'?"},
        {"Tutorail", "did you mean 'Tutorial'?"},
        {"Gold", "no object of the default level stores it"},
        {"", "no object of the default level stores it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(check(c.key), c.says);
    }
}

// `save set` refuses what the game never stores, naming the rule, unless --force is given; then
// it stores it as asked. The save holds only what was taken.
TEST(SaveKeyCheck, SaveSetRefusesValuesTheGameNeverStoresUnlessForced) {
    struct Case {
        const char* name;
        // Held as std::string because some rows carry a NUL: std::string("Mo\0ney", 6) keeps all
        // six bytes, where a plain C string would end after "Mo".
        std::vector<std::string> set;  // KEY KIND VALUE
        const char* says;              // empty: taken
    };
    // Byte positions in the messages count from 0: in "Key\xff" three good bytes come first, so
    // the bad one is byte 3. For "caf\xc3" the position is that of the lead byte whose
    // continuation is absent.
    const Case cases[] = {
        {"money", {"Money", "int", "120"}, ""},
        {"negative money", {"Money", "int", "-1"}, "the game stores it from 0 up, never below"},
        {"negative bricks", {"LengthBrickPrincipal", "int", "-5"}, "from 0 up"},
        {"a rival's negative money", {"MoneyCompetitorsWorld011", "int", "-100"}, "from 0 up"},
        {"a negative price", {"ObjectWorld0154Price", "int", "-10"}, "from 0 up"},
        {"a tutorial step beyond the last", {"Tutorial", "int", "10"}, "from 0 to 9"},
        {"a war flag of 2", {"StartWar", "int", "2"}, "from 0 to 1"},
        {"a plot state", {"ObjectWorld0154", "text", "Unlocked"}, ""},
        {"a plot state of its own name", {"ObjectWorld0154", "text", "ObjectWorld0154"}, ""},
        {"a plot state \"garbage\"",
         {"ObjectWorld0154", "text", "garbage"},
         "the game stores 'ObjectWorld0154', 'Locked' or 'Unlocked' there"},
        {"an owner the level does not have", {"OwnerObjectWorld0154", "text", "Nobody"}, "'Principal'"},
        {"a number where a text goes", {"ObjectWorld0154", "int", "1"}, "the game stores it as a text"},
        {"a text where a number goes", {"Money", "text", "rich"}, "the game stores it as an int"},
        {"an empty key", {"", "int", "1"}, "the key is empty"},
        {"a NUL in the key", {std::string("Mo\0ney", 6), "int", "1"}, "the key holds a NUL byte"},
        {"a NUL in a text", {"Designer", "text", std::string("a\0b", 3)}, "the text holds a NUL byte"},
        {"invalid UTF-8 in the key",
         {"Key\xff", "int", "1"},
         "the key holds bytes that are no UTF-8 (at byte 3)"},
        {"invalid UTF-8 in a text", {"Designer", "text", "caf\xc3"}, "no UTF-8 (at byte 3)"},
        {"an overlong UTF-8 form", {"Designer", "text", "\xc0\xaf"}, "no UTF-8 (at byte 0)"},
        {"UTF-8 text", {"Designer", "text", "caf\xc3\xa9 \xe2\x82\xac"}, ""},
    };
    const Subcommand save = SaveCommand(DefaultLevelKeyCheck(), DefaultLevelValueCheck());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each row, so a save left by an earlier row can't upset the check
        // that a refusal creates no file.
        testing::TempDir dir;
        const std::string f = dir.File("save.db");
        std::vector<std::string> args = {"set"};
        args.insert(args.end(), c.set.begin(), c.set.end());
        // The options follow KEY KIND VALUE, so a value such as "-1" still stands in the place of
        // VALUE.
        args.insert(args.end(), {"--create", "--save", f});
        std::ostringstream out, err, dump;
        const int status = save.run(args, out, err);
        const bool taken = std::string(c.says).empty();
        const std::string said = err.str();
        EXPECT_EQ(status, taken ? 0 : 2) << said;
        if (!taken) {
            // A fragment is enough here, so a row may quote just the range, such as "from 0 up".
            EXPECT_NE(said.find(c.says), std::string::npos) << said;
            EXPECT_NE(said.find("add --force"), std::string::npos) << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            // Has to come before the forced run, which creates this file.
            EXPECT_FALSE(testing::Exists(f)) << "refused before the save is opened";
            // Forced, it is stored as given.
            args.push_back("--force");
            std::ostringstream out2, err2;
            EXPECT_EQ(save.run(args, out2, err2), 0) << err2.str();
        }
        std::ostringstream err3;
        ASSERT_EQ(save.run({"dump", "--save", f}, dump, err3), 0) << err3.str();
        // Looks for the kind between tabs, not for the value: the row that forces an int into
        // ObjectWorld0154 must show "\tint\t".
        EXPECT_NE(dump.str().find("\t" + c.set[1] + "\t"), std::string::npos) << dump.str();
    }
}

}  // namespace
}  // namespace bh
