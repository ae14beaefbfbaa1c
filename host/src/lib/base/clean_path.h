#pragma once

// Paths as the launcher logs them and hands them to the backend: text
// (invalid UTF-8 replaced) without the extended-length prefixes that some
// platform calls add, so the backend sees ordinary paths.

#include <filesystem>
#include <string>
#include <string_view>

namespace tobaro {

// `bytes` with every invalid UTF-8 sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// The path as UTF-8 text (invalid sequences replaced).
std::string path_text(const std::filesystem::path& path);

// Removes a leading "\\?\" (or "//?/"); "\\?\UNC\" becomes "\\" (and
// "//?/UNC/" becomes "//"). Any other path comes back as it was.
std::filesystem::path clean_path(const std::filesystem::path& path);

}  // namespace tobaro
