/*
 * Chooses a plain phrase for a failed system call or SQLite statement, falling back to the
 * library's own text for codes it has no phrase for.
 */
#include "platform/store/Failure.h"

#include <cerrno>
#include <cstring>

#include <sqlite3.h>

namespace bh::store {

std::string SystemFailure(int err) {
    switch (err) {
        case ENOSPC:
            return "the disk is full";
        case EDQUOT:
            return "the disk quota is used up";
        case EROFS:
            return "the file system is mounted read-only";
        case EACCES:
        case EPERM:
            return "permission denied";
        case EIO:
            return "an input/output error on the disk";
        default:
            return std::strerror(err);
    }
}

std::string SqliteFailure(int code, int systemErrno, std::string_view message) {
    // Extended codes keep the primary code in the low byte: SQLITE_IOERR_WRITE is 778 (0x30A),
    // which gives 10, SQLITE_IOERR.
    int primary = code & 0xff;
    // Tested before the switch, because SQLite can report a full disk or used-up quota as a
    // general input/output error; the system error names the real cause.
    if (primary == SQLITE_FULL || systemErrno == ENOSPC) return "the disk is full";
    if (systemErrno == EDQUOT) return "the disk quota is used up";
    switch (primary) {
        case SQLITE_IOERR:
            return "an input/output error on the disk" +
                   (systemErrno ? " (" + std::string(std::strerror(systemErrno)) + ")" : std::string());
        case SQLITE_READONLY:
            return "the file or its folder cannot be written";
        case SQLITE_NOMEM:
            return "out of memory";
        case SQLITE_CORRUPT:
            return "the file is damaged";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "another program holds the file";
        default:
            // The full code goes to sqlite3_errstr, and only when SQLite gave no message.
            return std::string(message.empty() ? sqlite3_errstr(code) : message);
    }
}

}  // namespace bh::store
