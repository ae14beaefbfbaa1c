/*
 * Tests ChildCommand and the functions that use it. ChildProcess::spawn starts a program from an
 * argument list, with extra environment entries, a working directory, optional output files and an
 * option to die with its parent. run_captured runs a command to completion and collects both
 * output streams and the exit status, and describe_exit_status renders a wait status as text. The
 * tests drive /bin/sh scripts and standard tools, and some set variables in the test process's own
 * environment around a spawn.
 */
#include "lib/base/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "support/processes.h"
#include "support/temp_dir.h"

namespace tobaro {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::read_text;
using testing::write_text;

// Wraps a script in argv for /bin/sh -c; every other field keeps its default.
ChildCommand shell(const std::string& script) {
  ChildCommand command;
  command.argv = {"/bin/sh", "-c", script};
  return command;
}

TEST(ChildProcessSpawn, EnvironmentWorkingDirectoryAndTruncatedOutputFiles) {
  testing::TempDir dir;
  fs::path work = dir.path() / "backend";
  fs::create_directories(work);
  fs::path out = dir.path() / "out.log", err = dir.path() / "err.log";
  // Pre-filled files longer than the expected output show that spawn truncates them rather than
  // writing over the start.
  write_text(out, "ancienne sortie, bien plus longue que la nouvelle\n");
  write_text(err, "ancienne erreur, bien plus longue que la nouvelle\n");

  ::setenv("TOBARO_TEST_INHERITED", "hérité", 1);
  ::setenv("TOBARO_TEST_REPLACED", "avant", 1);
  // The script prints the inherited, replaced and added variables and the working directory. It
  // then counts the TOBARO_TEST_REPLACED lines in the environment; a count of 1 shows the override
  // replaced the entry instead of adding a second one.
  ChildCommand command =
      shell(R"sh(echo "$TOBARO_TEST_INHERITED|$TOBARO_TEST_REPLACED|$DB_CONNECTION|$(pwd)"; )sh"
            R"sh(echo "erreur" >&2; env | grep -c '^TOBARO_TEST_REPLACED=')sh");
  command.env = {{"TOBARO_TEST_REPLACED", "après"}, {"DB_CONNECTION", "sqlite"}};
  command.cwd = work;
  command.stdout_file = out;
  command.stderr_file = err;
  // The variables are removed only after spawn, because the child must see them when it starts.
  auto child = ChildProcess::spawn(command);
  ::unsetenv("TOBARO_TEST_INHERITED");
  ::unsetenv("TOBARO_TEST_REPLACED");
  ASSERT_TRUE(child.ok()) << child.error().message;
  auto status = child->wait();
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(describe_exit_status(status.value()), "exit status: 0");
  EXPECT_EQ(read_text(out), "hérité|après|sqlite|" + work.string() + "\n1\n");
  EXPECT_EQ(read_text(err), "erreur\n");
}

TEST(ChildProcessSpawn, AnOutputFileThatCannotBeOpenedLeavesTheStreamInherited) {
  // The child still runs and exits 0, so an output file that cannot be opened is not a spawn
  // failure.
  ChildCommand command = shell("exit 0");
  command.stdout_file = "/nonexistent/tobaro/out.log";
  command.stderr_file = "/nonexistent/tobaro/err.log";
  auto child = ChildProcess::spawn(command);
  ASSERT_TRUE(child.ok()) << child.error().message;
  EXPECT_EQ(describe_exit_status(child->wait().value()), "exit status: 0");
}

TEST(ChildProcessSpawn, FailuresToStartAreSpawnErrors) {
  testing::TempDir dir;
  fs::path not_executable = dir.path() / "tobaro-server";
  write_text(not_executable, "pas un programme");
  fs::permissions(not_executable, fs::perms::owner_read | fs::perms::owner_write);

  struct Case {
    ChildCommand command;
    std::string expected;
  };
  ChildCommand bad_cwd = shell("exit 0");
  bad_cwd.cwd = dir.path() / "absent";
  ChildCommand off_path;
  off_path.argv = {"tobaro-commande-introuvable"};
  // PATH is set only in the command's own environment and points at the temp directory, so the
  // bare name is looked up there and not found.
  off_path.env = {{"PATH", dir.path().string()}};
  // OS error 13 (permission denied) is expected for a file without execute permission. OS error 2
  // (not found) is expected for a missing program and for a missing working directory.
  const Case cases[] = {
      {ChildCommand{{not_executable.string()}}, "(os error 13)"},
      {ChildCommand{{(dir.path() / "absent").string()}}, "(os error 2)"},
      {off_path, "tobaro-commande-introuvable : "},
      {bad_cwd, "(os error 2)"},
  };
  for (const auto& c : cases) {
    auto child = ChildProcess::spawn(c.command);
    ASSERT_FALSE(child.ok()) << c.command.argv[0];
    EXPECT_NE(child.error().message.find(c.expected), std::string::npos) << child.error().message;
    EXPECT_NE(child.error().message.find("Lancement impossible de " + c.command.argv[0]),
              std::string::npos);
    // run_captured must fail in the same way for each case.
    EXPECT_FALSE(run_captured(c.command).ok());
  }
}

TEST(RunCaptured, DrainsBothStreamsAndGivesNoInput) {
  // More than a pipe holds on both streams: reading one after the other would hang.
  auto output = run_captured(
      shell("head -c 300000 /dev/zero | tr '\\0' o; head -c 300000 /dev/zero | tr '\\0' e >&2; "
            "cat; echo fin; exit 3"));
  ASSERT_TRUE(output.ok()) << output.error().message;
  // That is 300 000 'o' bytes plus "fin\n". cat must see an empty or closed input, or the script
  // would block there.
  EXPECT_EQ(output->out.size(), 300000u + 4);
  EXPECT_EQ(output->out.substr(output->out.size() - 4), "fin\n");
  EXPECT_EQ(output->err.size(), 300000u);
  // The script's exit code 3 comes back in the captured status.
  EXPECT_EQ(describe_exit_status(output->status), "exit status: 3");
}

TEST(RunCaptured, TheChildInheritsNoOtherDescriptor) {
  int leaky = ::open("/dev/null", O_RDONLY);  // no close-on-exec
  ASSERT_GE(leaky, 3);
  ChildCommand command;
  command.argv = {"ls", "/proc/self/fd"};
  auto output = run_captured(command);
  ::close(leaky);
  ASSERT_TRUE(output.ok());
  // 3 is the directory ls itself reads.
  EXPECT_EQ(output->out, "0\n1\n2\n3\n");
}

// Starts `sleep 30` from a helper process, kills the helper with SIGKILL (no
// exit request, no clean-up) and answers whether the sleeper still runs.
bool survives_its_killed_parent(bool stop_with_parent, std::chrono::milliseconds patience) {
  int report[2];
  EXPECT_EQ(::pipe(report), 0);
  // A helper process does the spawn, so it can be killed without taking the test with it. The pipe
  // carries the sleeper's pid back, or -1 if the spawn failed.
  pid_t helper = ::fork();
  if (helper == 0) {
    ::close(report[0]);
    ChildCommand command;
    command.argv = {"sleep", "30"};
    command.stop_with_parent = stop_with_parent;
    auto child = ChildProcess::spawn(command);
    // After reporting, pause keeps the helper alive until the SIGKILL arrives.
    pid_t pid = child ? child->id() : -1;
    (void)!::write(report[1], &pid, sizeof pid);
    ::pause();
    ::_exit(0);
  }
  ::close(report[1]);
  pid_t sleeper = -1;
  EXPECT_EQ(::read(report[0], &sleeper, sizeof sleeper), static_cast<ssize_t>(sizeof sleeper));
  ::close(report[0]);
  EXPECT_GT(sleeper, 0);
  EXPECT_TRUE(testing::is_running(sleeper));

  ::kill(helper, SIGKILL);
  ::waitpid(helper, nullptr, 0);
  // Polls every 10 ms until the patience runs out. 5 s leaves time for a linked sleeper to be
  // stopped, while 300 ms is enough to see that an independent sleeper is still there.
  auto end = std::chrono::steady_clock::now() + patience;
  while (testing::is_running(sleeper) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(10ms);
  }
  bool survived = testing::is_running(sleeper);
  // A survivor is killed here so it does not outlive the test.
  if (survived) ::kill(sleeper, SIGKILL);
  return survived;
}

TEST(ChildProcessSpawn, StopsWithItsParentWhenAsked) {
  EXPECT_FALSE(survives_its_killed_parent(true, 5s));
  EXPECT_TRUE(survives_its_killed_parent(false, 300ms));
}

TEST(DescribeExitStatus, ExitCodesAndSignals) {
  auto killed = ChildProcess::spawn({"sleep", "30"});
  ASSERT_TRUE(killed.ok());
  ASSERT_TRUE(killed->kill().ok());
  // SIGKILL is signal 9, rendered with its name.
  EXPECT_EQ(describe_exit_status(killed->wait().value()), "signal: 9 (SIGKILL)");
  auto output = run_captured(shell("exit 1"));
  EXPECT_EQ(describe_exit_status(output->status), "exit status: 1");
}

}  // namespace
}  // namespace tobaro
