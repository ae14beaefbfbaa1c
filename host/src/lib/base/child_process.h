#pragma once

// Child processes: an argument vector (never a shell string), variables set
// over the inherited environment, a working directory and standard output
// and error redirected to files. Dropping a handle releases it only: the
// child keeps running, which is what the backend slot relies on at process
// end. POSIX today; the handle and ChildCommand are what another platform
// implements.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/base/result.h"

namespace tobaro {

struct ChildCommand {
  std::vector<std::string> argv;  // argv[0] without a slash is searched on the child's PATH
  std::vector<std::pair<std::string, std::string>> env;  // set over the inherited environment
  std::optional<std::filesystem::path> cwd;
  // Opened for writing, created and truncated; a file that cannot be opened
  // leaves that stream inherited.
  std::optional<std::filesystem::path> stdout_file;
  std::optional<std::filesystem::path> stderr_file;
  // The child gets SIGTERM when the thread that started it ends (on Linux),
  // so a host that dies without an exit request does not leave it running.
  // Start long-lived children from the main thread.
  bool stop_with_parent = false;
};

struct ProcessOutput {
  int status = 0;  // raw wait status
  std::string out;
  std::string err;
};

class ChildProcess {
 public:
  static result<ChildProcess> spawn(const ChildCommand& command);
  // Starts argv[0] (searched on PATH) with the inherited environment.
  static result<ChildProcess> spawn(const std::vector<std::string>& argv);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t id() const { return pid_; }

  // Sends SIGKILL. Fails once the child has been reaped (its id may be reused).
  noresult kill();
  // Sends SIGTERM: a child that handles it may finish its work before it ends.
  // Fails once the child has been reaped.
  noresult terminate();
  // Waits for the child to end and reaps it; answers the raw wait status.
  result<int> wait();
  // Waits at most `timeout` for the child to end: its raw wait status once
  // reaped, none while it still runs.
  result<std::optional<int>> wait_for(std::chrono::milliseconds timeout);
  // Closes the standard-stream handles the record still holds, if any.
  void close_streams();

  // Hands over pipe ends that belong to the child's standard streams.
  void adopt_stream(int fd);

 private:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}

  pid_t pid_ = -1;
  bool reaped_ = false;
  std::vector<int> stream_fds_;
};

// Runs the command to its end with standard output and error captured
// (standard input empty). Fails only when it cannot be started.
result<ProcessOutput> run_captured(const ChildCommand& command);

// "exit status: 3", "signal: 9 (SIGKILL)".
std::string describe_exit_status(int wait_status);

}  // namespace tobaro
