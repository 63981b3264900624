#pragma once
// What the store's tests share: opening a save that must open, and looking at its files from
// outside the store, as another program would.

#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "platform/store/Store.h"

namespace bh::testing {

inline Store OpenOrDie(const std::string& path, const StoreOptions& options = {}) {
    StoreError e;
    auto s = Store::Open(path, e, options);
    if (!s) ADD_FAILURE() << "open failed: " << e.message;
    return std::move(*s);
}

// The size of the file itself (not of what a link points to); -1 when there is none.
inline off_t FileSize(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// Runs SQL on a file directly, as another program (or an earlier version of the game) would;
// `keepLog` leaves what it wrote in SQLite's log.
inline void RawSql(const std::string& path, const std::string& sql, bool keepLog = false) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    if (keepLog) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    char* msg = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(db);
}

}  // namespace bh::testing
