#pragma once
// Why a write or a read of the save failed, in words a player can act on. SQLite's own message
// after a failed statement often names a later symptom ("cannot rollback - no transaction is
// active" when the disk filled up mid-transaction), so the store words the cause from the result
// code and the system error it captured at the failure itself.

#include <string>
#include <string_view>

namespace bh::store {

// `code` is SQLite's (extended) result code, `systemErrno` what sqlite3_system_errno gave, and
// `message` SQLite's message at the failure.
std::string SqliteFailure(int code, int systemErrno, std::string_view message);
// The same for a failed system call.
std::string SystemFailure(int err);

}  // namespace bh::store
