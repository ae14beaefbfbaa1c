/*
 * Unpacks an update archive into a hidden sibling of the installation directory, checks that the
 * expected program is present and executable, then swaps it in with two renames and keeps the
 * replaced tree as the ".previous" sibling. roll_back reverses that swap through a third hidden
 * sibling, so the previous and current trees trade places. Both normalise the installation path
 * the same way, so a trailing slash still yields the same sibling names. Once the staging
 * directory exists, install_archive removes it on every way out, whether it succeeds or fails.
 */
#include "lib/updater/installer.h"

#include <unistd.h>

#include "lib/base/child_process.h"

namespace fs = std::filesystem;

namespace tobaro {

namespace {

// Builds a hidden name next to the directory. Normalising "/opt/tobaro/" keeps an empty filename,
// so the parent "/opt/tobaro" is used instead; with suffix ".update" the result is
// "/opt/.tobaro.update".
fs::path sibling(const fs::path& dir, const std::string& suffix) {
  fs::path clean = dir.lexically_normal();
  if (!clean.has_filename()) clean = clean.parent_path();
  return clean.parent_path() / ("." + clean.filename().string() + suffix);
}

// The archive holds the installation either at its root or in one top folder.
fs::path unpacked_root(const fs::path& staging) {
  std::error_code ec;
  fs::path only;
  int entries = 0;
  // The loop counts every entry. If staging cannot be opened, the iterator starts at its end,
  // entries stays 0 and staging itself is taken as the root.
  for (const auto& entry : fs::directory_iterator(staging, ec)) {
    ++entries;
    only = entry.path();
  }
  // Only a single entry that is a real directory counts as the top folder, not a symlink to one. A
  // single file, or several entries, means the archive was packed at its root.
  if (entries == 1 && fs::is_directory(fs::symlink_status(only, ec))) return only;
  return staging;
}

bool is_program(const fs::path& file) {
  std::error_code ec;
  auto status = fs::symlink_status(file, ec);
  // Only a regular file that this process may execute passes; a symlink does not. A missing file
  // sets ec and fails the check.
  return !ec && fs::is_regular_file(status) && ::access(file.c_str(), X_OK) == 0;
}

}  // namespace

// Uses the same normalisation as sibling but gives a visible name: "/opt/tobaro" becomes
// "/opt/tobaro.previous".
fs::path previous_install_dir(const fs::path& install_dir) {
  fs::path clean = install_dir.lexically_normal();
  if (!clean.has_filename()) clean = clean.parent_path();
  return clean.parent_path() / (clean.filename().string() + ".previous");
}

noresult install_archive(const fs::path& archive, const InstallTarget& target) {
  fs::path install = target.install_dir.lexically_normal();
  if (!install.has_filename()) install = install.parent_path();
  std::error_code ec;
  if (!fs::is_directory(install, ec)) return fail("Installation introuvable : " + install.string());

  fs::path staging = sibling(install, ".update");
  // Leftovers of an interrupted earlier update are cleared first. create_directory returns false
  // when the directory already exists, so a leftover that survives the removal stops the update
  // here.
  fs::remove_all(staging, ec);
  if (!fs::create_directory(staging, ec)) {
    return fail("Dossier de mise à jour impossible à créer à côté de l'installation : " +
                staging.string());
  }
  auto cleanup = [&] {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
  };

  ChildCommand tar;
  // GNU tar refuses members that climb out with "..", and never restores
  // owners when asked not to.
  tar.argv = {"tar",
              "-xzf",
              archive.string(),
              "-C",
              staging.string(),
              "--no-same-owner",
              "--delay-directory-restore"};
  auto unpacked = run_captured(tar);
  if (!unpacked) {
    cleanup();
    return fail("Décompression impossible : " + unpacked.error().message);
  }
  if (unpacked->status != 0) {
    cleanup();
    return fail("Archive de mise à jour invalide (" + describe_exit_status(unpacked->status) + ")");
  }

  // The root is either staging itself or its one top folder, and the rename below moves whichever
  // it is.
  fs::path root = unpacked_root(staging);
  if (!is_program(root / target.program_name)) {
    cleanup();
    return fail("L'archive de mise à jour ne contient pas le programme " + target.program_name);
  }

  // The swap: two renames in one directory. Between them the installation
  // is missing for an instant; the second failing puts the first back.
  fs::path previous = previous_install_dir(install);
  // Only one previous version is kept. The older one is deleted before the current installation
  // takes its name, and if it survives the removal the update stops before the installation is
  // touched.
  fs::remove_all(previous, ec);
  if (fs::exists(previous, ec)) {
    cleanup();
    return fail("Ancienne version impossible à retirer : " + previous.string());
  }
  fs::rename(install, previous, ec);
  if (ec) {
    cleanup();
    return fail("Installation impossible à remplacer : " + ec.message());
  }
  fs::rename(root, install, ec);
  if (ec) {
    std::error_code restore;
    // The error from this restore is not reported; the message returned comes from the failed
    // second rename.
    fs::rename(previous, install, restore);
    cleanup();
    return fail("Nouvelle version impossible à mettre en place : " + ec.message());
  }
  // When the root was a top folder, staging now holds only the emptied shell. When the root was
  // staging itself, it has been renamed away and this removes nothing.
  cleanup();
  return {};
}

noresult roll_back(const InstallTarget& target) {
  fs::path install = target.install_dir.lexically_normal();
  if (!install.has_filename()) install = install.parent_path();
  fs::path previous = previous_install_dir(install);
  std::error_code ec;
  if (!fs::is_directory(previous, ec)) return fail("Aucune version précédente conservée");
  // The current version is parked under a hidden sibling, the previous one takes the
  // installation's name, and the parked one then becomes the new previous.
  fs::path swap = sibling(install, ".rollback");
  fs::remove_all(swap, ec);
  fs::rename(install, swap, ec);
  if (ec) return fail("Retour en arrière impossible : " + ec.message());
  fs::rename(previous, install, ec);
  if (ec) {
    std::error_code restore;
    // Putting the parked tree back means a failed second rename leaves the installation where it
    // was.
    fs::rename(swap, install, restore);
    return fail("Retour en arrière impossible : " + ec.message());
  }
  fs::rename(swap, previous, ec);
  return {};
}

}  // namespace tobaro
