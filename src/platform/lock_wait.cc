/*
 * Polls for a lock until a deadline, then announces the wait and blocks through the same callback.
 */
#include "platform/lock_wait.h"

#include <chrono>
#include <thread>

#include "platform/tuning.h"

namespace tarvek::platform {

SystemError take_lock(const LockAttempt& attempt, const std::function<void()>& waiting) {
  const auto notice_at = std::chrono::steady_clock::now() + kLockWaitNoticeAfter;
  for (;;) {
    bool busy = false;
    if (SystemError error = attempt(false, busy)) return error;
    if (!busy) return {};
    if (std::chrono::steady_clock::now() >= notice_at) break;
    std::this_thread::sleep_for(kLockRetryInterval);
  }
  if (waiting) waiting();
  // Filled in but not read: the waiting attempt ends with the lock or an error.
  bool busy = false;
  return attempt(true, busy);
}

}  // namespace tarvek::platform
