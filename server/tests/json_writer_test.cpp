// The hand-written JSON writer must produce what a JSON parser reads back, whatever the text.
#include "http/json_writer.hpp"

#include <gtest/gtest.h>

#include "http/json.hpp"

namespace tobaro::http {
namespace {

TEST(JsonWriter, NestsAndSeparatesMembers) {
  std::string out;
  JsonWriter w(out);
  w.begin_array();
  for (int i = 0; i < 2; ++i) {
    w.begin_object();
    w.member("id", i);
    w.key("stock");
    w.begin_object();
    w.key("quantite");
    w.thousandths(2500);
    w.end_object();
    w.key("tags");
    w.begin_array();
    w.end_array();
    w.key("config");
    w.raw(R"({"tailles":["M"]})");
    w.key("image");
    w.null();
    w.member("actif", true);
    w.key("ecart");
    w.thousandths(-125);
    w.end_object();
  }
  w.end_array();
  EXPECT_EQ(out,
            R"([{"id":0,"stock":{"quantite":2.5},"tags":[],"config":{"tailles":["M"]},)"
            R"("image":null,"actif":true,"ecart":-0.125},{"id":1,"stock":{"quantite":2.5},)"
            R"("tags":[],"config":{"tailles":["M"]},"image":null,"actif":true,"ecart":-0.125}])");
}

TEST(JsonWriter, EscapesTextAndReplacesInvalidUtf8) {
  struct Case {
    std::string input;
    std::string parsed_back;
  };
  const Case cases[] = {
      {"Pagne « Wax » 6 m", "Pagne « Wax » 6 m"},
      {"guillemet \" et \\ barre", "guillemet \" et \\ barre"},
      {"ligne\nretour\r\ttab", "ligne\nretour\r\ttab"},
      {std::string("nul\0bip\x07", 8), std::string("nul\0bip\x07", 8)},
      {"🙂 émoji", "🙂 émoji"},
      {"coupé \xC3", "coupé \xEF\xBF\xBD"},
      {"\xFF\xFE", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    std::string out;
    JsonWriter w(out);
    w.begin_object();
    w.member("nom", c.input);
    w.end_object();
    const Json parsed = Json::parse(out);  // throws on anything a parser refuses
    EXPECT_EQ(parsed["nom"].get<std::string>(), c.parsed_back) << out;
  }
}

// Plain text is scanned eight bytes at a time: a character needing care must be caught
// wherever it falls in or after such a block.
TEST(JsonWriter, FindsCharactersNeedingCareAtEveryOffset) {
  const std::string needing_care[] = {"\"", "\\", "\n", std::string(1, '\x1F'), "é", "\x7F"};
  for (const std::string& special : needing_care) {
    for (std::size_t at = 0; at < 20; ++at) {
      const std::string text = std::string(at, 'a') + special + std::string(19 - at, 'b');
      std::string out;
      append_json_string(out, text);
      EXPECT_EQ(Json::parse(out).get<std::string>(), text) << at << " " << out;
    }
  }
}

}  // namespace
}  // namespace tobaro::http
