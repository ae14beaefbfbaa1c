#pragma once

#include <filesystem>

namespace tobaro::app {

// Creates the storage directory (and its parents) when missing. Throws std::runtime_error
// with a French text when it cannot be created or is not a directory.
void ensure_storage_directory(const std::filesystem::path& path);

// The directory of files served by address (<storage>/app/public), created when missing.
std::filesystem::path ensure_public_directory(const std::filesystem::path& storage);

}  // namespace tobaro::app
