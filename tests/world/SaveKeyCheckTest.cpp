#include <gtest/gtest.h>

#include "world/SaveKeyCheck.h"

namespace bh {
namespace {

// The default level's own keys pass; a slip of a letter or of case is pointed at the key meant.
TEST(SaveKeyCheck, KnowsTheDefaultLevelsKeysAndNamesTheNearest) {
    const SaveKeyCheck check = DefaultLevelKeyCheck();
    struct Case {
        const char* key;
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

}  // namespace
}  // namespace bh
