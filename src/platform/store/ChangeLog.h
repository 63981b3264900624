#pragma once
// The store's change log: the files beside the save ("<save>-changes", and "<save>-changes2" once
// the first has grown) where every write lands first, as one self-checking record appended with a
// single pwrite(2). Once the call returns the record is in the kernel's cache and survives the
// game being killed; the store's background thread then applies it to the SQLite database.
//
// Record (little-endian): u32 body length | u32 CRC-32 of the body | body:
//   u64 log id | u64 sequence number | u8 kind | u32 key length | key |
//   int: i32 | float: u32 bits | text: u32 length, bytes
// A group (kind 3) carries several changes numbered on from its sequence number, all or none:
//   u64 log id | u64 first sequence number | u8 3 | u32 count | count times:
//   u8 kind | u32 key length | key | value as above
//
// Every game that opens the save writes under a log id of its own, recorded in the database (and
// flushed to the disk) before its first record. Reading keeps only what can be trusted: the
// records of the database's current log id that follow, without a gap, the last sequence number
// the database holds. A torn record (the game killed mid-write) ends a file's run; records of
// other ids (earlier games, whose changes were applied when those games ended) are passed over,
// so that none of them can ever be taken for the next change, even when a power cut left them in
// place.
//
// Size: a file is written from its start again once everything in it is on the disk in the
// database. Under steady writes that moment may never come, so once a file passes
// kChangeLogTurnBytes the writes move to the other file, as soon as everything in that one is on
// the disk in the database (the background thread empties it then). Each file stays near
// kChangeLogTurnBytes, whatever the rate of writes (see Store.cpp for the numbers).

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/Store.h"

namespace bh::store {

struct Change {
    uint64_t seq = 0;
    std::string key;
    StoreValue value;
};

// CRC-32 (the zlib one); pass an earlier result as `crc` to go on over more bytes.
uint32_t Crc32(std::string_view bytes, uint32_t crc = 0);
// The checksum a database row keeps of its key, kind and value (the value as the change log
// writes it: an int's 4 bytes, a float's bits, a text's bytes).
uint32_t RowChecksum(std::string_view key, const StoreValue& value);
// The checksum of a bookkeeping row (name and 64-bit value).
uint32_t MetaChecksum(std::string_view name, int64_t value);

// Appends the record of `change` to `out`.
void EncodeChange(uint64_t logId, const Change& change, std::string& out);
// Appends one record of `changes` (consecutive sequence numbers) to `out`: a plain record for
// one change, a group for more.
void EncodeGroup(uint64_t logId, std::span<const Change* const> changes, std::string& out);

struct ChangeRun {
    std::vector<Change> changes;  // sequence numbers applied+1, applied+2, ...
    // Sound records of this log id with later numbers that do not join the run: the part of the
    // log in between was lost (a power cut), so they cannot be applied in order.
    size_t stranded = 0;
};

// The run of changes of `logId` that follows `applied`, read from the start of each file.
ChangeRun DecodeChanges(std::span<const std::string_view> files, uint64_t logId, uint64_t applied);
inline ChangeRun DecodeChanges(std::string_view bytes, uint64_t logId, uint64_t applied) {
    return DecodeChanges(std::span<const std::string_view>(&bytes, 1), logId, applied);
}

constexpr uint64_t kChangeLogTurnBytes = 256u << 10;
constexpr const char* kChangesSuffix = "-changes";
constexpr const char* kChangesSuffix2 = "-changes2";

// Opens a companion file of the save without following a symbolic link, and only when it is a
// plain file. Creating is exclusive: never through something that appeared meanwhile.
enum class Companion { Existing, ExistingOrNew, New };
// Returns the descriptor, or -1 with `error` filled; -1 with `error` empty when an Existing one
// is absent.
int OpenCompanion(const std::string& path, Companion how, std::string& error);

// The change log as the store writes it: two files, one written at a time.
class ChangeLogFile {
  public:
    ChangeLogFile() = default;
    ~ChangeLogFile();
    ChangeLogFile(const ChangeLogFile&) = delete;
    ChangeLogFile& operator=(const ChangeLogFile&) = delete;

    // Takes the open first file (OpenCompanion) and the second's path; `lastSeqs` is the highest
    // number either may hold from earlier games. The first is written from its start, or after
    // its end with `atEnd`; the second is left as it is until what it holds is on the disk.
    void Adopt(int fd, uint64_t fdEnd, bool atEnd, std::string secondPath, uint64_t lastSeqs);

    // ---- the game's thread ----
    // One pwrite at the write position of record `seq` (or the last of a group). False when not
    // all of it was written. `durable`: every change up to it is on the disk in the database.
    bool Append(std::string_view record, uint64_t seq, uint64_t durable);
    // Empties the file being written (only when everything in it is on the disk in the database).
    void Truncate();
    uint64_t Offset() const { return offset_; }

    // ---- the background thread ----
    // Flushes both files to the disk (the main thread never waits for this).
    bool Sync();
    // Bytes in the file being written.
    uint64_t Written() const { return written_.load(std::memory_order_relaxed); }
    // Empties the file not being written once everything in it is on the disk in the database,
    // making it ready to be written (creating it the first time). False when that failed.
    bool PrepareSpare(uint64_t durable, std::string& error);

  private:
    enum State : int { Absent, Retired, Ready, Writing };
    int fd_[2] = {-1, -1};
    std::atomic<int> state_[2] = {Writing, Absent};
    std::atomic<uint64_t> retiredSeq_[2] = {0, 0};  // the highest number in a retired file
    std::string secondPath_;
    int current_ = 0;       // the game's thread
    uint64_t offset_ = 0;   // the game's thread
    uint64_t lastSeq_ = 0;  // the game's thread: the highest number written to the current file
    std::atomic<uint64_t> written_{0};
};

// The whole file, or empty when there is none. False when it exists but cannot be read (a symbolic
// link cannot: errno is ELOOP).
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace bh::store
