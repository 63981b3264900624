// A look at a save (StoreOptions::readOnly) beside the game's own use of it: it leaves the folder
// as it found it, and it holds nothing once it has read.

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/store/Store.h"
#include "platform/store/StoreFiles.h"

#include "support/TempDir.h"

namespace bh {
namespace {

using testing::Listing;
using testing::OpenOrDie;
using testing::ReadFile;
using testing::TempDir;

StoreOptions Look() {
    StoreOptions o;
    o.readOnly = true;
    return o;
}

TEST(StoreLook, AStoppedGamesSaveIsLeftWithNothingBesideIt) {
    TempDir dir;
    const std::string path = dir.File("save.db");
    {
        Store game = OpenOrDie(path);
        game.SetInt("Money", 120);
        game.SetString("FirstSell", "Done");
    }
    const std::vector<std::string> before = Listing(dir.path());
    ASSERT_EQ(before, std::vector<std::string>{"save.db"}) << "the game left files of its own";
    const std::string bytes = ReadFile(path);
    for (int look = 0; look < 2; ++look) {
        Store seen = OpenOrDie(path, Look());
        EXPECT_EQ(seen.GetInt("Money"), 120);
        EXPECT_EQ(seen.GetString("FirstSell"), "Done");
        EXPECT_EQ(Listing(dir.path()), before) << "while the look is open";
    }
    EXPECT_EQ(Listing(dir.path()), before);
    EXPECT_EQ(ReadFile(path), bytes);
}

// The look lets go of the save once it has read it: a game starts while it is still open, and
// the look goes on showing what it read.
TEST(StoreLook, AGameStartsWhileALookIsOpen) {
    TempDir dir;
    const std::string path = dir.File("save.db");
    { OpenOrDie(path).SetInt("Money", 5); }
    Store seen = OpenOrDie(path, Look());
    StoreError e;
    auto game = Store::Open(path, e);
    ASSERT_TRUE(game) << e.message;
    game->SetInt("Money", 6);
    EXPECT_EQ(seen.GetInt("Money"), 5);
    game.reset();
    EXPECT_EQ(OpenOrDie(path, Look()).GetInt("Money"), 6);
}

// A killed game can leave its last commits in SQLite's log beside the file: a look reads them
// there. The log here holds Money 6 over a file that says 5 (the row copied whole, with its
// checksum, from a save that holds 6).
TEST(StoreLook, WhatAKilledGameLeftInSqlitesLogIsSeen) {
    TempDir dir;
    const std::string path = dir.File("save.db"), other = dir.File("other.db");
    { OpenOrDie(path).SetInt("Money", 5); }
    { OpenOrDie(other).SetInt("Money", 6); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* row = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT crc FROM entries WHERE key = 'Money'", -1, &row, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
    const std::string crc = std::to_string(sqlite3_column_int64(row, 0));
    sqlite3_finalize(row);
    sqlite3_close(db);
    testing::RawSql(path, "UPDATE entries SET value = 6, crc = " + crc + " WHERE key = 'Money';",
                    /*keepLog=*/true);
    ASSERT_GT(testing::FileSize(path + "-wal"), 0);

    EXPECT_EQ(OpenOrDie(path, Look()).GetInt("Money"), 6);
    EXPECT_EQ(OpenOrDie(path).GetInt("Money"), 6) << "the game reads it so too";
}

}  // namespace
}  // namespace bh
