#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tobaro::testing {

// Path of the tobaro-server executable under test.
std::string server_binary();

// Environment changes for a child: a value sets the variable, nullopt removes it. The
// launcher's variables are always removed unless given, so the caller's shell cannot leak in.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct ProcessResult {
  int exit_code = -1;  // negative: killed by that signal
  std::string output;  // stdout and stderr together
  std::string out;     // stdout alone
};

// Runs tobaro-server to completion. `input`, when given, is its standard input.
ProcessResult run_server_binary(const std::vector<std::string>& args, const EnvChanges& env = {},
                                std::chrono::seconds timeout = std::chrono::seconds(30),
                                const std::optional<std::string>& input = std::nullopt);

// A running `tobaro-server serve`. The constructor returns once the service logs the address
// it listens on (use --listen 127.0.0.1:0 to get a free port without races).
class ServerProcess {
 public:
  ServerProcess(const std::vector<std::string>& args, const EnvChanges& env = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  std::uint16_t port() const { return port_; }

  // Sends `signal` and waits for the exit status (negative: killed by a signal).
  int stop(int signal = 15);
  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Everything the process printed so far.
  std::string output() const;

 private:
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
  std::filesystem::path log_file_;
};

}  // namespace tobaro::testing
