#pragma once

// The updater: reads the release manifest, offers a newer version for this
// platform, downloads its archive, verifies the archive's signature against
// the configured key and installs it in place. Every step answers a French
// error instead of throwing; nothing is retried.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "lib/base/result.h"
#include "lib/updater/download.h"
#include "lib/updater/installer.h"

namespace tobaro {

// An installation holding this file belongs to the system's package manager
// (the .deb puts it there): it is updated with the system, never in place.
inline constexpr char kPackageManagedMarker[] = "package-managed";

struct UpdaterSettings {
  std::string manifest_url;  // empty: this build has no release service
  std::string public_key;    // the minisign key file, Base64 or plain
  std::string current_version;
  std::string target;  // the manifest's platform key
  InstallTarget install;
  std::filesystem::path download_dir;  // the user's data directory, not the installation
  std::chrono::seconds connect_timeout{15};
  std::chrono::seconds stall_timeout{30};
  std::uint64_t max_manifest_bytes = 1 << 20;
  std::uint64_t max_archive_bytes = std::uint64_t{1} << 30;
};

struct UpdateOffer {
  std::string version;
  std::string current_version;
  std::string date;
  std::string body;
  nlohmann::json raw_json;
  std::string url;
  std::string signature;
};

class Updater {
 public:
  explicit Updater(UpdaterSettings settings);

  const UpdaterSettings& settings() const { return settings_; }

  // The offer, or nothing when the running version is current (or when the
  // build has no release service, or the installation is the system's).
  result<std::optional<UpdateOffer>> check() const;

  // Downloads the offer's archive and verifies it; answers the verified file.
  result<std::filesystem::path> download(const UpdateOffer& offer,
                                         const DownloadProgress& progress) const;

  // Installs a file that download() answered. Installs run one at a time;
  // a version already installed by this process is not installed twice.
  noresult install(const UpdateOffer& offer, const std::filesystem::path& archive);

  noresult download_and_install(const UpdateOffer& offer, const DownloadProgress& progress);

 private:
  UpdaterSettings settings_;
  std::mutex install_mutex_;
  std::set<std::string> installed_;
};

// The offer as the page receives it (without the resource handle).
nlohmann::json offer_to_json(const UpdateOffer& offer);

}  // namespace tobaro
