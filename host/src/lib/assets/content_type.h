#pragma once

#include <string_view>

namespace tobaro {

// The content type served for an asset path, chosen by its extension
// (case-insensitive). Text types carry their charset so that French text
// in style sheets and scripts decodes the same everywhere.
std::string_view content_type_for(std::string_view path);

}  // namespace tobaro
