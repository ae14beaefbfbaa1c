/*
 * Decides what to do with the SQLite file: a non-empty file is kept; otherwise a non-empty seed is
 * copied in through a temporary file; otherwise an empty file is created.
 */
#include "lib/backend/database_provisioning.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

namespace tobaro {

namespace fs = std::filesystem;

namespace {

bool has_content(const fs::path& file) {
  std::error_code ec;
  auto size = fs::file_size(file, ec);
  // A missing file and a zero-byte file both count as empty, so an empty database gets replaced by
  // the seed.
  return !ec && size > 0;
}

bool copy_whole(const fs::path& from, const fs::path& to) {
  fs::path partial = to;
  // e.g. database.sqlite is first copied to database.sqlite.copie.
  partial += ".copie";
  std::error_code ec;
  fs::copy_file(from, partial, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(partial, to, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(partial, ignored);
    return false;
  }
  return true;
}

}  // namespace

DatabaseProvision provision_database(const fs::path& database, const fs::path& seed) {
  if (has_content(database)) return DatabaseProvision::kept;
  if (has_content(seed)) {
    return copy_whole(seed, database) ? DatabaseProvision::seeded
                                      : DatabaseProvision::seed_copy_failed;
  }
  int fd = ::open(database.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  // A failed open is not reported; created is returned either way.
  if (fd >= 0) ::close(fd);
  return DatabaseProvision::created;
}

}  // namespace tobaro
