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
// - Every Open validates the whole file before anything is written to it, and the connection is
//   told not to checkpoint on close until the file was accepted, so a refused file stays as it was.

#include "platform/store/Store.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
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
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/store/ChangeLog.h"
#include "platform/store/TextForms.h"

namespace bh {

// ============================== the file's schema ==============================

namespace {

constexpr int32_t kApplicationId = 0x42484431;  // "BHD1": marks the file as a Bridgehead save
constexpr int kSchemaVersion = 1;
constexpr const char* kChangesSuffix = "-changes";
constexpr const char* kCreateSchema =
    "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL) WITHOUT "
    "ROWID;"
    "CREATE TABLE meta(name TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;";
constexpr const char* kUpsert =
    "INSERT INTO entries(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kSetApplied = "UPDATE meta SET value = ?1 WHERE name = 'applied'";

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
}

// Writes the changes of `items` and the last one's number in one transaction.
template <class Items, class ChangeOf>
bool ApplyChanges(sqlite3* db, sqlite3_stmt* upsert, sqlite3_stmt* setApplied, const Items& items,
                  ChangeOf changeOf) {
    if (items.empty()) return true;
    if (!Exec(db, "BEGIN IMMEDIATE")) return false;
    for (const auto& item : items) {
        Bind(upsert, changeOf(item));
        int rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        if (rc != SQLITE_DONE) {
            Exec(db, "ROLLBACK");
            return false;
        }
    }
    sqlite3_bind_int64(setApplied, 1, static_cast<int64_t>(changeOf(items.back()).seq));
    int rc = sqlite3_step(setApplied);
    sqlite3_reset(setApplied);
    if (rc != SQLITE_DONE || !Exec(db, "COMMIT")) {
        Exec(db, "ROLLBACK");
        return false;
    }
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
        if (!localSpare_) return new Node;
        Node* n = localSpare_;
        localSpare_ = n->next;
        return n;
    }

    // Hands over a change that is already in the change log.
    void Push(Node* n) {
        appended_.store(n->change.seq, std::memory_order_release);
        n->next = pending_.load(std::memory_order_relaxed);
        while (!pending_.compare_exchange_weak(n->next, n, std::memory_order_seq_cst)) {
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
    std::vector<Node*> TakeAll() {
        std::vector<Node*> batch;
        batch.swap(retry_);
        size_t first = batch.size();
        for (Node* n = pending_.exchange(nullptr, std::memory_order_acquire); n; n = n->next)
            batch.push_back(n);
        std::reverse(batch.begin() + static_cast<std::ptrdiff_t>(first), batch.end());
        return batch;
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

    bool Apply(const std::vector<Node*>& batch) {
        return ApplyChanges(db_, upsert_.get(), setApplied_.get(), batch,
                            [](const Node* n) -> const store::Change& { return n->change; });
    }

    void Run() {
        // The copying must not take processor time from the game's thread.
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
        Clock::time_point lastCopy{}, lastSync{};
        for (;;) {
            bool stopping = stop_.load();
            uint64_t ticket = flushWanted_.load();
            bool flushing = stopping || ticket != flushDone_.load();

            std::vector<Node*> batch;
            if (background_ || flushing) batch = TakeAll();
            if (!batch.empty()) {
                if (Apply(batch)) {
                    applied_.store(batch.back()->change.seq, std::memory_order_release);
                    Recycle(batch);
                } else {
                    failing_.store(true, std::memory_order_release);
                    log::Once("store.apply:" + path_, log::Level::Error,
                              "cannot write the save " + path_ + " (" + sqlite3_errmsg(db_) +
                                  "); changes wait in " + path_ + kChangesSuffix + " and are tried again");
                    retry_ = std::move(batch);
                    if (stopping) break;  // the next Open replays the change log
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    continue;
                }
            }

            auto now = Clock::now();
            uint64_t applied = applied_.load();
            if (applied > durable_.load() && (flushing || now >= lastCopy + kHousekeeping)) {
                int logFrames = -1, copied = -1;
                int mode = flushing ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE;
                int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, mode, &logFrames, &copied);
                if (rc == SQLITE_OK && logFrames == copied)
                    durable_.store(applied, std::memory_order_release);
                lastCopy = now;
            }
            uint64_t appended = appended_.load(std::memory_order_acquire);
            if (appended > synced_ && (flushing || now >= lastSync + kHousekeeping)) {
                if (changeLog_.Sync()) synced_ = appended;
                lastSync = now;
            }
            if (ticket != flushDone_.load()) {
                std::lock_guard lock(doneMutex_);
                flushDone_.store(ticket);
                doneCv_.notify_all();
            }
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
    Node* localSpare_ = nullptr;  // the game's thread only
    std::vector<Node*> retry_;    // the applier's thread only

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

    ~Impl() {
        bool clean = false;
        if (applier) {
            applier->Stop();  // applies the rest and copies the log into the file
            clean = applier->Clean() && !failing;
            applier.reset();
        }
        if (db) sqlite3_close_v2(db);
        // Everything is in the database: the change log has nothing left to give.
        if (clean && accepted && !options.readOnly) ::unlink((path + kChangesSuffix).c_str());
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
        return Fail(StoreErrorKind::Io, std::string("cannot be read (") + sqlite3_errmsg(db) + ")");
    }
};

// The first 16 bytes of every SQLite database.
constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

bool NonEmptyFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Reads the rows into `values`; false (with `problem`) when a row does not hold together.
bool LoadRows(sqlite3* db, ValueMap& values, int& rc, std::string& problem) {
    Stmt rows = Prepare(db, "SELECT key, kind, value FROM entries");
    if (!rows) {
        problem = std::string("is damaged (") + sqlite3_errmsg(db) + ")";
        rc = SQLITE_OK;
        return false;
    }
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        sqlite3_stmt* r = rows.get();
        // Types first: reading a column converts it.
        bool typed = sqlite3_column_type(r, 0) == SQLITE_TEXT && sqlite3_column_type(r, 1) == SQLITE_INTEGER;
        int type = sqlite3_column_type(r, 2);
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(r, 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(r, 0)));
        int64_t kind = sqlite3_column_int64(r, 1);
        StoreValue value;
        bool ok = false;
        if (!typed) {
            ok = false;
        } else if (kind == static_cast<int>(StoreKind::Int) && type == SQLITE_INTEGER) {
            int64_t v = sqlite3_column_int64(r, 2);
            ok = v >= INT32_MIN && v <= INT32_MAX;
            value = static_cast<int32_t>(v);
        } else if (kind == static_cast<int>(StoreKind::Float) &&
                   (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            double d = sqlite3_column_double(r, 2);
            ok = !(std::isfinite(d) && std::fabs(d) > 3.4028234663852886e38);
            value = static_cast<float>(d);
        } else if (kind == static_cast<int>(StoreKind::Text) && type == SQLITE_TEXT) {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(r, 2));
            value = std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(r, 2)));
            ok = true;
        }
        if (!ok) {
            problem = "is damaged (key " + Quoted(key) + " holds a bad value)";
            rc = SQLITE_OK;
            return false;
        }
        values.emplace(std::move(key), std::move(value));
    }
    return rc == SQLITE_DONE;
}

}  // namespace

std::optional<Store> Store::Open(const std::string& path, StoreError& error, const StoreOptions& options) {
    error = {};
    Opener op{path, error};
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->options = options;
    const std::string changesPath = path + kChangesSuffix;

    struct stat st {};
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        op.Fail(StoreErrorKind::Io, "is not a file");
        return std::nullopt;
    }
    if (!exists && errno != ENOENT) {
        op.Fail(StoreErrorKind::Io, std::string("cannot be read (") + std::strerror(errno) + ")");
        return std::nullopt;
    }
    if (!exists && options.readOnly) {
        op.Fail(StoreErrorKind::Missing, "no such save file");
        return std::nullopt;
    }

    // One running game per save: an advisory lock on the file itself, taken without waiting.
    bool created = false;
    auto removeCreated = [&] {
        if (created) ::unlink(path.c_str());
    };
    if (!options.readOnly) {
        impl->lockFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (impl->lockFd < 0) {
            op.Fail(StoreErrorKind::Io, std::string(exists ? "cannot be opened (" : "cannot be created (") +
                                            std::strerror(errno) + ")");
            return std::nullopt;
        }
        created = !exists;
        if (::flock(impl->lockFd, LOCK_EX | LOCK_NB) != 0) {
            int e = errno;
            removeCreated();
            if (e == EWOULDBLOCK)
                op.Fail(StoreErrorKind::InUse, "is in use by another running game (quit it first)");
            else
                op.Fail(StoreErrorKind::Io, std::string("cannot be locked (") + std::strerror(e) + ")");
            return std::nullopt;
        }
    }

    // Refuse what is not a database before SQLite sees it: its first write would be to the header.
    {
        char head[16] = {};
        int fd = impl->lockFd >= 0 ? impl->lockFd : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            op.Fail(StoreErrorKind::Io, std::string("cannot be read (") + std::strerror(errno) + ")");
            return std::nullopt;
        }
        ssize_t got = ::pread(fd, head, sizeof head, 0);
        int readErrno = errno;
        if (fd != impl->lockFd) ::close(fd);
        if (got < 0) {
            op.Fail(StoreErrorKind::Io, std::string("cannot be read (") + std::strerror(readErrno) + ")");
            return std::nullopt;
        }
        if (got > 0 && (got < 16 || std::memcmp(head, kMagic, 16) != 0)) {
            op.Fail(StoreErrorKind::NotASave, "is not a Bridgehead save (not an SQLite database)");
            return std::nullopt;
        }
        // Logs without their database would be replayed into the new one: refuse them.
        if (got == 0) {
            for (const std::string& leftover : {path + "-wal", changesPath}) {
                if (!NonEmptyFile(leftover)) continue;
                removeCreated();
                op.Fail(StoreErrorKind::Damaged, "is empty but " + leftover + " holds a leftover log");
                return std::nullopt;
            }
        }
    }

    int flags = (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &impl->db, flags, nullptr);
    sqlite3* db = impl->db;
    if (rc != SQLITE_OK) {
        op.Fail(StoreErrorKind::Io,
                std::string("cannot be opened (") + (db ? sqlite3_errmsg(db) : "out of memory") + ")");
        removeCreated();
        return std::nullopt;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_handler(db, BusyHandler, nullptr);
    // Until the file is accepted, closing must not copy a log into it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);

    auto fail = [&](StoreErrorKind kind, const std::string& problem) {
        op.Fail(kind, problem);
        impl.reset();  // closes without touching the file
        removeCreated();
        return std::nullopt;
    };
    auto failSqlite = [&](int code) {
        op.FailSqlite(db, code);
        impl.reset();
        removeCreated();
        return std::nullopt;
    };

    // What is this file?
    Stmt probe = Prepare(db, "SELECT count(*) FROM sqlite_schema");
    rc = probe ? sqlite3_step(probe.get()) : sqlite3_errcode(db);
    if (rc != SQLITE_ROW) return failSqlite(rc);
    int64_t schemaObjects = sqlite3_column_int64(probe.get(), 0);
    probe.reset();
    int64_t applicationId = QueryInt(db, "PRAGMA application_id").value_or(0);
    int64_t userVersion = QueryInt(db, "PRAGMA user_version").value_or(0);
    bool fresh = schemaObjects == 0 && applicationId == 0 && userVersion == 0;
    uint64_t applied = 0;
    if (!fresh) {
        if (applicationId != kApplicationId)
            return fail(StoreErrorKind::NotASave,
                        "is an SQLite database of another program, not a Bridgehead save");
        if (userVersion > kSchemaVersion)
            return fail(StoreErrorKind::NewerSchema,
                        "was written by a newer version of the game (save format " +
                            std::to_string(userVersion) + "; this game reads up to " +
                            std::to_string(kSchemaVersion) + ")");
        if (userVersion < 1) return fail(StoreErrorKind::Damaged, "is damaged (no save format recorded)");
        Stmt check = Prepare(db, "PRAGMA quick_check(1)");
        rc = check ? sqlite3_step(check.get()) : sqlite3_errcode(db);
        if (rc != SQLITE_ROW) return failSqlite(rc);
        std::string verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (verdict != "ok") return fail(StoreErrorKind::Damaged, "is damaged (" + verdict + ")");
        check.reset();

        auto id = QueryInt(db, "SELECT value FROM meta WHERE name = 'log id'");
        auto last = QueryInt(db, "SELECT value FROM meta WHERE name = 'applied'");
        if (!id || !last || *last < 0)
            return fail(StoreErrorKind::Damaged, "is damaged (its bookkeeping is missing)");
        impl->logId = static_cast<uint64_t>(*id);
        applied = static_cast<uint64_t>(*last);

        std::string problem;
        if (!LoadRows(db, impl->values, rc, problem)) {
            if (!problem.empty()) return fail(StoreErrorKind::Damaged, problem);
            return failSqlite(rc);
        }
    }

    // Changes the game wrote that the database did not take in before the game stopped.
    std::vector<store::Change> replay;
    if (!fresh) {
        std::string bytes;
        if (!store::ReadWholeFile(changesPath, bytes))
            return fail(StoreErrorKind::Io, "cannot read " + changesPath + " (" + std::strerror(errno) + ")");
        store::ChangeRun run = store::DecodeChanges(bytes, impl->logId, applied);
        if (run.stranded > 0)
            log::Warning(
                "save " + path + ": " + std::to_string(run.stranded) + " changes in " + changesPath +
                " come after a gap (a power cut?) and cannot be applied; the save goes on without them");
        for (const auto& c : run.changes) impl->values.insert_or_assign(c.key, c.value);
        replay = std::move(run.changes);
    }
    impl->lastSeq = replay.empty() ? applied : replay.back().seq;

    if (options.readOnly) {
        impl->accepted = true;
        return Store(std::move(impl));
    }

    // Accepted: from here on we write.
    Stmt mode = Prepare(db, "PRAGMA journal_mode=WAL");
    rc = mode ? sqlite3_step(mode.get()) : sqlite3_errcode(db);
    if (rc != SQLITE_ROW) return failSqlite(rc);
    if (std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0))) != "wal")
        return fail(StoreErrorKind::Io, "cannot keep a write-ahead log next to it");
    mode.reset();
    Exec(db, "PRAGMA synchronous=NORMAL");
    sqlite3_wal_autocheckpoint(db, std::max(1, options.checkpointFrames));
    if (fresh) {
        std::string init = std::string("BEGIN IMMEDIATE; ") + kCreateSchema +
                           "INSERT INTO meta VALUES('log id', 0), ('applied', 0); PRAGMA application_id=" +
                           std::to_string(kApplicationId) +
                           "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT;";
        if (!Exec(db, init.c_str())) {
            std::string why = sqlite3_errmsg(db);
            Exec(db, "ROLLBACK");
            return fail(StoreErrorKind::Io, "cannot be written (" + why + ")");
        }
    }
    if (!replay.empty()) {
        Stmt upsert = Prepare(db, kUpsert), setApplied = Prepare(db, kSetApplied);
        if (!upsert || !setApplied ||
            !ApplyChanges(db, upsert.get(), setApplied.get(), replay,
                          [](const store::Change& c) -> const store::Change& { return c; }))
            return fail(StoreErrorKind::Io, std::string("cannot be written (") + sqlite3_errmsg(db) + ")");
        applied = replay.back().seq;
    }
    // This game's own log id (see ChangeLog.h), on the disk with the rest before its first record.
    std::mt19937_64 random(std::random_device{}() ^ static_cast<uint64_t>(std::time(nullptr)));
    uint64_t logId = random() >> 1;  // a positive SQLite integer
    if (logId == impl->logId) logId ^= 1;
    std::string setLogId = "UPDATE meta SET value = " + std::to_string(logId) + " WHERE name = 'log id'";
    if (!Exec(db, setLogId.c_str()))
        return fail(StoreErrorKind::Io, std::string("cannot be written (") + sqlite3_errmsg(db) + ")");
    impl->logId = logId;
    // Everything the database holds goes to the disk before the change log is written over; if a
    // reader keeps that from finishing, the change log is only added to.
    int logFrames = -1, copied = -1;
    int rc2 = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &copied);
    bool onDisk = rc2 == SQLITE_OK && logFrames == copied;
    std::string why;
    if (!impl->changeLog.Open(changesPath, !onDisk, why))
        return fail(StoreErrorKind::Io, "cannot create " + changesPath + " (" + why + ")");
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    impl->accepted = true;
    impl->applier = std::make_unique<Applier>(db, impl->changeLog, applied, onDisk ? applied : 0,
                                              options.applyInBackground, path);
    return Store(std::move(impl));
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

void Store::Write(std::string_view key, StoreValue value) {
    Impl& s = *impl_;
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
    // Everything before this change is on the disk in the database: the change log starts over.
    if (s.changeLog.Offset() > 0 && s.applier->Durable() == s.lastSeq) s.changeLog.Rewind();
    s.record.clear();
    store::EncodeChange(s.logId, change, s.record);
    if (!s.changeLog.Append(s.record)) {
        s.failing = true;
        log::Once("store.append:" + s.path, log::Level::Error,
                  "cannot write " + s.path + kChangesSuffix + " (" + std::strerror(errno) +
                      "); progress from now on may be lost if the game is stopped");
    }
    s.lastSeq = change.seq;
    if (it != s.values.end())
        it->second = std::move(value);
    else
        s.values.emplace(std::string(key), std::move(value));
    s.applier->Push(node);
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
    if (impl_->applier) impl_->applier->Flush();
}

const std::string& Store::Path() const { return impl_->path; }
bool Store::WritesFailing() const { return impl_->failing || (impl_->applier && impl_->applier->Failing()); }

// ============================== default path and reset ==============================

std::optional<std::string> DefaultSavePath(bool create, std::string& error) {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !home[0]) {
            const passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        if (!home || !home[0]) {
            error = "no place for the save: neither XDG_DATA_HOME nor HOME is set (use --save FILE)";
            return std::nullopt;
        }
        base = std::filesystem::path(home) / ".local" / "share";
    }
    std::filesystem::path dir = base / "bridgehead";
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
    const std::string suffixes[] = {kChangesSuffix, "-wal", "-shm"};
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
