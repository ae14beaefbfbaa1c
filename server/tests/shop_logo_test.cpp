// Shop logos: a data address is kept only when its bytes are a PNG, JPEG or WebP picture of at
// most 2 Mo, and it is kept under the type those bytes have.
#include <gtest/gtest.h>

#include "modules/shops/logo.hpp"
#include "support/multipart_body.hpp"

namespace tobaro::shops {
namespace {

// Tests check_logo, which takes a data address and returns a problem code along with the address
// to keep. The kept address is rebuilt with the type detected from the decoded bytes and a
// lower-case scheme. It is empty when there is no logo or when a problem is found. base64 encodes
// test bytes in the standard way, three bytes to four characters with '=' padding; for example
// "Ma" becomes "TWE=".
std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
  }
  return out;
}

TEST(ShopLogo, KeepsOnlyPicturesItRecognisesByTheirBytes) {
  const std::string png = testing::png_bytes();
  const std::string jpeg = testing::jpeg_bytes();
  const std::string webp("RIFF\x10\0\0\0WEBPVP8 ", 16);
  struct Case {
    std::string name;
    std::string address;
    LogoProblem problem;
    std::string kept;
  };
  // The declared type gives way to the bytes: JPEG bytes labelled PNG are kept as JPEG. A GIF, a
  // RIFF that is not WebP, SVG in either form, a truncated JPEG, trailing text and a plain URL are
  // all refused.
  const Case cases[] = {
      {"no logo", "", LogoProblem::none, ""},
      {"png", "data:image/png;base64," + base64(png), LogoProblem::none,
       "data:image/png;base64," + base64(png)},
      {"jpeg declared as png", "data:image/png;base64," + base64(jpeg), LogoProblem::none,
       "data:image/jpeg;base64," + base64(jpeg)},
      {"webp with a scheme in capitals", "DATA:image/webp;base64," + base64(webp),
       LogoProblem::none, "data:image/webp;base64," + base64(webp)},
      {"gif", "data:image/gif;base64," + base64("GIF89a......"), LogoProblem::not_a_picture, ""},
      {"riff that is not webp",
       "data:image/webp;base64," + base64(std::string("RIFF\x10\0\0\0WAVEfmt ", 16)),
       LogoProblem::not_a_picture, ""},
      {"svg", "data:image/svg+xml;base64," + base64("<svg xmlns='http://www.w3.org/2000/svg'/>"),
       LogoProblem::not_a_picture, ""},
      {"svg as text", "data:image/svg+xml,<svg/>", LogoProblem::not_a_picture, ""},
      {"truncated jpeg", "data:image/jpeg;base64," + base64("\xff\xd8"), LogoProblem::not_a_picture,
       ""},
      {"text after the base64", "data:image/png;base64," + base64(png) + "<script>",
       LogoProblem::not_a_picture, ""},
      {"an address", "http://127.0.0.1:8001/storage/logo.png", LogoProblem::not_a_picture, ""},
  };
  for (const Case& c : cases) {
    const LogoCheck check = check_logo(c.address);
    EXPECT_EQ(check.problem, c.problem) << c.name;
    EXPECT_EQ(check.data_address, c.kept) << c.name;
  }
}

// Exactly kMaxLogoBytes is accepted and one byte more is too large. 3 MiB of base64 digits would
// decode to 2,359,296 bytes, over the 2,097,152 limit.
TEST(ShopLogo, TwoMoIsTheLargestPicture) {
  std::string picture = testing::png_bytes(kMaxLogoBytes);
  EXPECT_EQ(check_logo("data:image/png;base64," + base64(picture)).problem, LogoProblem::none);
  picture.push_back('\0');
  EXPECT_EQ(check_logo("data:image/png;base64," + base64(picture)).problem, LogoProblem::too_large);
  // Too long to hold 2 Mo however it decodes: refused before decoding.
  EXPECT_EQ(check_logo("data:image/png;base64," + std::string(3 * 1024 * 1024, 'A')).problem,
            LogoProblem::too_large);
}

}  // namespace
}  // namespace tobaro::shops
