#include "lib/bridge/print_request.h"

#include <gtest/gtest.h>

namespace tobaro {
namespace {

using nlohmann::json;

TEST(Base64, DecodesEveryPaddingAndRefusesMalformedText) {
  struct Case {
    const char* text;
    const char* decoded;  // nullptr: refused
  };
  const Case cases[] = {
      {"", ""},
      {"JVBERi0=", "%PDF-"},
      {"JVBERi0x", "%PDF-1"},
      {"JVBERi0xLg==", "%PDF-1."},
      {"Zm9v+/8=", "foo\xfb\xff"},
      {"JVBERi0", nullptr},       // length not a multiple of four
      {"JVBE Ri0=", nullptr},     // whitespace inside
      {"JVBERi0=\n", nullptr},    // trailing newline
      {"JV=ERi0x", nullptr},      // padding in the middle of a group
      {"JVBE=i0x", nullptr},      // padding before the last group
      {"JVBERi==Li4x", nullptr},  // a padded group that is not the last
      {"JVB===", nullptr},        // three pads
      {"A===", nullptr},
      {"JVBERi0-", nullptr},  // URL-safe alphabet is not ours
      {"JVBERi0_", nullptr},
  };
  for (const auto& c : cases) {
    auto decoded = decode_base64(c.text);
    if (c.decoded == nullptr) {
      EXPECT_FALSE(decoded) << c.text;
      if (!decoded) {
        EXPECT_EQ(decoded.error().message,
                  "Document à imprimer illisible : encodage base64 invalide");
      }
    } else {
      ASSERT_TRUE(decoded) << c.text;
      EXPECT_EQ(decoded.value(), c.decoded) << c.text;
    }
  }
}

TEST(PrintRequest, AcceptsAPdfWithItsTitle) {
  // "%PDF-1.4\n%%EOF\n"
  auto request = parse_print_request(
      json{{"data", "JVBERi0xLjQKJSVFT0YK"}, {"title", "Facture FAC-2025-00042"}});
  ASSERT_TRUE(request) << request.error().message;
  EXPECT_EQ(request->pdf, "%PDF-1.4\n%%EOF\n");
  EXPECT_EQ(request->title, "Facture FAC-2025-00042");
}

TEST(PrintRequest, TitleFallsBackAndLosesControlCharacters) {
  const std::string pdf = "JVBERi0xLjQKJSVFT0YK";
  EXPECT_EQ(parse_print_request(json{{"data", pdf}})->title, "Document Tobaro");
  EXPECT_EQ(parse_print_request(json{{"data", pdf}, {"title", 42}})->title, "Document Tobaro");
  EXPECT_EQ(parse_print_request(json{{"data", pdf}, {"title", "  "}})->title, "Document Tobaro");
  EXPECT_EQ(parse_print_request(json{{"data", pdf}, {"title", "Reçu\n\tcrédit"}})->title,
            "Reçu  crédit");
  EXPECT_EQ(parse_print_request(json{{"data", pdf}, {"title", std::string(500, 'x')}})->title,
            std::string(200, 'x'));
}

TEST(PrintRequest, RefusesWhatIsNotAPdfOfOurs) {
  struct Case {
    json args;
    const char* error;
  };
  const Case cases[] = {
      {json(nullptr), "Aucun document à imprimer"},
      {json::object(), "Aucun document à imprimer"},
      {json{{"data", 12}}, "Aucun document à imprimer"},
      {json{{"data", ""}}, "Aucun document à imprimer"},
      {json{{"data", "%PDF-1.4"}}, "Document à imprimer illisible : encodage base64 invalide"},
      // "<html>hello</html>"
      {json{{"data", "PGh0bWw+aGVsbG88L2h0bWw+"}}, "Le document à imprimer n'est pas un PDF"},
      // "%PDF" without its dash: the start of something else
      {json{{"data", "JVBERg=="}}, "Le document à imprimer n'est pas un PDF"},
  };
  for (const auto& c : cases) {
    auto request = parse_print_request(c.args);
    ASSERT_FALSE(request) << c.args.dump();
    EXPECT_EQ(request.error().message, c.error) << c.args.dump();
  }
}

TEST(PrintRequest, SizeLimitHoldsAtTheExactByte) {
  // "%PDF-1.4\n%%EOF\n" is 15 bytes.
  const json args{{"data", "JVBERi0xLjQKJSVFT0YK"}};
  EXPECT_TRUE(parse_print_request(args, 15));
  auto over = parse_print_request(args, 14);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "Document trop volumineux pour l'impression");

  // A message far beyond the limit is refused before it is decoded (it is
  // not even valid base64 here).
  auto huge = parse_print_request(json{{"data", std::string(kPrintPdfMaxBytes * 2, '!')}});
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().message, "Document trop volumineux pour l'impression");
}

}  // namespace
}  // namespace tobaro
