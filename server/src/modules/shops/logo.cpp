/*
 * Checks a shop logo given as a base64 data address and rebuilds it. check_logo checks the scheme
 * and the ";base64," marker, and bounds the encoded length before decoding. It decodes with
 * libsodium, requiring the whole remainder to be consumed. It then checks the decoded size and
 * recognises the picture by its first bytes. The result keeps the sender's base64 but uses the
 * media type found in the bytes.
 */
#include "modules/shops/logo.hpp"

#include <sodium.h>

#include <optional>
#include <vector>

#include "modules/catalog/picture_store.hpp"

namespace tobaro::shops {
namespace {

constexpr std::string_view kScheme = "data:";
constexpr std::string_view kBase64Marker = ";base64,";

// The logo's media type from its first bytes. GIF, which product pictures accept, is not a
// logo format here.
std::optional<std::string_view> media_type_of(std::string_view bytes) {
  // The sniffed type comes from the bytes, not from the type written in the address.
  const auto type = catalog::sniff_picture(bytes);
  if (!type) return std::nullopt;
  switch (*type) {
    case catalog::PictureType::png:
      return "image/png";
    case catalog::PictureType::jpeg:
      return "image/jpeg";
    case catalog::PictureType::webp:
      return "image/webp";
    // GIF is recognised, then refused like an unknown format.
    case catalog::PictureType::gif:
      break;
  }
  return std::nullopt;
}

// Lowers only the text side, so prefix must be given in lower case.
bool case_insensitive_prefix(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

LogoCheck check_logo(std::string_view data_address) {
  // An empty address means no logo; it is accepted with an empty result.
  if (data_address.empty()) return {};
  // "DATA:" and "Data:" are accepted as well as "data:".
  if (!case_insensitive_prefix(data_address, kScheme)) return {LogoProblem::not_a_picture, {}};
  const std::size_t marker = data_address.find(kBase64Marker);
  if (marker == std::string_view::npos) return {LogoProblem::not_a_picture, {}};
  const std::string_view encoded = data_address.substr(marker + kBase64Marker.size());

  // Four characters carry three bytes: anything longer than this cannot fit, and is refused
  // before a byte is decoded.
  const std::size_t longest = (kMaxLogoBytes + 2) / 3 * 4;
  // For 2 Mo (2097152 bytes) the bound is (2097152 + 2) / 3 * 4 = 2796204 characters.
  if (encoded.size() > longest) return {LogoProblem::too_large, {}};

  // Room for every full group of four characters and three spare bytes: 8 characters give 9.
  std::vector<unsigned char> bytes(encoded.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // With no ignored characters, whitespace or any non-base64 character stops decoding early, and
  // the end check refuses it.
  if (sodium_base642bin(bytes.data(), bytes.size(), encoded.data(), encoded.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != encoded.data() + encoded.size()) {
    return {LogoProblem::not_a_picture, {}};
  }
  bytes.resize(length);
  // Checked again because the length bound allows up to two bytes beyond kMaxLogoBytes.
  if (length > kMaxLogoBytes) return {LogoProblem::too_large, {}};
  const auto type =
      media_type_of(std::string_view(reinterpret_cast<const char*>(bytes.data()), length));
  if (!type) return {LogoProblem::not_a_picture, {}};

  // Whatever sat between "data:" and ";base64," is dropped and replaced by the sniffed media type.
  std::string normalised;
  normalised.reserve(kScheme.size() + type->size() + kBase64Marker.size() + encoded.size());
  normalised.append(kScheme).append(*type).append(kBase64Marker).append(encoded);
  return {LogoProblem::none, std::move(normalised)};
}

}  // namespace tobaro::shops
