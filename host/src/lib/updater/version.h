#pragma once

// Release versions as the manifest writes them ("4.10.0", "v5.0.0-rc.1"):
// compared by precedence, number by number, so 4.10.0 comes after 4.9.0 and
// a pre-release before its release. Build metadata ("+linux") is ignored.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tobaro {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // empty for a release
};

// Nothing when the text is not a version; a missing minor or patch is 0.
std::optional<Version> parse_version(std::string_view text);

// Negative, zero or positive as `a` comes before, with or after `b`.
int compare_versions(const Version& a, const Version& b);

}  // namespace tobaro
