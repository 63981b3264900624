// What `bridgehead save` refuses or warns about, and what it leaves beside a save it looked at.

#include <algorithm>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/app/SaveCommand.h"

#include "support/TempDir.h"

namespace bh {
namespace {

using testing::Exists;
using testing::Listing;
using testing::TempDir;

struct Result {
    int status;
    std::string out, err;
};

Result Save(const std::vector<std::string>& args, const SaveKeyCheck& check = {}) {
    std::ostringstream out, err;
    int status = SaveCommand(check).run(args, out, err);
    return {status, out.str(), err.str()};
}

class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// A typo in --save must not start a new save somewhere: `set` makes one only when told to.
TEST(SaveCommandRules, SetMakesANewSaveOnlyWithCreate) {
    TempDir dir;
    const std::string f = dir.File("save.db");
    Result refused = Save({"set", "Money", "int", "5", "--save", f});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "bridgehead save set: no save at " + f + "; add --create to start a new one there\n");
    EXPECT_FALSE(Exists(f));

    // The default save: not even its folder is made.
    ScopedEnv xdg("XDG_DATA_HOME", dir.File("data"));
    EXPECT_EQ(Save({"set", "Money", "int", "5"}).status, 1);
    EXPECT_FALSE(Exists(dir.File("data/bridgehead")));
    EXPECT_EQ(Save({"set", "Money", "int", "5", "--create"}).status, 0);
    EXPECT_EQ(Save({"get", "Money"}).out, "5\n");

    EXPECT_EQ(Save({"set", "Money", "int", "6", "--create", "--save", f}).status, 0);
    // Once there, --create is harmless and not needed.
    EXPECT_EQ(Save({"set", "Money", "int", "7", "--save", f}).status, 0);
    EXPECT_EQ(Save({"set", "Money", "int", "8", "--create", "--save", f}).status, 0);
    EXPECT_EQ(Save({"get", "Money", "--save", f}).out, "8\n");
}

// The warning is the check's word, on stderr; the value is stored all the same.
TEST(SaveCommandRules, AKeyTheGameDoesNotReadIsStoredWithAWarning) {
    TempDir dir;
    const std::string f = dir.File("save.db");
    SaveKeyCheck check = [](const std::string& key) -> std::optional<std::string> {
        if (key == "Money") return std::nullopt;
        if (key == "Mony") return std::string("did you mean 'Money'?");
        return std::string();
    };
    Result known = Save({"set", "Money", "int", "1", "--create", "--save", f}, check);
    EXPECT_EQ(known.status, 0);
    EXPECT_EQ(known.err, "");
    Result slip = Save({"set", "Mony", "int", "2", "--save", f}, check);
    EXPECT_EQ(slip.status, 0);
    EXPECT_EQ(slip.err,
              "bridgehead save set: warning: the game reads no key 'Mony' (did you mean 'Money'?); "
              "stored anyway\n");
    Result odd = Save({"set", "Odd\tkey", "int", "3", "--save", f}, check);
    EXPECT_EQ(odd.err, "bridgehead save set: warning: the game reads no key 'Odd\\tkey'; stored anyway\n");
    EXPECT_EQ(Save({"get", "Mony", "--save", f}).out, "2\n");
    // A refused set is not warned about: the refusal is the one line.
    Result kind = Save({"set", "Mony", "text", "x", "--save", f}, check);
    EXPECT_EQ(kind.status, 2);
    EXPECT_EQ(std::count(kind.err.begin(), kind.err.end(), '\n'), 1) << kind.err;
}

// Every look the command offers, at a save whose game has stopped: the folder is as it was.
TEST(SaveCommandRules, LookingAtAStoppedGamesSaveLeavesNothingBehind) {
    TempDir dir;
    const std::string f = dir.File("save.db");
    ASSERT_EQ(Save({"set", "Money", "int", "120", "--create", "--save", f}).status, 0);
    const std::vector<std::string> before = Listing(dir.path());
    EXPECT_EQ(before, std::vector<std::string>{"save.db"});
    const std::string bytes = testing::ReadFile(f);
    EXPECT_EQ(Save({"dump", "--save", f}).status, 0);
    EXPECT_EQ(Save({"dump", "--json", "--save", f}).status, 0);
    EXPECT_EQ(Save({"get", "Money", "--save", f}).out, "120\n");
    EXPECT_EQ(Save({"get", "Nothing", "--save", f}).status, 1);
    EXPECT_EQ(Listing(dir.path()), before);
    EXPECT_EQ(testing::ReadFile(f), bytes);
}

// The hint for a broken save names that save, quoted for the shell when it must be.
TEST(SaveCommandRules, TheBrokenSaveHintNamesTheSave) {
    TempDir dir;
    struct Case {
        std::string file, shown;
    };
    const Case cases[] = {
        {dir.File("save.db"), dir.File("save.db")},
        {dir.File("my save.db"), "'" + dir.File("my save.db") + "'"},
        {dir.File("it's.db"), "'" + dir.File("it") + "'\\''s.db'"},
    };
    for (const Case& c : cases) {
        testing::WriteFile(c.file, "not a save at all");
        Result r = Save({"dump", "--save", c.file});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("run `bridgehead save reset --save " + c.shown + "` to move it aside"),
                  std::string::npos)
            << r.err;
        // And the hint does what it says.
        EXPECT_EQ(Save({"reset", "--save", c.file}).status, 0);
        EXPECT_FALSE(Exists(c.file));
    }
}

}  // namespace
}  // namespace bh
