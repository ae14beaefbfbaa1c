/*
 * Exercises BackendProcess, a lockable slot that may hold one ChildProcess, and the ChildProcess
 * handle it stores. lock() returns a result holding a guard, and that result fails once the lock
 * is poisoned. Through the guard a caller can put, take or inspect the slot. The tests use real
 * `sleep` processes and the support helpers to check whether a pid is still running or gone.
 */
#include "lib/backend/backend_process.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/processes.h"

namespace tobaro {
namespace {

using testing::is_running;
using testing::reap;

// Throws, so a failed spawn aborts the test with the spawn error's message.
ChildProcess spawn_sleeper() {
  auto child = ChildProcess::spawn({"sleep", "30"});
  if (!child) throw std::runtime_error(child.error().message);
  return std::move(child.value());
}

TEST(BackendProcessSlot, TakeLeavesTheSlotEmptyAndAChildCanBePutLater) {
  BackendProcess slot;
  {
    auto guard = slot.lock();
    ASSERT_TRUE(guard.ok());
    // A fresh slot holds nothing, so take yields nullopt.
    EXPECT_FALSE(guard->take().has_value());
    guard->put(spawn_sleeper());
  }
  pid_t pid;
  {
    auto guard = slot.lock();
    ASSERT_TRUE(guard.ok());
    auto child = guard->take();
    ASSERT_TRUE(child.has_value());
    pid = child->id();
    // take moves the child out, so the slot reads empty afterwards.
    EXPECT_FALSE(guard->slot().has_value());
    EXPECT_TRUE(child->kill().ok());
    EXPECT_TRUE(child->wait().ok());
  }
  // kill followed by wait reaps the child, so its pid no longer exists.
  EXPECT_TRUE(testing::is_gone(pid));
}

TEST(BackendProcessSlot, AHolderThatThrowsPoisonsTheLock) {
  BackendProcess slot;
  try {
    // The guard is destroyed during stack unwinding from the throw below, and that is what marks
    // the slot poisoned.
    auto guard = slot.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(slot.poisoned());
  auto guard = slot.lock();
  ASSERT_FALSE(guard.ok());
  // The refusal message names the poisoned state.
  EXPECT_NE(guard.error().message.find("empoisonné"), std::string::npos);
}

TEST(BackendProcessSlot, OrdinaryHoldersDoNotPoison) {
  BackendProcess slot;
  for (int i = 0; i < 3; ++i) {
    auto guard = slot.lock();
    ASSERT_TRUE(guard.ok());
  }
  // A guard taken while another exception is being handled is not to blame for it.
  try {
    throw std::runtime_error("unrelated");
  } catch (...) {
    // The exception is already caught when this guard is made, so the guard is destroyed outside
    // unwinding.
    auto guard = slot.lock();
    ASSERT_TRUE(guard.ok());
  }
  EXPECT_FALSE(slot.poisoned());
}

TEST(BackendProcessSlot, DroppingTheSlotReleasesTheChildWithoutStoppingIt) {
  pid_t pid;
  {
    BackendProcess slot(spawn_sleeper());
    // The temporary guard from lock() is released at the end of this statement, before the slot is
    // destroyed.
    pid = slot.lock()->slot()->id();
  }
  // Destroying the slot neither kills nor waits for the child, so the sleeper keeps running and
  // the test must reap it.
  EXPECT_TRUE(is_running(pid));
  reap(pid);
}

TEST(ChildProcessHandle, ReportsASpawnFailureAndRefusesToKillAReapedChild) {
  auto missing = ChildProcess::spawn({"/nonexistent/tobaro-no-such-binary"});
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("/nonexistent/tobaro-no-such-binary"), std::string::npos);

  auto child = ChildProcess::spawn({"true"});
  ASSERT_TRUE(child.ok());
  auto status = child->wait();
  ASSERT_TRUE(status.ok());
  EXPECT_TRUE(WIFEXITED(status.value()));
  // Its id may already belong to another process: never signal it again.
  EXPECT_FALSE(child->kill().ok());
  // After a successful wait, both kill and a second wait fail rather than act on the old pid.
  EXPECT_FALSE(child->wait().ok());
}

}  // namespace
}  // namespace tobaro
