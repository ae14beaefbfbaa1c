#pragma once

// The release manifest the maker publishes with each release: `version`,
// `notes`, `pub_date` and `platforms`, keyed by target ("linux-x86_64"),
// each with the archive's `url` and its minisign `signature`.

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "lib/base/result.h"

namespace tobaro {

struct PlatformRelease {
  std::string url;
  std::string signature;
};

struct ReleaseManifest {
  std::string version;
  std::string notes;
  std::string pub_date;
  std::map<std::string, PlatformRelease, std::less<>> platforms;
  nlohmann::json raw;  // as received
};

result<ReleaseManifest> parse_release_manifest(std::string_view text);

// This build's key into `platforms`: "<os>-<processor>".
std::string current_update_target();

}  // namespace tobaro
