#include "platform/store/ChangeLog.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace bh::store {

namespace {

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

uint32_t Crc32(std::string_view bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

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

constexpr size_t kHeader = 8;
constexpr uint32_t kMaxBody = 64u << 20;  // far beyond any key and text the game stores

// One record's body; false when it does not hold together.
bool ParseBody(std::string_view body, uint64_t& logId, Change& c) {
    Reader r{body};
    if (!r.Has(8 + 8 + 1 + 4)) return false;
    logId = r.Get64();
    c.seq = r.Get64();
    unsigned kind = static_cast<unsigned char>(body[r.at++]);
    uint32_t keyLength = r.Get32();
    if (!r.Has(keyLength)) return false;
    c.key.assign(body.substr(r.at, keyLength));
    r.at += keyLength;
    switch (kind) {
        case static_cast<unsigned>(StoreKind::Int):
            if (!r.Has(4)) return false;
            c.value = static_cast<int32_t>(r.Get32());
            break;
        case static_cast<unsigned>(StoreKind::Float):
            if (!r.Has(4)) return false;
            c.value = std::bit_cast<float>(r.Get32());
            break;
        case static_cast<unsigned>(StoreKind::Text): {
            if (!r.Has(4)) return false;
            uint32_t n = r.Get32();
            if (!r.Has(n)) return false;
            c.value = std::string(body.substr(r.at, n));
            r.at += n;
            break;
        }
        default:
            return false;
    }
    return r.at == body.size();
}

// Sound records of `logId` numbered upwards from after `last`, at the start of `bytes`.
size_t CountLater(std::string_view bytes, uint64_t logId, uint64_t last) {
    size_t n = 0;
    Reader r{bytes};
    while (r.Has(kHeader)) {
        uint32_t length = r.Get32(), crc = r.Get32();
        if (length > kMaxBody || !r.Has(length)) break;
        std::string_view body = bytes.substr(r.at, length);
        r.at += length;
        uint64_t id = 0;
        Change c;
        if (Crc32(body) != crc || !ParseBody(body, id, c)) break;
        if (id != logId) continue;
        if (c.seq <= last) break;
        last = c.seq;
        ++n;
    }
    return n;
}

}  // namespace

void EncodeChange(uint64_t logId, const Change& c, std::string& out) {
    size_t start = out.size();
    out.append(kHeader, '\0');
    Put64(out, logId);
    Put64(out, c.seq);
    out += static_cast<char>(c.value.index());
    Put32(out, static_cast<uint32_t>(c.key.size()));
    out += c.key;
    switch (KindOf(c.value)) {
        case StoreKind::Int:
            Put32(out, static_cast<uint32_t>(std::get<int32_t>(c.value)));
            break;
        case StoreKind::Float:
            Put32(out, std::bit_cast<uint32_t>(std::get<float>(c.value)));
            break;
        case StoreKind::Text: {
            const std::string& t = std::get<std::string>(c.value);
            Put32(out, static_cast<uint32_t>(t.size()));
            out += t;
            break;
        }
    }
    std::string_view body(out.data() + start + kHeader, out.size() - start - kHeader);
    uint32_t crc = Crc32(body);
    uint32_t length = static_cast<uint32_t>(body.size());
    for (int i = 0; i < 4; ++i) {
        out[start + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
        out[start + 4 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    }
}

ChangeRun DecodeChanges(std::string_view bytes, uint64_t logId, uint64_t applied) {
    ChangeRun run;
    Reader r{bytes};
    uint64_t next = applied + 1;
    bool started = false;
    while (r.Has(kHeader)) {
        uint32_t length = r.Get32();
        uint32_t crc = r.Get32();
        if (length > kMaxBody || !r.Has(length)) break;
        std::string_view body = bytes.substr(r.at, length);
        r.at += length;
        if (Crc32(body) != crc) break;
        uint64_t id = 0;
        Change c;
        if (!ParseBody(body, id, c)) break;
        if (id != logId) continue;                   // an earlier game's record: applied when that game ended
        if (!started && c.seq <= applied) continue;  // applied before the log was reused
        if (c.seq != next) {
            // A later number than expected: what came between is missing. A lower one: a record
            // left from an earlier pass over the file, after the end of this one.
            if (c.seq > next) run.stranded = 1 + CountLater(bytes.substr(r.at), logId, c.seq);
            break;
        }
        started = true;
        ++next;
        run.changes.push_back(std::move(c));
    }
    return run;
}

ChangeLogFile::~ChangeLogFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool ChangeLogFile::Open(const std::string& path, bool atEnd, std::string& error) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    off_t end = fd_ >= 0 && atEnd ? ::lseek(fd_, 0, SEEK_END) : 0;
    if (fd_ < 0 || end < 0) {
        error = std::strerror(errno);
        return false;
    }
    offset_ = static_cast<uint64_t>(end);
    return true;
}

bool ChangeLogFile::Append(std::string_view record) {
    size_t done = 0;
    while (done < record.size()) {
        ssize_t n =
            ::pwrite(fd_, record.data() + done, record.size() - done, static_cast<off_t>(offset_ + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    offset_ += done;
    return true;
}

bool ChangeLogFile::Sync() { return fd_ >= 0 && ::fdatasync(fd_) == 0; }

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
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
