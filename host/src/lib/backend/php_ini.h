#pragma once

// The PHP side of the launcher lives only in this folder (the interpreter
// search, its command lines and environment, this php.ini). It stays because
// a backend directory that holds `artisan` rather than our service executable
// is still started as such, so an install laid out that way keeps working.

#include <filesystem>
#include <optional>
#include <string>

namespace tobaro {

// The php.ini the launcher writes on every start. Paths are written with
// forward slashes; extensions are listed only when an extension directory
// exists beside the interpreter.
std::string php_ini_content(const std::filesystem::path& error_log,
                            const std::optional<std::filesystem::path>& extension_dir,
                            bool opcache_present);

}  // namespace tobaro
