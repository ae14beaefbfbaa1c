/*
 * Builds the text of the php.ini the launcher writes: fixed [PHP] limits, the error log path, an
 * extension block when an extension directory is known, and an [opcache] section written in every
 * case. Paths are converted to forward slashes before they are written.
 */
#include "lib/backend/php_ini.h"

#include <algorithm>

#include "lib/base/clean_path.h"

namespace tobaro {

namespace {

// Backslashes become forward slashes, so "C:\tobaro\ext" is written as "C:/tobaro/ext".
std::string forward_slashes(const std::filesystem::path& path) {
  std::string text = path_text(path);
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

}  // namespace

std::string php_ini_content(const std::filesystem::path& error_log,
                            const std::optional<std::filesystem::path>& extension_dir,
                            bool opcache_present) {
  std::string ini =
      "; Configuration PHP autonome Tobaro\n"
      "[PHP]\n"
      "memory_limit = 512M\n"
      "max_execution_time = 0\n"
      "upload_max_filesize = 50M\n"
      "post_max_size = 50M\n"
      "display_errors = Off\n"
      "log_errors = On\n";
  ini += "error_log = \"" + forward_slashes(error_log) + "\"\n";
  // The eight extension lines and the opcache zend_extension line appear only in this branch;
  // opcache_present adds nothing without an extension directory.
  if (extension_dir) {
    ini += "extension_dir = \"" + forward_slashes(*extension_dir) + "\"\n";
    for (const char* name :
         {"curl", "fileinfo", "mbstring", "openssl", "pdo_sqlite", "sqlite3", "gd", "zip"}) {
      ini += std::string("extension = ") + name + "\n";
    }
    if (opcache_present) ini += "zend_extension = opcache\n";
  }
  ini +=
      "[opcache]\n"
      "opcache.enable = 1\n"
      "opcache.enable_cli = 1\n"
      "opcache.memory_consumption = 128\n"
      "opcache.interned_strings_buffer = 16\n"
      "opcache.max_accelerated_files = 20000\n"
      "opcache.validate_timestamps = 0\n"
      "realpath_cache_size = 4096K\n"
      "realpath_cache_ttl = 600\n";
  return ini;
}

}  // namespace tobaro
