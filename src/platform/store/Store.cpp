// The store over SQLite.
//
// Sections: the file's schema | connection helpers | background checkpoint | opening | reads and
// writes | default path and reset
//
// Why it is built this way
// - WAL with synchronous=NORMAL: a commit appends to the log with write(2) and does not wait for
//   the disk, so it costs a few microseconds and survives the process being killed at any moment.
// - SQLite's automatic checkpoint runs inside the commit that crosses the threshold and waits for
//   two disk flushes (over 10 ms here). We switch it off (our WAL hook replaces it) and run PASSIVE
//   checkpoints from a second connection on a background thread, which never takes the writer
//   lock. The next commit after a complete checkpoint starts the log afresh (SQLite's choice).
// - SQLite 3.7.0 to 3.51.2 can corrupt a database when a checkpoint starts right after a complete
//   checkpoint while another connection restarts the log (the "WAL-reset bug"). The background
//   thread therefore starts a checkpoint only after a commit it has not yet seen: by then the log
//   holds frames not yet copied, and no connection restarts a log that is not fully copied.
// - Every Open validates the whole file before anything is written to it, and the connection is
//   told not to checkpoint on close until the file was accepted, so a refused file stays as it was.

#include "platform/store/Store.h"

#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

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
#include <thread>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/store/TextForms.h"

namespace bh {

// ============================== the file's schema ==============================

namespace {

constexpr int32_t kApplicationId = 0x42484431;  // "BHD1": marks the file as a Bridgehead save
constexpr int kSchemaVersion = 1;
constexpr const char* kCreateSchema =
    "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL) WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO entries(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";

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

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Only other programs (a `save dump` or an sqlite3 shell) ever hold the locks we wait for, and
// only for moments; the background checkpoint never takes the writer lock. Yield first, then
// sleep in short steps, and give up after about a second rather than hang the game.
int BusyHandler(void*, int count) {
    if (count < 20) {
        std::this_thread::yield();
        return 1;
    }
    if (count > 20 + 5000) return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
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
    if (auto* f = std::get_if<float>(&a)) return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
    return a == b;
}

struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// ============================== background checkpoint ==============================

class Checkpointer {
public:
    Checkpointer(sqlite3* db, int frames) : db_(db), frames_(std::max(1, frames)) {
        thread_ = std::thread([this] { Run(); });
    }
    ~Checkpointer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        cv_.notify_one();
        thread_.join();
        sqlite3_close_v2(db_);
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // Main thread, after every commit (from the WAL hook): must stay cheap.
    void OnCommit(int framesInLog) {
        commits_.fetch_add(1, std::memory_order_release);
        if (framesInLog >= frames_ && !wakePending_.exchange(true, std::memory_order_acq_rel)) {
            {
                std::lock_guard lock(mutex_);
                wake_ = true;
            }
            cv_.notify_one();
        }
    }

    // Keeps the background thread out of the log while the caller checkpoints on its own
    // connection; afterwards the background waits for a new commit (see the file's header).
    template <class Fn>
    void Exclusive(Fn&& fn) {
        std::lock_guard run(runMutex_);
        fn();
        seenCommits_ = commits_.load(std::memory_order_acquire);
    }

private:
    void Run() {
        // The copy must never take the main thread's processor: on an idle-class thread it runs
        // only where a processor has nothing else to do.
        sched_param idle{};
        if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle) != 0)
            setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                cv_.wait(lock, [&] { return wake_ || stop_; });
                if (stop_) return;
                wake_ = false;
            }
            // Cleared before the copy so that commits during it wake us again.
            wakePending_.store(false, std::memory_order_release);
            // Back-to-back copies under a stream of writes would flush the disk without pause.
            {
                std::unique_lock lock(mutex_);
                if (cv_.wait_until(lock, lastEnd_ + std::chrono::milliseconds(20), [&] { return stop_; })) return;
            }
            std::lock_guard run(runMutex_);
            uint64_t commits = commits_.load(std::memory_order_acquire);
            if (commits == seenCommits_) continue;
            int logFrames = 0, copied = 0;
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
            seenCommits_ = commits_.load(std::memory_order_acquire);
            lastEnd_ = std::chrono::steady_clock::now();
            // A copy cut short by a reader is taken up again by the next wake.
        }
    }

    sqlite3* db_;
    const int frames_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool wake_ = false;
    bool stop_ = false;
    std::atomic<bool> wakePending_{false};
    std::atomic<uint64_t> commits_{0};
    std::mutex runMutex_;
    uint64_t seenCommits_ = 0;  // under runMutex_
    std::chrono::steady_clock::time_point lastEnd_{};
};

int WalHook(void* checkpointer, sqlite3*, const char*, int frames) {
    static_cast<Checkpointer*>(checkpointer)->OnCommit(frames);
    return SQLITE_OK;
}

}  // namespace

const char* StoreKindName(StoreKind kind) {
    switch (kind) {
        case StoreKind::Int: return "int";
        case StoreKind::Float: return "float";
        case StoreKind::Text: return "text";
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
    Stmt upsert;
    std::unique_ptr<Checkpointer> checkpointer;
    std::unordered_map<std::string, StoreValue, KeyHash, std::equal_to<>> values;
    bool failing = false;
    bool accepted = false;  // a refused file is closed without a checkpoint

    ~Impl() {
        upsert.reset();
        if (db) sqlite3_wal_hook(db, nullptr, nullptr);
        checkpointer.reset();
        if (db) {
            if (accepted && !options.readOnly)
                sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            sqlite3_close_v2(db);
        }
        // Only now: closing any descriptor of the file drops SQLite's own locks on it.
        if (lockFd >= 0) close(lockFd);
    }

    bool Persist(std::string_view key, const StoreValue& value) {
        sqlite3_stmt* s = upsert.get();
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(s, 2, static_cast<int>(value.index()));
        switch (KindOf(value)) {
            case StoreKind::Int: sqlite3_bind_int(s, 3, std::get<int32_t>(value)); break;
            case StoreKind::Float: sqlite3_bind_double(s, 3, std::get<float>(value)); break;
            case StoreKind::Text: {
                const std::string& t = std::get<std::string>(value);
                sqlite3_bind_text(s, 3, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
                break;
            }
        }
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc == SQLITE_DONE) return true;
        failing = true;
        log::Once("store.write:" + path + ":" + std::to_string(rc), log::Level::Error,
                  "cannot write the save " + path + ": " + sqlite3_errstr(rc) +
                      "; progress from now on is kept only until the game quits");
        return false;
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

}  // namespace

std::optional<Store> Store::Open(const std::string& path, StoreError& error, const StoreOptions& options) {
    error = {};
    Opener op{path, error};
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->options = options;

    struct stat st{};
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
        ssize_t got = 0;
        int fd = impl->lockFd >= 0 ? impl->lockFd : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            op.Fail(StoreErrorKind::Io, std::string("cannot be read (") + std::strerror(errno) + ")");
            return std::nullopt;
        }
        got = ::pread(fd, head, sizeof head, 0);
        if (fd != impl->lockFd) ::close(fd);
        if (got < 0) {
            op.Fail(StoreErrorKind::Io, std::string("cannot be read (") + std::strerror(errno) + ")");
            return std::nullopt;
        }
        if (got > 0 && (got < 16 || std::memcmp(head, kMagic, 16) != 0)) {
            op.Fail(StoreErrorKind::NotASave, "is not a Bridgehead save (not an SQLite database)");
            return std::nullopt;
        }
        if (got == 0) {
            // A log without its database would be replayed into the new one: refuse it.
            struct stat walSt{};
            if (::stat((path + "-wal").c_str(), &walSt) == 0 && walSt.st_size > 0) {
                removeCreated();
                op.Fail(StoreErrorKind::Damaged, "is empty but " + path + "-wal holds a leftover log");
                return std::nullopt;
            }
        }
    }

    int flags = (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &impl->db, flags, nullptr);
    sqlite3* db = impl->db;
    if (rc != SQLITE_OK) {
        op.Fail(StoreErrorKind::Io, std::string("cannot be opened (") + (db ? sqlite3_errmsg(db) : "out of memory") + ")");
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
    if (!fresh) {
        if (applicationId != kApplicationId)
            return fail(StoreErrorKind::NotASave, "is an SQLite database of another program, not a Bridgehead save");
        if (userVersion > kSchemaVersion)
            return fail(StoreErrorKind::NewerSchema, "was written by a newer version of the game (save format " +
                                                         std::to_string(userVersion) + "; this game reads up to " +
                                                         std::to_string(kSchemaVersion) + ")");
        if (userVersion < 1) return fail(StoreErrorKind::Damaged, "is damaged (no save format recorded)");
        Stmt check = Prepare(db, "PRAGMA quick_check(1)");
        rc = check ? sqlite3_step(check.get()) : sqlite3_errcode(db);
        if (rc != SQLITE_ROW) return failSqlite(rc);
        std::string verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (verdict != "ok") return fail(StoreErrorKind::Damaged, "is damaged (" + verdict + ")");
        check.reset();

        Stmt rows = Prepare(db, "SELECT key, kind, value FROM entries");
        if (!rows) return fail(StoreErrorKind::Damaged, std::string("is damaged (") + sqlite3_errmsg(db) + ")");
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
            } else if (kind == static_cast<int>(StoreKind::Float) && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
                double d = sqlite3_column_double(r, 2);
                ok = !(std::isfinite(d) && std::fabs(d) > 3.4028234663852886e38);
                value = static_cast<float>(d);
            } else if (kind == static_cast<int>(StoreKind::Text) && type == SQLITE_TEXT) {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(r, 2));
                value = std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(r, 2)));
                ok = true;
            }
            if (!ok) return fail(StoreErrorKind::Damaged, "is damaged (key " + Quoted(key) + " holds a bad value)");
            impl->values.emplace(std::move(key), std::move(value));
        }
        if (rc != SQLITE_DONE) return failSqlite(rc);
    }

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
    if (fresh) {
        std::string init = std::string("BEGIN IMMEDIATE; ") + kCreateSchema + "; PRAGMA application_id=" +
                           std::to_string(kApplicationId) + "; PRAGMA user_version=" + std::to_string(kSchemaVersion) +
                           "; COMMIT;";
        if (!Exec(db, init.c_str())) {
            std::string why = sqlite3_errmsg(db);
            Exec(db, "ROLLBACK");
            return fail(StoreErrorKind::Io, "cannot be written (" + why + ")");
        }
    }
    impl->upsert = Prepare(db, kUpsert);
    if (!impl->upsert) return fail(StoreErrorKind::Damaged, std::string("is damaged (") + sqlite3_errmsg(db) + ")");
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    impl->accepted = true;

    // The background copy's own connection; without one the log is copied at Checkpoint() and at close.
    sqlite3* copier = nullptr;
    if (sqlite3_open_v2(path.c_str(), &copier, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
        Exec(copier, "PRAGMA synchronous=NORMAL") &&
        QueryInt(copier, "SELECT count(*) FROM sqlite_schema").has_value()) {
        sqlite3_busy_handler(copier, BusyHandler, nullptr);
        sqlite3_db_config(copier, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        impl->checkpointer = std::make_unique<Checkpointer>(copier, options.checkpointFrames);
        sqlite3_wal_hook(db, WalHook, impl->checkpointer.get());
    } else {
        sqlite3_close_v2(copier);
        sqlite3_wal_autocheckpoint(db, 0);
        log::Warning("save " + path + ": no background checkpoint; the log is copied only at pauses and at quit");
    }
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
T Read(const std::unordered_map<std::string, StoreValue, KeyHash, std::equal_to<>>& values, std::string_view key,
       StoreKind asked) {
    auto it = values.find(key);
    if (it == values.end()) return T{};
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    ReportKind(key, KindOf(it->second), asked);
    return T{};
}

}  // namespace

int32_t Store::GetInt(std::string_view key) const { return Read<int32_t>(impl_->values, key, StoreKind::Int); }
float Store::GetFloat(std::string_view key) const { return Read<float>(impl_->values, key, StoreKind::Float); }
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
        log::Once("store.readonly:" + s.path, log::Level::Error, "save " + s.path + " was opened for reading only");
        return;
    }
    auto it = s.values.find(key);
    if (it != s.values.end()) {
        // A failed write may have left the disk behind memory, so after one every write goes out.
        if (!s.failing && SameValue(it->second, value)) return;
        if (it->second.index() != value.index()) {
            log::Once(std::string("store.rekind:") + std::string(key), log::Level::Warning,
                      "save key " + Quoted(key) + " changes from " + StoreKindName(KindOf(it->second)) + " to " +
                          StoreKindName(KindOf(value)));
        }
    }
    s.Persist(key, value);
    if (it != s.values.end())
        it->second = std::move(value);
    else
        s.values.emplace(std::string(key), std::move(value));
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
    if (s.options.readOnly || !s.db) return;
    auto run = [&] { sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr); };
    if (s.checkpointer)
        s.checkpointer->Exclusive(run);
    else
        run();
}

const std::string& Store::Path() const { return impl_->path; }
bool Store::WritesFailing() const { return impl_->failing; }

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
    const std::string suffixes[] = {"-wal", "-shm"};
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
            error = {e == EWOULDBLOCK ? StoreErrorKind::InUse : StoreErrorKind::Io,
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
