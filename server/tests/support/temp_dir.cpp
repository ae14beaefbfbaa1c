/*
 * Makes a uniquely named directory under the system temp directory, deletes it with everything
 * inside on destruction, and writes files into it, creating missing parent directories.
 */
#include "support/temp_dir.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace tobaro::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tobaro-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place and creates the directory, so the string's own buffer
  // must be writable.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(std::string_view relative, std::string_view content) const {
  const auto file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return file;
}

}  // namespace tobaro::testing
