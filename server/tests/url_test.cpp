/*
 * Checks the URL helpers with table-driven cases. percent_decode turns %XX escapes into bytes, and
 * '+' into a space only when asked. QueryParams::parse splits on '&' and '=' before decoding, so
 * encoded separators stay inside keys and values. split_target cuts a target at its first '?', and
 * split_path splits on '/' before decoding each segment.
 */
#include "http/url.hpp"

#include <gtest/gtest.h>

namespace tobaro::http {
namespace {

// An escape without two hex digits after '%' is copied as typed, so "%%41" keeps the first '%' and
// decodes only "%41". The "%00x" expectation is built with an explicit length of 2 because a plain
// literal would stop at the zero byte.
TEST(PercentDecode, DecodesEscapesAndKeepsMalformedOnesAsTheyStand) {
  struct Case {
    std::string_view input;
    bool plus_as_space;
    std::string_view expected;
  };
  const Case cases[] = {
      {"caf%C3%A9", false, "café"},
      {"a%20b", false, "a b"},
      {"a+b", false, "a+b"},
      {"a+b", true, "a b"},
      {"%2Fetc%2fpasswd", false, "/etc/passwd"},
      {"100%", false, "100%"},
      {"%4", false, "%4"},
      {"%zz", false, "%zz"},
      {"%%41", false, "%A"},
      {"%00x", false, std::string_view("\0x", 2)},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percent_decode(c.input, c.plus_as_space), c.expected) << c.input;
  }
}

TEST(QueryParams, ParsesPairsInOrderAndDecodesThem) {
  // The query has six '&'-chunks. The empty one between "&&" and "=orphan", whose key is empty,
  // are dropped, which leaves four items. "flag" has no '=', so it is stored with an empty value.
  const auto q = QueryParams::parse("search=caf%C3%A9+noir&boutique_id=3&&flag&=orphan&empty=");
  ASSERT_EQ(q.items().size(), 4u);
  EXPECT_EQ(q.get("search"), "café noir");
  EXPECT_EQ(q.get("boutique_id"), "3");
  EXPECT_EQ(q.get("flag"), "");
  EXPECT_EQ(q.get("empty"), "");
  EXPECT_FALSE(q.contains("missing"));
  EXPECT_FALSE(q.contains(""));
}

TEST(QueryParams, RepeatedKeyKeepsEveryValueAndGetAnswersTheLast) {
  const auto q = QueryParams::parse("id=1&id=2&x=y&id=3");
  EXPECT_EQ(q.get("id"), "3");
  const std::vector<std::string_view> all{"1", "2", "3"};
  EXPECT_EQ(q.all("id"), all);
}

TEST(QueryParams, EncodedSeparatorsStayInsideTheValue) {
  const auto q = QueryParams::parse("q=a%26b%3Dc&k%3Dx=1");
  EXPECT_EQ(q.get("q"), "a&b=c");
  EXPECT_EQ(q.get("k=x"), "1");
}

TEST(SplitTarget, SeparatesPathAndQuery) {
  EXPECT_EQ(split_target("/api/ventes?page=2&x=%3F"),
            (std::pair<std::string_view, std::string_view>{"/api/ventes", "page=2&x=%3F"}));
  EXPECT_EQ(split_target("/api/ventes"),
            (std::pair<std::string_view, std::string_view>{"/api/ventes", ""}));
  EXPECT_EQ(split_target("/a?"), (std::pair<std::string_view, std::string_view>{"/a", ""}));
}

TEST(SplitPath, DecodesEachSegmentAfterSplitting) {
  struct Case {
    std::string_view path;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"/", {}},
      {"", {}},
      {"/api/health", {"api", "health"}},
      {"/api/health/", {"api", "health"}},
      {"/api/clients/Jean%20Dupont", {"api", "clients", "Jean Dupont"}},
      {"/api/a%2Fb/c", {"api", "a/b", "c"}},
      {"/api//x", {"api", "", "x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_path(c.path), c.expected) << c.path;
}

}  // namespace
}  // namespace tobaro::http
