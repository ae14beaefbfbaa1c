// The storage flags as the serve and initialisation commands read them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cli.hpp"

namespace tobaro::app {
namespace {

// Prepends a program name as argv[0] and passes pointers into args, which stays alive until the
// call returns. Only the parsed command is returned, so nullopt stands for any rejected line.
std::optional<Command> parse(std::vector<std::string> args) {
  args.insert(args.begin(), "tobaro-server");
  std::vector<const char*> argv;
  for (const auto& arg : args) argv.push_back(arg.c_str());
  return parse_command_line(static_cast<int>(argv.size()), argv.data()).command;
}

// Both storage commands accept the flag. Without it the level is full, its values are matched
// regardless of case, and any other value such as off rejects the whole line.
TEST(CommandLine, SynchronousLevelIsFullUnlessNormalIsAskedFor) {
  struct Case {
    std::vector<std::string> flags;
    db::Synchronous expected;
  };
  const std::vector<Case> cases{
      {{}, db::Synchronous::full},
      {{"--synchronous", "full"}, db::Synchronous::full},
      {{"--synchronous", "FULL"}, db::Synchronous::full},
      {{"--synchronous", "normal"}, db::Synchronous::normal},
      {{"--synchronous", "Normal"}, db::Synchronous::normal},
  };
  for (const std::string command : {"serve", "init-standalone"}) {
    for (const Case& c : cases) {
      std::vector<std::string> args{command, "--database", "/tmp/absent/db.sqlite", "--storage",
                                    "/tmp/absent/storage"};
      args.insert(args.end(), c.flags.begin(), c.flags.end());
      // flags[1] is the value after --synchronous, read only when a flag was given.
      SCOPED_TRACE(command + (c.flags.empty() ? "" : " " + c.flags[1]));
      const auto parsed = parse(args);
      ASSERT_TRUE(parsed.has_value());
      const StorageConfig& storage = command == "serve" ? std::get<ServeConfig>(*parsed).storage
                                                        : std::get<InitConfig>(*parsed).storage;
      EXPECT_EQ(storage.synchronous, c.expected);
    }
  }
  EXPECT_FALSE(parse({"serve", "--database", "x", "--storage", "y", "--synchronous", "off"}));
}

}  // namespace
}  // namespace tobaro::app
