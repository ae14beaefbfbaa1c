/*
 * Implements the poisoning lock: lock() refuses once poisoned, or else returns a Guard holding the
 * mutex. The Guard records the uncaught-exception count, and its destructor poisons the owner when
 * more exceptions are in flight, as during unwinding.
 */
#include "lib/backend/backend_process.h"

namespace tobaro {

BackendProcess::Guard::Guard(BackendProcess& owner, std::unique_lock<std::mutex> lock)
    : owner_(&owner), lock_(std::move(lock)), exceptions_at_entry_(std::uncaught_exceptions()) {}

BackendProcess::Guard::Guard(Guard&& other) noexcept
    : owner_(other.owner_),
      lock_(std::move(other.lock_)),
      exceptions_at_entry_(other.exceptions_at_entry_) {
  // A moved-from guard has no owner, so its destructor never poisons.
  other.owner_ = nullptr;
}

BackendProcess::Guard::~Guard() {
  if (owner_ != nullptr && std::uncaught_exceptions() > exceptions_at_entry_) {
    owner_->poisoned_ = true;
  }
}

std::optional<ChildProcess> BackendProcess::Guard::take() {
  std::optional<ChildProcess> child = std::move(owner_->child_);
  // reset ensures the slot is empty whatever the move left in it.
  owner_->child_.reset();
  return child;
}

result<BackendProcess::Guard> BackendProcess::lock() {
  std::unique_lock lock(mutex_);
  if (poisoned_) return fail("Verrou du serveur local empoisonné");
  return Guard(*this, std::move(lock));
}

}  // namespace tobaro
