/*
 * Starts child processes with fork and execve, and reports exec failures back to the parent
 * through a pipe. The program path, environment and argument arrays are all built in the parent
 * before forking. spawn opens the standard-stream files, passes their descriptors to fork_exec,
 * and wraps the pid in a ChildProcess that can signal the child, wait for it and reap it;
 * destroying that handle never kills the child. run_captured uses the same fork_exec with two
 * pipes and reads both to end of file before reaping. describe_exit_status turns a raw wait status
 * into text.
 */
#include "lib/base/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/close_range.h>
#include <sys/prctl.h>
#endif

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>
#include <thread>
#include <utility>

extern char** environ;

namespace tobaro {

namespace {

std::string os_error(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

error_info spawn_error(const std::string& program, int code) {
  return fail("Lancement impossible de " + program + " : " + os_error(code));
}

// Owns one descriptor and closes it on reset or destruction. A moved-from Fd holds -1 and closes
// nothing.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    reset();
    fd_ = std::exchange(other.fd_, -1);
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Both ends are close-on-exec, so a child keeps only the ends it receives through dup2 onto a
// standard stream, because dup2 clears that flag on the new descriptor.
result<std::array<Fd, 2>> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return fail("Tube impossible à créer : " + os_error(errno));
  return std::array<Fd, 2>{Fd(fds[0]), Fd(fds[1])};
}

// The inherited environment with `overrides` set (replacing same-named entries).
std::vector<std::string> child_environment(
    const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::string> env;
  // An inherited entry is dropped when its name equals an override key; an entry without "=" uses
  // its whole text as the name. Overrides are appended afterwards in their given order. With
  // overrides {PATH=/x}, an inherited PATH=/usr/bin is removed and PATH=/x ends up last.
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    std::string_view name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const auto& [key, value] : overrides) replaced = replaced || key == name;
    if (!replaced) env.emplace_back(text);
  }
  for (const auto& [key, value] : overrides) env.push_back(key + "=" + value);
  return env;
}

std::optional<std::string> env_value(const std::vector<std::string>& env, std::string_view name) {
  for (const auto& entry : env) {
    // The size test and the "=" check stop PATH from matching PATHEXT=...; an entry "PATH="
    // matches with an empty value.
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
        entry[name.size()] == '=') {
      return entry.substr(name.size() + 1);
    }
  }
  return std::nullopt;
}

bool is_executable_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// Resolved before forking: after fork only async-signal-safe calls are made.
// A name without a slash is looked up on the child's PATH, as the shell would.
result<std::string> resolve_program(const std::string& program,
                                    const std::vector<std::string>& env) {
  if (program.empty()) return spawn_error(program, ENOENT);
  if (program.find('/') != std::string::npos) return program;
  // The default list is used only when the child's environment has no PATH entry at all.
  std::string search = env_value(env, "PATH").value_or("/usr/local/bin:/usr/bin:/bin");
  std::size_t start = 0;
  // The loop runs one step past the last colon so that a trailing empty entry is also tried. Empty
  // entries mean the current directory, so "/usr/bin::/bin" tries /usr/bin/x, then ./x, then
  // /bin/x.
  while (start <= search.size()) {
    std::size_t end = search.find(':', start);
    if (end == std::string::npos) end = search.size();
    std::string dir = search.substr(start, end - start);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
    if (is_executable_file(candidate)) return candidate;
    start = end + 1;
  }
  return spawn_error(program, ENOENT);
}

Fd open_output(const std::optional<std::filesystem::path>& file) {
  if (!file) return Fd();
  return Fd(::open(file->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

// Uses only write and _exit, which are async-signal-safe. The parent turns the errno written here
// into a spawn error.
[[noreturn]] void child_fail(int report_fd, int code) {
  (void)!::write(report_fd, &code, sizeof code);
  ::_exit(127);
}

// Forks and execs. `out_fd` / `err_fd` < 0 leave the stream inherited.
// The child reports an exec failure's errno over a close-on-exec pipe, so a
// missing or refused program is a spawn error rather than a child that
// exits 127.
result<pid_t> fork_exec(const ChildCommand& command, int in_fd, int out_fd, int err_fd) {
  if (command.argv.empty()) return fail("Commande vide");
  // Everything the child needs is prepared here, because the child must not allocate after fork.
  std::vector<std::string> env = child_environment(command.env);
  auto program = resolve_program(command.argv[0], env);
  if (!program) return program.error();

  std::vector<char*> argv;
  for (const auto& a : command.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  std::string cwd = command.cwd ? command.cwd->string() : std::string();

  auto report = make_pipe();
  if (!report) return report.error();
  const int report_fd = report.value()[1].get();
  // Recorded before fork so the child can tell whether its current parent is still the process
  // that started it.
  const pid_t parent = ::getpid();

  pid_t pid = ::fork();
  if (pid < 0) return spawn_error(command.argv[0], errno);
  if (pid == 0) {
#if defined(__linux__)
    if (command.stop_with_parent) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      // The parent may have died before the line above took effect.
      if (::getppid() != parent) ::_exit(0);
    }
#endif
    // execve keeps the blocked-signal mask and ignored dispositions. The mask is therefore emptied
    // and SIGPIPE reset to default in case the host blocks or ignores them.
    sigset_t all;
    sigemptyset(&all);
    ::sigprocmask(SIG_SETMASK, &all, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) child_fail(report_fd, errno);
    if (in_fd >= 0 && ::dup2(in_fd, STDIN_FILENO) < 0) child_fail(report_fd, errno);
    if (out_fd >= 0 && ::dup2(out_fd, STDOUT_FILENO) < 0) child_fail(report_fd, errno);
    if (err_fd >= 0 && ::dup2(err_fd, STDERR_FILENO) < 0) child_fail(report_fd, errno);
#if defined(__linux__)
    // Descriptors the host opened without close-on-exec (the display
    // connection, sockets) must not leak into the backend.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
    ::execve(program.value().c_str(), argv.data(), envp.data());
    child_fail(report_fd, errno);
  }

  // If the parent kept its own write end open, the read below would never see end of file after a
  // successful exec.
  report.value()[1].reset();
  int code = 0;
  ssize_t got;
  do {
    // A successful exec closes the child's write end, so read returns 0. A failure delivers the
    // whole errno int, and any other read size counts as success.
    got = ::read(report.value()[0].get(), &code, sizeof code);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof code)) {
    // The failed child is reaped before the error is returned, so no zombie is left.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return spawn_error(command.argv[0], code);
  }
  return pid;
}

Fd open_null_input() { return Fd(::open("/dev/null", O_RDONLY | O_CLOEXEC)); }

}  // namespace

// These three Fds are the parent's copies and close when this returns; the child already holds its
// dup2'd streams. A file that failed to open gives -1 and leaves that stream inherited.
result<ChildProcess> ChildProcess::spawn(const ChildCommand& command) {
  Fd in = open_null_input();
  Fd out = open_output(command.stdout_file);
  Fd err = open_output(command.stderr_file);
  auto pid = fork_exec(command, in.get(), out.get(), err.get());
  if (!pid) return pid.error();
  return ChildProcess(pid.value());
}

result<ChildProcess> ChildProcess::spawn(const std::vector<std::string>& argv) {
  ChildCommand command;
  command.argv = argv;
  return spawn(command);
}

// The moved-from handle keeps pid -1, so its kill, terminate and wait calls fail instead of
// reaching the child.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), reaped_(other.reaped_), stream_fds_(std::move(other.stream_fds_)) {
  other.pid_ = -1;
  other.stream_fds_.clear();
}

// Closes this handle's own streams before taking the other's. The previous child is left running
// and unreaped.
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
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

// Retries when a signal interrupts the wait. After a successful wait the handle is marked reaped,
// so later calls fail.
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

noresult ChildProcess::terminate() {
  if (pid_ <= 0 || reaped_) return fail("Processus déjà terminé");
  if (::kill(pid_, SIGTERM) != 0) return fail(std::strerror(errno));
  return {};
}

// With a 50 ms timeout the loop checks about every 10 ms and returns none once the deadline has
// passed; a zero timeout checks exactly once. An rc of 0 means the child is still running.
result<std::optional<int>> ChildProcess::wait_for(std::chrono::milliseconds timeout) {
  if (pid_ <= 0 || reaped_) return fail("Processus déjà terminé");
  // Polled: a child's end gives no descriptor to wait on without a pidfd.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t rc = ::waitpid(pid_, &status, WNOHANG);
    if (rc == pid_) {
      reaped_ = true;
      return std::optional<int>(status);
    }
    if (rc < 0 && errno != EINTR) return fail(std::strerror(errno));
    if (std::chrono::steady_clock::now() >= deadline) return std::optional<int>();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void ChildProcess::close_streams() {
  for (int fd : stream_fds_) ::close(fd);
  stream_fds_.clear();
}

// The handle takes ownership of fd and closes it in close_streams or in its destructor.
void ChildProcess::adopt_stream(int fd) { stream_fds_.push_back(fd); }

result<ProcessOutput> run_captured(const ChildCommand& command) {
  auto out_pipe = make_pipe();
  if (!out_pipe) return out_pipe.error();
  auto err_pipe = make_pipe();
  if (!err_pipe) return err_pipe.error();
  Fd in = open_null_input();
  auto pid = fork_exec(command, in.get(), out_pipe.value()[1].get(), err_pipe.value()[1].get());
  if (!pid) return pid.error();
  // The parent's write ends are closed so that each pipe reaches end of file once the child closes
  // its own copies.
  out_pipe.value()[1].reset();
  err_pipe.value()[1].reset();

  // Both pipes are drained together: a child that fills one while we block
  // on the other would never end.
  ProcessOutput output;
  std::array<pollfd, 2> fds = {pollfd{out_pipe.value()[0].get(), POLLIN, 0},
                               pollfd{err_pipe.value()[0].get(), POLLIN, 0}};
  std::array<std::string*, 2> sinks = {&output.out, &output.err};
  int open_streams = 2;
  char buffer[8192];
  while (open_streams > 0) {
    // Waits with no timeout. A poll error other than EINTR stops reading and goes straight to
    // reaping the child.
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      // Each ready stream gets one read of at most 8192 bytes per round. A hang-up also sets
      // revents, and the zero-byte read that follows retires that stream.
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;  // poll ignores negative descriptors
        --open_streams;
      }
    }
  }
  while (::waitpid(pid.value(), &output.status, 0) < 0 && errno == EINTR) {
  }
  return output;
}

// sigabbrev_np returns the name without the SIG prefix, or null for an unknown number; in that
// case only the number is shown.
std::string describe_exit_status(int wait_status) {
  if (WIFEXITED(wait_status)) return "exit status: " + std::to_string(WEXITSTATUS(wait_status));
  if (WIFSIGNALED(wait_status)) {
    int sig = WTERMSIG(wait_status);
    const char* name = sigabbrev_np(sig);
    return "signal: " + std::to_string(sig) + (name ? std::string(" (SIG") + name + ")" : "");
  }
  return "wait status: " + std::to_string(wait_status);
}

}  // namespace tobaro
