/*
 * Checks a key-value save kept in an SQLite file, from typed reads and writes to refused files,
 * locking and resetting. Writes go to a change log beside the database and are copied into it
 * later, by Checkpoint or by a background thread, so several tests look at the files as well as at
 * the values. A save in play refuses a second writer, so a test that reopens a path first ends the
 * earlier store, usually by closing a block. Broken saves are built by small recipes in a table,
 * and one parameterised test runs over them all.
 */
#include <bit>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Scene.h"
#include "platform/store/ChangeLog.h"
#include "platform/store/Store.h"
#include "platform/store/StoreFiles.h"

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace bh {
namespace {

using testing::Exists;
using testing::FileSize;
using testing::LogCapture;
using testing::OpenOrDie;
using testing::RawSql;
using testing::ReadFile;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteFile;

// Compares floats by pattern because == calls 0.0f and -0.0f equal, though their bits are
// 0x00000000 and 0x80000000. Tests that care about the sign of zero go through here.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// ============================== semantics ==============================

TEST(Store, AbsentKeysReadAsTheDefaultOfTheirKindAndAreNotPresent) {
    // Declared before the store, so it is destroyed after it: the store closes while its folder is
    // still there.
    TempDir dir;
    Store s = OpenOrDie(dir.File("save.db"));
    EXPECT_EQ(s.GetInt("Money"), 0);
    EXPECT_EQ(Bits(s.GetFloat("DiamondsValue")), Bits(0.0f));
    EXPECT_EQ(s.GetString("FirstStone"), "");
    EXPECT_FALSE(s.HasKey("Money"));
    EXPECT_EQ(s.Size(), 0u);

    // A stored default is present: that is how first-start state is told from "nothing yet".
    s.SetInt("Money", 0);
    s.SetString("Owner", "");
    EXPECT_TRUE(s.HasKey("Money"));
    EXPECT_TRUE(s.HasKey("Owner"));
    EXPECT_EQ(s.GetInt("Money"), 0);
}

TEST(Store, KeysAreComparedExactly) {
    TempDir dir;
    Store s = OpenOrDie(dir.File("save.db"));
    s.SetInt("Money", 1);
    s.SetInt("money", 2);
    s.SetInt("Money ", 3);
    s.SetInt("", 4);
    // The explicit length of 6 keeps the zero byte inside the key. Built from a plain C string,
    // the view would end at that byte and name the key "Mo", which is why "Mo" must be absent
    // below.
    s.SetInt(std::string_view("Mo\0ney", 6), 5);
    EXPECT_EQ(s.GetInt("Money"), 1);
    EXPECT_EQ(s.GetInt("money"), 2);
    EXPECT_EQ(s.GetInt("Money "), 3);
    EXPECT_EQ(s.GetInt(""), 4);
    EXPECT_EQ(s.GetInt(std::string_view("Mo\0ney", 6)), 5);
    EXPECT_FALSE(s.HasKey("Mo"));
    EXPECT_EQ(s.Size(), 5u);
}

// Every value survives closing and opening again, bit for bit and with its kind.
TEST(Store, ValuesOfEveryKindSurviveReopeningExactly) {
    TempDir dir;
    const std::string path = dir.File("save.db");
    // These are edges of each kind. 16777217 is 2^24 + 1, which a float cannot hold, so the stored
    // value is already 16777216 before it reaches the store. The control text is 19 bytes long
    // with a zero byte inside, and the last key is 5000 bytes. NaN is left out because the store
    // does not keep it.
    const std::vector<std::pair<std::string, StoreValue>> values = {
        {"int min", std::numeric_limits<int32_t>::min()},
        {"int max", std::numeric_limits<int32_t>::max()},
        {"int minus one", -1},
        {"float negative zero", -0.0f},
        {"float smallest subnormal", std::numeric_limits<float>::denorm_min()},
        {"float smallest normal", std::numeric_limits<float>::min()},
        {"float largest", std::numeric_limits<float>::max()},
        {"float lowest", std::numeric_limits<float>::lowest()},
        {"float infinity", std::numeric_limits<float>::infinity()},
        {"float one tenth", 0.1f},
        {"float nine digits", 16777217.0f},
        {"float pi", 3.14159265f},
        {"text empty", std::string()},
        {"text flag", std::string("Was Colonized")},
        {"text controls", std::string("tab\there\nline\r\0zero", 19)},
        {"text utf8", std::string("\xc3\xa9l\xc3\xa8ve \xe2\x9c\x93")},
        {"text large", std::string(100'000, 'q')},
        {std::string(5000, 'k'), 7},
    };
    {
        // Lives in its own block so that it is closed before the same path is opened again; a
        // store still open would make the second open fail.
        Store s = OpenOrDie(path);
        for (const auto& [k, v] : values) {
            switch (KindOf(v)) {
                case StoreKind::Int:
                    s.SetInt(k, std::get<int32_t>(v));
                    break;
                case StoreKind::Float:
                    s.SetFloat(k, std::get<float>(v));
                    break;
                case StoreKind::Text:
                    s.SetString(k, std::get<std::string>(v));
                    break;
            }
        }
    }
    Store s = OpenOrDie(path);
    // The size check catches extra entries, which the loop over expected keys would not notice.
    ASSERT_EQ(s.Size(), values.size());
    for (const auto& [k, v] : values) {
        // Cut to 30 characters because one key is 5000 long and would swamp a failure report.
        SCOPED_TRACE(k.substr(0, 30));
        // Checked before the value, since reading the wrong kind gives that kind's default: an
        // empty text that came back as another kind would still read as "".
        ASSERT_EQ(s.KindOfKey(k), KindOf(v));
        switch (KindOf(v)) {
            case StoreKind::Int:
                EXPECT_EQ(s.GetInt(k), std::get<int32_t>(v));
                break;
            case StoreKind::Float:
                // Bits again, so that -0.0f coming back as 0.0f counts as a failure.
                EXPECT_EQ(Bits(s.GetFloat(k)), Bits(std::get<float>(v)));
                break;
            case StoreKind::Text:
                EXPECT_EQ(s.GetString(k), std::get<std::string>(v));
                break;
        }
    }
}

TEST(Store, EntriesAreSortedByKeyBytes) {
    TempDir dir;
    Store s = OpenOrDie(dir.File("save.db"));
    // The accented key starts with byte 0xC3. It sorts last only when bytes are compared as
    // unsigned; as signed chars it would be negative and come first. Capitals sort before small
    // letters, and "a" before the longer "a b".
    for (const char* k : {"b", "Attack Scenario", "a", "B", "\xc3\xa9", "a b", "Money"}) s.SetInt(k, 1);
    std::vector<std::string> keys;
    for (const auto& e : s.Entries()) keys.push_back(e.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"Attack Scenario", "B", "Money", "a", "a b", "b", "\xc3\xa9"}));
}

TEST(Store, AWriteReplacesTheEarlierValueOfAnyKind) {
    TempDir dir;
    const std::string path = dir.File("save.db");
    LogCapture logs;
    {
        Store s = OpenOrDie(path);
        s.SetInt("Tutorial", 3);
        s.SetInt("Tutorial", 4);
        s.SetInt("StartWar", 1);
        s.SetString("StartWar", "1");  // a change of kind: kept, and reported
        EXPECT_EQ(s.GetInt("Tutorial"), 4);
        EXPECT_EQ(s.GetString("StartWar"), "1");
    }
    // Counted once the block has ended, so a second report made while closing would show up too.
    EXPECT_EQ(logs.CountContaining("'StartWar' changes from int to text"), 1u);
    Store s = OpenOrDie(path);
    EXPECT_EQ(s.GetInt("Tutorial"), 4);
    EXPECT_EQ(s.KindOfKey("StartWar"), StoreKind::Text);
    EXPECT_EQ(s.GetString("StartWar"), "1");
}

// Five wrong reads are made, but they cover three pairs of key and kind: Money as float (twice),
// Money as text, and FirstSell as int (twice). Hence three log lines.
TEST(Store, ReadingAnotherKindGivesItsDefaultAndIsReportedOncePerKeyAndKind) {
    TempDir dir;
    LogCapture logs;
    Store s = OpenOrDie(dir.File("save.db"));
    s.SetInt("Money", 250);
    s.SetString("FirstSell", "Done");

    EXPECT_EQ(Bits(s.GetFloat("Money")), Bits(0.0f));
    EXPECT_EQ(Bits(s.GetFloat("Money")), Bits(0.0f));
    EXPECT_EQ(s.GetString("Money"), "");
    EXPECT_EQ(s.GetInt("FirstSell"), 0);
    EXPECT_EQ(s.GetInt("FirstSell"), 0);
    // The stored value itself is untouched by the wrong reads.
    EXPECT_EQ(s.GetInt("Money"), 250);
    EXPECT_EQ(s.GetString("FirstSell"), "Done");

    auto lines = logs.Lines();
    // The total is checked as well as the single messages, so a line logged by one of the correct
    // reads or by the writes would fail here.
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    EXPECT_EQ(logs.CountContaining("'Money' holds an int but was read as a float"), 1u);
    EXPECT_EQ(logs.CountContaining("'Money' holds an int but was read as a text"), 1u);
    EXPECT_EQ(logs.CountContaining("'FirstSell' holds a text but was read as an int"), 1u);
}

TEST(Store, NaNIsNotStoredAndTheKeyKeepsItsValue) {
    TempDir dir;
    const std::string path = dir.File("save.db");
    LogCapture logs;
    {
        Store s = OpenOrDie(path);
        s.SetFloat("DiamondsValue", 12.5f);
        // One NaN goes to a key that has a value and one to a new key. Both are dropped with a log
        // line, which gives the count of 2 below.
        s.SetFloat("DiamondsValue", std::numeric_limits<float>::quiet_NaN());
        s.SetFloat("Fresh", std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ(s.GetFloat("DiamondsValue"), 12.5f);
        EXPECT_FALSE(s.HasKey("Fresh"));
        // A dropped NaN is a bad value from the caller and must not be reported as trouble with
        // writing the file.
        EXPECT_FALSE(s.WritesFailing());
    }
    EXPECT_EQ(logs.CountContaining("NaN"), 2u);
    Store s = OpenOrDie(path);
    EXPECT_EQ(s.GetFloat("DiamondsValue"), 12.5f);
    EXPECT_FALSE(s.HasKey("Fresh"));
}

TEST(Store, IsASceneServiceAndKeepsWorkingAfterAMove) {
    TempDir dir;
    const std::string path = dir.File("save.db");
    {
        Scene scene;
        StoreError e;
        auto opened = Store::Open(path, e);
        ASSERT_TRUE(opened) << e.message;
        // The store is moved while open, so the file and log it holds must follow it into the
        // scene. The moved-from object is destroyed at the end of the block, before the scene, and
        // must not close what the new owner uses.
        scene.AddService<Store>(std::move(*opened));
        Store* s = scene.FindService<Store>();
        ASSERT_NE(s, nullptr);
        s->SetInt("Money", 42);
        EXPECT_EQ(s->GetInt("Money"), 42);
    }
    Store s = OpenOrDie(path);
    EXPECT_EQ(s.GetInt("Money"), 42);
}

// ============================== the log and its copy ==============================

int64_t RowsInDatabase(const std::string& path) {
    // Counts through a connection of its own, apart from the store, so it sees what the SQLite
    // file gives and not what the store holds in memory or in its change log.
    sqlite3* db = nullptr;
    // Stays -1 if opening, preparing or stepping fails, so a failure cannot pass for an empty
    // table, which gives 0.
    int64_t n = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM entries", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int64(s, 0);
        // Finalizing a null statement does nothing, so this also covers a failed prepare.
        sqlite3_finalize(s);
    }
    // Runs after a failed open too, because SQLite normally hands back a connection that must be
    // released even then.
    sqlite3_close_v2(db);
    return n;
}

// Writes land in the change log first; Checkpoint puts them all in the database file.
TEST(Store, CheckpointPutsEveryChangeInTheDatabaseFile) {
    TempDir dir;
    const std::string path = dir.File("save.db");
    StoreOptions options;
    // With the background copy on, rows might reach the database before the count of 0 below, and
    // the test would depend on timing.
    options.applyInBackground = false;
    Store s = OpenOrDie(path, options);
    for (int i = 0; i < 300; ++i) s.SetInt("LengthBrick" + std::to_string(i), i);
    EXPECT_GT(FileSize(path + "-changes"), 0);
    EXPECT_EQ(RowsInDatabase(path), 0);
    s.Checkpoint();
    EXPECT_EQ(RowsInDatabase(path), 300);
    EXPECT_EQ(FileSize(path + "-wal"), 0);
    // Writes once more after the copy, to show that the store still takes changes and that key
    // 299, the last one copied, can still be read.
    s.SetInt("after", 1);
    EXPECT_EQ(s.GetInt("LengthBrick299"), 299);
}

// The background thread copies the log into the database without being asked.
TEST(Store, TheBackgroundCopyFillsTheDatabaseFile) {
    TempDir dir;
    const std::string path = dir.File("save.db");
    StoreOptions options;
    options.checkpointFrames = 8;
    Store s = OpenOrDie(path, options);
    off_t initial = FileSize(path);
    // 200 values of 2000 bytes make 400,000 bytes, so the growth of 100,000 waited for below is
    // reached with only part of them copied.
    std::string big(2000, 'x');
    for (int i = 0; i < 200; ++i) s.SetString("Key" + std::to_string(i), big);
    // Polls instead of sleeping for a fixed time. The loop ends on growth or after ten seconds,
    // and the check after it decides which of the two happened.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (FileSize(path) <= initial + 100'000 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(FileSize(path), initial + 100'000) << "the log was never copied into the database";
}

TEST(Store, ManyWritesWithBackgroundCopiesLoseNothing) {
    TempDir dir;
    const std::string path = dir.File("save.db");
    StoreOptions options;
    options.checkpointFrames = 16;
    std::map<std::string, int> expected;
    {
        Store s = OpenOrDie(path, options);
        for (int i = 0; i < 3000; ++i) {
            // 3000 writes fall on 700 keys, so keys K0 to K199 are written five times and the
            // others four. K0 must end as 2800, K199 as 2999, K200 as 2300. An older write applied
            // after a newer one would show up as a smaller number.
            std::string key = "K" + std::to_string(i % 700);
            s.SetInt(key, i);
            expected[key] = i;
            // Pauses let copies complete, so the log also starts afresh under the writes.
            if (i % 250 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    Store s = OpenOrDie(path);
    ASSERT_EQ(s.Size(), expected.size());
    for (const auto& [key, value] : expected) ASSERT_EQ(s.GetInt(key), value) << key;
}

// ============================== saves that cannot be used ==============================

// Writes a valid save of `n` keys and closes it.
void MakeSave(const std::string& path, int n) {
    // Closing on return matters to the callers, which go on to change the file by raw SQL or by
    // rewriting its bytes.
    Store s = OpenOrDie(path);
    for (int i = 0; i < n; ++i) s.SetString("Ground" + std::to_string(i), "Unlocked" + std::to_string(i));
}

// One way for a save to be unusable: make builds the file at the path it is given, and kind and
// says describe the refusal expected. The name also becomes part of the test's name, so two names
// must still differ once spaces and punctuation have turned into underscores.
struct BrokenCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    StoreErrorKind kind;
    const char* says;  // part of the message
};

// A failing case names itself, not the bytes of its function object.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenSave : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenSave, IsRefusedWithTheFileAndTheProblemAndLeftAsItWas) {
    TempDir dir;
    const std::string path = dir.File("save.db");
    GetParam().make(path);
    const std::string before = ReadFile(path);
    // SQLite may create an empty log beside a database it reads; what was in the log must stay.
    const std::string logBefore = ReadFile(path + "-wal");
    // The modification time is kept besides the bytes, because a refused open that wrote the same
    // contents back would pass a comparison of contents alone.
    struct stat st0 {};
    ::stat(path.c_str(), &st0);

    // Both ways of opening must give the same verdict. The one that may write goes first, so if it
    // altered the file, the read-only open or the comparisons afterwards can reveal it.
    for (bool readOnly : {false, true}) {
        StoreError e;
        StoreOptions options;
        options.readOnly = readOnly;
        auto s = Store::Open(path, e, options);
        ASSERT_FALSE(s) << "opened " << GetParam().name;
        EXPECT_EQ(e.kind, GetParam().kind) << e.message;
        // rfind with a start of 0 can match only at the beginning, so this asks that the message
        // starts with the path.
        EXPECT_EQ(e.message.rfind(path + ": ", 0), 0u) << e.message;
        EXPECT_NE(e.message.find(GetParam().says), std::string::npos) << e.message;
    }
    struct stat st1 {};
    ::stat(path.c_str(), &st1);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(ReadFile(path + "-wal"), logBefore);
    EXPECT_EQ(st0.st_mtim.tv_sec, st1.st_mtim.tv_sec);
    EXPECT_EQ(st0.st_mtim.tv_nsec, st1.st_mtim.tv_nsec);
}

// A small save whose keys and texts each appear once in the file.
void MakeSmallSave(const std::string& path) {
    // Flip stops the test if the text it looks for occurs twice, so any string added here must not
    // repeat one that a case flips.
    Store s = OpenOrDie(path);
    s.SetString("Alpha", "Unlocked");
    s.SetString("Delta", "Locked");
    s.SetInt("GroundPrice", 1500);
    s.SetString("Kilo", "Was Colonized");
}

// Changes the only place `from` sits in the file to `to` (of the same length), as flipped bits
// on the disk would: the pages stay well formed and in order.
void Flip(const std::string& path, std::string_view from, std::string_view to) {
    std::string bytes = ReadFile(path);
    size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    // With two copies the edit might land on one that the store does not read, and the case would
    // prove nothing.
    ASSERT_EQ(bytes.find(from, at + 1), std::string::npos) << from << " is there twice";
    bytes.replace(at, from.size(), to);
    WriteFile(path, bytes);
}

// Sets a bookkeeping row with a checksum that matches, as the game itself would have written it.
std::string SetMeta(const char* name, int64_t value) {
    // Only builds the statement; the caller runs it. Since the checksum fits the new value,
    // opening gets past that test and reaches the range check the cases are after. The name is put
    // between quotes as it is, so it must not contain one.
    return "UPDATE meta SET value = " + std::to_string(value) +
           ", crc = " + std::to_string(store::MetaChecksum(name, value)) + " WHERE name = '" + name + "';";
}

void Corrupt(const std::string& path, size_t offset, size_t length) {
    std::string bytes = ReadFile(path);
    // Strictly greater, so the range lies inside the file and the file keeps its length.
    ASSERT_GT(bytes.size(), offset + length);
    // Gives a fixed pattern that varies from byte to byte, starting 0xA5, 0x80, 0xEF. As 37 is
    // odd, any 256 bytes in a row hold 256 different values.
    for (size_t i = 0; i < length; ++i) bytes[offset + i] = static_cast<char>(0xA5 ^ (i * 37));
    WriteFile(path, bytes);
}

// The cases separate files that were never a save (NotASave), saves from a newer game
// (NewerSchema) and saves that have gone bad (Damaged). Each breaks one thing and leaves the rest
// in order, so the expected message shows which check caught it.
INSTANTIATE_TEST_SUITE_P(
    Store, BrokenSave,
    ::testing::Values(
        BrokenCase{"text", [](const std::string& p) { WriteFile(p, "Money=100\n"); },
                   StoreErrorKind::NotASave, "not an SQLite database"},
        BrokenCase{"one byte", [](const std::string& p) { WriteFile(p, "S"); }, StoreErrorKind::NotASave,
                   "not an SQLite database"},
        BrokenCase{"noise",
                   [](const std::string& p) {
                       std::string b(8192, '\0');
                       // Computed and not random, so the bytes are the same on every run.
                       for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>((i * 7919) >> 3);
                       WriteFile(p, b);
                   },
                   StoreErrorKind::NotASave, "not an SQLite database"},
        BrokenCase{"header only",
                   [](const std::string& p) {
                       // The length of 16 keeps the zero byte that ends SQLite's header text; with
                       // 4080 zeros the file is 4096 bytes. It starts like a database, so the
                       // answer is damaged and not "not an SQLite database".
                       WriteFile(p, std::string("SQLite format 3\0", 16) + std::string(4080, '\0'));
                   },
                   StoreErrorKind::Damaged, "is damaged"},
        BrokenCase{"another program's database",
                   [](const std::string& p) { RawSql(p, "CREATE TABLE t(a); INSERT INTO t VALUES(1);"); },
                   StoreErrorKind::NotASave, "another program"},
        BrokenCase{"newer save format",
                   [](const std::string& p) {
                       MakeSave(p, 3);
                       RawSql(p, "PRAGMA user_version=2;");
                   },
                   StoreErrorKind::NewerSchema, "newer version of the game (save format 2"},
        BrokenCase{
            "newer save format with its log not yet copied",
            [](const std::string& p) {
                MakeSave(p, 3);
                RawSql(p,
                       "PRAGMA journal_mode=WAL; PRAGMA user_version=2; INSERT INTO entries VALUES('x',0,1,0);",
                       true);
                // Makes sure the new format number still sits in a log. Had it been copied into
                // the database already, this case would only repeat the one before.
                ASSERT_GT(testing::ReadFile(p + "-wal").size(), 0u);
            },
            StoreErrorKind::NewerSchema, "save format 2"},
        BrokenCase{"damaged pages",
                   [](const std::string& p) {
                       MakeSave(p, 400);
                       // Overwrites bytes 4104 to 7103. The first 4096 bytes, with the SQLite
                       // header, stay whole, so the file is still known as a save. The 400 keys
                       // make it long enough for this.
                       Corrupt(p, 4096 + 8, 3000);
                   },
                   StoreErrorKind::Damaged, "is damaged"},
        BrokenCase{"cut short",
                   [](const std::string& p) {
                       MakeSave(p, 400);
                       std::string b = testing::ReadFile(p);
                       testing::WriteFile(p, b.substr(0, b.size() / 2));
                   },
                   StoreErrorKind::Damaged, "is damaged"},
        BrokenCase{"a value of the wrong kind",
                   [](const std::string& p) {
                       MakeSave(p, 3);
                       // The row's checksum is 0, yet the message must be about the value: the
                       // kind is checked before the checksum.
                       RawSql(p, "INSERT INTO entries VALUES('Money', 0, 'lots', 0);");
                   },
                   StoreErrorKind::Damaged, "key 'Money' holds a bad value"},
        BrokenCase{"an int out of range",
                   [](const std::string& p) {
                       MakeSave(p, 3);
                       // Fits SQLite's 64-bit integers but not an int32_t. Cut to 32 bits it would
                       // read as 705032704, a believable amount of money, so it has to be refused.
                       RawSql(p, "INSERT INTO entries VALUES('Money', 0, 5000000000, 0);");
                   },
                   StoreErrorKind::Damaged, "'Money'"},
        BrokenCase{"a float out of range",
                   [](const std::string& p) {
                       MakeSave(p, 3);
                       // A double holds 1e39, but the largest float is about 3.4e38, so narrowing
                       // it would lose the value.
                       RawSql(p, "INSERT INTO entries VALUES('DiamondsValue', 1, 1e39, 0);");
                   },
                   StoreErrorKind::Damaged, "'DiamondsValue' holds 1e+39, out of the range of a float"},
        BrokenCase{"a flipped byte in a key",
                   [](const std::string& p) {
                       MakeSmallSave(p);
                       // "Della" still sorts between "Alpha" and "GroundPrice", so the key order
                       // gives nothing away and only the checksum can tell.
                       Flip(p, "Delta", "Della");
                   },
                   StoreErrorKind::Damaged, "key 'Della' does not match its checksum"},
        BrokenCase{"a flipped byte in a text",
                   [](const std::string& p) {
                       MakeSmallSave(p);
                       Flip(p, "Was Colonized", "Was Colonised");
                   },
                   StoreErrorKind::Damaged, "key 'Kilo' does not match its checksum"},
        BrokenCase{"a price changed by another program",
                   [](const std::string& p) {
                       MakeSmallSave(p);
                       // The new price has the right kind and range; the checksum, left as it was,
                       // is what shows the change.
                       RawSql(p, "UPDATE entries SET value = 1 WHERE key = 'GroundPrice';");
                   },
                   StoreErrorKind::Damaged, "key 'GroundPrice' does not match its checksum"},
        BrokenCase{"the first of several bad rows is named",
                   [](const std::string& p) {
                       MakeSmallSave(p);
                       // Kilo is named first in the statement, but the message must name Alpha,
                       // the first in key order.
                       RawSql(p, "UPDATE entries SET value = 'x' WHERE key IN ('Kilo', 'Alpha');");
                   },
                   StoreErrorKind::Damaged, "key 'Alpha' does not match its checksum"},
        BrokenCase{"cut by its last byte",
                   [](const std::string& p) {
                       MakeSave(p, 400);
                       std::string b = testing::ReadFile(p);
                       testing::WriteFile(p, b.substr(0, b.size() - 1));
                   },
                   StoreErrorKind::Damaged, "is damaged (cut short"},
        BrokenCase{"bookkeeping changed by another program",
                   [](const std::string& p) {
                       MakeSave(p, 3);
                       RawSql(p, "UPDATE meta SET value = value + 1 WHERE name = 'applied';");
                   },
                   StoreErrorKind::Damaged, "bookkeeping 'applied' does not match its checksum"},
        BrokenCase{"a change number at the top of its range",
                   [](const std::string& p) {
                       MakeSave(p, 3);
                       // The checksum is valid here. The number is the largest an int64_t holds,
                       // so counting one further would overflow.
                       RawSql(p, SetMeta("applied", std::numeric_limits<int64_t>::max()));
                   },
                   StoreErrorKind::Damaged, "out of range: change number 9223372036854775807"},
        BrokenCase{"a negative log id",
                   [](const std::string& p) {
                       MakeSave(p, 3);
                       RawSql(p, SetMeta("log id", -5));
                   },
                   StoreErrorKind::Damaged, "out of range: log id -5"},
        BrokenCase{"checksums in one table only",
                   [](const std::string& p) {
                       MakeSave(p, 3);
                       RawSql(p, "ALTER TABLE meta DROP COLUMN crc;");
                   },
                   StoreErrorKind::Damaged, "only some of its tables keep checksums"},
        BrokenCase{"an unknown kind",
                   [](const std::string& p) {
                       MakeSave(p, 3);
                       RawSql(p, "INSERT INTO entries VALUES('Money', 7, 1, 0);");
                   },
                   StoreErrorKind::Damaged, "'Money'"},
        BrokenCase{"our mark without the table",
                   [](const std::string& p) {
                       MakeSave(p, 3);
                       // Dropping the table leaves the marks that identify the file as a save, so
                       // it counts as damaged and not as another program's database.
                       RawSql(p, "DROP TABLE entries; CREATE TABLE other(a);");
                   },
                   StoreErrorKind::Damaged, "is damaged"}),
    [](const ::testing::TestParamInfo<BrokenCase>& each) {
        // Test names may hold only letters, digits and underscores, so "one byte" becomes
        // one_byte. The cast is needed because isalnum is undefined for negative char values.
        std::string n;
        for (const char* c = each.param.name; *c; ++c)
            n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return n;
    });

TEST(Store, ASecondGameOnTheSameSaveIsRefusedAtOnce) {
    TempDir dir;
    const std::string path = dir.File("save.db");
    Store first = OpenOrDie(path);
    first.SetInt("Money", 5);

    StoreError e;
    auto start = std::chrono::steady_clock::now();
    // Both opens come from this one process, so the lock must also hold against its own process
    // and not just against others.
    auto second = Store::Open(path, e);
    EXPECT_FALSE(second);
    EXPECT_EQ(e.kind, StoreErrorKind::InUse);
    EXPECT_NE(e.message.find("in use by another running game"), std::string::npos) << e.message;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "waited for the lock";

    // Looking at a save in play is fine, and sees what the game wrote.
    StoreOptions look;
    look.readOnly = true;
    auto reader = Store::Open(path, e, look);
    ASSERT_TRUE(reader) << e.message;
    EXPECT_EQ(reader->GetInt("Money"), 5);
    // The reader is still open here, so this shows that it does not block the writer.
    first.SetInt("Money", 6);  // the game goes on writing while someone looks
    EXPECT_EQ(first.GetInt("Money"), 6);
}

// The lock is the process's: a game killed outright leaves no lock behind.
TEST(Store, ALockDiesWithItsProcess) {
    TempDir dir;
    const std::string path = dir.File("save.db");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        StoreError e;
        auto s = Store::Open(path, e);
        if (s) s->SetInt("Money", 9);
        // Skipping destructors also keeps the child from running those of the TempDir and the test
        // framework it inherited. The exit code tells the parent whether the save opened.
        _exit(s ? 0 : 1);  // no destructor: as if killed
    }
    int status = 0;
    // The child must be gone before the save is opened below, or its lock could still be held.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Store s = OpenOrDie(path);
    EXPECT_EQ(s.GetInt("Money"), 9);
}

TEST(Store, PathsThatCannotHoldASave) {
    TempDir dir;
    StoreError e;
    EXPECT_FALSE(Store::Open(dir.path(), e));
    EXPECT_EQ(e.kind, StoreErrorKind::Io);
    EXPECT_NE(e.message.find("is not a file"), std::string::npos) << e.message;

    const std::string nowhere = dir.File("no/such/folder/save.db");
    EXPECT_FALSE(Store::Open(nowhere, e));
    EXPECT_EQ(e.kind, StoreErrorKind::Io);
    EXPECT_NE(e.message.find("cannot be created"), std::string::npos) << e.message;

    StoreOptions look;
    look.readOnly = true;
    // Looking at a save that is not there reports Missing and must not create it, unlike an open
    // for play.
    EXPECT_FALSE(Store::Open(dir.File("absent.db"), e, look));
    EXPECT_EQ(e.kind, StoreErrorKind::Missing);
    EXPECT_FALSE(Exists(dir.File("absent.db")));
}

TEST(Store, AnEmptySaveWithALeftoverLogIsRefused) {
    for (const char* log : {"-wal", "-changes"}) {
        TempDir dir;
        const std::string path = dir.File("save.db");
        // Only the log is written; save.db itself does not exist. Each round has a folder of its
        // own, so the two kinds of log are tried apart.
        WriteFile(path + log, std::string(4000, 'w'));
        StoreError e;
        EXPECT_FALSE(Store::Open(path, e));
        EXPECT_EQ(e.kind, StoreErrorKind::Damaged);
        EXPECT_NE(e.message.find(path + log + " holds a leftover log"), std::string::npos) << e.message;
        EXPECT_FALSE(Exists(path)) << "the refused open left an empty save behind";
    }
}

// ============================== default path and reset ==============================

TEST(Store, DefaultSavePathFollowsXdgDataHomeAndFallsBackToHome) {
    TempDir dir;
    std::string error;
    {
        ScopedEnv xdg("XDG_DATA_HOME", (dir.path() + "/xdg").c_str());
        // The first argument decides whether the folder is made: with false the path is only
        // worked out and nothing appears on disk, with true the folder exists afterwards.
        EXPECT_EQ(DefaultSavePath(false, error), dir.path() + "/xdg/bridgehead/save.db");
        EXPECT_FALSE(Exists(dir.path() + "/xdg"));
        EXPECT_EQ(DefaultSavePath(true, error), dir.path() + "/xdg/bridgehead/save.db");
        EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/xdg/bridgehead"));
    }
    // A missing, empty or relative XDG_DATA_HOME all lead to HOME. The cast gives the list a
    // single element type, as a bare nullptr beside string literals would not compile.
    for (const char* xdgValue : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        ScopedEnv xdg("XDG_DATA_HOME", xdgValue);
        ScopedEnv home("HOME", dir.path().c_str());
        EXPECT_EQ(DefaultSavePath(true, error), dir.path() + "/.local/share/bridgehead/save.db");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", (dir.path() + "/file").c_str());
        // An ordinary file stands where a folder is needed, so nothing can be created beneath it.
        // The error must name the folder that failed.
        WriteFile(dir.path() + "/file", "x");
        EXPECT_FALSE(DefaultSavePath(true, error));
        EXPECT_NE(error.find(dir.path() + "/file/bridgehead"), std::string::npos) << error;
    }
}

TEST(Store, MoveSaveAsideKeepsTheSaveAndItsLogUnderATimeStamp) {
    TempDir dir;
    const std::string path = dir.File("save.db");
    // A game killed with progress still in its change log.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        StoreError e;
        StoreOptions options;
        // Keeps the 77 in the change log alone, so the move has to carry the log along or the
        // progress is lost.
        options.applyInBackground = false;
        auto s = Store::Open(path, e, options);
        if (s) s->SetInt("Money", 77);
        _exit(s ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_GT(ReadFile(path + "-changes").size(), 0u);

    StoreError e;
    auto moved = MoveSaveAside(path, e);
    ASSERT_TRUE(moved) << e.message;
    EXPECT_FALSE(Exists(path));
    EXPECT_FALSE(Exists(path + "-wal"));
    EXPECT_FALSE(Exists(path + "-changes"));
    // The log keeps its suffix behind the new name, which is how opening the moved save finds it
    // and reads 77 below.
    EXPECT_TRUE(Exists(*moved + "-changes"));
    std::string stamp = moved->substr(path.size());
    // A dot, eight digits, a dash and six digits make 16 characters, with the dash at index 9.
    EXPECT_EQ(stamp.size(), 16u) << stamp;  // ".YYYYMMDD-HHMMSS"
    EXPECT_EQ(stamp[9], '-');
    {
        Store old = OpenOrDie(*moved);
        EXPECT_EQ(old.GetInt("Money"), 77);
    }
    // A new game starts empty.
    {
        // Closed by its block before the next reset, since a save in play cannot be moved.
        Store fresh = OpenOrDie(path);
        EXPECT_EQ(fresh.Size(), 0u);
        fresh.SetInt("Money", 1);
    }
    // A second reset in the same second does not overwrite the first.
    auto again = MoveSaveAside(path, e);
    ASSERT_TRUE(again) << e.message;
    // Holds whether or not the clock has moved on: in the same second the second name must be made
    // different, and in a later one the stamps differ anyway.
    EXPECT_NE(*again, *moved);
    EXPECT_TRUE(Exists(*moved));

    // The save was moved away just above, so nothing is left at the path to set aside.
    EXPECT_FALSE(MoveSaveAside(path, e));
    EXPECT_EQ(e.kind, StoreErrorKind::Missing);
}

TEST(Store, MoveSaveAsideRefusesASaveInPlay) {
    TempDir dir;
    const std::string path = dir.File("save.db");
    Store s = OpenOrDie(path);
    s.SetInt("Money", 3);
    StoreError e;
    EXPECT_FALSE(MoveSaveAside(path, e));
    EXPECT_EQ(e.kind, StoreErrorKind::InUse);
    EXPECT_TRUE(Exists(path));
    // The refusal must leave the running game's store usable, not only its file in place.
    EXPECT_EQ(s.GetInt("Money"), 3);
}

}  // namespace
}  // namespace bh
