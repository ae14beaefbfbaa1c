#include "lib/logging/logger.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "support/capture_log.h"
#include "support/temp_dir.h"

namespace tobaro {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::TempDir;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string numbered(int i) {
  std::string line = "ligne " + std::to_string(i) + " ";
  line.resize(99, 'x');
  return line + "\n";
}

TEST(RotatingFileSink, RotatesBeforeAFileWouldPass40000Bytes) {
  TempDir dir;
  auto sink = RotatingFileSink::open(dir.path() / "logs", "Tobaro Cloud.log", kLogFileMaxBytes);
  ASSERT_TRUE(sink.ok()) << sink.error().message;
  for (int i = 0; i < 1000; ++i) sink.value()->write(numbered(i));  // 100 000 bytes

  fs::path current = dir.path() / "logs" / "Tobaro Cloud.log";
  fs::path rotated = dir.path() / "logs" / "Tobaro Cloud.log.1";
  ASSERT_TRUE(fs::exists(rotated));
  EXPECT_EQ(fs::file_size(rotated), 40000u);
  EXPECT_LE(fs::file_size(current), 40000u);

  // Whole lines only, and the newest line sits right after the rotated file's last one.
  auto old_lines = lines_of(read_text(rotated));
  auto new_lines = lines_of(read_text(current));
  ASSERT_FALSE(new_lines.empty());
  EXPECT_EQ(new_lines.back() + "\n", numbered(999));
  EXPECT_EQ(old_lines.back() + "\n", numbered(999 - static_cast<int>(new_lines.size())));
  for (const auto& l : old_lines) EXPECT_EQ(l.size(), 99u);
}

TEST(RotatingFileSink, CountsWhatAnEarlierRunLeftInTheFile) {
  TempDir dir;
  testing::write_text(dir.path() / "app.log", std::string(39950, 'a') + "\n");
  {
    auto sink = RotatingFileSink::open(dir.path(), "app.log", kLogFileMaxBytes);
    ASSERT_TRUE(sink.ok());
    sink.value()->write(numbered(1));
  }
  EXPECT_EQ(fs::file_size(dir.path() / "app.log.1"), 39951u);
  EXPECT_EQ(read_text(dir.path() / "app.log"), numbered(1));
}

TEST(RotatingFileSink, CutsAnOversizedLineAtACharacterBoundary) {
  TempDir dir;
  auto sink = RotatingFileSink::open(dir.path(), "app.log", 10);
  ASSERT_TRUE(sink.ok());
  sink.value()->write("éééééééé\n");  // 17 bytes
  std::string text = read_text(dir.path() / "app.log");
  EXPECT_EQ(text, "éééé\n");
}

TEST(RotatingFileSink, ReportsADirectoryThatCannotBeCreated) {
  TempDir dir;
  testing::write_text(dir.path() / "file", "x");
  auto sink = RotatingFileSink::open(dir.path() / "file" / "logs", "app.log", kLogFileMaxBytes);
  ASSERT_FALSE(sink.ok());
  EXPECT_NE(sink.error().message.find("journaux"), std::string::npos);
}

TEST(Logger, WritesInformationLevelLinesUnderTheirTarget) {
  std::vector<std::string> lines;
  Logger logger = testing::capturing_logger(lines);
  logger.info(kAppLogTarget, "Page chargée en 412 ms");
  logger.log(LogLevel::debug, kAppLogTarget, "hidden");
  logger.error("webview", "panne");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(std::regex_match(
      lines[0],
      std::regex(
          R"(\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[app_lib\]\[INFO\] Page chargée en 412 ms\n)")))
      << lines[0];
  EXPECT_NE(lines[1].find("[webview][ERROR] panne"), std::string::npos);

  Logger silent;
  EXPECT_FALSE(silent.enabled(LogLevel::error));
  silent.info(kAppLogTarget, "nowhere");
}

}  // namespace
}  // namespace tobaro
