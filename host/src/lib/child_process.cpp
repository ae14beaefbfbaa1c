/*
 * Wraps a child started with posix_spawnp in a move-only handle that owns its pid, a reaped flag
 * and any adopted stream descriptors. kill and wait both refuse once wait has reaped the child,
 * and both refuse on a handle that has been moved from. Destruction and move assignment only close
 * the adopted descriptors; they never signal the child or wait for it.
 */
#include "lib/child_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace tobaro {

result<ChildProcess> ChildProcess::spawn(const std::vector<std::string>& argv) {
  if (argv.empty()) return fail("Commande vide");
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  // No file actions or attributes are passed, so the child inherits the parent's descriptors.
  // posix_spawnp returns its error code rather than setting errno, hence strerror(rc).
  int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) return fail("Lancement impossible de " + argv[0] + " : " + std::strerror(rc));
  return ChildProcess(pid);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), reaped_(other.reaped_), stream_fds_(std::move(other.stream_fds_)) {
  // Leaving the source with pid -1 makes its kill and wait fail, and its stream list is emptied so
  // its destructor closes nothing.
  other.pid_ = -1;
  other.stream_fds_.clear();
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // The descriptors this handle already holds are closed before being replaced. Its previous
    // child is neither killed nor waited for.
    close_streams();
    pid_ = other.pid_;
    reaped_ = other.reaped_;
    stream_fds_ = std::move(other.stream_fds_);
    other.pid_ = -1;
    other.stream_fds_.clear();
  }
  return *this;
}

ChildProcess::~ChildProcess() { close_streams(); }

noresult ChildProcess::kill() {
  if (pid_ <= 0 || reaped_) return fail("Processus déjà terminé");
  if (::kill(pid_, SIGKILL) != 0) return fail(std::strerror(errno));
  return {};
}

result<int> ChildProcess::wait() {
  if (pid_ <= 0 || reaped_) return fail("Processus déjà terminé");
  int status = 0;
  pid_t rc;
  do {
    rc = ::waitpid(pid_, &status, 0);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) return fail(std::strerror(errno));
  reaped_ = true;
  return status;
}

void ChildProcess::close_streams() {
  for (int fd : stream_fds_) ::close(fd);
  stream_fds_.clear();
}

void ChildProcess::adopt_stream(int fd) { stream_fds_.push_back(fd); }

}  // namespace tobaro
