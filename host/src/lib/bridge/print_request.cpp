/*
 * Validates a print request coming from the page. parse_print_request takes the base64 "data"
 * string and checks its size both before and after decoding with decode_base64. It then requires
 * the bytes to start with "%PDF-" and cleans an optional "title". decode_base64 looks each
 * character up in a table built at compile time, so one lookup both decodes a character and
 * rejects it. Every failure comes back as a French message in the result rather than as an
 * exception.
 */
#include "lib/bridge/print_request.h"

#include <array>
#include <cstdint>

namespace tobaro {

namespace {

constexpr std::string_view kPdfMagic = "%PDF-";
constexpr std::string_view kDefaultTitle = "Document Tobaro";
constexpr std::size_t kMaxTitle = 200;

constexpr std::array<signed char, 256> make_decode_table() {
  std::array<signed char, 256> table{};
  // Every byte starts out invalid (-1), and only the 64 alphabet characters are then set to their
  // index.
  for (auto& v : table) v = -1;
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
  }
  return table;
}

constexpr auto kDecode = make_decode_table();

// Control characters would garble the print queue's listing.
std::string clean_title(std::string_view title) {
  std::string out;
  for (char c : title) {
    if (out.size() >= kMaxTitle) break;
    out.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c);
  }
  // A title that is empty or made only of spaces falls back to the default. Control characters
  // count here, since they have already become spaces.
  return out.find_first_not_of(' ') == std::string::npos ? std::string(kDefaultTitle) : out;
}

}  // namespace

result<std::string> decode_base64(std::string_view text) {
  const auto invalid = fail("Document à imprimer illisible : encodage base64 invalide");
  // The length must be a multiple of 4. Empty input passes and decodes to an empty string.
  if (text.size() % 4 != 0) return invalid;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') {
    // padding counts the trailing '=' marks: "TQ==" gives 2 and "TWE=" gives 1.
    padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  }

  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    std::uint32_t group = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      const char c = text[i + j];
      int v;
      if (c == '=') {
        // Padding only closes the last group, and only its final one or two places.
        if (!last || j < 4 - padding) return invalid;
        v = 0;
      } else {
        v = kDecode[static_cast<unsigned char>(c)];
        if (v < 0) return invalid;
      }
      // The four 6-bit values pack into one 24-bit group, the first character taking the top bits.
      group = (group << 6) | static_cast<std::uint32_t>(v);
    }
    out.push_back(static_cast<char>((group >> 16) & 0xff));
    // The last group drops one output byte per padding mark, so "TQ==" yields one byte and "TWE="
    // yields two.
    if (!last || padding < 2) out.push_back(static_cast<char>((group >> 8) & 0xff));
    if (!last || padding < 1) out.push_back(static_cast<char>(group & 0xff));
  }
  return out;
}

result<PrintRequest> parse_print_request(const nlohmann::json& args, std::size_t max_bytes) {
  auto data = args.is_object() ? args.find("data") : args.end();
  if (!args.is_object() || data == args.end() || !data->is_string()) {
    return fail("Aucun document à imprimer");
  }
  const auto& encoded = data->get_ref<const std::string&>();
  if (encoded.empty()) return fail("Aucun document à imprimer");
  // Checked before decoding, so an oversized message costs no copy.
  if (encoded.size() / 4 * 3 > max_bytes + 2) {
    return fail("Document trop volumineux pour l'impression");
  }
  auto bytes = decode_base64(encoded);
  if (!bytes) return bytes.error();
  // This exact check after decoding catches the texts that the slack let through.
  if (bytes->size() > max_bytes) return fail("Document trop volumineux pour l'impression");
  // substr clamps to the text's length, so a decoded text shorter than the magic compares unequal
  // and is refused.
  if (std::string_view(*bytes).substr(0, kPdfMagic.size()) != kPdfMagic) {
    return fail("Le document à imprimer n'est pas un PDF");
  }

  std::string title(kDefaultTitle);
  // args is known to be an object here, so find is valid. A title that is not a string keeps the
  // default.
  auto given = args.find("title");
  if (given != args.end() && given->is_string()) title = clean_title(given->get<std::string>());
  return PrintRequest{std::move(bytes.value()), std::move(title)};
}

}  // namespace tobaro
