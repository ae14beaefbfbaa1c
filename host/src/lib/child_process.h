#pragma once

// A child process handle. Dropping it releases the handle only: the child
// keeps running, which is what the backend slot relies on at process end.

#include <sys/types.h>

#include <string>
#include <vector>

#include "lib/result.h"

namespace tobaro {

class ChildProcess {
 public:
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
  // Waits for the child to end and reaps it; answers the raw wait status.
  result<int> wait();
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

}  // namespace tobaro
