/*
 * Checks the log that holds a store's changes until they reach its database. Each change is
 * encoded with a save id and a number, and DecodeChanges returns the run that carries on from the
 * last number the database has applied, together with a count of changes stranded behind a gap.
 * The first half feeds it hand-made bytes: torn, damaged, mixed or random. The second half forks a
 * process that writes and exits abruptly, then opens the same path again to see what the store
 * replays.
 */
#include <bit>
#include <chrono>
#include <random>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/store/ChangeLog.h"
#include "platform/store/Store.h"

#include "support/TempDir.h"

namespace bh::store {
namespace {

using testing::LogCapture;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The tests use kSave + 1 for records that belong to another game.
constexpr uint64_t kSave = 0x1234'5678'9abcULL;

// Writes the changes in the order given and with the numbers given, so a test can make gaps and
// stale tails on purpose.
std::string Records(uint64_t saveId, std::initializer_list<Change> changes) {
    std::string out;
    for (const auto& c : changes) EncodeChange(saveId, c, out);
    return out;
}

std::vector<uint64_t> Seqs(const ChangeRun& run) {
    std::vector<uint64_t> v;
    for (const auto& c : run.changes) v.push_back(c.seq);
    return v;
}

// ============================== reading the log ==============================

TEST(ChangeLog, RecordsOfEveryKindReadBackExactly) {
    // The values sit at the edges: the smallest int, negative zero, an empty key, a key with a
    // zero byte in it, a text too long for a 16-bit length, and the smallest float above zero. The
    // int is written as a subtraction because 2147483648 does not fit an int before its sign is
    // applied.
    const std::vector<Change> changes = {
        {1, "Money", int32_t{-2147483647 - 1}},
        {2, "DiamondsValue", -0.0f},
        {3, "", std::string("Was Colonized")},
        {4, std::string("a\0b", 3), std::string(70'000, '\n')},
        {5, "Tiny", std::numeric_limits<float>::denorm_min()},
    };
    std::string bytes;
    for (const auto& c : changes) EncodeChange(kSave, c, bytes);
    ChangeRun run = DecodeChanges(bytes, kSave, 0);
    ASSERT_EQ(run.changes.size(), changes.size());
    for (size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(run.changes[i].seq, changes[i].seq);
        EXPECT_EQ(run.changes[i].key, changes[i].key);
        // The kinds must agree before std::get below, which throws on the wrong one.
        ASSERT_EQ(run.changes[i].value.index(), changes[i].value.index());
        // Floats are compared by their bits, because -0.0f == 0.0f would hide a lost sign.
        if (auto* f = std::get_if<float>(&changes[i].value))
            EXPECT_EQ(std::bit_cast<uint32_t>(std::get<float>(run.changes[i].value)),
                      std::bit_cast<uint32_t>(*f));
        else
            EXPECT_EQ(run.changes[i].value, changes[i].value);
    }
    EXPECT_EQ(run.stranded, 0u);
}

TEST(ChangeLog, OnlyTheRunThatFollowsTheDatabaseIsTaken) {
    const Change c1{1, "A", 1}, c2{2, "B", 2}, c3{3, "C", 3}, c4{4, "D", 4}, c5{5, "E", 5};
    // The field applied is the last number the database already has, so a run can begin only at
    // applied + 1.
    struct Case {
        const char* what;
        std::string bytes;
        uint64_t applied;
        std::vector<uint64_t> taken;
        size_t stranded;
    };
    std::string torn = Records(kSave, {c1, c2, c3});
    // Three bytes fewer tear the third record and leave the first two whole.
    torn.resize(torn.size() - 3);
    std::string flipped = Records(kSave, {c1, c2, c3});
    // One flipped bit near the end of the third record must cost that record and nothing before
    // it.
    flipped[flipped.size() - 2] ^= 0x40;
    // Only this save's records beyond a gap count as stranded. With applied at 1 the run must
    // begin at 2, so records 3, 4 and 5 are all stranded. Records the database already has, and
    // those under another id, are passed over without being counted.
    const std::vector<Case> cases = {
        {"all new", Records(kSave, {c1, c2, c3}), 0, {1, 2, 3}, 0},
        {"some already in the database", Records(kSave, {c1, c2, c3}), 2, {3}, 0},
        {"all already in the database", Records(kSave, {c1, c2, c3}), 3, {}, 0},
        {"reused from its start: old records after the new ones", Records(kSave, {c4, c5, c3}), 3, {4, 5}, 0},
        {"the last record torn by a kill", torn, 0, {1, 2}, 0},
        {"the last record damaged", flipped, 0, {1, 2}, 0},
        {"an earlier game's records", Records(kSave + 1, {c1, c2}), 0, {}, 0},
        {"an earlier game's record where the next change would be",
         Records(kSave, {c1}) + Records(kSave + 1, {c2}),
         0,
         {1},
         0},
        {"an earlier game's records before ours",
         Records(kSave + 1, {c1, c2, c3}) + Records(kSave, {c4, c5}),
         3,
         {4, 5},
         0},
        {"a gap before the run", Records(kSave, {c3, c4, c5}), 1, {}, 3},
        {"a gap inside the run", Records(kSave, {c1, c2, c4, c5}), 0, {1, 2}, 2},
        {"nothing", "", 0, {}, 0},
        {"zeros", std::string(4096, '\0'), 0, {}, 0},
        {"a length beyond the end", std::string("\xff\xff\xff\x00\x00\x00\x00\x00", 8), 0, {}, 0},
    };
    for (const auto& c : cases) {
        ChangeRun run = DecodeChanges(c.bytes, kSave, c.applied);
        EXPECT_EQ(Seqs(run), c.taken) << c.what;
        EXPECT_EQ(run.stranded, c.stranded) << c.what;
    }
}

// The pointers refer to the caller's list, which lives until the end of the calling expression, so
// they are used up here and not kept.
std::string Group(uint64_t saveId, std::initializer_list<Change> changes) {
    std::vector<const Change*> members;
    for (const auto& c : changes) members.push_back(&c);
    std::string out;
    EncodeGroup(saveId, members, out);
    return out;
}

// A group is one record: cut anywhere, none of it is taken; whole, all of it, numbered on.
TEST(ChangeLog, AGroupIsTakenWholeOrNotAtAll) {
    const Change c1{1, "A", 1}, c2{2, "Money", 400}, c3{3, "GroundPrice", 0},
        c4{4, "State", std::string("Unlocked")}, c5{5, "E", 5.5f};
    const std::string before = Records(kSave, {c1});
    const std::string group = Group(kSave, {c2, c3, c4});
    // The cut stops one byte short of the whole group. The plain record in front stays intact, so
    // its number 1 must come back every time.
    for (size_t cut = 0; cut < group.size(); ++cut) {
        ChangeRun run = DecodeChanges(before + group.substr(0, cut), kSave, 0);
        ASSERT_EQ(Seqs(run), std::vector<uint64_t>{1}) << "cut at " << cut;
    }
    struct Case {
        const char* what;
        std::vector<std::string> files;
        uint64_t applied;
        std::vector<uint64_t> taken;
        size_t stranded;
    };
    // Being whole concerns reading only: if the database already holds change 2, the group still
    // yields 3 and 4. A group behind a gap strands each of its three members. With two files the
    // order in which they are passed does not matter, since the run starts in whichever holds the
    // next number.
    const std::vector<Case> cases = {
        {"whole, between plain records", {before + group + Records(kSave, {c5})}, 0, {1, 2, 3, 4, 5}, 0},
        {"the database took part of it (its transaction ended inside it)", {before + group}, 2, {3, 4}, 0},
        {"a group after a gap", {group}, 0, {}, 3},
        {"in the second file, the first holding the start", {before, group}, 0, {1, 2, 3, 4}, 0},
        {"in the first file, the second holding the start", {group, before}, 0, {1, 2, 3, 4}, 0},
        {"the second file left from an earlier turn", {Records(kSave, {c5}), before + group}, 4, {5}, 0},
    };
    for (const auto& c : cases) {
        // The views only point at the strings in the case, which outlive the call.
        std::vector<std::string_view> views(c.files.begin(), c.files.end());
        ChangeRun run = DecodeChanges(views, kSave, c.applied);
        EXPECT_EQ(Seqs(run), c.taken) << c.what;
        EXPECT_EQ(run.stranded, c.stranded) << c.what;
    }
    ChangeRun run = DecodeChanges(before + group, kSave, 0);
    ASSERT_EQ(run.changes.size(), 4u);
    EXPECT_EQ(run.changes[1].key, "Money");
    EXPECT_EQ(std::get<int32_t>(run.changes[1].value), 400);
    EXPECT_EQ(std::get<std::string>(run.changes[3].value), "Unlocked");
}

// The checksum of a row covers its key, its kind and its value.
TEST(ChangeLog, ARowsChecksumChangesWithItsKeyKindAndValue) {
    const uint32_t base = RowChecksum("Money", int32_t{250});
    EXPECT_EQ(RowChecksum("Money", int32_t{250}), base);
    EXPECT_NE(RowChecksum("Monex", int32_t{250}), base);
    EXPECT_NE(RowChecksum("Money", int32_t{251}), base);
    EXPECT_NE(RowChecksum("Money", 250.0f), base);
    // These four bytes are the number 250 with its low byte first, so the kind alone tells this
    // row from the first one.
    EXPECT_NE(RowChecksum("Money", std::string("\xfa\0\0\0", 4)), base);
    // The key's length is part of it: a byte cannot move from the key to the value.
    EXPECT_NE(RowChecksum("ab", std::string("c")), RowChecksum("a", std::string("bc")));
    EXPECT_NE(MetaChecksum("applied", 7), MetaChecksum("applied", 8));
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);  // the standard check value
}

// Noise, cuts and flipped bits anywhere in a log never crash the reader, and whatever it takes
// is a run of this save's changes numbered on from the database's.
TEST(ChangeLog, DamagedLogsYieldARunOrNothing) {
    // The seed comes from the clock, so each run tries other damage. It is printed with any
    // failure, and putting it here again repeats that run.
    const unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::string clean;
    for (uint64_t i = 1; i <= 40; ++i) {
        // The three kinds take turns, and the texts vary in length: change 3 gets 21 letters,
        // since 3 * 7 % 50 is 21.
        StoreValue v = i % 3 == 0   ? StoreValue(std::string(i * 7 % 50, 'x'))
                       : i % 3 == 1 ? StoreValue(int32_t(i))
                                    : StoreValue(float(i));
        EncodeChange(kSave, {i, "Key" + std::to_string(i % 9), v}, clean);
    }
    for (int round = 0; round < 20'000; ++round) {
        std::string bytes = clean;
        switch (rng() % 4) {
            case 0:
                // The added 1 makes the full length possible too, so some rounds leave the log
                // uncut.
                bytes.resize(rng() % (bytes.size() + 1));
                break;
            case 1:
                // The limit is drawn again before every turn. It is at least 1, so one bit is
                // flipped for certain, and at most four are.
                for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k)
                    bytes[rng() % bytes.size()] ^= static_cast<char>(1 << (rng() % 8));
                break;
            case 2:
                // Extra bytes push all later records out of place, which a reader that trusts
                // fixed positions would not survive.
                bytes.insert(rng() % bytes.size(), std::string(1 + rng() % 16, static_cast<char>(rng())));
                break;
            case 3:
                for (auto& b : bytes) b = static_cast<char>(rng());
                break;
        }
        // The numbers go up to 44 while the log ends at 40, so some rounds leave nothing to take.
        uint64_t applied = rng() % 45;
        ChangeRun run = DecodeChanges(bytes, kSave, applied);
        // An empty run passes. Otherwise the first number must be applied + 1 and each later one
        // exactly one higher.
        uint64_t expect = applied + 1;
        for (const auto& c : run.changes) ASSERT_EQ(c.seq, expect++);
    }
}

// ============================== the store replays it ==============================

// A game that wrote `count` changes and was killed before any reached the database.
void KilledGame(const std::string& path, int count) {
    // A failed assertion in this helper returns only from the helper, so the calling test would
    // carry on after it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        StoreError e;
        StoreOptions options;
        // Keeps the changes in the log, because the point is a database that has not received them
        // yet.
        options.applyInBackground = false;
        auto s = Store::Open(path, e, options);
        if (!s) _exit(1);
        // Each turn writes three changes, so a count of 3 gives the numbers 1 to 9.
        for (int i = 0; i < count; ++i) {
            s->SetInt("Money", i);
            s->SetString("Ground" + std::to_string(i % 7), i % 2 ? "Locked" : "Unlocked");
            s->SetFloat("DiamondsValue", static_cast<float>(i) / 8);
        }
        _exit(0);  // no destructor: as if killed
    }
    int status = 0;
    // Waiting here means the child has finished with its files before the test opens them.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(ChangeLog, AKilledGamesChangesAreSeenByALookAndKeptByTheNextGame) {
    TempDir dir;
    const std::string path = dir.File("save.db");
    KilledGame(path, 50);
    ASSERT_GT(ReadFile(path + "-changes").size(), 0u);
    {
        StoreOptions look;
        look.readOnly = true;
        StoreError e;
        auto s = Store::Open(path, e, look);
        ASSERT_TRUE(s) << e.message;
        // The last turn has i = 49. That is odd, and 49 % 7 is 0, so Ground0 ends as Locked.
        EXPECT_EQ(s->GetInt("Money"), 49);
        EXPECT_EQ(s->GetFloat("DiamondsValue"), 49.0f / 8);
        EXPECT_EQ(s->GetString("Ground0"), "Locked");  // last written at i = 49
    }
    {
        StoreError e;
        auto s = Store::Open(path, e);
        ASSERT_TRUE(s) << e.message;
        // The look before must have left the log in place, or this second opening would have
        // nothing to replay.
        EXPECT_EQ(s->GetInt("Money"), 49);
        s->SetInt("Money", 1000);  // written over the replayed records
    }
    StoreError e;
    auto s = Store::Open(path, e);
    ASSERT_TRUE(s) << e.message;
    EXPECT_EQ(s->GetInt("Money"), 1000);
    EXPECT_EQ(s->GetString("Ground6"), "Unlocked");  // last written at i = 48
    // Money, DiamondsValue and seven Ground keys make nine.
    EXPECT_EQ(s->Size(), 9u);
}

TEST(ChangeLog, ChangesAfterAGapAreReportedAndLeftOut) {
    TempDir dir;
    const std::string path = dir.File("save.db");
    KilledGame(path, 4);
    // A power cut that kept the end of the log but lost its start.
    std::string bytes = ReadFile(path + "-changes");
    // A record has 8 bytes in front of the part its length counts. The length is stored low byte
    // first, and two of its bytes are enough for a first record this short.
    size_t firstLength =
        8 + (static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8);
    // The log now begins at change 2 while the new database waits for change 1, so nothing can be
    // applied.
    WriteFile(path + "-changes", bytes.substr(firstLength));

    LogCapture logs;
    StoreError e;
    auto s = Store::Open(path, e);
    ASSERT_TRUE(s) << e.message;
    EXPECT_EQ(s->Size(), 0u);
    // One line covers the whole gap, not one line for each stranded change.
    EXPECT_EQ(logs.CountContaining("come after a gap"), 1u) << ::testing::PrintToString(logs.Lines());
}

// Reads the id straight from the database, past the Store, so asking for it cannot replay or
// change anything. Any failure gives -1.
int64_t LogIdOf(const std::string& path) {
    sqlite3* db = nullptr;
    int64_t id = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE name = 'log id'", -1, &s, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            id = sqlite3_column_int64(s, 0);
        // The statement has to go before its connection. Finalizing a null one does nothing, so a
        // failed prepare needs no branch of its own.
        sqlite3_finalize(s);
    }
    // Runs after a failed open as well, because SQLite usually hands back a handle even then.
    sqlite3_close_v2(db);
    return id;
}

// After a power cut a record of an earlier game can sit right where the next change of a later
// game would be, with the very number that change would have: it must not be replayed.
TEST(ChangeLog, AnEarlierGamesRecordIsNeverTakenForALaterOne) {
    TempDir dir;
    const std::string path = dir.File("save.db");
    KilledGame(path, 3);  // changes 1 to 9
    const uint64_t earlier = static_cast<uint64_t>(LogIdOf(path));
    {
        StoreError e;
        auto s = Store::Open(path, e);  // applies them, and closes cleanly
        ASSERT_TRUE(s) << e.message;
    }
    KilledGame(path, 1);  // changes 10 to 12, under a new log id
    // If both games had the same id, the record planted below would be a valid next change and the
    // test would prove nothing.
    ASSERT_NE(static_cast<uint64_t>(LogIdOf(path)), earlier);
    std::string bytes = ReadFile(path + "-changes");
    // Number 13 is exactly what follows 12, so the id is the only thing that can keep this record
    // out.
    EncodeChange(earlier, {13, "Money", int32_t{-1}}, bytes);
    WriteFile(path + "-changes", bytes);

    StoreError e;
    auto s = Store::Open(path, e);
    ASSERT_TRUE(s) << e.message;
    // The later game's single turn wrote 0. A value of -1 would mean that the planted record had
    // been replayed.
    EXPECT_EQ(s->GetInt("Money"), 0);
    EXPECT_EQ(s->GetFloat("DiamondsValue"), 0.0f);
}

}  // namespace
}  // namespace bh::store
