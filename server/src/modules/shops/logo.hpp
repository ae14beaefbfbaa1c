#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tobaro::shops {

// 2 Mo, counted on the picture itself (what the shop form checks on the file before encoding).
inline constexpr std::size_t kMaxLogoBytes = 2 * 1024 * 1024;

enum class LogoProblem { none, not_a_picture, too_large };

struct LogoCheck {
  LogoProblem problem = LogoProblem::none;
  // The data address with the media type of what it holds; empty when refused or empty.
  std::string data_address;
};

// A logo travels as a data address ("data:image/png;base64,..."). Only PNG, JPEG and WebP
// pictures are kept, recognised by their first bytes: the declared type is whatever the
// sender wrote, and an SVG can carry scripts into every page that shows the logo.
LogoCheck check_logo(std::string_view data_address);

}  // namespace tobaro::shops
