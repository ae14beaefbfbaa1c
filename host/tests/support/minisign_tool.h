#pragma once

// Keys and signatures made by the minisign program at test time: no key is
// ever kept in the repository.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lib/base/child_process.h"
#include "support/temp_dir.h"

namespace tobaro::testing {

inline bool minisign_available() {
  auto probe = run_captured(ChildCommand{{"minisign", "-v"}});
  return probe && probe->status == 0;
}

inline std::string run_ok(std::vector<std::string> argv) {
  ChildCommand command;
  command.argv = std::move(argv);
  auto out = run_captured(command);
  EXPECT_TRUE(out && out->status == 0)
      << command.argv[0] << (out ? ": " + out->err : std::string(": not started"));
  return out ? out->out : std::string();
}

// A key pair in `dir`: <name>.pub and <name>.sec, the secret unencrypted.
struct MinisignPair {
  std::filesystem::path pub;
  std::filesystem::path sec;

  static MinisignPair generate(const std::filesystem::path& dir, const std::string& name) {
    std::filesystem::create_directories(dir);
    MinisignPair pair{dir / (name + ".pub"), dir / (name + ".sec")};
    run_ok({"minisign", "-G", "-f", "-W", "-p", pair.pub.string(), "-s", pair.sec.string()});
    return pair;
  }

  std::string public_file() const { return read_text(pub); }

  // Signs `file` into `file`.minisig (prehashed) or with the legacy form;
  // answers the signature file's text.
  std::string sign(const std::filesystem::path& file, bool legacy = false,
                   const std::string& trusted = "") const {
    std::filesystem::path out = file.string() + ".minisig";
    std::vector<std::string> argv = {"minisign", "-S",          "-s", sec.string(),
                                     "-m",       file.string(), "-x", out.string()};
    if (legacy) argv.push_back("-l");
    if (!trusted.empty()) {
      argv.push_back("-t");
      argv.push_back(trusted);
    }
    run_ok(argv);
    return read_text(out);
  }
};

inline std::string base64_of(const std::string& text) {
  TempDir dir;
  write_text(dir.path() / "in", text);
  std::string out = run_ok({"base64", "-w0", (dir.path() / "in").string()});
  return out;
}

}  // namespace tobaro::testing
