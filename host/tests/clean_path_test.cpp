/*
 * Checks clean_path, which strips a leading extended-length prefix written with backslashes or
 * forward slashes and turns the UNC form back into a double-separator share path. Every other
 * input, including empty and relative paths, comes back unchanged. It also checks utf8_lossy,
 * quoted_text and quoted_option, which render text and paths for printing.
 */
#include "lib/base/clean_path.h"

#include <gtest/gtest.h>

#include "lib/backend/debug_text.h"

namespace tobaro {
namespace {

TEST(CleanPath, StripsExtendedLengthPrefixesOnly) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {R"(\\?\C:\Program Files\Tobaro\backend)", R"(C:\Program Files\Tobaro\backend)"},
      {R"(\\?\UNC\serveur\partage\Tobaro)", R"(\\serveur\partage\Tobaro)"},
      {"//?/C:/Tobaro/backend", "C:/Tobaro/backend"},
      {"//?/UNC/serveur/partage/Tobaro", "//serveur/partage/Tobaro"},
      {"/Users/awa/Library/Application Support/com.tobaro.standalone",
       "/Users/awa/Library/Application Support/com.tobaro.standalone"},
      {R"(C:\Tobaro)", R"(C:\Tobaro)"},
      {R"(\\serveur\partage)", R"(\\serveur\partage)"},
      {"relatif/backend", "relatif/backend"},
      {"", ""},
      // Only a leading prefix counts.
      {R"(/data/\\?\x)", R"(/data/\\?\x)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clean_path(c.in).native(), c.out) << c.in;
  }
}

// Each byte of an invalid or incomplete sequence becomes one replacement character, so three bad
// bytes yield three. A valid four-byte sequence passes through unchanged.
TEST(CleanPath, ReplacesInvalidUtf8) {
  EXPECT_EQ(utf8_lossy("Médina"), "Médina");
  EXPECT_EQ(utf8_lossy("caf\xE9"), "caf\xEF\xBF\xBD");                              // Latin-1 é
  EXPECT_EQ(utf8_lossy("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");                    // overlong
  EXPECT_EQ(utf8_lossy("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");    // surrogate
  EXPECT_EQ(utf8_lossy("a\xF0\x9F\x98"), "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // cut short
  EXPECT_EQ(utf8_lossy("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
  // clean_path applies the same replacement to the path text.
  EXPECT_EQ(clean_path("/tmp/caf\xE9").native(), "/tmp/caf\xEF\xBF\xBD");
}

TEST(QuotedText, EscapesWhatWouldBreakTheLine) {
  EXPECT_EQ(quoted_text("/home/awa/Tobaro"), "\"/home/awa/Tobaro\"");
  EXPECT_EQ(quoted_text(R"(C:\Tobaro "x")"), R"("C:\\Tobaro \"x\"")");
  EXPECT_EQ(quoted_text("a\nb\tc\x01"), R"("a\nb\tc\u{1}")");
  EXPECT_EQ(quoted_text("Données"), "\"Données\"");
  // quoted_option prints None, or Some(...) around the quoted path.
  EXPECT_EQ(quoted_option(std::nullopt), "None");
  EXPECT_EQ(quoted_option(std::filesystem::path("/opt/tobaro")), "Some(\"/opt/tobaro\")");
}

}  // namespace
}  // namespace tobaro
