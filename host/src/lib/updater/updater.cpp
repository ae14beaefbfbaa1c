/*
 * Carries the updater's flow of check, download and install. check fetches and parses the
 * manifest, compares versions and picks this platform's entry. download fetches the archive to a
 * uniquely named file and verifies it, deleting the file on any failure. install runs installs one
 * at a time under a mutex, remembers the versions installed, and removes the archive file whether
 * the install succeeds or fails.
 */
#include "lib/updater/updater.h"

#include <atomic>

#include "lib/updater/manifest.h"
#include "lib/updater/minisign.h"
#include "lib/updater/version.h"

namespace fs = std::filesystem;

namespace tobaro {

Updater::Updater(UpdaterSettings settings) : settings_(std::move(settings)) {}

result<std::optional<UpdateOffer>> Updater::check() const {
  // Having no release service, or a package-managed installation, is not an error: the answer is
  // simply no offer.
  if (settings_.manifest_url.empty()) return std::optional<UpdateOffer>();
  std::error_code ec;
  if (fs::exists(settings_.install.install_dir / kPackageManagedMarker, ec)) {
    return std::optional<UpdateOffer>();
  }

  FetchLimits limits{settings_.connect_timeout, settings_.stall_timeout,
                     settings_.max_manifest_bytes};
  auto text = fetch_text(settings_.manifest_url, limits);
  if (!text) return text.error();
  auto manifest = parse_release_manifest(text.value());
  if (!manifest) return manifest.error();

  auto offered = parse_version(manifest->version);
  if (!offered) return fail("Version de mise à jour illisible : " + manifest->version);
  auto running = parse_version(settings_.current_version);
  if (!running) return fail("Version en cours illisible : " + settings_.current_version);
  // An equal or older offered version yields no offer. Offered 4.10.0 against running 4.9.0
  // compares positive, so the check continues.
  if (compare_versions(*offered, *running) <= 0) return std::optional<UpdateOffer>();

  // The platform lookup comes after the version test, so a missing entry is an error only when a
  // newer version exists.
  auto entry = manifest->platforms.find(settings_.target);
  if (entry == manifest->platforms.end()) {
    return fail("Aucune mise à jour publiée pour cette plateforme (" + settings_.target + ")");
  }
  UpdateOffer offer;
  offer.version = manifest->version;
  offer.current_version = settings_.current_version;
  offer.date = manifest->pub_date;
  offer.body = manifest->notes;
  offer.raw_json = manifest->raw;
  offer.url = entry->second.url;
  offer.signature = entry->second.signature;
  return std::optional<UpdateOffer>(std::move(offer));
}

result<fs::path> Updater::download(const UpdateOffer& offer,
                                   const DownloadProgress& progress) const {
  // Key and signature are read before any byte is fetched: a manifest with
  // an unreadable signature costs no download.
  auto key = parse_minisign_key(settings_.public_key);
  if (!key) return key.error();
  auto signature = parse_minisign_signature(offer.signature);
  if (!signature) return signature.error();

  std::error_code ec;
  fs::create_directories(settings_.download_dir, ec);
  // One file per download, so two flows never write into each other.
  static std::atomic<unsigned> counter{0};
  fs::path file = settings_.download_dir /
                  ("tobaro-" + offer.version + "-" + std::to_string(counter++) + ".tar.gz.part");
  FetchLimits limits{settings_.connect_timeout, settings_.stall_timeout,
                     settings_.max_archive_bytes};
  auto fetched = fetch_file(offer.url, file, limits, progress);
  // Verification reads back the file just written. Its result replaces fetched, so one failure
  // branch deletes the file for either step.
  if (fetched) fetched = verify_minisign_file(key.value(), signature.value(), file);
  if (!fetched) {
    fs::remove(file, ec);
    return fetched.error();
  }
  return file;
}

noresult Updater::install(const UpdateOffer& offer, const fs::path& archive) {
  std::lock_guard lock(install_mutex_);
  std::error_code ec;
  // A version this process already installed is answered as done, and the newly downloaded archive
  // is discarded.
  if (installed_.count(offer.version)) {
    fs::remove(archive, ec);
    return {};
  }
  noresult done = install_archive(archive, settings_.install);
  fs::remove(archive, ec);
  // Only a successful install is recorded, so after a failure the same version can be installed
  // again from a fresh download.
  if (done) installed_.insert(offer.version);
  return done;
}

noresult Updater::download_and_install(const UpdateOffer& offer, const DownloadProgress& progress) {
  auto archive = download(offer, progress);
  if (!archive) return archive.error();
  return install(offer, archive.value());
}

// Only the fields the page shows are included; the archive url and the signature stay on the host
// side.
nlohmann::json offer_to_json(const UpdateOffer& offer) {
  return {{"version", offer.version},
          {"currentVersion", offer.current_version},
          {"date", offer.date},
          {"body", offer.body},
          {"rawJson", offer.raw_json}};
}

}  // namespace tobaro
