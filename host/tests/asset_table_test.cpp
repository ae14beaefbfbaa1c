/*
 * Checks the runtime side of packed assets. The generated fixture table is compared with the
 * fixture folder on disk. The tests also cover serve_asset's status and content type per request,
 * AssetTable::validate on malformed tables and reads of corrupt bytes. They end with
 * content_type_for by extension and the request-key and app-origin helpers. The table comes from
 * generated::tobaro_fixture_assets, and TOBARO_TEST_FIXTURE_WEB names the folder it is checked
 * against.
 */
#include "lib/assets/asset_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "lib/assets/asset_server.h"
#include "lib/assets/content_type.h"
#include "support/temp_dir.h"

namespace tobaro::generated {
AssetTable tobaro_fixture_assets();
}

namespace tobaro {
namespace {

namespace fs = std::filesystem;

// The macro fixes the folder at compile time; the byte-for-byte checks below read the files from
// it.
const fs::path kFixtureDir = TOBARO_TEST_FIXTURE_WEB;

TEST(AssetTable, GeneratedTableHoldsEveryVisibleFileOfTheFolder) {
  AssetTable table = generated::tobaro_fixture_assets();
  ASSERT_TRUE(table.validate().ok());

  std::set<std::string> expected;
  for (const auto& item : fs::recursive_directory_iterator(kFixtureDir)) {
    std::string rel = fs::relative(item.path(), kFixtureDir).generic_string();
    // Keeps only regular files and drops any relative path whose first character is a dot, so a
    // dot-file at the top or anything inside a top-level dot-folder is not expected in the table.
    if (!item.is_regular_file() || rel.front() == '.') continue;
    expected.insert("/" + rel);
  }
  std::set<std::string> actual;
  for (const AssetEntry& e : table.entries()) {
    actual.insert(std::string(e.path));
    auto bytes = table.read(e);
    ASSERT_TRUE(bytes.ok()) << bytes.error().message;
    // substr(1) drops the leading '/' of the URL path to get the file's path relative to the
    // fixture folder.
    EXPECT_EQ(bytes.value(), testing::read_text(kFixtureDir / std::string(e.path).substr(1)))
        << e.path;
  }
  EXPECT_EQ(actual, expected);
  EXPECT_LT(table.blob_size(), 4096u);
}

TEST(AssetServer, ServesThePagesAndAnswersNotFoundForTheRest) {
  AssetTable table = generated::tobaro_fixture_assets();
  const std::string index = testing::read_text(kFixtureDir / "index.html");
  struct Case {
    const char* request;
    int status;
    const char* type;
  };
  // Query and fragment are dropped before lookup, and "/" maps to index.html. Percent-escapes are
  // decoded, so %C3%B4 and a literal ô reach the same entry. A folder, a dot-file or a path with
  // ".." gets 404 with a plain-text type.
  const Case cases[] = {
      {"/", 200, "text/html; charset=utf-8"},
      {"/index.html", 200, "text/html; charset=utf-8"},
      {"/index.html?v=2#/ventes", 200, "text/html; charset=utf-8"},
      {"/main-T5XW9ZQB.js", 200, "text/javascript; charset=utf-8"},
      {"/styles-K3J7PQ2A.css", 200, "text/css; charset=utf-8"},
      {"/data/boutique.json", 200, "application/json"},
      {"/media/ic%C3%B4ne.svg", 200, "image/svg+xml"},
      {"/media/icône.svg", 200, "image/svg+xml"},
      {"/missing-ABC.js", 404, "text/plain; charset=utf-8"},
      {"/.notes.txt", 404, "text/plain; charset=utf-8"},
      {"/data", 404, "text/plain; charset=utf-8"},
      {"/../index.html", 404, "text/plain; charset=utf-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    SchemeResponse r = serve_asset(table, c.request);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.content_type, c.type);
  }
  // Only the root request's body is compared; the other cases check status and type alone.
  EXPECT_EQ(serve_asset(table, "/").body, index);
}

TEST(AssetTable, ValidationRejectsBrokenTables) {
  // The blob's contents do not matter here. In the outside entry, the two numbers add up to 4 + 5
  // = 9, which is past the 8 bytes of the blob.
  const std::uint8_t blob[8] = {};
  // Order is checked strictly: "/app.js" after "/index.html" is out of order, and an equal pair
  // fails the same check, so a duplicate also reports "ordre".
  const AssetEntry unsorted[] = {{"/index.html", 0, 1, 1}, {"/app.js", 1, 1, 1}};
  const AssetEntry duplicate[] = {{"/index.html", 0, 1, 1}, {"/index.html", 1, 1, 1}};
  const AssetEntry outside[] = {{"/index.html", 4, 5, 1}};
  // A table without "/index.html" has no start page, and a path lacking its leading '/' is
  // rejected as a bad path.
  const AssetEntry no_start[] = {{"/app.js", 0, 1, 1}};
  const AssetEntry relative[] = {{"index.html", 0, 1, 1}};
  struct Case {
    std::span<const AssetEntry> entries;
    const char* message_part;
  };
  const Case cases[] = {{unsorted, "ordre"},
                        {duplicate, "ordre"},
                        {outside, "dépasse"},
                        {no_start, "page de démarrage"},
                        {relative, "chemin"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message_part);
    // Only validate() is called, so none of these broken tables is ever read.
    auto valid = AssetTable(c.entries, blob).validate();
    ASSERT_FALSE(valid.ok());
    EXPECT_NE(valid.error().message.find(c.message_part), std::string::npos)
        << valid.error().message;
  }
}

TEST(AssetTable, CorruptBytesGiveAnErrorNotACrash) {
  const std::uint8_t blob[] = {0xff, 0xff, 0xff, 0xff};
  // The entry lies inside the 4-byte blob, yet its bytes cannot be read back. read reports an
  // error instead of crashing, and serve_asset answers 500, not 404.
  const AssetEntry entries[] = {{"/index.html", 0, 4, 100}};
  AssetTable table(entries, blob);
  EXPECT_FALSE(table.read(entries[0]).ok());
  EXPECT_EQ(serve_asset(table, "/").status, 500);
}

TEST(ContentType, ByExtension) {
  // Matching ignores case (.HTM, .JPEG) and looks only at the last extension, so .js.map is JSON.
  // A name with no extension, a trailing dot, or a dot only in a folder name falls back to
  // application/octet-stream.
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/INDEX.HTM", "text/html; charset=utf-8"},
      {"/main-X.js", "text/javascript; charset=utf-8"},
      {"/worker.mjs", "text/javascript; charset=utf-8"},
      {"/styles.css", "text/css; charset=utf-8"},
      {"/a.json", "application/json"},
      {"/main.js.map", "application/json"},
      {"/site.webmanifest", "application/manifest+json"},
      {"/3rdpartylicenses.txt", "text/plain; charset=utf-8"},
      {"/logo.png", "image/png"},
      {"/photo.jpg", "image/jpeg"},
      {"/photo.JPEG", "image/jpeg"},
      {"/icon.svg", "image/svg+xml"},
      {"/favicon.ico", "image/x-icon"},
      {"/media/Roboto.woff", "font/woff"},
      {"/media/Roboto.woff2", "font/woff2"},
      {"/media/Roboto.ttf", "font/ttf"},
      {"/media/icons.eot", "application/vnd.ms-fontobject"},
      {"/media/icons.otf", "font/otf"},
      {"/module.wasm", "application/wasm"},
      {"/LICENSE", "application/octet-stream"},
      {"/trailing.", "application/octet-stream"},
      {"/v1.2/README", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

TEST(AssetServer, RequestPathsAndOrigins) {
  // asset_key drops the query and fragment and adds a missing leading '/'. It maps an empty path
  // to /index.html. It decodes valid %XX escapes and leaves a malformed or truncated escape as
  // literal text.
  const std::pair<const char*, const char*> keys[] = {
      {"/", "/index.html"},         {"", "/index.html"},
      {"?x=1", "/index.html"},      {"/a%20b.js", "/a b.js"},
      {"/bad%zz.js", "/bad%zz.js"}, {"/cut%2", "/cut%2"},
      {"/x.js?v=1#top", "/x.js"},   {"x.js", "/x.js"},
  };
  for (const auto& [request, key] : keys) EXPECT_EQ(asset_key(request), key) << request;

  EXPECT_EQ(app_url("index.html"), "tobaro://localhost/index.html");
  EXPECT_TRUE(is_app_page("tobaro://localhost/index.html#/ventes"));
  EXPECT_TRUE(is_app_page("tobaro://localhost"));
  // The host must match exactly: a longer host that starts with "localhost" is rejected, and so is
  // another scheme.
  EXPECT_FALSE(is_app_page("tobaro://localhost.evil.example/index.html"));
  EXPECT_FALSE(is_app_page("https://localhost/index.html"));
  EXPECT_FALSE(is_app_page("about:blank"));
}

}  // namespace
}  // namespace tobaro
