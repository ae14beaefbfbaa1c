/*
 * Checks the backend search and the data-directory layout helpers against fixed expectations,
 * without touching the disk. backend_candidates turns SearchRoots into an ordered list of
 * candidate directories. find_backend walks that list through a PathExists predicate and reports
 * the first directory that holds a known entry file, together with its kind. DataLayout::under and
 * seed_database derive file paths from a base directory. The fake tree lets each case state
 * exactly which paths exist.
 */
#include "lib/backend/backend_layout.h"

#include <gtest/gtest.h>

#include <set>

namespace tobaro {
namespace {

namespace fs = std::filesystem;

// A fake tree: exactly these paths exist.
PathExists tree(std::set<std::string> files) {
  // The set is moved into the lambda, so the predicate owns it and outlives the caller's argument.
  // A path exists only when its string form matches an entry exactly, so a directory counts as
  // present only when it is listed itself.
  return [files = std::move(files)](const fs::path& p) { return files.count(p.string()) > 0; };
}

// Paths are compared as strings so that a failure prints readable text.
std::vector<std::string> strings(const std::vector<fs::path>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) out.push_back(p.string());
  return out;
}

// The resource root comes first and the executable root second; the order test below depends on
// this.
const SearchRoots kRoots{fs::path("/res"), fs::path("/app")};

TEST(BackendSearch, LooksInTheDocumentedOrder) {
  // Five candidates come from the resource root and nine from the executable root. Duplicates are
  // kept, so this is a fixed sequence, not a set.
  const std::vector<std::string> expected = {
      "/res/resources/backend",
      "/res/backend",
      "/res/backend",
      "/res/resources/backend",
      "/res/resources/resources/backend",
      "/app/backend",
      "/app/resources/backend",
      "/app/resources/resources/backend",
      "/app/resources/backend",
      "/app/resources/resources/backend",
      "/app/resources/resources/resources/backend",
      "/app/resources/resources/backend",
      "/app/resources/resources/resources/backend",
      "/app/resources/resources/resources/resources/backend",
  };
  EXPECT_EQ(strings(backend_candidates(kRoots)), expected);

  // Without a resource directory only the executable's bases remain.
  auto without = backend_candidates(SearchRoots{std::nullopt, fs::path("/app")});
  // Dropping the resource root removes exactly the first five entries, so "/app/backend" (element
  // 5) becomes the first candidate.
  EXPECT_EQ(strings(without), std::vector<std::string>(expected.begin() + 5, expected.end()));
  // With neither root there is nothing to search.
  EXPECT_TRUE(backend_candidates(SearchRoots{}).empty());
}

TEST(BackendSearch, FirstHitWinsAndEitherEntryCounts) {
  // dir is nullopt when no backend should be found. kind defaults to php, so cases that find only
  // artisan can leave it out.
  struct Case {
    std::set<std::string> files;
    std::optional<std::string> dir;
    BackendKind kind = BackendKind::php;
  };
  // "/res/backend/tobaro-server" beats "/app/backend/artisan" because every resource candidate
  // comes before every executable candidate.
  const Case cases[] = {
      // Present both under resources/backend and backend: the first one wins.
      {{"/res/resources/backend/artisan", "/res/backend/artisan"},
       "/res/resources/backend",
       BackendKind::php},
      {{"/res/backend/tobaro-server", "/app/backend/artisan"}, "/res/backend", BackendKind::native},
      // Built tree: the host beside backend/tobaro-server.
      {{"/app/backend/tobaro-server"}, "/app/backend", BackendKind::native},
      {{"/app/resources/resources/backend/artisan"}, "/app/resources/resources/backend"},
      // A directory holding both runs our service.
      {{"/app/backend/artisan", "/app/backend/tobaro-server"}, "/app/backend", BackendKind::native},
      // Neither file: not a backend, whatever else is there.
      {{"/app/backend/public/index.php", "/app/backend"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto found = find_backend(kRoots, tree(c.files));
    ASSERT_EQ(found.has_value(), c.dir.has_value()) << *c.files.begin();
    if (!found) continue;
    EXPECT_EQ(found->dir, *c.dir);
    EXPECT_EQ(found->kind, c.kind) << found->dir;
  }
  // entry() appends the kind's entry file to dir: tobaro-server for native, artisan for php.
  BackendDir native{"/app/backend", BackendKind::native};
  EXPECT_EQ(native.entry(), "/app/backend/tobaro-server");
  EXPECT_EQ((BackendDir{"/b", BackendKind::php}.entry()), "/b/artisan");
}

// DataLayout::under puts the database and php.ini at the base and the logs under storage/logs.
// directories() lists the storage subtrees and then cache, in this order.
TEST(DataLayout, FilesAndStorageTree) {
  DataLayout layout = DataLayout::under("/d");
  EXPECT_EQ(layout.database, "/d/database.sqlite");
  EXPECT_EQ(layout.php_ini, "/d/php.ini");
  EXPECT_EQ(layout.php_error_log, "/d/storage/logs/php_error.log");
  EXPECT_EQ(layout.server_out, "/d/storage/logs/php_server_out.log");
  EXPECT_EQ(layout.server_err, "/d/storage/logs/php_server_err.log");
  EXPECT_EQ(
      strings(layout.directories()),
      (std::vector<std::string>{"/d/storage/framework/views", "/d/storage/framework/cache/data",
                                "/d/storage/framework/sessions", "/d/storage/logs",
                                "/d/storage/app/public", "/d/cache"}));
  // The seed path points into the backend's own database folder, not into the data directory.
  EXPECT_EQ(seed_database("/b"), "/b/database/database.sqlite");
}

}  // namespace
}  // namespace tobaro
