/*
 * Starts the server binary as a child process with fork and execve, giving it an edited
 * environment and sending its stdout and stderr to temporary log files. run_server_binary runs one
 * command to its end under a timeout and returns the exit code and output. ServerProcess keeps a
 * server running: it polls the log until the listening line gives the port. Its destructor then
 * kills the server and copies error lines into the test output. Every wait goes through wait_for,
 * which polls and falls back to SIGKILL.
 */
#include "support/server_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// The parent's environment, copied entry by entry into the child's.
extern char** environ;

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tobaro::testing {
namespace {

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::filesystem::path new_log_file() {
  static std::atomic<int> counter{0};
  // The pid and a counter together keep names apart between test processes and between calls in
  // one process.
  return std::filesystem::temp_directory_path() /
         ("tobaro-server-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".log");
}

// Builds the child's environment before fork(): between fork() and exec() only
// async-signal-safe calls are allowed.
std::vector<std::string> child_environment(const EnvChanges& changes) {
  // An entry is dropped when its name is DB_DATABASE, LARAVEL_STORAGE_PATH or any name in
  // `changes`. An entry without '=' takes its whole text as the name.
  auto changed = [&](std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find('='));
    if (name == "DB_DATABASE" || name == "LARAVEL_STORAGE_PATH") return true;
    for (const auto& change : changes) {
      if (change.first == name) return true;
    }
    return false;
  };
  std::vector<std::string> result;
  for (char** entry = environ; *entry; ++entry) {
    if (!changed(*entry)) result.emplace_back(*entry);
  }
  for (const auto& [name, value] : changes) {
    // Only changes that hold a value are added back, so a nullopt value removes the variable.
    // DB_DATABASE and LARAVEL_STORAGE_PATH reach the child only when `changes` gives them.
    if (value) result.push_back(name + "=" + *value);
  }
  return result;
}

pid_t spawn(const std::vector<std::string>& args, const EnvChanges& env,
            const std::filesystem::path& log_file,
            const std::optional<std::string>& input = std::nullopt,
            const std::optional<std::filesystem::path>& out_file = std::nullopt) {
  std::vector<std::string> argv_storage{server_binary()};
  argv_storage.insert(argv_storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers refer to argv_storage, which must not change until execve; envp is built from
  // env_storage the same way.
  for (auto& arg : argv_storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_storage = child_environment(env);
  std::vector<char*> envp;
  for (auto& entry : env_storage) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string log_path = log_file.string();
  const std::string out_path = out_file ? out_file->string() : log_path;
  int input_pipe[2] = {-1, -1};
  if (input && pipe(input_pipe) != 0) throw std::runtime_error("pipe failed");

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
    // Without an out file, stdout and stderr share one descriptor and one log.
    const int out = out_file ? open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600) : fd;
    // If the log cannot be opened, the child keeps the stdout and stderr it inherited.
    if (fd >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(fd, STDERR_FILENO);
      if (out != fd) close(out);
      close(fd);
    }
    if (input_pipe[0] >= 0) {
      dup2(input_pipe[0], STDIN_FILENO);
      close(input_pipe[0]);
      // The child closes its copy of the write end so that stdin reaches end of file once the
      // parent closes its own.
      close(input_pipe[1]);
    }
    execve(argv[0], argv.data(), envp.data());
    // Reached only when execve fails; _exit ends the child without running the parent's exit
    // handlers.
    _exit(127);
  }
  if (input_pipe[0] >= 0) {
    close(input_pipe[0]);
    // Small inputs only: they fit in the pipe, so the write never waits on the child.
    [[maybe_unused]] const auto written = write(input_pipe[1], input->data(), input->size());
    // Closing the write end signals end of input to the child.
    close(input_pipe[1]);
  }
  return pid;
}

int decode_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A signal comes back negated, so SIGKILL gives -9; any other state gives -1.
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return -1;
}

// Waits for `pid` up to `timeout`; kills it past that.
int wait_for(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (true) {
    // WNOHANG keeps the poll from blocking; the loop checks every 5 ms.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return decode_status(status);
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // After SIGKILL, the blocking waitpid reaps the child so that its status can be read.
      waitpid(pid, &status, 0);
      return decode_status(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

std::string server_binary() {
  // The environment variable takes precedence over the path set at build time.
  if (const char* override_path = std::getenv("TOBARO_SERVER_BINARY")) return override_path;
  return TOBARO_SERVER_BINARY;
}

ProcessResult run_server_binary(const std::vector<std::string>& args, const EnvChanges& env,
                                std::chrono::seconds timeout,
                                const std::optional<std::string>& input) {
  const auto log_file = new_log_file();
  const auto out_file = new_log_file();
  const pid_t pid = spawn(args, env, log_file, input, out_file);
  ProcessResult result;
  result.exit_code = wait_for(pid, timeout);
  result.out = read_file(out_file);
  // Stdout comes first in `output`, followed by stderr, not interleaved.
  result.output = result.out + read_file(log_file);
  std::filesystem::remove(log_file);
  std::filesystem::remove(out_file);
  return result;
}

ServerProcess::ServerProcess(const std::vector<std::string>& args, const EnvChanges& env)
    : log_file_(new_log_file()) {
  pid_ = spawn(args, env, log_file_);
  // Captures the port digits from the listening line the server logs.
  static const std::regex kListening("écoute sur http://[^ ]*:([0-9]+)");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::smatch match;
    // The whole log is read again on each pass, every 5 ms for up to 10 seconds.
    const std::string log = output();
    if (std::regex_search(log, match, kListening)) {
      port_ = static_cast<std::uint16_t>(std::stoi(match[1].str()));
      return;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child is already reaped, so -1 keeps anything later from signalling a pid that may
      // have been reused.
      pid_ = -1;
      throw std::runtime_error("tobaro-server exited before listening:\n" + log);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Timed out without a listening line, so the server is killed before the error is thrown.
  stop(SIGKILL);
  throw std::runtime_error("tobaro-server did not start listening:\n" + output());
}

ServerProcess::~ServerProcess() {
  // A service that ended on its own before the test let it go (a crash, an error at start)
  // leaves its whole log in the test's output, with how it ended: a refused connection in the
  // test then shows its cause.
  int status = 0;
  // The WNOHANG wait also reaps a child that ended by itself.
  const bool ended_early = pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_;
  if (ended_early) {
    pid_ = -1;
    std::cerr << "service: ended before the test let it go ("
              << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                      : "exit " + std::to_string(WEXITSTATUS(status)))
              << "); its log:\n"
              << output() << "\n";
  }
  if (pid_ > 0) stop(SIGKILL);
  // Errors the service logged go into the test's output: a failed assertion on a 500 then
  // shows its cause.
  std::istringstream lines(output());
  for (std::string line; std::getline(lines, line);) {
    // When the server ended early its whole log was already printed, so the error lines are not
    // repeated.
    if (!ended_early && line.find("[error]") != std::string::npos) {
      std::cerr << "service: " << line << "\n";
    }
  }
  std::error_code ignored;
  std::filesystem::remove(log_file_, ignored);
}

int ServerProcess::stop(int signal) {
  // Answers -1 when the process was already stopped or reaped.
  if (pid_ <= 0) return -1;
  kill(pid_, signal);
  // wait_for sends SIGKILL if the process has not exited 10 seconds after the signal.
  const int code = wait_for(pid_, std::chrono::seconds(10));
  pid_ = -1;
  return code;
}

std::string ServerProcess::output() const { return read_file(log_file_); }

}  // namespace tobaro::testing
