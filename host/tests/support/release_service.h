/*
 * Starts a Python server process over a temporary www directory and learns its port from the port
 * file the server writes. It stops the server when destroyed. The free functions build a minimal
 * installation tree whose launcher script prints its version, read that version back by running
 * the script, and pack such a tree into a gzip tar with tar.
 */
#pragma once

// A release service on 127.0.0.1 for the updater's tests: a directory served
// by support/update_server.py, with helpers to publish a signed archive and
// its manifest.

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "lib/base/child_process.h"
#include "support/minisign_tool.h"
#include "support/temp_dir.h"

namespace tobaro::testing {

class ReleaseService {
 public:
  // Polls the port file up to 200 times at 20 ms, about 4 s in all. If spawning fails or no port
  // appears in time, port_ stays 0 and ready() is false.
  explicit ReleaseService(const std::filesystem::path& script) {
    std::filesystem::create_directories(root());
    ChildCommand command;
    command.argv = {"python3", script.string(), root().string()};
    command.stdout_file = dir_.path() / "port";
    command.stderr_file = dir_.path() / "server.err";
    auto child = ChildProcess::spawn(command);
    if (!child) return;
    server_.emplace(std::move(child.value()));
    for (int i = 0; i < 200 && port_ == 0; ++i) {
      std::string text = read_text(dir_.path() / "port");
      // A number is only taken once its line ends in a newline, so a partly written port is never
      // parsed; "43121\n" gives 43121.
      if (!text.empty() && text.back() == '\n') port_ = std::stoi(text);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Waits after killing so the child is reaped; both results are ignored.
  ~ReleaseService() {
    if (server_) {
      (void)server_->kill();
      (void)server_->wait();
    }
  }

  bool ready() const { return port_ != 0; }
  std::filesystem::path root() const { return dir_.path() / "www"; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
  }

  // Overwrites any earlier manifest of that name in the served root.
  void publish_manifest(const nlohmann::json& manifest, const std::string& name = "latest.json") {
    write_text(root() / name, manifest.dump(2));
  }

 private:
  TempDir dir_;
  std::optional<ChildProcess> server_;
  int port_ = 0;
};

// A program tree whose `tobaro` prints its version: what an installation
// holds, as far as the updater can tell.
inline void make_program_tree(const std::filesystem::path& dir, const std::string& version) {
  std::filesystem::create_directories(dir / "backend");
  write_text(dir / "tobaro", "#!/bin/sh\necho " + version + "\n");
  ::chmod((dir / "tobaro").c_str(), 0755);
  write_text(dir / "backend" / "VERSION", version + "\n");
}

// Answers "" when the script cannot start or exits non-zero, and strips trailing newlines:
// "4.4.0\n" gives "4.4.0".
inline std::string installed_version(const std::filesystem::path& dir) {
  auto out = run_captured(ChildCommand{{(dir / "tobaro").string()}});
  if (!out || out->status != 0) return "";
  std::string v = out->out;
  while (!v.empty() && v.back() == '\n') v.pop_back();
  return v;
}

// tobaro-<version>.tar.gz in `into`, one top folder holding the program tree.
inline std::filesystem::path make_release_archive(const std::filesystem::path& into,
                                                  const std::string& version) {
  TempDir work;
  const std::string top = "tobaro-" + version;
  make_program_tree(work.path() / top, version);
  std::filesystem::create_directories(into);
  std::filesystem::path archive = into / (top + ".tar.gz");
  // Because of -C, archive entries start at the top folder, for example tobaro-4.10.0/tobaro.
  run_ok({"tar", "-czf", archive.string(), "-C", work.path().string(), top});
  return archive;
}

}  // namespace tobaro::testing
