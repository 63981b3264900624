// Saves in awkward places and states: from before the checksums, in a folder the game may not
// write, behind symbolic links, on a full disk; groups of writes; the change log's size.

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/store/ChangeLog.h"
#include "platform/store/Failure.h"
#include "platform/store/Store.h"
#include "platform/store/StoreFiles.h"

#include "support/TempDir.h"

namespace bh {
namespace {

using testing::Exists;
using testing::FileSize;
using testing::LogCapture;
using testing::OpenOrDie;
using testing::RawSql;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

int64_t MetaOf(const std::string& path, const char* name) {
    sqlite3* db = nullptr;
    int64_t v = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        std::string sql = std::string("SELECT value FROM meta WHERE name = '") + name + "'";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            v = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close_v2(db);
    return v;
}

// Runs `body` in a child process and returns its exit status; the child never runs destructors
// of the parent's objects (as if killed once `body` returns).
template <class Body>
int InChild(Body&& body) {
    pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// ============================== saves from before the checksums ==============================

// A save as the game wrote it before rows kept checksums: two values in the file, one more in its
// SQLite log, and one in the change log of a game killed before it reached the database.
void MakeSaveWithoutChecksums(const std::string& path) {
    RawSql(
        path,
        "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL) WITHOUT "
        "ROWID;"
        "CREATE TABLE meta(name TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
        "INSERT INTO meta VALUES('log id', 77), ('applied', 3);"
        "INSERT INTO entries VALUES('Money', 0, 250), ('DiamondsValue', 1, 2.5);"
        "PRAGMA application_id=1112032305; PRAGMA user_version=1;");
    RawSql(path, "PRAGMA journal_mode=WAL; INSERT INTO entries VALUES('GroundState Ground1', 2, 'Unlocked');",
           true);
    std::string changes;
    store::EncodeChange(77, {4, "Money", int32_t{300}}, changes);
    WriteFile(path + "-changes", changes);
}

TEST(StoreUpgrade, ASaveWithoutChecksumsIsUpgradedOnceAndTheOriginalKeptAsItWas) {
    TempDir dir;
    const std::string path = dir.File("save.db");
    MakeSaveWithoutChecksums(path);
    ASSERT_GT(FileSize(path + "-wal"), 0);
    const std::string db = ReadFile(path), wal = ReadFile(path + "-wal"),
                      changes = ReadFile(path + "-changes");
    const std::string kept = path + ".before-checksums";

    // A look changes nothing, and sees everything.
    {
        StoreOptions look;
        look.readOnly = true;
        Store s = OpenOrDie(path, look);
        EXPECT_EQ(s.GetInt("Money"), 300);
        EXPECT_FALSE(Exists(kept));
    }
    LogCapture logs;
    {
        Store s = OpenOrDie(path);
        EXPECT_EQ(s.GetInt("Money"), 300);
        EXPECT_EQ(s.GetFloat("DiamondsValue"), 2.5f);
        EXPECT_EQ(s.GetString("GroundState Ground1"), "Unlocked");
        s.SetInt("Money", 400);
    }
    EXPECT_EQ(logs.CountContaining("kept as " + kept), 1u) << ::testing::PrintToString(logs.Lines());
    EXPECT_EQ(ReadFile(kept), db);
    EXPECT_EQ(ReadFile(kept + "-wal"), wal);
    EXPECT_EQ(ReadFile(kept + "-changes"), changes);

    // Once: the next start finds the checksums and copies nothing.
    {
        Store s = OpenOrDie(path);
        EXPECT_EQ(s.GetInt("Money"), 400);
        EXPECT_EQ(s.Size(), 3u);
    }
    EXPECT_FALSE(Exists(kept + "-2"));
    EXPECT_EQ(logs.CountContaining("checksum"), 1u);

    // The upgraded rows are checked: a value changed behind the game's back is caught.
    RawSql(path, "UPDATE entries SET value = 1000000 WHERE key = 'Money';");
    StoreError e;
    EXPECT_FALSE(Store::Open(path, e));
    EXPECT_NE(e.message.find("key 'Money' does not match its checksum"), std::string::npos) << e.message;

    // The copy is the save as it was, and still opens as one.
    StoreOptions look;
    look.readOnly = true;
    Store old = OpenOrDie(kept, look);
    EXPECT_EQ(old.GetInt("Money"), 300);
}

// ============================== where the game may not write ==============================

// A refused start changes nothing: the folder the game would make its logs in cannot be written,
// while the save and SQLite's files beside it can. The start runs as an unprivileged user (root
// would write regardless of the folder's permissions).
TEST(StoreFolder, AStartRefusedForAFolderItCannotWriteChangesNothing) {
    TempDir dir;
    const std::string folder = dir.File("saves");
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/save.db";
    {
        Store s = OpenOrDie(path);
        s.SetInt("Money", 5);
    }
    // SQLite's log and index left by a killed game, as they would be after a crash.
    ASSERT_EQ(InChild([&]() -> int {
                  StoreError e;
                  StoreOptions options;
                  options.applyInBackground = false;
                  auto s = Store::Open(path, e, options);
                  _exit(s ? 0 : 1);  // killed: no destructor
              }),
              0);
    std::filesystem::remove(path + "-changes");
    ASSERT_TRUE(Exists(path + "-wal"));
    for (const char* sfx : {"", "-wal", "-shm"}) ::chmod((path + sfx).c_str(), 0666);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(folder.c_str(), 0555);
    const std::string before = ReadFile(path), walBefore = ReadFile(path + "-wal");
    const int64_t logId = MetaOf(path, "log id");

    int status = InChild([&]() -> int {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 3;
        StoreError e;
        auto s = Store::Open(path, e);
        if (s) return 1;
        bool named = e.kind == StoreErrorKind::Io && e.message.rfind(path + ": ", 0) == 0 &&
                     e.message.find("its folder " + folder + " cannot be written") != std::string::npos;
        return named ? 0 : 2;
    });
    ::chmod(folder.c_str(), 0755);
    ASSERT_NE(status, 3) << "cannot become an unprivileged user";
    EXPECT_NE(status, 1) << "the start was not refused";
    EXPECT_EQ(status, 0) << "the refusal does not say why";
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(ReadFile(path + "-wal"), walBefore);
    EXPECT_EQ(MetaOf(path, "log id"), logId);
    EXPECT_FALSE(Exists(path + "-changes"));
}

// A change log that cannot be made (here a folder holds its name) refuses the start before the
// database is written to, and the save is as it was.
TEST(StoreFolder, AChangeLogThatCannotBeMadeRefusesTheStartBeforeAnyWrite) {
    TempDir dir;
    const std::string path = dir.File("save.db");
    {
        Store s = OpenOrDie(path);
        s.SetInt("Money", 5);
    }
    std::filesystem::create_directory(path + "-changes");
    const std::string before = ReadFile(path);
    const int64_t logId = MetaOf(path, "log id");
    StoreError e;
    EXPECT_FALSE(Store::Open(path, e));
    EXPECT_EQ(e.kind, StoreErrorKind::Io);
    EXPECT_NE(e.message.find(path + "-changes ("), std::string::npos) << e.message;
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(MetaOf(path, "log id"), logId);
}

// ============================== symbolic links ==============================

struct LinkCase {
    const char* name;
    const char* link;   // the name beside the save that is a link ("" for the save itself)
    bool targetExists;  // a file is there (and must stay as it was) or the link dangles
    bool saveExists;    // a save is there beside the link
    const char* says;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class SymbolicLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SymbolicLink, IsRefusedAndNothingIsWrittenThroughIt) {
    const LinkCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("save.db");
    const std::string target = dir.File("elsewhere");
    if (c.saveExists) {
        Store s = OpenOrDie(path);
        s.SetInt("Money", 5);
    }
    if (c.targetExists) WriteFile(target, "the player's own file\n");
    ASSERT_EQ(::symlink(target.c_str(), (path + c.link).c_str()), 0);
    const std::string saveBefore = ReadFile(path);

    for (bool readOnly : {false, true}) {
        StoreOptions options;
        options.readOnly = readOnly;
        StoreError e;
        EXPECT_FALSE(Store::Open(path, e, options)) << c.name;
        EXPECT_EQ(e.kind, StoreErrorKind::Io) << e.message;
        EXPECT_EQ(e.message.rfind(path + ": ", 0), 0u) << e.message;
        EXPECT_NE(e.message.find(c.says), std::string::npos) << e.message;
    }
    if (c.targetExists) {
        EXPECT_EQ(ReadFile(target), "the player's own file\n");
    } else {
        EXPECT_FALSE(Exists(target)) << "a file was made at the link's target";
    }
    if (c.saveExists) {
        EXPECT_EQ(ReadFile(path), saveBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Store, SymbolicLink,
    ::testing::Values(
        LinkCase{"the save dangling", "", false, false, "is a symbolic link; the game does not follow links"},
        LinkCase{"the save to a file", "", true, false, "is a symbolic link"},
        LinkCase{"the change log to a file", "-changes", true, true, "-changes is a symbolic link"},
        LinkCase{"the change log dangling", "-changes", false, true, "-changes is a symbolic link"},
        LinkCase{"the second change log", "-changes2", true, true, "-changes2 is a symbolic link"},
        LinkCase{"the database log", "-wal", true, true, "-wal is a symbolic link"},
        LinkCase{"the database index", "-shm", false, true, "-shm is a symbolic link"}),
    [](const ::testing::TestParamInfo<LinkCase>& each) {
        std::string n;
        for (const char* ch = each.param.name; *ch; ++ch)
            n += std::isalnum(static_cast<unsigned char>(*ch)) ? *ch : '_';
        return n;
    });

// ============================== groups of writes ==============================

TEST(StoreGroup, WritesInAGroupAreSeenAtOnceAndKeptTogether) {
    TempDir dir;
    const std::string path = dir.File("save.db");
    // A game killed right after the group: its changes come back from the change log alone.
    ASSERT_EQ(InChild([&]() -> int {
                  StoreError e;
                  StoreOptions options;
                  options.applyInBackground = false;
                  auto s = Store::Open(path, e, options);
                  if (!s) return 1;
                  s->SetInt("Money", 1000);
                  bool seen = false;
                  s->Group([&] {
                      s->SetInt("Money", 400);
                      s->Group([&] { s->SetInt("GroundPrice Ground3", 0); });  // joins the outer one
                      s->SetString("GroundState Ground3", "Unlocked");
                      seen = s->GetInt("Money") == 400 && s->GetInt("GroundPrice Ground3") == 0;
                  });
                  s->Group([] {});  // nothing to write: no record
                  s->SetInt("Tutorial", 2);
                  _exit(seen ? 0 : 2);  // killed: no destructor
              }),
              0);
    // One record for the plain write before, one for the group, one after.
    std::string bytes = ReadFile(path + "-changes");
    ASSERT_GT(bytes.size(), 100u);
    std::string expected;
    store::EncodeChange(1, {1, "Money", int32_t{1000}}, expected);
    size_t plain = expected.size();
    EXPECT_EQ(static_cast<uint32_t>(static_cast<unsigned char>(bytes[plain + 8 + 16])), 3u)
        << "the group is not one record";

    Store s = OpenOrDie(path);
    EXPECT_EQ(s.GetInt("Money"), 400);
    EXPECT_EQ(s.GetInt("GroundPrice Ground3"), 0);
    EXPECT_TRUE(s.HasKey("GroundPrice Ground3"));
    EXPECT_EQ(s.GetString("GroundState Ground3"), "Unlocked");
    EXPECT_EQ(s.GetInt("Tutorial"), 2);
}

// ============================== the change log's size ==============================

// Under steady writes the change log never has a moment with nothing left to apply: it turns to
// its second file once the first is past its turning size and everything in the second is on the
// disk, and back. A game killed after several turns loses nothing.
TEST(StoreChangeLog, TurnsBetweenItsTwoFilesUnderSteadyWritesAndLosesNothing) {
    TempDir dir;
    const std::string path = dir.File("save.db");
    const std::string first = path + "-changes", second = path + "-changes2";
    constexpr int kKeys = 300;
    // The child writes until the writes have moved to the second file and back to the first,
    // then dies; it reports how many writes it made, or 0 when a file outgrew its bound.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int status = InChild([&]() -> int {
        close(fds[0]);
        StoreError e;
        auto s = Store::Open(path, e);
        if (!s) return 1;
        const off_t turn = static_cast<off_t>(store::kChangeLogTurnBytes);
        int32_t i = 0;
        int turns = 0, writing = 0;
        off_t sizes[2] = {0, 0};
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (turns < 3 && std::chrono::steady_clock::now() < giveUp) {
            s->SetInt("LengthBrick" + std::to_string(i % kKeys), i);
            ++i;
            off_t now[2] = {FileSize(first), FileSize(second)};
            if (now[0] > 3 * turn || now[1] > 3 * turn) {
                i = 0;
                break;
            }
            // The file that grew took the write (a file is emptied before the writes turn to it).
            int grew = now[1] > sizes[1] ? 1 : now[0] > sizes[0] ? 0 : writing;
            if (grew != writing) ++turns;
            writing = grew;
            sizes[0] = now[0];
            sizes[1] = now[1];
            // Once a file is full, writes come at a game's pace, so that the background copy keeps
            // up on a busy machine too.
            if (now[writing] > turn / 2) std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
        (void)!write(fds[1], &i, sizeof i);
        return turns >= 3 ? 0 : 2;
    });
    close(fds[1]);
    int32_t writes = 0;
    ASSERT_EQ(read(fds[0], &writes, sizeof writes), static_cast<ssize_t>(sizeof writes));
    close(fds[0]);
    ASSERT_GT(writes, 0) << "a change log file outgrew three times its turning size";
    ASSERT_EQ(status, 0) << "the writes did not turn between the two files";

    Store s = OpenOrDie(path);
    for (int32_t k = 0; k < kKeys && k < writes; ++k) {
        int32_t last = k + (writes - 1 - k) / kKeys * kKeys;  // the last i below `writes` with i % kKeys == k
        ASSERT_EQ(s.GetInt("LengthBrick" + std::to_string(k)), last) << k;
    }
}

TEST(StoreChangeLog, ACheckpointGivesBackTheChangeLogsRoom) {
    TempDir dir;
    const std::string path = dir.File("save.db");
    Store s = OpenOrDie(path);
    for (int i = 0; i < 5000; ++i) s.SetInt("LengthBrick" + std::to_string(i % 100), i);
    ASSERT_GT(FileSize(path + "-changes"), 100'000);
    s.Checkpoint();
    EXPECT_EQ(FileSize(path + "-changes"), 0);
    EXPECT_LE(FileSize(path + "-wal"), 0);
    s.SetInt("Money", 1);
    EXPECT_GT(FileSize(path + "-changes"), 0);
}

// ============================== a full disk ==============================

TEST(StoreFailure, CausesAreWordedFromTheResultCodeAndTheSystemError) {
    struct Case {
        int code, systemErrno;
        const char* message;
        const char* says;
    } cases[] = {
        {SQLITE_FULL, 0, "database or disk is full", "the disk is full"},
        {SQLITE_IOERR_WRITE, ENOSPC, "disk I/O error", "the disk is full"},
        {SQLITE_IOERR_FSYNC, EDQUOT, "disk I/O error", "the disk quota is used up"},
        {SQLITE_IOERR_WRITE, EIO, "disk I/O error", "an input/output error on the disk (Input/output error)"},
        {SQLITE_READONLY, 0, "attempt to write a readonly database", "cannot be written"},
        {SQLITE_ERROR, 0, "cannot rollback - no transaction is active", "cannot rollback"},
    };
    for (const auto& c : cases)
        EXPECT_NE(store::SqliteFailure(c.code, c.systemErrno, c.message).find(c.says), std::string::npos)
            << c.code << " " << c.systemErrno << ": "
            << store::SqliteFailure(c.code, c.systemErrno, c.message);
    EXPECT_EQ(store::SystemFailure(ENOSPC), "the disk is full");
    EXPECT_EQ(store::SystemFailure(EROFS), "the file system is mounted read-only");
}

// A small file system of its own, mounted for the test (as root only; elsewhere skipped).
class SmallDisk {
  public:
    explicit SmallDisk(const std::string& at, const char* size) : at_(at) {
        std::filesystem::create_directory(at_);
        std::string options = std::string("size=") + size;
        mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mounted_) why_ = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }

  private:
    std::string at_, why_;
    bool mounted_ = false;
};

TEST(StoreFailure, AFullDiskIsReportedAsAFullDiskAndTheGameGoesOn) {
    TempDir dir;
    SmallDisk disk(dir.File("small"), "160k");
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small file system here (" << disk.Why() << ")";
    const std::string path = dir.File("small/save.db");
    LogCapture logs;
    Store s = OpenOrDie(path);
    const std::string text(4000, 'x');
    for (int i = 0; i < 200 && !s.WritesFailing(); ++i) s.SetString("Text" + std::to_string(i), text);
    s.Checkpoint();
    EXPECT_TRUE(s.WritesFailing());
    // The game goes on with its progress in memory.
    s.SetString("Text0", "kept");
    EXPECT_EQ(s.GetString("Text0"), "kept");
    auto lines = logs.Lines();
    EXPECT_GE(logs.CountContaining("the disk is full"), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(logs.CountContaining("no transaction is active"), 0u) << ::testing::PrintToString(lines);
}

// ============================== counters ==============================

TEST(StoreCounters, SaturateAtTheEndsOfTheirRange) {
    struct Case {
        int32_t a, b, sum, difference;
    } cases[] = {
        {1, 2, 3, -1},
        {INT32_MAX, 1, INT32_MAX, INT32_MAX - 1},
        {INT32_MAX - 5, 100, INT32_MAX, INT32_MAX - 105},
        {INT32_MIN, -1, INT32_MIN, INT32_MIN + 1},
        {INT32_MIN, 1, INT32_MIN + 1, INT32_MIN},
        {0, INT32_MIN, INT32_MIN, INT32_MAX},
        {-1, INT32_MIN, INT32_MIN, INT32_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(SaturatingSub(c.a, c.b), c.difference) << c.a << " - " << c.b;
    }
}

}  // namespace
}  // namespace bh

namespace bh {
namespace {

// A game killed inside one of SQLite's transactions leaves a journal to roll back; a look at the
// save (`save dump`, `save get`, the crash test's look-only opens) rolls it back and reads the last
// committed state, instead of failing as if the folder could not be written.
TEST(StoreLook, ASaveKilledInsideATransactionCanBeLookedAt) {
    testing::TempDir dir;
    const std::string path = dir.File("save.db");
    {
        Store s = OpenOrDie(path);
        s.SetInt("Money", 7);
        s.Checkpoint();
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) _exit(3);
        // Small cache: the transaction's pages reach the file, and the journal holds what they were.
        sqlite3_exec(
            db,
            "PRAGMA journal_mode=DELETE; PRAGMA cache_size=1; BEGIN; CREATE TABLE junk(x);"
            "INSERT INTO junk WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
            " SELECT randomblob(1000) FROM n;",
            nullptr, nullptr, nullptr);
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(std::filesystem::exists(path + "-journal")) << "the kill left a journal to roll back";

    StoreError e;
    StoreOptions look;
    look.readOnly = true;
    auto seen = Store::Open(path, e, look);
    ASSERT_TRUE(seen) << e.message;
    EXPECT_EQ(seen->GetInt("Money"), 7);
    seen.reset();
    Store game = OpenOrDie(path);
    EXPECT_EQ(game.GetInt("Money"), 7);
}

}  // namespace
}  // namespace bh
