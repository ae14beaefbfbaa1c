/*
 * Checks provision_database, which looks at an existing database file and a seed file and decides
 * whether to copy the seed, keep the database, or create an empty one, reporting the choice as a
 * DatabaseProvision value. A zero-byte database counts as missing and a zero-byte seed counts as
 * no seed. A file named database.sqlite.copie must not remain afterwards, whether the copy
 * succeeds or fails.
 */
#include "lib/backend/database_provisioning.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tobaro {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::write_text;

struct Case {
  const char* name;
  std::optional<std::string> database;  // none: missing
  // database and seed hold the file contents, and nullopt means the file is not written; after is
  // the database content expected afterwards.
  std::optional<std::string> seed;
  DatabaseProvision outcome;
  std::string after;
};

TEST(DatabaseProvisioning, SeedRules) {
  const Case cases[] = {
      {"first start with a seed", std::nullopt, "SEED", DatabaseProvision::seeded, "SEED"},
      {"a 0-byte database counts as missing", "", "SEED", DatabaseProvision::seeded, "SEED"},
      {"content is never overwritten", "VENTES", "SEED", DatabaseProvision::kept, "VENTES"},
      {"no seed: created empty", std::nullopt, std::nullopt, DatabaseProvision::created, ""},
      {"an empty seed is no seed", std::nullopt, "", DatabaseProvision::created, ""},
      {"0-byte database, empty seed", "", "", DatabaseProvision::created, ""},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh directory, so no files carry over between cases.
    testing::TempDir dir;
    fs::path db = dir.path() / "database.sqlite";
    fs::path seed = dir.path() / "backend" / "database" / "database.sqlite";
    if (c.database) write_text(db, *c.database);
    if (c.seed) write_text(seed, *c.seed);
    if (c.outcome == DatabaseProvision::kept) {
      // Even a newer seed leaves the database alone.
      fs::last_write_time(seed, fs::last_write_time(db) + std::chrono::hours(1));
    }
    EXPECT_EQ(provision_database(db, seed), c.outcome) << c.name;
    // Every outcome leaves a database file, which is empty when it was created.
    EXPECT_TRUE(fs::exists(db)) << c.name;
    EXPECT_EQ(read_text(db), c.after) << c.name;
    EXPECT_FALSE(fs::exists(dir.path() / "database.sqlite.copie")) << c.name;
  }
}

TEST(DatabaseProvisioning, AFailedCopyLeavesNoPartialFile) {
  testing::TempDir dir;
  fs::path seed = dir.path() / "seed.sqlite";
  write_text(seed, "SEED");
  // The copy itself succeeds, putting it in place cannot: a directory holds the name.
  fs::path db = dir.path() / "database.sqlite";
  // Writing a file inside db makes db a directory, so the step that puts the copy in place fails.
  write_text(db / "occupant", "x");
  EXPECT_EQ(provision_database(db, seed), DatabaseProvision::seed_copy_failed);
  EXPECT_FALSE(fs::exists(dir.path() / "database.sqlite.copie"));
  // The directory that holds the name is left as it was.
  EXPECT_TRUE(fs::is_directory(db));
}

}  // namespace
}  // namespace tobaro
