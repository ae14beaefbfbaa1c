/*
 * Checks startup-log stamps and lines, then write_startup_log. Each message goes, stamped, to a
 * file in the temporary directory and, once a data directory is known, to a logs file under it; it
 * also goes bare to the logger at information level. A stamp is whole seconds since the epoch
 * followed by three-digit milliseconds, clamped to zero before the epoch. Write failures are
 * swallowed.
 */
#include "lib/backend/startup_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/capture_log.h"
#include "support/temp_dir.h"

namespace tobaro {
namespace {

using namespace std::chrono;
using testing::read_text;

TEST(StartupStamp, SecondsDotThreeDigitMilliseconds) {
  const system_clock::time_point epoch{};
  EXPECT_EQ(startup_stamp(epoch), "0.000");
  EXPECT_EQ(startup_stamp(epoch + 5s + 42ms), "5.042");
  EXPECT_EQ(startup_stamp(epoch + 7ms), "0.007");
  // Truncates rather than rounds: 999 ms plus 900 µs still stamps as .999.
  EXPECT_EQ(startup_stamp(epoch + 1797305657s + 999ms + 900us), "1797305657.999");
  // A clock set before the epoch stamps every line with zero.
  EXPECT_EQ(startup_stamp(epoch - 1ms), "0.000");
  EXPECT_EQ(startup_stamp(epoch - 3600s), "0.000");
  EXPECT_EQ(startup_line("5.042", "Dossier AppData: \"/x\""), "[5.042] Dossier AppData: \"/x\"\n");
}

TEST(WriteStartupLog, AppendsToTheTemporaryFileAndTheDataCopy) {
  testing::TempDir temp, data;
  std::vector<std::string> logged;
  std::vector<std::unique_ptr<LogSink>> sinks;
  sinks.push_back(std::make_unique<testing::CaptureSink>(logged));
  auto logger = std::make_shared<Logger>(LogLevel::info, std::move(sinks));
  StartupLogTarget target{temp.path(), logger};
  // A previous run's line, so the test can show that the file is appended to rather than
  // rewritten.
  testing::write_text(temp.path() / kTempStartupLogName, "[1.000] run précédent\n");

  write_startup_log(target, std::nullopt, "=== Démarrage de Tobaro Desktop ===");
  write_startup_log(target, data.path(), "Dossier AppData: \"/d\"");
  write_startup_log(target, data.path(), "init stdout:\nligne 1\nligne 2\n");

  std::string temp_log = read_text(temp.path() / kTempStartupLogName);
  std::string data_log = read_text(data.path() / "logs" / kStartupLogName);
  // Never truncated: the previous run's line is still first.
  EXPECT_EQ(temp_log.rfind("[1.000] run précédent\n[", 0), 0u) << temp_log;
  EXPECT_NE(temp_log.find("] === Démarrage de Tobaro Desktop ===\n"), std::string::npos);
  // The first message was written with no data directory, so only the temporary copy has it.
  EXPECT_EQ(data_log.find("Démarrage"), std::string::npos) << "written before the data dir";
  EXPECT_NE(data_log.find("] Dossier AppData: \"/d\"\n["), std::string::npos) << data_log;
  // A multi-line message stays whole, and its own trailing newline plus the line ending leave an
  // empty line.
  EXPECT_NE(data_log.find("] init stdout:\nligne 1\nligne 2\n\n"), std::string::npos) << data_log;

  // The logging facility gets the bare message at information level.
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_NE(logged[0].find("[app_lib][INFO] === Démarrage de Tobaro Desktop ===\n"),
            std::string::npos);
  EXPECT_NE(logged[1].find("[INFO] Dossier AppData: \"/d\"\n"), std::string::npos) << logged[1];
}

TEST(WriteStartupLog, FailuresAreIgnored) {
  testing::TempDir temp;
  testing::write_text(temp.path() / "fichier", "x");
  // The temporary directory does not exist and the data directory is a regular file, so neither
  // log can be opened; a null logger is accepted too.
  StartupLogTarget target{temp.path() / "absent", nullptr};
  // Neither file can be written: nothing happens, nothing throws.
  write_startup_log(target, temp.path() / "fichier", "message");
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "absent"));
}

}  // namespace
}  // namespace tobaro
