#pragma once

// The quoted forms the startup log uses for paths and optional paths.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tobaro {

// "text" in double quotes with \, ", control characters and line breaks
// escaped, so a path with odd characters stays on one readable line.
std::string quoted_text(std::string_view text);
std::string quoted_path(const std::filesystem::path& path);

// Some("path") or None.
std::string quoted_option(const std::optional<std::filesystem::path>& path);

}  // namespace tobaro
