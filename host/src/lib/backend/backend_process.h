#pragma once

// The slot that holds the local backend server's child process, behind a
// mutex. A holder that leaves by an exception poisons the lock: later
// holders are refused rather than trusted with a half-updated slot.

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>

#include "lib/backend/backend_layout.h"
#include "lib/base/child_process.h"
#include "lib/base/result.h"

namespace tobaro {

class BackendProcess {
 public:
  class Guard {
   public:
    Guard(Guard&& other) noexcept;
    Guard& operator=(Guard&&) = delete;
    ~Guard();

    std::optional<ChildProcess>& slot() { return owner_->child_; }
    // Takes the child out, leaving the slot empty.
    std::optional<ChildProcess> take();
    void put(ChildProcess child, BackendKind kind = BackendKind::php) {
      owner_->child_ = std::move(child);
      owner_->kind_ = kind;
    }
    // What the child runs; it names the server in the log lines.
    BackendKind kind() const { return owner_->kind_; }

   private:
    friend class BackendProcess;
    Guard(BackendProcess& owner, std::unique_lock<std::mutex> lock);

    BackendProcess* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_at_entry_;
  };

  BackendProcess() = default;
  explicit BackendProcess(ChildProcess child, BackendKind kind = BackendKind::php)
      : child_(std::move(child)), kind_(kind) {}
  BackendProcess(const BackendProcess&) = delete;
  BackendProcess& operator=(const BackendProcess&) = delete;

  // Fails when a previous holder threw while holding the lock.
  result<Guard> lock();
  bool poisoned() const { return poisoned_.load(); }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
  std::optional<ChildProcess> child_;
  BackendKind kind_ = BackendKind::php;
};

}  // namespace tobaro
