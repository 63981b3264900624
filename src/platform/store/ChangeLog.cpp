/*
 * Encodes store changes as checksummed records, reads them back after a restart, and manages the
 * two files that hold them. Append writes to one file until it is long enough and the other is
 * Ready, then retires it and turns to the other; PrepareSpare empties a retired file once the
 * database durably holds its changes. Files are overwritten from the start without being cut
 * first, so old records may follow new ones, and the reader tells them apart by their sequence
 * numbers. File states are atomics, stored with release after the data they announce and loaded
 * with acquire.
 */
#include "platform/store/ChangeLog.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bh::store {

namespace {

// Worked out at compile time. Entry i is byte i after eight single-bit steps, lowest bit first.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr auto kCrcTable = MakeCrcTable();

// Lowest byte first on every machine, so 0x01020304 is written as 04 03 02 01. Reader::Get32 is
// the exact reverse.
void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A cursor over bytes that may be damaged. The getters do not check bounds, so each needs a
// successful Has before it. As long as that holds, `at` never exceeds the size and the subtraction
// in Has cannot wrap.
struct Reader {
    std::string_view s;
    size_t at = 0;
    bool Has(size_t n) const { return s.size() - at >= n; }
    uint32_t Get32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
        at += 4;
        return v;
    }
    uint64_t Get64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<uint64_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
        at += 8;
        return v;
    }
};

// Four bytes of body length, then four of the body's CRC.
constexpr size_t kHeader = 8;
constexpr uint32_t kMaxBody = 64u << 20;  // far beyond any key and text the game stores
// Shares the kind byte with the StoreKind values, so it must differ from each of them.
constexpr unsigned kGroup = 3;

void PutValue(std::string& out, const StoreValue& value) {
    switch (KindOf(value)) {
        case StoreKind::Int:
            Put32(out, static_cast<uint32_t>(std::get<int32_t>(value)));
            break;
        case StoreKind::Float:
            // The bit pattern is stored, not a decimal text, so a float comes back exactly as it
            // was.
            Put32(out, std::bit_cast<uint32_t>(std::get<float>(value)));
            break;
        case StoreKind::Text: {
            const std::string& t = std::get<std::string>(value);
            Put32(out, static_cast<uint32_t>(t.size()));
            out += t;
            break;
        }
    }
}

// One change's key and value (after its kind byte); false when they do not hold together.
bool ParseKeyValue(Reader& r, unsigned kind, Change& c) {
    if (!r.Has(4)) return false;
    uint32_t keyLength = r.Get32();
    // The length comes from the file, so it is tested against the bytes left before it is used. A
    // false return may leave `c` half filled; ParseBody then removes it.
    if (!r.Has(keyLength)) return false;
    c.key.assign(r.s.substr(r.at, keyLength));
    r.at += keyLength;
    switch (kind) {
        case static_cast<unsigned>(StoreKind::Int):
            if (!r.Has(4)) return false;
            c.value = static_cast<int32_t>(r.Get32());
            return true;
        case static_cast<unsigned>(StoreKind::Float):
            if (!r.Has(4)) return false;
            c.value = std::bit_cast<float>(r.Get32());
            return true;
        case static_cast<unsigned>(StoreKind::Text): {
            if (!r.Has(4)) return false;
            uint32_t n = r.Get32();
            if (!r.Has(n)) return false;
            c.value = std::string(r.s.substr(r.at, n));
            r.at += n;
            return true;
        }
        default:
            return false;
    }
}

// One record's body: its log id and its changes (appended to `out`); false when it does not hold
// together, and then `out` is as it was.
bool ParseBody(std::string_view body, uint64_t& logId, std::vector<Change>& out) {
    Reader r{body};
    // Log id, first sequence number and kind byte: 17 bytes in all.
    if (!r.Has(8 + 8 + 1)) return false;
    logId = r.Get64();
    uint64_t seq = r.Get64();
    unsigned kind = static_cast<unsigned char>(body[r.at++]);
    size_t first = out.size();
    // Removes what this record has added, so a group is taken whole or not at all.
    auto undo = [&] {
        out.resize(first);
        return false;
    };
    if (kind != kGroup) {
        Change& c = out.emplace_back();
        c.seq = seq;
        if (!ParseKeyValue(r, kind, c)) return undo();
    } else {
        if (!r.Has(4)) return false;
        uint32_t count = r.Get32();
        // Each member takes more than one byte, so a count above the body's size cannot be true.
        if (count == 0 || count > body.size()) return false;
        for (uint32_t i = 0; i < count; ++i) {
            if (!r.Has(1)) return undo();
            unsigned memberKind = static_cast<unsigned char>(body[r.at++]);
            Change& c = out.emplace_back();
            // Only the first number is stored; members count up from it. A group of three starting
            // at 10 holds 10, 11 and 12.
            c.seq = seq + i;
            // A group inside a group is refused.
            if (memberKind == kGroup || !ParseKeyValue(r, memberKind, c)) return undo();
        }
    }
    // Bytes left over mean that the lengths do not add up, so the record is rejected even though
    // its parts could be read.
    if (r.at != body.size()) return undo();
    return true;
}

// Fills in the header last, since length and checksum are known only once the body is complete.
// The caller must have put kHeader placeholder bytes at `start`, with nothing after the body.
void FinishRecord(std::string& out, size_t start) {
    std::string_view body(out.data() + start + kHeader, out.size() - start - kHeader);
    uint32_t crc = Crc32(body);
    uint32_t length = static_cast<uint32_t>(body.size());
    for (int i = 0; i < 4; ++i) {
        out[start + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
        out[start + 4 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    }
}

// The changes of `logId` in one file, in the order they were written in its last pass: from its
// start up to a torn record or to a lower number (left from an earlier pass over the file).
void ReadPass(std::string_view bytes, uint64_t logId, std::vector<Change>& out) {
    Reader r{bytes};
    std::vector<Change> record;
    uint64_t last = 0;
    bool any = false;
    while (r.Has(kHeader)) {
        uint32_t length = r.Get32();
        uint32_t crc = r.Get32();
        // A damaged length cannot be used to find the next record, so reading stops here instead
        // of skipping ahead.
        if (length > kMaxBody || !r.Has(length)) break;
        std::string_view body = bytes.substr(r.at, length);
        r.at += length;
        if (Crc32(body) != crc) break;
        uint64_t id = 0;
        record.clear();
        if (!ParseBody(body, id, record)) break;
        if (id != logId) continue;  // an earlier game's record: applied when that game ended
        // A new pass overwrites from the file's start, so whole records of an older pass can
        // follow its end. After 7, 8, 9 a valid record numbered 4 is such a leftover, and what
        // follows it is older too.
        if (any && record.front().seq <= last) break;
        any = true;
        last = record.back().seq;
        for (auto& c : record) out.push_back(std::move(c));
    }
}

}  // namespace

// The inversion at both ends lets a sum be continued: passing the CRC of one piece as `crc` gives
// the same result as one call over both pieces joined. Starting from 0 begins a new sum.
uint32_t Crc32(std::string_view bytes, uint32_t crc) {
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

namespace {
// The CRC carried on over a number's low `count` bytes, lowest first (as Put32 and Put64 write it).
uint32_t CrcOfNumber(uint64_t v, int count, uint32_t crc) {
    char bytes[8];
    for (int i = 0; i < count; ++i) bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return Crc32(std::string_view(bytes, static_cast<size_t>(count)), crc);
}
}  // namespace

// The CRC of the key's length, the key, the kind and the value as a change record writes them,
// taken piece by piece (no bytes put together first).
uint32_t RowChecksum(std::string_view key, const StoreValue& value) {
    // The key's length goes in ahead of the key, so where the key ends is part of the sum.
    uint32_t crc = Crc32(key, CrcOfNumber(key.size(), 4, 0));
    const char kind = static_cast<char>(value.index());
    crc = Crc32(std::string_view(&kind, 1), crc);
    switch (KindOf(value)) {
        case StoreKind::Int:
            return CrcOfNumber(static_cast<uint32_t>(std::get<int32_t>(value)), 4, crc);
        case StoreKind::Float:
            return CrcOfNumber(std::bit_cast<uint32_t>(std::get<float>(value)), 4, crc);
        case StoreKind::Text:
            break;
    }
    // A text's checksum runs over the text alone after the kind, without its length.
    return Crc32(std::get<std::string>(value), crc);
}

uint32_t MetaChecksum(std::string_view name, int64_t value) {
    // The value goes in as eight bytes in two's complement, so -1 counts as eight 0xFF bytes.
    return CrcOfNumber(static_cast<uint64_t>(value), 8, Crc32(name, CrcOfNumber(name.size(), 4, 0)));
}

// Appends one record to `out`. An Int change with a 4-byte key has a body of 8 + 8 + 1 + 4 + 4 + 4
// = 29 bytes, 37 with the header.
void EncodeChange(uint64_t logId, const Change& c, std::string& out) {
    size_t start = out.size();
    out.append(kHeader, '\0');
    Put64(out, logId);
    Put64(out, c.seq);
    out += static_cast<char>(c.value.index());
    Put32(out, static_cast<uint32_t>(c.key.size()));
    out += c.key;
    PutValue(out, c.value);
    FinishRecord(out, start);
}

// One checksum covers the group, so a torn write loses all of it and never just a part. The
// changes must be numbered consecutively, because only the first number is written and ParseBody
// counts on from there. A single change becomes a plain record, and an empty span writes nothing.
void EncodeGroup(uint64_t logId, std::span<const Change* const> changes, std::string& out) {
    if (changes.empty()) return;
    if (changes.size() == 1) return EncodeChange(logId, *changes[0], out);
    size_t start = out.size();
    out.append(kHeader, '\0');
    Put64(out, logId);
    Put64(out, changes[0]->seq);
    out += static_cast<char>(kGroup);
    Put32(out, static_cast<uint32_t>(changes.size()));
    for (const Change* c : changes) {
        out += static_cast<char>(c->value.index());
        Put32(out, static_cast<uint32_t>(c->key.size()));
        out += c->key;
        PutValue(out, c->value);
    }
    FinishRecord(out, start);
}

ChangeRun DecodeChanges(std::span<const std::string_view> files, uint64_t logId, uint64_t applied) {
    // Each file holds numbers upwards in its own pass; the two files' numbers never overlap, so
    // the run is found by number, whichever file holds it.
    std::vector<Change> all;
    for (std::string_view bytes : files) ReadPass(bytes, logId, all);
    std::stable_sort(all.begin(), all.end(), [](const Change& a, const Change& b) { return a.seq < b.seq; });
    ChangeRun run;
    // With `applied` at 10 and 9, 11, 12, 14 found, 9 is skipped, 11 and 12 are returned, and 14
    // is counted as stranded because 13 is missing. A repeated number is skipped too, since `next`
    // has already moved past it.
    uint64_t next = applied + 1;
    for (auto& c : all) {
        if (c.seq < next) continue;  // applied before the log was reused
        if (c.seq > next) {
            // What came between is missing: these cannot be applied in order.
            for (const auto& later : all)
                if (later.seq > next) ++run.stranded;
            break;
        }
        ++next;
        run.changes.push_back(std::move(c));
    }
    return run;
}

// Returns a descriptor the caller must close, or -1. With Companion::Existing, -1 and an empty
// `error` mean that the file simply is not there.
int OpenCompanion(const std::string& path, Companion how, std::string& error) {
    error.clear();
    int fd = how == Companion::New ? -1 : ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    // O_EXCL makes creation fail if anything already has this name, so a file that turns up after
    // the first open is not taken over.
    if (how == Companion::New || (fd < 0 && errno == ENOENT && how == Companion::ExistingOrNew))
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == ELOOP)
            error = "is a symbolic link; the game does not follow links beside its save";
        else if (errno == EEXIST)
            error = "appeared while the game ran; it is left alone";
        else if (errno != ENOENT || how != Companion::Existing)
            error = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    // Asked of the open descriptor rather than the path, so the answer is about the very file that
    // will be used.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "is not a file";
        ::close(fd);
        return -1;
    }
    return fd;
}

// The object owns both descriptors, including the one handed to Adopt.
ChangeLogFile::~ChangeLogFile() {
    for (int fd : fd_)
        if (fd >= 0) ::close(fd);
}

void ChangeLogFile::Adopt(int fd, uint64_t fdEnd, bool atEnd, std::string secondPath, uint64_t lastSeqs) {
    fd_[0] = fd;
    // Without `atEnd`, writing starts over at the beginning and covers the old records.
    offset_ = atEnd ? fdEnd : 0;
    written_.store(offset_);
    lastSeq_ = lastSeqs;
    secondPath_ = std::move(secondPath);
    std::string error;
    int second = OpenCompanion(secondPath_, Companion::Existing, error);
    if (second >= 0) {
        fd_[1] = second;
        // The second file's own highest number is not known here, so it is given the highest
        // number overall; it is emptied only when the database has reached that. The number is
        // stored before the state, so whoever sees Retired also sees it.
        retiredSeq_[1].store(lastSeqs);
        state_[1].store(Retired, std::memory_order_release);
    }
}

// `seq` must be the highest number in the record, because it is later compared with `durable` to
// decide whether the log may be overwritten. While the other file is not Ready, the current one
// just grows past the turning size.
bool ChangeLogFile::Append(std::string_view record, uint64_t seq, uint64_t durable) {
    if (offset_ > 0 && durable >= lastSeq_) {
        offset_ = 0;  // everything in both files is in the database, on the disk
    } else if (offset_ >= kChangeLogTurnBytes &&
               state_[1 - current_].load(std::memory_order_acquire) == Ready) {
        // The number goes in before the Retired state is released, because PrepareSpare reads it
        // after seeing that state.
        retiredSeq_[current_].store(lastSeq_, std::memory_order_relaxed);
        state_[current_].store(Retired, std::memory_order_release);
        current_ = 1 - current_;
        state_[current_].store(Writing, std::memory_order_relaxed);
        offset_ = 0;
    }
    size_t done = 0;
    int fd = fd_[current_];
    // pwrite may take only part of the record, so the loop goes on from where it stopped; an
    // interrupted call is simply repeated.
    while (done < record.size()) {
        ssize_t n =
            ::pwrite(fd, record.data() + done, record.size() - done, static_cast<off_t>(offset_ + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            // `offset_` has not moved past the partial record, so the next Append writes over it.
            return false;
        }
        done += static_cast<size_t>(n);
    }
    offset_ += done;
    lastSeq_ = seq;
    written_.store(offset_, std::memory_order_relaxed);
    return true;
}

void ChangeLogFile::Truncate() {
    // The offset goes back to 0 only if the cut succeeded; otherwise appending continues at the
    // old place.
    if (fd_[current_] >= 0 && ::ftruncate(fd_[current_], 0) == 0) {
        offset_ = 0;
        written_.store(0, std::memory_order_relaxed);
    }
}

bool ChangeLogFile::Sync() {
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
        int s = state_[i].load(std::memory_order_acquire);
        if (s == Absent || fd_[i] < 0) continue;
        // The call stands before `&& ok`, so the second file is synced even when the first one
        // failed.
        ok = ::fdatasync(fd_[i]) == 0 && ok;
    }
    return ok;
}

bool ChangeLogFile::PrepareSpare(uint64_t durable, std::string& error) {
    for (int i = 0; i < 2; ++i) {
        int s = state_[i].load(std::memory_order_acquire);
        // A file retired at number 120 stays untouched while `durable` is 119 and is emptied once
        // it reaches 120; before that it may hold the only durable copy of a change.
        if (s == Retired && durable >= retiredSeq_[i].load(std::memory_order_relaxed)) {
            if (::ftruncate(fd_[i], 0) != 0) {
                error = std::strerror(errno);
                return false;
            }
            state_[i].store(Ready, std::memory_order_release);
        } else if (s == Absent && Written() >= kChangeLogTurnBytes / 2) {
            int fd = OpenCompanion(secondPath_, Companion::New, error);
            if (fd < 0) return false;
            fd_[i] = fd;
            // Released after `fd_[i]` is set, so an Append that sees Ready also sees the
            // descriptor. On a failure above, the state is unchanged and a later call tries again.
            state_[i].store(Ready, std::memory_order_release);
        }
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // A missing file counts as success with no bytes; other open errors return false.
    if (fd < 0) return errno == ENOENT;
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // On a read error `bytes` keeps what was read so far, so callers must look at the result
        // first.
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace bh::store
