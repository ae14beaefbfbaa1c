#pragma once

// The backend's SQLite file in the data directory: left alone once it has
// content, otherwise seeded from the backend's pre-filled copy or created
// empty.

#include <filesystem>

namespace tobaro {

enum class DatabaseProvision {
  kept,     // already had content
  seeded,   // copied from the seed
  created,  // a new empty file (or an attempt at one)
  seed_copy_failed,
};

// A failed copy leaves nothing behind: the seed goes to a temporary file
// beside the database and is renamed over it only once complete, so a
// half-copied file can never pass for a database with content.
DatabaseProvision provision_database(const std::filesystem::path& database,
                                     const std::filesystem::path& seed);

}  // namespace tobaro
