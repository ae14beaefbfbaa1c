#pragma once

// HTTP(S) fetches for the updater: the manifest into memory, the archive
// into a file. Both have a connection time-out, give up on a stalled
// transfer and refuse anything over their size limit, so a hostile or broken
// server can neither hang the updater nor fill the disk.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "lib/base/result.h"

namespace tobaro {

struct FetchLimits {
  std::chrono::seconds connect_timeout{15};
  // A transfer slower than 1 KiB/s for this long is abandoned.
  std::chrono::seconds stall_timeout{30};
  std::uint64_t max_bytes = 0;
};

// Bytes received so far, and the announced total when the server gave one.
using DownloadProgress =
    std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)>;

result<std::string> fetch_text(const std::string& url, const FetchLimits& limits);

// Writes to `target` (created or truncated). A failure may leave a partial file.
noresult fetch_file(const std::string& url, const std::filesystem::path& target,
                    const FetchLimits& limits, const DownloadProgress& progress);

}  // namespace tobaro
