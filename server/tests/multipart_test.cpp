// The multipart reader of product forms: what a browser sends is read; anything else is a
// clear refusal, never a crash or a half-read form.
#include "http/multipart.hpp"

#include <gtest/gtest.h>

#include "http/errors.hpp"
#include "support/multipart_body.hpp"

namespace tobaro::http {
namespace {

using testing::MultipartBody;

// The limits are kept small so the cases below can cross them: only "nom" and "quantite" are read
// as text and "image" as a file, with at most 32 bytes of text, 100 bytes of file and 6 parts. One
// byte or one part more than a limit is enough to be refused.
const FormRules kRules{.text_fields = {"nom", "quantite"},
                       .file_fields = {"image"},
                       .max_text_bytes = 32,
                       .max_file_bytes = 100,
                       .max_parts = 6,
                       .file_too_large = "Trop gros."};

// Turns a parse into an HTTP status. It gives 200 when parse returns and the ApiError's own status
// when it throws. Any other exception is not caught, so it fails the test instead of passing as a
// status.
int status_of(std::optional<std::string_view> type, std::string_view body) {
  try {
    MultipartForm::parse(type, body, kRules);
    return 200;
  } catch (const ApiError& error) {
    return error.status();
  }
}

// Fields outside the whitelist are dropped without refusing the form. An empty text value stays an
// empty string rather than becoming absent. The file keeps its bytes exactly, even the CR LF that
// would look like a part ending.
TEST(Multipart, ReadsWhitelistedFieldsAndFiles) {
  MultipartBody body;
  body.field("nom", "Pagne « Wax »")
      .field("montantPaye", "ignored")
      .file("image", "photo.png", "image/png", "\x89PNG\r\n")
      .field("quantite", "");
  const std::string text = body.body();
  const auto form = MultipartForm::parse(body.content_type(), text, kRules);
  EXPECT_EQ(form.text("nom"), "Pagne « Wax »");
  EXPECT_EQ(form.text("quantite"), "");
  EXPECT_EQ(form.text("montantPaye"), std::nullopt);
  ASSERT_TRUE(form.file("image"));
  EXPECT_EQ(form.file("image")->filename, "photo.png");
  EXPECT_EQ(form.file("image")->data, "\x89PNG\r\n");
}

// A file input sent with no filename and no bytes counts as no file at all. It is not refused as
// text sent in a file field.
TEST(Multipart, ABlankFileInputIsNoFile) {
  MultipartBody body;
  body.file("image", "", "application/octet-stream", "");
  const std::string text = body.body();
  EXPECT_FALSE(MultipartForm::parse(body.content_type(), text, kRules).file("image"));
}

// The media type and the parameter name match whatever their case, other parameters are skipped,
// and a quoted value keeps its spaces and semicolons. A missing, empty, unclosed or 71-character
// boundary gives no boundary, and so does any subtype other than form-data.
TEST(Multipart, BoundaryComesFromTheContentType) {
  EXPECT_EQ(multipart_boundary("multipart/form-data; boundary=abc"), "abc");
  EXPECT_EQ(multipart_boundary("Multipart/Form-Data; charset=utf-8; BOUNDARY=\"a b;c\""), "a b;c");
  EXPECT_EQ(multipart_boundary("multipart/form-data"), std::nullopt);
  EXPECT_EQ(multipart_boundary("multipart/mixed; boundary=abc"), std::nullopt);
  EXPECT_EQ(multipart_boundary("multipart/form-data; boundary="), std::nullopt);
  EXPECT_EQ(multipart_boundary("multipart/form-data; boundary=" + std::string(71, 'x')),
            std::nullopt);
  EXPECT_EQ(multipart_boundary("multipart/form-data; boundary=\"unclosed"), std::nullopt);
}

TEST(Multipart, RefusesMalformedAndOversizedForms) {
  const std::string type = "multipart/form-data; boundary=B";
  const std::string part = "--B\r\nContent-Disposition: form-data; name=\"nom\"\r\n\r\nSel\r\n";
  struct Case {
    std::string name;
    std::optional<std::string> type;
    std::string body;
    int status;
  };
  // Apart from the first row, each body has exactly one fault, so the expected status points at
  // that fault alone. Shape errors give 400, a text value over its limit gives 422 and a file over
  // its limit gives 413.
  const Case cases[] = {
      {"well formed", type, part + "--B--\r\n", 200},
      {"no content type", std::nullopt, part + "--B--", 400},
      {"json content type", "application/json", "{}", 400},
      {"empty body", type, "", 400},
      {"preamble before the first boundary", type, "x" + part + "--B--", 400},
      {"no closing delimiter", type, part, 400},
      {"part cut before its data", type, "--B\r\nContent-Disposition: form-data; name=\"nom\"",
       400},
      {"no disposition", type, "--B\r\nContent-Type: text/plain\r\n\r\nx\r\n--B--", 400},
      {"disposition without name", type, "--B\r\nContent-Disposition: form-data\r\n\r\nx\r\n--B--",
       400},
      {"not form-data", type,
       "--B\r\nContent-Disposition: attachment; name=\"nom\"\r\n\r\nx\r\n--B--", 400},
      {"header line without colon", type,
       "--B\r\nContent-Disposition: form-data; name=\"nom\"\r\nbroken\r\n\r\nx\r\n--B--", 400},
      {"field sent twice", type, part + part + "--B--", 400},
      {"file in a text field", type,
       "--B\r\nContent-Disposition: form-data; name=\"nom\"; filename=\"a\"\r\n\r\nx\r\n--B--",
       400},
      {"text in a file field", type,
       "--B\r\nContent-Disposition: form-data; name=\"image\"\r\n\r\nx\r\n--B--", 400},
      {"too many parts", type,
       [&] {
         // Seven parts named x0 to x6 are one more than max_parts. Their names are not
         // whitelisted, and unknown names are only dropped, so the 400 can only come from the
         // count.
         std::string many;
         for (int i = 0; i < 7; ++i) {
           many += "--B\r\nContent-Disposition: form-data; name=\"x" + std::to_string(i) +
                   "\"\r\n\r\nv\r\n";
         }
         return many + "--B--";
       }(),
       400},
      {"text field too long", type,
       "--B\r\nContent-Disposition: form-data; name=\"nom\"\r\n\r\n" + std::string(33, 'a') +
           "\r\n--B--",
       422},
      {"file too large", type,
       "--B\r\nContent-Disposition: form-data; name=\"image\"; filename=\"a.png\"\r\n\r\n" +
           std::string(101, 'a') + "\r\n--B--",
       413},
  };
  for (const auto& c : cases) {
    // The case name is streamed with the check, so a failing row names itself.
    EXPECT_EQ(status_of(c.type, c.body), c.status) << c.name;
  }
}

}  // namespace
}  // namespace tobaro::http
