#pragma once

// Installs a verified update archive (.tar.gz) over the installation
// directory. The archive is unpacked beside the installation, checked, and
// swapped in by renames on the same file system; the version it replaces is
// kept as "<installation>.previous" for one rollback. Until the swap nothing
// of the installation is touched, so a bad archive leaves it as it was. The
// running program keeps its open files and runs on as the old version until
// it is started again.

#include <filesystem>
#include <string>

#include "lib/base/result.h"

namespace tobaro {

struct InstallTarget {
  std::filesystem::path install_dir;
  // The program the archive must contain at its root, e.g. "tobaro".
  std::string program_name;
};

std::filesystem::path previous_install_dir(const std::filesystem::path& install_dir);

noresult install_archive(const std::filesystem::path& archive, const InstallTarget& target);

// Puts the kept previous version back in place (the failed one becomes the
// new "previous").
noresult roll_back(const InstallTarget& target);

}  // namespace tobaro
