#pragma once

#include <filesystem>
#include <string_view>

namespace tobaro::http {

// Content type of a file of the built interface, from its extension.
std::string_view content_type_for(const std::filesystem::path& file);

}  // namespace tobaro::http
