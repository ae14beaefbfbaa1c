#pragma once

// Serving the asset table on the application's own URL scheme.

#include <string>
#include <string_view>

#include "lib/assets/asset_table.h"
#include "lib/window/scheme_response.h"

namespace tobaro {

inline constexpr std::string_view kAppScheme = "tobaro";
inline constexpr std::string_view kAppOrigin = "tobaro://localhost";

// "tobaro://localhost/" + page.
std::string app_url(std::string_view page);

// True for pages of our own origin: only they get the host bridge.
bool is_app_page(std::string_view uri);

// Maps a request path to the table's key: drops query and fragment, decodes
// percent escapes, and turns "/" into the start page.
std::string asset_key(std::string_view request_path);

SchemeResponse serve_asset(const AssetTable& table, std::string_view request_path);

}  // namespace tobaro
