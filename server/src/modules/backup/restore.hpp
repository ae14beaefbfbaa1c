#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <stdexcept>

namespace tobaro::backup {

// A dump that cannot be loaded, or a database that may not receive it; what() is the French
// reason to print.
class RestoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RestoreReport {
  std::int64_t rows = 0;  // rows written
  int schema_version = 0;
};

// Loads an SQL dump into the database at `database`, which must hold no table at all (a file
// that does not exist yet is created). One transaction: on any failure nothing stays, and a
// file created for the purpose is removed. The dump is read statement by statement, so its size
// does not matter; it must end its transaction (a download cut short is refused), carry the
// schema's version record at a version this program knows (`known_version` at most), and keep
// its references whole. Statements that reach outside the file (ATTACH, pragmas other than
// foreign_keys) are refused.
RestoreReport restore_dump(const std::filesystem::path& database, std::istream& dump,
                           int known_version);

}  // namespace tobaro::backup
