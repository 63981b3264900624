#pragma once
// The store's change log: the file beside the save ("<save>-changes") where every write lands
// first, as one self-checking record appended with a single pwrite(2). Once the call returns the
// record is in the kernel's cache and survives the game being killed; the store's background
// thread then applies it to the SQLite database and the log is reused from its start.
//
// Record (little-endian): u32 body length | u32 CRC-32 of the body | body:
//   u64 log id | u64 sequence number | u8 kind | u32 key length | key |
//   int: i32 | float: u32 bits | text: u32 length, bytes
//
// Every game that opens the save writes under a log id of its own, recorded in the database (and
// flushed to the disk) before its first record. Reading keeps only what can be trusted: the
// records of the database's current log id that follow, without a gap, the last sequence number
// the database holds. A torn record (the game killed mid-write) ends the run; records of other
// ids (earlier games, whose changes were applied when those games ended) are passed over, so that
// none of them can ever be taken for the next change, even when a power cut left them in place.

#include <cstdint>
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

// Appends the record of `change` to `out`.
void EncodeChange(uint64_t logId, const Change& change, std::string& out);

struct ChangeRun {
    std::vector<Change> changes;  // sequence numbers applied+1, applied+2, ...
    // Sound records of this log id with later numbers that do not join the run: the part of the
    // log in between was lost (a power cut), so they cannot be applied in order.
    size_t stranded = 0;
};

// The run of changes of `logId` that follows `applied`, read from the start of `bytes`.
ChangeRun DecodeChanges(std::string_view bytes, uint64_t logId, uint64_t applied);

// The log file as the store writes it.
class ChangeLogFile {
  public:
    ChangeLogFile() = default;
    ~ChangeLogFile();
    ChangeLogFile(const ChangeLogFile&) = delete;
    ChangeLogFile& operator=(const ChangeLogFile&) = delete;

    // Opens (creating) the file for writing from its start, or after its end. Fills `error` on failure.
    bool Open(const std::string& path, bool atEnd, std::string& error);
    // One pwrite at the write position. False when not all of it was written.
    bool Append(std::string_view record);
    // Writes from the start again, over records already applied.
    void Rewind() { offset_ = 0; }
    uint64_t Offset() const { return offset_; }
    // Flushes the file to the disk (the background thread's job; the main thread never waits).
    bool Sync();

  private:
    int fd_ = -1;
    uint64_t offset_ = 0;
};

// The whole file, or empty when there is none. False when it exists but cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace bh::store
