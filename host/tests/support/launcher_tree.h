#pragma once

// A throwaway installation for launcher tests: <root>/app holds the
// (pretend) host executable and its backend directory, <root>/tmp plays the
// system temporary directory and <root>/data the per-application data
// directory. Startup-log files are read back as messages without stamps.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "lib/backend/backend_launcher.h"
#include "lib/backend/startup_log.h"
#include "support/temp_dir.h"

namespace tobaro::testing {

class LauncherTree {
 public:
  LauncherTree() {
    std::filesystem::create_directories(app());
    std::filesystem::create_directories(temp());
  }

  std::filesystem::path app() const { return dir_.path() / "app"; }
  std::filesystem::path backend() const { return app() / "backend"; }
  std::filesystem::path temp() const { return dir_.path() / "tmp"; }
  std::filesystem::path data() const { return dir_.path() / "data" / "com.tobaro.standalone"; }
  std::filesystem::path home() const { return dir_.path() / "home"; }

  LaunchInputs inputs(std::uint16_t port) const {
    LaunchInputs in;
    in.executable = app() / "tobaro";
    in.resource_dir = app();
    in.data_dir = data();
    in.temp_dir = temp();
    in.port = port;
    std::string home_value = home().string();
    in.env = [home_value](std::string_view name) -> std::optional<std::string> {
      if (name == "HOME") return home_value;
      if (const char* value = std::getenv(std::string(name).c_str())) return std::string(value);
      return std::nullopt;
    };
    return in;
  }

  // backend/tobaro-server: a link to the real service.
  bool install_service() const {
    std::string built = TOBARO_TEST_SERVER;
    if (built.empty()) return false;
    std::filesystem::create_directories(backend());
    std::filesystem::create_symlink(built, backend() / kServiceExecutableName);
    return true;
  }

  void install_php_fixture() const {
    std::filesystem::copy(TOBARO_TEST_PHP_BACKEND, backend(),
                          std::filesystem::copy_options::recursive);
  }

  // The messages of a startup-log file, stamps removed; a message that
  // spans lines (captured output) stays one entry.
  static std::vector<std::string> messages(const std::filesystem::path& file) {
    static const std::regex stamp(R"(^\[\d+\.\d{3}\] )");
    std::vector<std::string> out;
    std::string text = read_text(file);
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      std::smatch match;
      if (std::regex_search(line, match, stamp)) {
        out.push_back(match.suffix());
      } else if (!out.empty()) {
        out.back() += "\n" + line;
      }
      start = end + 1;
    }
    return out;
  }
  std::vector<std::string> temp_log() const { return messages(temp() / kTempStartupLogName); }
  std::vector<std::string> data_log() const { return messages(data() / "logs" / kStartupLogName); }

 private:
  TempDir dir_;
};

inline bool wait_initialised(const LaunchOutcome& outcome) {
  return outcome.initialised.valid() &&
         outcome.initialised.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
}

}  // namespace tobaro::testing
