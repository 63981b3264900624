// The store over SQLite, with a change log in front of it.
//
// Sections: the file's schema | connection helpers | the applier (background thread) | opening |
// reads and writes | default path and reset
//
// Why it is built this way
// - A write must survive the game being killed the moment it returns, and must never make a frame
//   wait for the disk. SQLite in WAL mode with synchronous=NORMAL gives the first for a few
//   microseconds per commit, but not the second: the commit that crosses the checkpoint threshold
//   copies the log into the database (two disk flushes, over 10 ms here), and the first commit after
//   a complete copy starts the log afresh and flushes its header to the disk (0.5 to 7 ms here), on
//   whichever connection commits. Copying from another connection leaves that flush with the writer,
//   and a steady stream of writes keeps the copy from ever completing, so the log grows unbounded.
// - So after Open the game's thread runs no SQLite at all. A write goes to memory and to the change
//   log (ChangeLog.h: one pwrite, which survives a kill like a WAL commit does), and one background
//   thread owns the only connection: it applies the changes in transactions, copies the log into
//   the database, starts it afresh, and flushes the change log.
// - The database records the last change it holds ("applied"); Open replays the change log past
//   it, so a kill at any moment loses nothing that was written.
// - One connection does every write and every checkpoint, which also keeps clear of SQLite's
//   "WAL-reset bug" (3.7.0 to 3.51.2: a checkpoint racing a log restart on another connection).
// - About once a second while the game writes, the background thread flushes the change log and
//   copies the log into the database file, so a power cut loses about the last second or two.
// - The change log is bounded (ChangeLog.h): of a batch the thread applies only each key's last
//   change (the batch is one transaction, so a group stays whole), and while the log fills it
//   copies at once instead of once a second, so the file not being written is soon all on the disk
//   and can take the writes.
// - Every Open validates the whole file before anything is written to it, and the connection is
//   told not to checkpoint on close until the file was accepted, so a refused file stays as it was.

#include "platform/store/Store.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_map>

#include <fcntl.h>
#include <linux/futex.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/core/UserFolders.h"
#include "platform/store/ChangeLog.h"
#include "platform/store/Failure.h"
#include "platform/store/TextForms.h"

namespace bh {

// ============================== the file's schema ==============================

namespace {

constexpr int32_t kApplicationId = 0x42484431;  // "BHD1": marks the file as a Bridgehead save
constexpr int kSchemaVersion = 1;
using store::kChangesSuffix;
using store::kChangesSuffix2;
// Every row keeps a CRC-32 of its key, kind and value (store::RowChecksum; bookkeeping rows of
// their name and value), checked on every open: SQLite checks its pages' structure, not what a
// row says. Saves of this format from before the checksums are upgraded once (UpgradeToChecksums).
constexpr const char* kCreateSchema =
    "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL, crc INTEGER "
    "NOT "
    "NULL) WITHOUT ROWID;"
    "CREATE TABLE meta(name TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL, crc INTEGER NOT NULL) WITHOUT "
    "ROWID;";
constexpr const char* kUpsert =
    "INSERT INTO entries(key, kind, value, crc) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value, crc = excluded.crc";
constexpr const char* kSetApplied = "UPDATE meta SET value = ?1, crc = ?2 WHERE name = 'applied'";
// The highest change number a save may record: far beyond any game's writes, and far enough below
// the top of SQLite's integers that counting on from it can never wrap.
constexpr int64_t kMaxApplied = int64_t{1} << 62;
// Where a save from before the checksums is kept as it was when it is upgraded.
constexpr const char* kBeforeChecksumsSuffix = ".before-checksums";

// How often, while the game writes, the change log is flushed and the log copied into the file.
constexpr auto kHousekeeping = std::chrono::seconds(1);

// ============================== connection helpers ==============================

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

Stmt Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) return nullptr;
    return Stmt(s);
}

// Runs a one-value query; nothing when it fails.
std::optional<int64_t> QueryInt(sqlite3* db, const char* sql) {
    Stmt s = Prepare(db, sql);
    if (!s || sqlite3_step(s.get()) != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int64(s.get(), 0);
}

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Only another program (an sqlite3 shell, a `save dump`) ever holds a lock we wait for. Only the
// background thread and Open wait, never a frame: a few seconds, then the attempt fails.
int BusyHandler(void*, int count) {
    if (count >= 2000) return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(count < 20 ? 50 : 1000));
    return 1;
}

std::string Quoted(std::string_view s) {
    std::string out = "'";
    for (char c : s.substr(0, 80)) out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    if (s.size() > 80) out += "...";
    return out + "'";
}

bool SameValue(const StoreValue& a, const StoreValue& b) {
    if (a.index() != b.index()) return false;
    if (auto* f = std::get_if<float>(&a))
        return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
    return a == b;
}

void Bind(sqlite3_stmt* s, const store::Change& c) {
    sqlite3_bind_text(s, 1, c.key.data(), static_cast<int>(c.key.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 2, static_cast<int>(c.value.index()));
    switch (KindOf(c.value)) {
        case StoreKind::Int:
            sqlite3_bind_int(s, 3, std::get<int32_t>(c.value));
            break;
        case StoreKind::Float:
            sqlite3_bind_double(s, 3, std::get<float>(c.value));
            break;
        case StoreKind::Text: {
            const std::string& t = std::get<std::string>(c.value);
            sqlite3_bind_text(s, 3, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
            break;
        }
    }
    sqlite3_bind_int64(s, 4, store::RowChecksum(c.key, c.value));
}

// The cause of the failure of the last statement on `db`, worded for the player.
std::string FailureOf(sqlite3* db, int rc) {
    return store::SqliteFailure(rc, sqlite3_system_errno(db), sqlite3_errmsg(db));
}

// Writes the changes of `items` and `last` (the number of the last change they stand for) in one
// transaction. On failure, `why` says why, taken before the rollback (whose own message would
// hide the cause).
template <class Items, class ChangeOf>
bool ApplyChanges(sqlite3* db, sqlite3_stmt* upsert, sqlite3_stmt* setApplied, const Items& items,
                  ChangeOf changeOf, uint64_t lastSeq, std::string& why) {
    if (items.empty()) return true;
    auto fail = [&](int rc, sqlite3_stmt* used = nullptr) {
        why = FailureOf(db, rc);
        if (used) sqlite3_reset(used);
        if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
        return false;
    };
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    for (const auto& item : items) {
        Bind(upsert, changeOf(item));
        rc = sqlite3_step(upsert);
        if (rc != SQLITE_DONE) return fail(rc, upsert);
        sqlite3_reset(upsert);
    }
    auto last = static_cast<int64_t>(lastSeq);
    sqlite3_bind_int64(setApplied, 1, last);
    sqlite3_bind_int64(setApplied, 2, store::MetaChecksum("applied", last));
    rc = sqlite3_step(setApplied);
    if (rc != SQLITE_DONE) return fail(rc, setApplied);
    sqlite3_reset(setApplied);
    rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    return true;
}

struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using ValueMap = std::unordered_map<std::string, StoreValue, KeyHash, std::equal_to<>>;

// ============================== the applier (background thread) ==============================

class Applier {
  public:
    // A change on its way from the game's thread to the database. Nodes are recycled between the
    // two threads, so that in the steady state the game's thread neither allocates for a change
    // nor has memory freed under it by the other thread.
    struct Node {
        store::Change change;
        Node* next = nullptr;
    };

    Applier(sqlite3* db, store::ChangeLogFile& changeLog, uint64_t applied, uint64_t durable, bool background,
            std::string path)
        : db_(db), changeLog_(changeLog), background_(background), path_(std::move(path)) {
        applied_.store(applied);
        durable_.store(durable);
        appended_.store(applied);
        synced_ = applied;
        upsert_ = Prepare(db_, kUpsert);
        setApplied_ = Prepare(db_, kSetApplied);
        thread_ = std::thread([this] { Run(); });
    }
    ~Applier() {
        Stop();
        for (Node* list : {pending_.load(), spare_.load(), localSpare_}) FreeList(list);
        for (Node* n : retry_) delete n;
    }
    Applier(const Applier&) = delete;
    Applier& operator=(const Applier&) = delete;

    // ---- the game's thread: never waits for the other thread ----

    Node* NewNode() {
        if (!localSpare_) localSpare_ = spare_.exchange(nullptr, std::memory_order_acquire);
        if (!localSpare_) {
            // Room for the keys the game writes, so that a recycled node takes a new key in place.
            auto* n = new Node;
            n->change.key.reserve(64);
            return n;
        }
        Node* n = localSpare_;
        localSpare_ = n->next;
        return n;
    }

    // Hands over changes that are already in the change log, oldest first, all at once: the
    // database takes a group in one transaction, never half of it.
    void Push(Node* const* nodes, size_t count) {
        if (count == 0) return;
        for (size_t i = 1; i < count; ++i) nodes[i]->next = nodes[i - 1];
        Node* oldest = nodes[0];
        Node* newest = nodes[count - 1];
        appended_.store(newest->change.seq, std::memory_order_release);
        oldest->next = pending_.load(std::memory_order_relaxed);
        while (!pending_.compare_exchange_weak(oldest->next, newest, std::memory_order_seq_cst)) {
        }
        if (background_ && sleeping_.load(std::memory_order_seq_cst)) Wake();
    }

    // Every change up to this number is in the database file and on the disk.
    uint64_t Durable() const { return durable_.load(std::memory_order_acquire); }
    bool Failing() const { return failing_.load(std::memory_order_acquire); }

    // ---- waiting calls, for moments of the caller's choosing ----

    // Applies everything, copies the log into the file and flushes the change log.
    void Flush() {
        uint64_t ticket = flushWanted_.fetch_add(1) + 1;
        Wake();
        std::unique_lock lock(doneMutex_);
        doneCv_.wait(lock, [&] { return flushDone_.load() >= ticket || exited_; });
    }

    // Applies what is left, copies the log into the file, and ends the thread.
    void Stop() {
        if (!thread_.joinable()) return;
        stop_.store(true);
        Wake();
        thread_.join();
    }
    // After Stop: every change is in the database file, on the disk.
    bool Clean() const { return clean_; }

  private:
    using Clock = std::chrono::steady_clock;

    void Wake() {
        wake_.fetch_add(1, std::memory_order_seq_cst);
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&wake_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    }

    void Sleep(Clock::time_point due) {
        uint32_t seen = wake_.load(std::memory_order_seq_cst);
        sleeping_.store(true, std::memory_order_seq_cst);
        bool work = (background_ && pending_.load(std::memory_order_seq_cst)) || stop_.load() ||
                    flushWanted_.load() != flushDone_.load();
        if (!work) {
            timespec ts{}, *timeout = nullptr;
            if (due != Clock::time_point::max()) {
                auto left = std::max(Clock::duration::zero(), due - Clock::now());
                auto s = std::chrono::duration_cast<std::chrono::seconds>(left);
                ts.tv_sec = s.count();
                ts.tv_nsec = std::chrono::duration_cast<std::chrono::nanoseconds>(left - s).count();
                timeout = &ts;
            }
            syscall(SYS_futex, reinterpret_cast<uint32_t*>(&wake_), FUTEX_WAIT_PRIVATE, seen, timeout,
                    nullptr, 0);
        }
        sleeping_.store(false, std::memory_order_relaxed);
    }

    // Everything handed over so far, oldest first, after what failed to apply last time.
    // Into the applier's own list, whose room is kept from batch to batch.
    void TakeAll(std::vector<Node*>& batch) {
        batch.clear();
        batch.swap(retry_);
        size_t first = batch.size();
        for (Node* n = pending_.exchange(nullptr, std::memory_order_acquire); n; n = n->next)
            batch.push_back(n);
        std::reverse(batch.begin() + static_cast<std::ptrdiff_t>(first), batch.end());
    }

    void Recycle(const std::vector<Node*>& batch) {
        if (batch.empty()) return;
        for (size_t i = 0; i + 1 < batch.size(); ++i) batch[i]->next = batch[i + 1];
        Node* last = batch.back();
        last->next = spare_.load(std::memory_order_relaxed);
        while (!spare_.compare_exchange_weak(last->next, batch.front(), std::memory_order_release)) {
        }
    }

    static void FreeList(Node* n) {
        while (n) {
            Node* next = n->next;
            delete n;
            n = next;
        }
    }

    bool Apply(const std::vector<Node*>& batch, std::string& why) {
        // Only the last change of each key matters to the database: under steady writes to the same
        // keys (the game's way) this keeps the copy ahead of any rate of writes. The batch is one
        // transaction either way, so a group is still taken whole.
        latest_.clear();
        // The keys seen so far, in an open-addressed table at most half full whose room is kept.
        size_t slots = 16;
        while (slots < 2 * batch.size()) slots *= 2;
        seen_.assign(slots, nullptr);
        for (auto n = batch.rbegin(); n != batch.rend(); ++n) {
            const std::string& key = (*n)->change.key;
            size_t at = std::hash<std::string_view>{}(key) & (slots - 1);
            while (seen_[at] && seen_[at]->change.key != key) at = (at + 1) & (slots - 1);
            if (seen_[at]) continue;
            seen_[at] = *n;
            latest_.push_back(*n);
        }
        return ApplyChanges(
            db_, upsert_.get(), setApplied_.get(), latest_,
            [](const Node* n) -> const store::Change& { return n->change; }, batch.back()->change.seq, why);
    }

    void FinishFlush(uint64_t ticket) {
        std::lock_guard lock(doneMutex_);
        flushDone_.store(ticket);
        doneCv_.notify_all();
    }

    void Run() {
        // The copying must not take processor time from the game's thread.
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
        Clock::time_point lastCopy{}, lastSync{};
        std::vector<Node*> batch;
        for (;;) {
            bool stopping = stop_.load();
            uint64_t ticket = flushWanted_.load();
            bool flushing = stopping || ticket != flushDone_.load();

            batch.clear();
            if (background_ || flushing) TakeAll(batch);
            if (!batch.empty()) {
                std::string why;
                if (Apply(batch, why)) {
                    applied_.store(batch.back()->change.seq, std::memory_order_release);
                    Recycle(batch);
                } else {
                    failing_.store(true, std::memory_order_release);
                    log::Once("store.apply:" + path_, log::Level::Error,
                              "cannot write the save " + path_ + " (" + why + "); changes wait in " + path_ +
                                  kChangesSuffix + " and are tried again");
                    retry_ = std::move(batch);
                    if (stopping) break;  // the next Open replays the change log
                    // A Checkpoint waiting for this must not wait for a disk that stays full.
                    if (ticket != flushDone_.load()) FinishFlush(ticket);
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    continue;
                }
            }

            auto now = Clock::now();
            uint64_t applied = applied_.load();
            // A change log past half its turning size is copied at once, so that the file not
            // being written is soon all on the disk and can take the writes (ChangeLog.h).
            bool logFilling = changeLog_.Written() >= store::kChangeLogTurnBytes / 2;
            // A flush also empties SQLite's log when an earlier copy already took everything.
            if (flushing || (applied > durable_.load() && (logFilling || now >= lastCopy + kHousekeeping))) {
                int logFrames = -1, copied = -1;
                int mode = flushing ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE;
                int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, mode, &logFrames, &copied);
                if (rc == SQLITE_OK && logFrames == copied)
                    durable_.store(applied, std::memory_order_release);
                lastCopy = now;
            }
            std::string spareError;
            if (!changeLog_.PrepareSpare(durable_.load(), spareError))
                log::Once("store.spare:" + path_, log::Level::Error,
                          "cannot empty or create " + path_ + kChangesSuffix2 + " (" + spareError + "); " +
                              path_ + kChangesSuffix + " goes on growing");
            uint64_t appended = appended_.load(std::memory_order_acquire);
            if (appended > synced_ && (flushing || now >= lastSync + kHousekeeping)) {
                if (changeLog_.Sync()) synced_ = appended;
                lastSync = now;
            }
            if (ticket != flushDone_.load()) FinishFlush(ticket);
            if (stopping && !pending_.load() && retry_.empty()) {
                clean_ = durable_.load() == appended_.load() && synced_ == appended_.load();
                break;
            }
            if (batch.empty() && !flushing) {
                auto due = Clock::time_point::max();
                if (applied_.load() > durable_.load()) due = std::min(due, lastCopy + kHousekeeping);
                if (appended_.load() > synced_) due = std::min(due, lastSync + kHousekeeping);
                Sleep(due);
            }
        }
        std::lock_guard lock(doneMutex_);
        exited_ = true;
        doneCv_.notify_all();
    }

    sqlite3* db_;
    store::ChangeLogFile& changeLog_;
    const bool background_;
    const std::string path_;
    Stmt upsert_, setApplied_;
    std::thread thread_;

    std::atomic<Node*> pending_{nullptr};  // newest first
    std::atomic<Node*> spare_{nullptr};
    Node* localSpare_ = nullptr;     // the game's thread only
    std::vector<Node*> retry_;       // the applier's thread only
    std::vector<Node*> latest_;      // the applier's thread only: the batch's last change of each key
    std::vector<const Node*> seen_;  // the applier's thread only: Apply's table of keys

    std::atomic<uint32_t> wake_{0};
    std::atomic<bool> sleeping_{false};
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> flushWanted_{0}, flushDone_{0};
    std::mutex doneMutex_;
    std::condition_variable doneCv_;
    bool exited_ = false;

    std::atomic<uint64_t> applied_{0};   // in the database's log
    std::atomic<uint64_t> durable_{0};   // in the database file, flushed
    std::atomic<uint64_t> appended_{0};  // in the change log
    uint64_t synced_ = 0;                // in the change log, flushed (the applier's thread only)
    std::atomic<bool> failing_{false};
    bool clean_ = false;
};

}  // namespace

const char* StoreKindName(StoreKind kind) {
    switch (kind) {
        case StoreKind::Int:
            return "int";
        case StoreKind::Float:
            return "float";
        case StoreKind::Text:
            return "text";
    }
    return "?";
}

std::optional<StoreKind> StoreKindFromName(std::string_view name) {
    if (name == "int") return StoreKind::Int;
    if (name == "float") return StoreKind::Float;
    if (name == "text") return StoreKind::Text;
    return std::nullopt;
}

struct Store::Impl {
    std::string path;
    uint64_t writes = 0;  // values written since the store opened (the diagnostics' write rate)
    StoreOptions options;
    int lockFd = -1;
    sqlite3* db = nullptr;
    bool accepted = false;  // a refused file is closed without a checkpoint
    ValueMap values;
    uint64_t logId = 0;    // this game's records in the change log
    uint64_t lastSeq = 0;  // the last change written to the change log
    store::ChangeLogFile changeLog;
    std::unique_ptr<Applier> applier;
    std::string record;  // reused for every change
    bool failing = false;
    int groupDepth = 0;
    std::vector<Applier::Node*> group;               // the open group's changes, oldest first
    std::vector<const store::Change*> groupChanges;  // the same, for encoding

    ~Impl() {
        bool clean = false;
        if (applier) {
            applier->Stop();  // applies the rest and copies the log into the file
            clean = applier->Clean() && !failing;
            applier.reset();
        }
        if (db) sqlite3_close_v2(db);
        // Everything is in the database: the change log has nothing left to give.
        if (clean && accepted && !options.readOnly) {
            ::unlink((path + kChangesSuffix).c_str());
            ::unlink((path + kChangesSuffix2).c_str());
        }
        // Only now: closing any descriptor of the save drops SQLite's own locks on it.
        if (lockFd >= 0) close(lockFd);
    }
};

// ============================== opening ==============================

namespace {

struct Opener {
    const std::string& path;
    StoreError& error;

    bool Fail(StoreErrorKind kind, const std::string& problem) {
        error.kind = kind;
        error.message = path + ": " + problem;
        return false;
    }

    // An SQLite error while reading a file that starts like a database.
    bool FailSqlite(sqlite3* db, int rc) {
        int primary = rc & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            return Fail(StoreErrorKind::InUse, "is locked by another program");
        if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
            return Fail(StoreErrorKind::Damaged, std::string("is damaged (") + sqlite3_errmsg(db) + ")");
        return Fail(StoreErrorKind::Io, "cannot be read (" + FailureOf(db, rc) + ")");
    }
};

// The first 16 bytes of every SQLite database.
constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

bool NonEmptyFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && st.st_size > 0;
}

bool IsLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The save as an SQLite URI that reads the database file as it lies: no lock, no shared-memory
// index, no log beside it. Every byte but the unreserved ones and '/' is escaped.
std::string ImmutableUri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (char c : path) {
        auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || std::strchr("-._~/", c)) {
            uri += c;
        } else {
            uri += '%';
            uri += hex[u >> 4];
            uri += hex[u & 15];
        }
    }
    return uri + "?immutable=1";
}

// A descriptor closed when it goes out of scope (unless released).
struct ScopedFd {
    int fd = -1;
    ~ScopedFd() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads the rows into `values`; false (with `problem`) when a row does not hold together or,
// with `checksums`, does not match its checksum. Rows come in key order, so the key named is the
// first bad one.
bool LoadRows(sqlite3* db, bool checksums, ValueMap& values, int& rc, std::string& problem) {
    Stmt rows = Prepare(db, checksums ? "SELECT key, kind, value, crc FROM entries ORDER BY key"
                                      : "SELECT key, kind, value FROM entries ORDER BY key");
    if (!rows) {
        problem = std::string("is damaged (") + sqlite3_errmsg(db) + ")";
        rc = SQLITE_OK;
        return false;
    }
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        sqlite3_stmt* r = rows.get();
        // Types first: reading a column converts it.
        bool typed = sqlite3_column_type(r, 0) == SQLITE_TEXT &&
                     sqlite3_column_type(r, 1) == SQLITE_INTEGER &&
                     (!checksums || sqlite3_column_type(r, 3) == SQLITE_INTEGER);
        int type = sqlite3_column_type(r, 2);
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(r, 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(r, 0)));
        int64_t kind = sqlite3_column_int64(r, 1);
        StoreValue value;
        bool ok = false;
        std::string bad = "holds a bad value";
        if (!typed) {
            ok = false;
        } else if (kind == static_cast<int>(StoreKind::Int) && type == SQLITE_INTEGER) {
            int64_t v = sqlite3_column_int64(r, 2);
            ok = v >= INT32_MIN && v <= INT32_MAX;
            if (!ok) bad = "holds " + std::to_string(v) + ", out of the range of an int";
            value = static_cast<int32_t>(v);
        } else if (kind == static_cast<int>(StoreKind::Float) &&
                   (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            double d = sqlite3_column_double(r, 2);
            ok = !(std::isfinite(d) && std::fabs(d) > 3.4028234663852886e38);
            if (!ok) {
                char text[32];
                std::snprintf(text, sizeof text, "%.9g", d);
                bad = std::string("holds ") + text + ", out of the range of a float";
            }
            value = static_cast<float>(d);
        } else if (kind == static_cast<int>(StoreKind::Text) && type == SQLITE_TEXT) {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(r, 2));
            value = std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(r, 2)));
            ok = true;
        }
        if (ok && checksums && sqlite3_column_int64(r, 3) != store::RowChecksum(key, value)) {
            ok = false;
            bad = "does not match its checksum: the file was damaged or changed by another program";
        }
        if (!ok) {
            problem = "is damaged (key " + Quoted(key) + " " + bad + ")";
            rc = SQLITE_OK;
            return false;
        }
        values.emplace(std::move(key), std::move(value));
    }
    return rc == SQLITE_DONE;
}

// Whether the save's tables keep checksums: 1 both, 0 neither (a save from before them), -1 one
// of them only (damaged).
int ChecksumColumns(sqlite3* db) {
    auto has = [&](const char* table) {
        std::string sql =
            std::string("SELECT count(*) FROM pragma_table_info('") + table + "') WHERE name = 'crc'";
        return QueryInt(db, sql.c_str()).value_or(0) > 0;
    };
    bool entries = has("entries"), meta = has("meta");
    return entries && meta ? 1 : !entries && !meta ? 0 : -1;
}

// The checksums as SQL functions, for the upgrade of a save from before them.
void RowChecksumSql(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::string key(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                    static_cast<size_t>(sqlite3_value_bytes(argv[0])));
    StoreValue value;
    switch (sqlite3_value_int(argv[1])) {
        case static_cast<int>(StoreKind::Int):
            value = static_cast<int32_t>(sqlite3_value_int64(argv[2]));
            break;
        case static_cast<int>(StoreKind::Float):
            value = static_cast<float>(sqlite3_value_double(argv[2]));
            break;
        default:
            value = std::string(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])),
                                static_cast<size_t>(sqlite3_value_bytes(argv[2])));
            break;
    }
    sqlite3_result_int64(ctx, store::RowChecksum(key, value));
}
void MetaChecksumSql(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::string name(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                     static_cast<size_t>(sqlite3_value_bytes(argv[0])));
    sqlite3_result_int64(ctx, store::MetaChecksum(name, sqlite3_value_int64(argv[1])));
}

// Copies `from` to a new file `to` (never over an existing one) and flushes it; a missing `from`
// is no error. False with `why` filled otherwise.
bool CopyNewFile(const std::string& from, const std::string& to, std::string& why) {
    std::string bytes;
    if (!store::ReadWholeFile(from, bytes)) {
        why = "cannot read " + from + " (" + store::SystemFailure(errno) + ")";
        return false;
    }
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return true;
    int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = "cannot create " + to + " (" + store::SystemFailure(errno) + ")";
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    int e = errno;
    bool ok = done == bytes.size() && ::fsync(fd) == 0;
    if (!ok) e = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(to.c_str());
        why = "cannot write " + to + " (" + store::SystemFailure(e) + ")";
    }
    return ok;
}

// A save of this format from before the checksums: its files are first copied as they are to
// "<save>.before-checksums" (and "-wal", "-changes"; "-2", "-3" when taken) and flushed, then the
// tables are rebuilt with checksums in one transaction, so a kill at any point leaves either the
// save as it was or the upgraded one, and the copy. Returns the copy's name, or nothing with `why`.
std::optional<std::string> UpgradeToChecksums(sqlite3* db, const std::string& path, std::string& why) {
    std::string target;
    std::error_code ec;
    for (int n = 1;; ++n) {
        target = path + kBeforeChecksumsSuffix + (n > 1 ? "-" + std::to_string(n) : "");
        bool taken = false;
        for (const char* sfx : {"", "-wal", kChangesSuffix}) {
            struct stat st {};
            taken = taken || ::lstat((target + sfx).c_str(), &st) == 0;
        }
        if (!taken) break;
    }
    std::vector<std::string> made;
    for (const char* sfx : {"", "-wal", kChangesSuffix}) {
        // Companions that hold nothing are not worth a copy.
        if (*sfx && !NonEmptyFile(path + sfx)) continue;
        if (!CopyNewFile(path + sfx, target + sfx, why)) {
            for (const auto& m : made) ::unlink(m.c_str());
            return std::nullopt;
        }
        made.push_back(target + sfx);
    }
    std::string folder = std::filesystem::path(path).parent_path().string();
    int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }

    sqlite3_create_function(db, "bh_row_crc", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, RowChecksumSql,
                            nullptr, nullptr);
    sqlite3_create_function(db, "bh_meta_crc", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            MetaChecksumSql, nullptr, nullptr);
    std::string sql =
        std::string("BEGIN IMMEDIATE;") +
        "ALTER TABLE entries RENAME TO old_entries; ALTER TABLE meta RENAME TO old_meta;" + kCreateSchema +
        "INSERT INTO entries SELECT key, kind, value, bh_row_crc(key, kind, value) FROM old_entries;"
        "INSERT INTO meta SELECT name, value, bh_meta_crc(name, value) FROM old_meta;"
        "DROP TABLE old_entries; DROP TABLE old_meta; COMMIT;";
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        why = FailureOf(db, rc);
        if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
        return std::nullopt;
    }
    return target;
}

// Whether this process may make and remove files in the save's folder: the change log and
// SQLite's log are made there. Checked before anything is written, so that a start refused for
// want of it has changed nothing.
bool FolderWritable(const std::string& path, std::string& why) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    // A folder that is not there is reported by the attempt to make the save in it.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0 || errno == ENOENT) return true;
    why = "its folder " + folder + " cannot be written (" + store::SystemFailure(errno) + ")";
    return false;
}

}  // namespace

// Store::Open's steps, in order, and what they learn on the way. A step that fails has told why
// (through `op`) and returns false; Abandon then lets go of what the steps made.
struct OpenSteps {
    const std::string& path;
    const StoreOptions& options;
    Opener op;
    std::unique_ptr<Store::Impl> impl = std::make_unique<Store::Impl>();
    const std::string changesPath = path + kChangesSuffix;
    const std::string changesPath2 = path + kChangesSuffix2;
    bool exists = false;
    bool created = false;         // the save file was made by this start
    bool createdChanges = false;  // so was its change log
    ScopedFd lookLock;            // a look's shared lock, held while it reads
    bool immutable = false;
    sqlite3* db = nullptr;
    bool fresh = false;
    uint64_t applied = 0;
    bool checksums = true;
    std::vector<store::Change> replay;

    OpenSteps(const std::string& p, StoreError& error, const StoreOptions& o)
        : path(p), options(o), op{p, error} {
        impl->path = path;
        impl->options = options;
    }

    bool Fail(StoreErrorKind kind, const std::string& problem) { return op.Fail(kind, problem); }
    bool FailSqlite(int code) { return op.FailSqlite(db, code); }

    // Closes without touching the file, and takes away what this start made.
    void Abandon() {
        impl.reset();
        if (created) ::unlink(path.c_str());
        if (createdChanges) ::unlink(changesPath.c_str());
    }

    // The save and its companions: files, not links, in a folder the game may write.
    bool CheckFiles() {
        // The save and its companions are used where they are: a symbolic link would have the game
        // write (or create) a file elsewhere, through a name nobody asked for.
        struct stat st {};
        exists = ::lstat(path.c_str(), &st) == 0;
        if (exists && S_ISLNK(st.st_mode)) {
            op.Fail(StoreErrorKind::Io,
                    "is a symbolic link; the game does not follow links for its save (give the file itself)");
            return false;
        }
        if (exists && !S_ISREG(st.st_mode)) {
            op.Fail(StoreErrorKind::Io, "is not a file");
            return false;
        }
        if (!exists && errno != ENOENT) {
            op.Fail(StoreErrorKind::Io, "cannot be read (" + store::SystemFailure(errno) + ")");
            return false;
        }
        for (const std::string& companion : {path + "-wal", path + "-shm", changesPath, changesPath2}) {
            if (!IsLink(companion)) continue;
            op.Fail(StoreErrorKind::Io, companion +
                                            " is a symbolic link; the game does not follow links beside its "
                                            "save (remove it, or move the save and its files together)");
            return false;
        }
        if (!exists && options.readOnly) {
            op.Fail(StoreErrorKind::Missing, "no such save file");
            return false;
        }
        if (!options.readOnly) {
            std::string why;
            if (!FolderWritable(path, why)) {
                op.Fail(StoreErrorKind::Io, why);
                return false;
            }
        }
        return true;
    }

    bool Lock() {
        // One running game per save: an advisory lock on the file itself, taken without waiting.
        if (!options.readOnly) {
            int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | (exists ? 0 : O_CREAT | O_EXCL);
            impl->lockFd = ::open(path.c_str(), flags, 0644);
            if (impl->lockFd < 0) {
                op.Fail(StoreErrorKind::Io,
                        std::string(exists ? "cannot be opened (" : "cannot be created (") +
                            (errno == ELOOP ? "it became a symbolic link" : store::SystemFailure(errno)) +
                            ")");
                return false;
            }
            created = !exists;
            if (::flock(impl->lockFd, LOCK_EX | LOCK_NB) != 0) {
                int e = errno;
                if (e == EWOULDBLOCK)
                    op.Fail(StoreErrorKind::InUse, "is in use by another running game (quit it first)");
                else
                    op.Fail(StoreErrorKind::Io, "cannot be locked (" + store::SystemFailure(e) + ")");
                return false;
            }
        }
        return true;
    }

    // A look's lock, then the file's first bytes: refused before SQLite sees them.
    bool CheckHeader() {
        // A look at a stopped game's save reads the database file as it lies (SQLite's immutable
        // mode): with no game to share the file with, SQLite needs neither its shared-memory index nor
        // a log beside it, so the look leaves no "-shm" or empty "-wal" behind. A shared lock on the
        // save, held while the look reads, tells that no game holds it and keeps one from starting in
        // those milliseconds (such a start is refused as "in use"). A save with a log to bring in (a
        // killed game's "-wal", a "-journal") or in play is read the usual way, through SQLite's files.
        if (options.readOnly) {
            lookLock.fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            struct stat journal {};
            immutable = lookLock.fd >= 0 && ::flock(lookLock.fd, LOCK_SH | LOCK_NB) == 0 &&
                        !NonEmptyFile(path + "-wal") && ::lstat((path + "-journal").c_str(), &journal) != 0;
        }

        // Refuse what is not a database before SQLite sees it: its first write would be to the header.
        {
            unsigned char head[100] = {};
            int fd = impl->lockFd >= 0  ? impl->lockFd
                     : lookLock.fd >= 0 ? lookLock.fd
                                        : ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                op.Fail(StoreErrorKind::Io, "cannot be read (" + store::SystemFailure(errno) + ")");
                return false;
            }
            ssize_t got = ::pread(fd, head, sizeof head, 0);
            int readErrno = errno;
            struct stat now {};
            bool sized = ::fstat(fd, &now) == 0;
            if (fd != impl->lockFd && fd != lookLock.fd) ::close(fd);
            // Closing any descriptor of the file drops the process's own locks on it, SQLite's among
            // them: a look that goes through SQLite's files lets its descriptor go before SQLite opens.
            if (!immutable && fd == lookLock.fd) {
                ::close(lookLock.fd);
                lookLock.fd = -1;
            }
            if (got < 0 || !sized) {
                op.Fail(StoreErrorKind::Io, "cannot be read (" + store::SystemFailure(readErrno) + ")");
                return false;
            }
            if (got > 0 && (got < 16 || std::memcmp(head, kMagic, 16) != 0)) {
                op.Fail(StoreErrorKind::NotASave, "is not a Bridgehead save (not an SQLite database)");
                return false;
            }
            // A database is whole pages; one cut short has lost the end of its last page, which SQLite
            // would read as zeros without a complaint.
            if (got >= 100) {
                uint32_t pageSize = static_cast<uint32_t>(head[16]) << 8 | head[17];
                if (pageSize == 1) pageSize = 65536;
                if (pageSize >= 512 && now.st_size % pageSize != 0) {
                    op.Fail(StoreErrorKind::Damaged, "is damaged (cut short: its last page is not whole)");
                    return false;
                }
            }
            // Logs without their database would be replayed into the new one: refuse them.
            if (got == 0) {
                for (const std::string& leftover : {path + "-wal", changesPath, changesPath2}) {
                    if (!NonEmptyFile(leftover)) continue;
                    op.Fail(StoreErrorKind::Damaged, "is empty but " + leftover + " holds a leftover log");
                    return false;
                }
            }
        }
        return true;
    }

    // SQLite's connection to the file.
    bool OpenDatabase() {
        int flags = (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX |
                    SQLITE_OPEN_NOFOLLOW;
        auto openDatabase = [&](int how) {
            if (impl->db) sqlite3_close(impl->db);
            impl->db = nullptr;
            int opened = sqlite3_open_v2(path.c_str(), &impl->db, how, nullptr);
            if (opened != SQLITE_OK) return opened;
            sqlite3_extended_result_codes(impl->db, 1);
            sqlite3_busy_handler(impl->db, BusyHandler, nullptr);
            // Until the file is accepted, closing must not copy a log into it.
            sqlite3_db_config(impl->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_db_config(impl->db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
            return opened;
        };
        int rc = SQLITE_OK;
        if (immutable) {
            if (impl->db) sqlite3_close(impl->db);
            impl->db = nullptr;
            rc = sqlite3_open_v2(ImmutableUri(path).c_str(), &impl->db, flags | SQLITE_OPEN_URI, nullptr);
            if (rc == SQLITE_OK) {
                sqlite3_extended_result_codes(impl->db, 1);
                sqlite3_db_config(impl->db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
            }
        } else {
            rc = openDatabase(flags);
        }
        if (rc == SQLITE_OK && options.readOnly && !immutable) {
            // A game killed in the middle of a write can leave a journal to roll back (a new save's
            // first transaction) or SQLite's log index to rebuild, which a look-only connection may
            // not do (SQLITE_READONLY_ROLLBACK, _RECOVERY, _CANTINIT). Either brings back the last
            // committed state and changes no stored value, and the look writes nothing: it looks
            // through a connection that may do them.
            Stmt first = Prepare(impl->db, "SELECT count(*) FROM sqlite_schema");
            int probed = first ? sqlite3_step(first.get()) : sqlite3_extended_errcode(impl->db);
            first.reset();
            if (probed == SQLITE_READONLY_ROLLBACK || probed == SQLITE_READONLY_RECOVERY ||
                probed == SQLITE_READONLY_CANTINIT)
                rc = openDatabase((flags & ~SQLITE_OPEN_READONLY) | SQLITE_OPEN_READWRITE);
        }
        db = impl->db;
        if (rc != SQLITE_OK) {
            op.Fail(StoreErrorKind::Io,
                    std::string("cannot be opened (") + (db ? sqlite3_errmsg(db) : "out of memory") + ")");
            return false;
        }
        return true;
    }

    // What the file holds: its kind, its format, its bookkeeping and its rows.
    bool ReadContents() {
        // What is this file?
        int rc = SQLITE_OK;
        Stmt probe = Prepare(db, "SELECT count(*) FROM sqlite_schema");
        rc = probe ? sqlite3_step(probe.get()) : sqlite3_errcode(db);
        if (rc != SQLITE_ROW) return FailSqlite(rc);
        int64_t schemaObjects = sqlite3_column_int64(probe.get(), 0);
        probe.reset();
        int64_t applicationId = QueryInt(db, "PRAGMA application_id").value_or(0);
        int64_t userVersion = QueryInt(db, "PRAGMA user_version").value_or(0);
        fresh = schemaObjects == 0 && applicationId == 0 && userVersion == 0;
        if (!fresh) {
            if (applicationId != kApplicationId)
                return Fail(StoreErrorKind::NotASave,
                            "is an SQLite database of another program, not a Bridgehead save");
            if (userVersion > kSchemaVersion)
                return Fail(StoreErrorKind::NewerSchema,
                            "was written by a newer version of the game (save format " +
                                std::to_string(userVersion) + "; this game reads up to " +
                                std::to_string(kSchemaVersion) + ")");
            if (userVersion < 1) return Fail(StoreErrorKind::Damaged, "is damaged (no save format recorded)");
            Stmt check = Prepare(db, "PRAGMA quick_check(1)");
            rc = check ? sqlite3_step(check.get()) : sqlite3_errcode(db);
            if (rc != SQLITE_ROW) return FailSqlite(rc);
            std::string verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
            if (verdict != "ok") return Fail(StoreErrorKind::Damaged, "is damaged (" + verdict + ")");
            check.reset();

            int columns = ChecksumColumns(db);
            if (columns < 0)
                return Fail(StoreErrorKind::Damaged, "is damaged (only some of its tables keep checksums)");
            checksums = columns == 1;
            std::optional<int64_t> id, last;
            Stmt meta =
                Prepare(db, checksums ? "SELECT name, value, crc FROM meta" : "SELECT name, value FROM meta");
            if (!meta) return Fail(StoreErrorKind::Damaged, "is damaged (its bookkeeping is missing)");
            while ((rc = sqlite3_step(meta.get())) == SQLITE_ROW) {
                const char* nameText = reinterpret_cast<const char*>(sqlite3_column_text(meta.get(), 0));
                std::string name(nameText ? nameText : "",
                                 static_cast<size_t>(sqlite3_column_bytes(meta.get(), 0)));
                int64_t value = sqlite3_column_int64(meta.get(), 1);
                if (checksums && sqlite3_column_int64(meta.get(), 2) != store::MetaChecksum(name, value))
                    return Fail(StoreErrorKind::Damaged, "is damaged (its bookkeeping " + Quoted(name) +
                                                             " does not match its checksum)");
                if (name == "log id") id = value;
                if (name == "applied") last = value;
            }
            if (rc != SQLITE_DONE) return FailSqlite(rc);
            meta.reset();
            if (!id || !last || *last < 0)
                return Fail(StoreErrorKind::Damaged, "is damaged (its bookkeeping is missing)");
            // Counting on from the top of the range would wrap to numbers the next start refuses.
            if (*last > kMaxApplied || *id < 0)
                return Fail(StoreErrorKind::Damaged,
                            "is damaged (its bookkeeping is out of range: " +
                                (*id < 0 ? "log id " + std::to_string(*id)
                                         : "change number " + std::to_string(*last)) +
                                ")");
            impl->logId = static_cast<uint64_t>(*id);
            applied = static_cast<uint64_t>(*last);

            std::string problem;
            if (!LoadRows(db, checksums, impl->values, rc, problem)) {
                if (!problem.empty()) return Fail(StoreErrorKind::Damaged, problem);
                return FailSqlite(rc);
            }
        }
        return true;
    }

    bool ReadChanges() {
        // Changes the game wrote that the database did not take in before the game stopped.
        if (!fresh) {
            std::string bytes[2];
            for (int i = 0; i < 2; ++i) {
                const std::string& file = i == 0 ? changesPath : changesPath2;
                if (!store::ReadWholeFile(file, bytes[i]))
                    return Fail(StoreErrorKind::Io,
                                "cannot read " + file + " (" + store::SystemFailure(errno) + ")");
            }
            std::string_view views[2] = {bytes[0], bytes[1]};
            store::ChangeRun run = store::DecodeChanges(views, impl->logId, applied);
            if (run.stranded > 0)
                log::Warning(
                    "save " + path + ": " + std::to_string(run.stranded) + " changes in " + changesPath +
                    " come after a gap (a power cut?) and cannot be applied; the save goes on without them");
            for (const auto& c : run.changes) impl->values.insert_or_assign(c.key, c.value);
            replay = std::move(run.changes);
        }
        impl->lastSeq = replay.empty() ? applied : replay.back().seq;
        return true;
    }

    // A game's start: the change log, the write-ahead log, the schema, the replayed changes.
    bool Accept() {
        // Accepted. The change log is opened (made, if need be) before anything is written, so that a
        // start refused for want of it has changed nothing.
        struct stat changesStat {};
        bool hadChanges = ::lstat(changesPath.c_str(), &changesStat) == 0;
        std::string why;
        int changesFd = store::OpenCompanion(changesPath, store::Companion::ExistingOrNew, why);
        if (changesFd < 0) return Fail(StoreErrorKind::Io, "cannot open " + changesPath + " (" + why + ")");
        createdChanges = !hadChanges;
        int rc = SQLITE_OK;
        off_t changesEnd = ::lseek(changesFd, 0, SEEK_END);

        // From here on we write.
        Stmt mode = Prepare(db, "PRAGMA journal_mode=WAL");
        rc = mode ? sqlite3_step(mode.get()) : sqlite3_errcode(db);
        if (rc != SQLITE_ROW) {
            ::close(changesFd);
            return FailSqlite(rc);
        }
        if (std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0))) != "wal") {
            ::close(changesFd);
            return Fail(StoreErrorKind::Io, "cannot keep a write-ahead log next to it");
        }
        mode.reset();
        Exec(db, "PRAGMA synchronous=NORMAL");
        // SQLite's log is emptied at each restart after a complete copy instead of keeping its
        // largest size.
        Exec(db, "PRAGMA journal_size_limit=0");
        sqlite3_wal_autocheckpoint(db, std::max(1, options.checkpointFrames));
        auto failWrite = [&](const std::string& what) {
            ::close(changesFd);
            return Fail(StoreErrorKind::Io, "cannot be written (" + what + ")");
        };
        if (fresh) {
            std::string init = std::string("BEGIN IMMEDIATE; ") + kCreateSchema +
                               "INSERT INTO meta VALUES('log id', 0, " +
                               std::to_string(store::MetaChecksum("log id", 0)) + "), ('applied', 0, " +
                               std::to_string(store::MetaChecksum("applied", 0)) +
                               "); PRAGMA application_id=" + std::to_string(kApplicationId) +
                               "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT;";
            rc = sqlite3_exec(db, init.c_str(), nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) {
                std::string cause = FailureOf(db, rc);
                if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
                return failWrite(cause);
            }
        } else if (!checksums) {
            auto kept = UpgradeToChecksums(db, path, why);
            if (!kept) return failWrite("while adding checksums: " + why);
            log::Warning("save " + path +
                         " now keeps a checksum of every value; the save as it was is kept as " + *kept);
        }
        if (!replay.empty()) {
            Stmt upsert = Prepare(db, kUpsert), setApplied = Prepare(db, kSetApplied);
            if (!upsert || !setApplied) return failWrite(FailureOf(db, sqlite3_errcode(db)));
            if (!ApplyChanges(
                    db, upsert.get(), setApplied.get(), replay,
                    [](const store::Change& c) -> const store::Change& { return c; }, replay.back().seq, why))
                return failWrite(why);
            applied = replay.back().seq;
        }
        // This game's own log id (see ChangeLog.h), on the disk with the rest before its first record.
        std::mt19937_64 random(std::random_device{}() ^ static_cast<uint64_t>(std::time(nullptr)));
        uint64_t logId = random() >> 1;  // a positive SQLite integer
        if (logId == impl->logId) logId ^= 1;
        auto signedId = static_cast<int64_t>(logId);
        std::string setLogId = "UPDATE meta SET value = " + std::to_string(signedId) +
                               ", crc = " + std::to_string(store::MetaChecksum("log id", signedId)) +
                               " WHERE name = 'log id'";
        rc = sqlite3_exec(db, setLogId.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return failWrite(FailureOf(db, rc));
        impl->logId = logId;
        // Everything the database holds goes to the disk before the change log is written over; if a
        // reader keeps that from finishing, the change log is only added to.
        int logFrames = -1, copied = -1;
        int rc2 = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &copied);
        bool onDisk = rc2 == SQLITE_OK && logFrames == copied;
        impl->changeLog.Adopt(changesFd, changesEnd < 0 ? 0 : static_cast<uint64_t>(changesEnd), !onDisk,
                              changesPath2, applied);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        impl->accepted = true;
        impl->group.reserve(16);
        impl->groupChanges.reserve(16);
        impl->applier = std::make_unique<Applier>(db, impl->changeLog, applied, onDisk ? applied : 0,
                                                  options.applyInBackground, path);
        return true;
    }
};

std::optional<Store> Store::Open(const std::string& path, StoreError& error, const StoreOptions& options) {
    error = {};
    OpenSteps o(path, error, options);
    if (!o.CheckFiles() || !o.Lock() || !o.CheckHeader() || !o.OpenDatabase() || !o.ReadContents() ||
        !o.ReadChanges() || (!options.readOnly && !o.Accept())) {
        o.Abandon();
        return std::nullopt;
    }
    o.impl->accepted = true;
    return Store(std::move(o.impl));
}

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Store::Store(Store&&) noexcept = default;
Store& Store::operator=(Store&&) noexcept = default;
Store::~Store() = default;

// ============================== reads and writes ==============================

namespace {

// A read with another kind than the key holds: the default, reported once per key and kind.
void ReportKind(std::string_view key, StoreKind stored, StoreKind asked) {
    std::string once = std::string("store.kind:") + StoreKindName(asked) + ":" + std::string(key);
    log::Once(once, log::Level::Warning,
              "save key " + Quoted(key) + " holds " + (stored == StoreKind::Int ? "an " : "a ") +
                  StoreKindName(stored) + " but was read as " + (asked == StoreKind::Int ? "an " : "a ") +
                  StoreKindName(asked) + "; reading the default instead");
}

template <class T>
T Read(const ValueMap& values, std::string_view key, StoreKind asked) {
    auto it = values.find(key);
    if (it == values.end()) return T{};
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    ReportKind(key, KindOf(it->second), asked);
    return T{};
}

}  // namespace

int32_t Store::GetInt(std::string_view key) const {
    return Read<int32_t>(impl_->values, key, StoreKind::Int);
}
float Store::GetFloat(std::string_view key) const {
    return Read<float>(impl_->values, key, StoreKind::Float);
}
std::string Store::GetString(std::string_view key) const {
    return Read<std::string>(impl_->values, key, StoreKind::Text);
}

bool Store::HasKey(std::string_view key) const { return impl_->values.find(key) != impl_->values.end(); }

std::optional<StoreKind> Store::KindOfKey(std::string_view key) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return std::nullopt;
    return KindOf(it->second);
}

void Store::SetInt(std::string_view key, int32_t value) { Write(key, value); }
void Store::SetString(std::string_view key, std::string_view value) { Write(key, std::string(value)); }
void Store::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        log::Once("store.nan:" + std::string(key), log::Level::Error,
                  "save key " + Quoted(key) + ": refusing to store NaN; it keeps its earlier value");
        return;
    }
    Write(key, value);
}

uint64_t Store::WriteCount() const { return impl_->writes; }

void Store::Write(std::string_view key, StoreValue value) {
    Impl& s = *impl_;
    ++s.writes;
    if (s.options.readOnly) {
        log::Once("store.readonly:" + s.path, log::Level::Error,
                  "save " + s.path + " was opened for reading only");
        return;
    }
    auto it = s.values.find(key);
    if (it != s.values.end()) {
        if (SameValue(it->second, value)) return;
        if (it->second.index() != value.index()) {
            log::Once(std::string("store.rekind:") + std::string(key), log::Level::Warning,
                      "save key " + Quoted(key) + " changes from " + StoreKindName(KindOf(it->second)) +
                          " to " + StoreKindName(KindOf(value)));
        }
    }

    Applier::Node* node = s.applier->NewNode();
    store::Change& change = node->change;
    change.seq = s.lastSeq + 1;
    change.key.assign(key);
    change.value = value;
    s.lastSeq = change.seq;
    if (it != s.values.end())
        it->second = std::move(value);
    else
        s.values.emplace(std::string(key), std::move(value));
    s.group.push_back(node);
    if (s.groupDepth == 0) AppendGroup();
}

void Store::BeginGroup() { ++impl_->groupDepth; }

void Store::EndGroup() {
    if (--impl_->groupDepth == 0) AppendGroup();
}

// The changes made since the last record, as one record and one hand-over.
void Store::AppendGroup() {
    Impl& s = *impl_;
    if (s.group.empty()) return;
    s.groupChanges.clear();
    for (const Applier::Node* n : s.group) s.groupChanges.push_back(&n->change);
    s.record.clear();
    store::EncodeGroup(s.logId, s.groupChanges, s.record);
    if (!s.changeLog.Append(s.record, s.lastSeq, s.applier->Durable())) {
        s.failing = true;
        log::Once("store.append:" + s.path, log::Level::Error,
                  "cannot write " + s.path + kChangesSuffix + " (" + store::SystemFailure(errno) +
                      "); progress from now on may be lost if the game is stopped");
    }
    s.applier->Push(s.group.data(), s.group.size());
    s.group.clear();
}

std::vector<StoreEntry> Store::Entries() const {
    std::vector<StoreEntry> out;
    out.reserve(impl_->values.size());
    for (const auto& [k, v] : impl_->values) out.push_back({k, v});
    std::sort(out.begin(), out.end(), [](const StoreEntry& a, const StoreEntry& b) { return a.key < b.key; });
    return out;
}

size_t Store::Size() const { return impl_->values.size(); }

void Store::Checkpoint() {
    Impl& s = *impl_;
    if (!s.applier) return;
    s.applier->Flush();
    // Nothing is left that the database does not hold on the disk: the change log gives back its
    // room (the file not being written is emptied by the background thread).
    if (s.applier->Durable() == s.lastSeq) s.changeLog.Truncate();
}

const std::string& Store::Path() const { return impl_->path; }
bool Store::WritesFailing() const { return impl_->failing || (impl_->applier && impl_->applier->Failing()); }

// ============================== default path and reset ==============================

std::optional<std::string> DefaultSavePath(bool create, std::string& error) {
    const std::optional<std::filesystem::path> folder = UserFolder("XDG_DATA_HOME", ".local/share");
    if (!folder) {
        error = "no place for the save: neither XDG_DATA_HOME nor HOME is set (use --save FILE)";
        return std::nullopt;
    }
    const std::filesystem::path& dir = *folder;
    if (create) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            error = "cannot make the save folder " + dir.string() + " (" + ec.message() + ")";
            return std::nullopt;
        }
    }
    return (dir / "save.db").string();
}

std::optional<std::string> MoveSaveAside(const std::string& path, StoreError& error) {
    namespace fs = std::filesystem;
    error = {};
    std::error_code ec;
    // The logs go first (see below); the database last.
    const std::string suffixes[] = {kChangesSuffix, kChangesSuffix2, "-wal", "-shm"};
    bool hasDb = fs::exists(path, ec);
    bool hasAny = hasDb;
    for (const auto& sfx : suffixes) hasAny = hasAny || fs::exists(path + sfx, ec);
    if (!hasAny) {
        error = {StoreErrorKind::Missing, path + ": no such save file"};
        return std::nullopt;
    }
    if (hasDb && !fs::is_regular_file(path, ec)) {
        error = {StoreErrorKind::Io, path + ": is not a file"};
        return std::nullopt;
    }
    int fd = -1;
    if (hasDb) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error = {StoreErrorKind::Io, path + ": cannot be opened (" + std::strerror(errno) + ")"};
            return std::nullopt;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int e = errno;
            ::close(fd);
            error = {
                e == EWOULDBLOCK ? StoreErrorKind::InUse : StoreErrorKind::Io,
                path + (e == EWOULDBLOCK ? ": is in use by a running game (quit it first)"
                                         : std::string(": cannot be locked (") + std::strerror(e) + ")")};
            return std::nullopt;
        }
    }
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string target;
    for (int n = 1;; ++n) {
        target = path + "." + stamp + (n > 1 ? "-" + std::to_string(n) : "");
        bool taken = fs::exists(target, ec);
        for (const auto& sfx : suffixes) taken = taken || fs::exists(target + sfx, ec);
        if (!taken) break;
    }
    // The logs go first: a log left behind without its database would be replayed into the next
    // new save, while a database briefly without its log only misses writes about to move anyway.
    std::vector<std::string> moved;
    auto undo = [&] {
        for (const auto& sfx : moved) ::rename((target + sfx).c_str(), (path + sfx).c_str());
    };
    for (const auto& sfx : suffixes) {
        if (!fs::exists(path + sfx, ec)) continue;
        if (::rename((path + sfx).c_str(), (target + sfx).c_str()) != 0) {
            int e = errno;
            undo();
            if (fd >= 0) ::close(fd);
            error = {StoreErrorKind::Io, path + sfx + ": cannot be moved (" + std::strerror(e) + ")"};
            return std::nullopt;
        }
        moved.push_back(sfx);
    }
    if (hasDb && ::rename(path.c_str(), target.c_str()) != 0) {
        int e = errno;
        undo();
        ::close(fd);
        error = {StoreErrorKind::Io, path + ": cannot be moved (" + std::strerror(e) + ")"};
        return std::nullopt;
    }
    if (fd >= 0) ::close(fd);
    return target;
}

}  // namespace bh
