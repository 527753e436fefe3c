// Waiting for a lock that another process may hold, the same on every
// system: asked for without waiting, again and again for a while, then, with
// a word to the user, waited for. The system's own lock call is handed in.
#pragma once

#include <functional>

#include "platform/system_error.h"

namespace tarvek::platform {

// One request for a lock: `wait` true waits until it is granted; false
// returns at once, with `busy` set when another holds it.
using LockAttempt = std::function<SystemError(bool wait, bool& busy)>;

// Takes the lock through `attempt`: without waiting first, then retrying
// every kLockRetryInterval until kLockWaitNoticeAfter has passed (tuning.h);
// still busy then, calls `waiting` once and waits until it is granted.
SystemError take_lock(const LockAttempt& attempt, const std::function<void()>& waiting);

}  // namespace tarvek::platform
