#include "lib/app/exit_handler.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "lib/backend/backend_process.h"
#include "support/capture_log.h"
#include "support/processes.h"

namespace tobaro {
namespace {

using namespace std::chrono_literals;

ChildProcess spawn(const std::vector<std::string>& argv) {
  auto child = ChildProcess::spawn(argv);
  if (!child) throw std::runtime_error(child.error().message);
  return std::move(child.value());
}

int count_stop_lines(const std::vector<std::string>& lines) {
  int n = 0;
  for (const auto& line : lines) {
    if (line.find(kBackendStopMessage) != std::string::npos) {
      EXPECT_NE(line.find("[app_lib][INFO]"), std::string::npos) << line;
      ++n;
    }
  }
  return n;
}

TEST(ExitHandler, KillsAndReapsTheServerOnceAndLogsOnce) {
  std::vector<std::string> lines;
  Logger logger = testing::capturing_logger(lines);
  AppState state;
  ChildProcess child = spawn({"sleep", "30"});
  pid_t pid = child.id();
  state.manage<BackendProcess>(std::move(child));

  handle_exit_request(state, logger);
  EXPECT_TRUE(testing::is_gone(pid)) << "the server is still in the process table";
  EXPECT_EQ(count_stop_lines(lines), 1);
  EXPECT_FALSE(state.try_get<BackendProcess>()->lock()->slot().has_value());

  handle_exit_request(state, logger);
  EXPECT_EQ(lines.size(), 1u) << "a second exit request must do nothing";
}

TEST(ExitHandler, NothingToStopLogsNothing) {
  std::vector<std::string> lines;
  Logger logger = testing::capturing_logger(lines);

  AppState without_slot;
  handle_exit_request(without_slot, logger);

  AppState with_empty_slot;
  with_empty_slot.manage<BackendProcess>();
  handle_exit_request(with_empty_slot, logger);

  EXPECT_TRUE(lines.empty());
}

TEST(ExitHandler, SkipsAPoisonedLockWithoutBlocking) {
  std::vector<std::string> lines;
  Logger logger = testing::capturing_logger(lines);
  AppState state;
  ChildProcess child = spawn({"sleep", "30"});
  pid_t pid = child.id();
  state.manage<BackendProcess>(std::move(child));
  try {
    auto guard = state.try_get<BackendProcess>()->lock();
    throw std::runtime_error("launcher failed while holding the slot");
  } catch (const std::runtime_error&) {
  }

  handle_exit_request(state, logger);
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(testing::is_running(pid));
  testing::reap(pid);
}

TEST(ExitHandler, AServerThatAlreadyDiedIsReapedQuietly) {
  std::vector<std::string> lines;
  Logger logger = testing::capturing_logger(lines);
  AppState state;
  ChildProcess child = spawn({"sh", "-c", "exit 3"});
  pid_t pid = child.id();
  ASSERT_TRUE(testing::wait_until_zombie(pid, 5s));
  state.manage<BackendProcess>(std::move(child));

  handle_exit_request(state, logger);
  EXPECT_EQ(count_stop_lines(lines), 1);
  EXPECT_TRUE(testing::is_gone(pid));
}

}  // namespace
}  // namespace tobaro
