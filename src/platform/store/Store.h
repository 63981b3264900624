#pragma once
// The saved-state store: the game's whole progress as a flat map of text keys to 32-bit ints,
// 32-bit floats and texts, kept in one SQLite database file (with a change log beside it).
//
// Contract
// - Keys are compared exactly (bytes, case-sensitive). Each key holds one kind of value.
// - Reading an absent key gives 0, 0.0f or the empty text; HasKey tells absent from a stored
//   default. Reading a key with another kind than it holds gives that kind's default and is
//   reported once in the log (per key and kind).
// - A write replaces any earlier value, of any kind (a change of kind is reported once). When a
//   Set returns, the change is in the save's change log ("<save>-changes") and survives the game
//   being killed right after; it is not yet on the disk. A background thread applies it to the
//   SQLite database (WAL, synchronous=NORMAL) and, about once a second while the game writes,
//   flushes both files, so a power cut or an operating-system crash loses about the last second or
//   two of progress, never the file itself.
// - Reads come from memory. A write costs one pwrite(2) and never waits for the disk or for the
//   background thread (see Store.cpp for why SQLite itself cannot promise that).
// - One running game per file: a second Open of a file in use fails at once with a clear error.
// - NaN is not stored: SetFloat(NaN) keeps the earlier value and is reported once.
// - When a write cannot reach the disk (disk full, I/O error), the value is still kept in memory
//   for the rest of the run, the failure is logged once with its cause ("the disk is full"), and
//   WritesFailing() turns true.
// - Every row of the file keeps a checksum of its key, kind and value, checked by every Open: a
//   save whose rows do not match is refused (Damaged), naming the first bad key, and left as it
//   was. So is bookkeeping out of its range. A save of this format from before the checksums is
//   copied to "<save>.before-checksums" and upgraded once, by the first Open that may write.
// - The save and its companions are used where they are: a path or companion that is a symbolic
//   link is refused. An Open that may write checks first that it can write the save's folder and
//   its change log, so a refused Open has written nothing.
//
// Single-threaded like the rest of the game: call it from the main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Scene.h"

namespace bh {

enum class StoreKind : uint8_t { Int = 0, Float = 1, Text = 2 };
// "int", "float", "text": the words the save command and the log use.
const char* StoreKindName(StoreKind kind);
std::optional<StoreKind> StoreKindFromName(std::string_view name);

// Index order matches StoreKind.
using StoreValue = std::variant<int32_t, float, std::string>;
inline StoreKind KindOf(const StoreValue& v) { return static_cast<StoreKind>(v.index()); }

struct StoreEntry {
    std::string key;
    StoreValue value;
};

// Why a save could not be opened; the caller picks its advice from it.
enum class StoreErrorKind {
    None,
    NotASave,     // not an SQLite database, or an SQLite database of something else
    Damaged,      // an SQLite database that fails its checks
    NewerSchema,  // written by a newer version of the game
    InUse,        // another running game (or another program) holds the file
    Missing,      // read-only open of a file that does not exist
    Io,           // cannot create, read or lock the file
};

struct StoreError {
    StoreErrorKind kind = StoreErrorKind::None;
    std::string message;  // one line: "<file>: <problem>"
};

struct StoreOptions {
    // For looking only (save dump, save get): writes nothing, the file must exist. It sees the
    // changes a running game has not yet applied to the database. A stopped game's save is read
    // under a shared lock held only while Open reads it, and is left with nothing new beside it
    // (no "-shm", no empty "-wal"); a save in play is read without a lock.
    bool readOnly = false;
    // Database log frames (pages) after which the background thread copies the log into the file.
    int checkpointFrames = 1000;
    // False keeps every change in the change log until Checkpoint() or close (tests use it to
    // leave changes unapplied).
    bool applyInBackground = true;
};

class Store : public SceneService {
  public:
    // Opens the save at `path`, creating an empty one when the file does not exist. On failure
    // returns nothing, fills `error`, and has not changed the file.
    static std::optional<Store> Open(const std::string& path, StoreError& error,
                                     const StoreOptions& options = {});

    Store(Store&&) noexcept;
    Store& operator=(Store&&) noexcept;
    ~Store() override;  // copies the log into the database and closes it

    int32_t GetInt(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    std::string GetString(std::string_view key) const;
    bool HasKey(std::string_view key) const;
    std::optional<StoreKind> KindOfKey(std::string_view key) const;

    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    // Writes made while `writes` runs reach the change log as one record when it returns: after a
    // kill, or a power cut, the save holds all of them or none (say, a plot's price and the money
    // paid for it). Reads inside see the new values at once. A group inside a group joins it.
    template <class Writes>
    void Group(Writes&& writes) {
        BeginGroup();
        writes();
        EndGroup();
    }

    // Every entry, sorted by key (byte order).
    std::vector<StoreEntry> Entries() const;
    size_t Size() const;

    // Waits until every change is in the database file and on the disk, with its log emptied.
    // For moments when a short wait does not show: a pause, a level load, the end of a run.
    void Checkpoint();

    const std::string& Path() const;
    bool WritesFailing() const;
    // Values written since the store opened.
    uint64_t WriteCount() const;

    struct Impl;

  private:
    explicit Store(std::unique_ptr<Impl> impl);
    void Write(std::string_view key, StoreValue value);
    void BeginGroup();
    void EndGroup();
    void AppendGroup();
    std::unique_ptr<Impl> impl_;
};

// Moves the save at `path` and its log files aside to "<path>.<YYYYMMDD-HHMMSS>" (with a further
// "-2", "-3" when that name is taken) and returns the new name; nothing is deleted. Refuses, with
// `error` filled, while a running game holds the save; error.kind is Missing when there is none.
std::optional<std::string> MoveSaveAside(const std::string& path, StoreError& error);

// Counters the game keeps in the save are 32-bit ints: play that would carry one past the end of
// its range stops at that end instead of wrapping to the other.
constexpr int32_t SaturatingAdd(int32_t a, int32_t b) {
    int64_t sum = int64_t{a} + b;
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
}
constexpr int32_t SaturatingSub(int32_t a, int32_t b) {
    int64_t difference = int64_t{a} - b;
    return difference > INT32_MAX   ? INT32_MAX
           : difference < INT32_MIN ? INT32_MIN
                                    : static_cast<int32_t>(difference);
}

// $XDG_DATA_HOME/bridgehead/save.db, or ~/.local/share/bridgehead/save.db when XDG_DATA_HOME is
// unset or not an absolute path. With `create`, makes the folder. Returns nothing, with `error`
// filled, when there is no home to put it in or the folder cannot be made.
std::optional<std::string> DefaultSavePath(bool create, std::string& error);

}  // namespace bh
