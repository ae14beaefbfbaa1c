// Quantities in thousandths and whole FCFA: what is read, what is refused, how it prints.
#include "util/decimal.hpp"

#include <gtest/gtest.h>

#include "http/body_reader.hpp"
#include "modules/catalog/stock_encoding.hpp"
#include "util/text_key.hpp"

namespace tobaro::util {
namespace {

// Each text is paired with its value in thousandths, or nullopt when refused. A comma reads like a
// point, blanks around the number are trimmed, and a sign may lead. A fraction may run past three
// digits only with zeros, so "1.2500" gives 1250 while "1.0005" is refused. Exponents, hex, a
// second point, an inner blank and a bare point or sign are refused.
TEST(Thousandths, ReadsDecimalTextExactlyAndRefusesTheRest) {
  struct Case {
    std::string_view text;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {"12", 12000},
      {"2.5", 2500},
      {"0,125", 125},
      {" 3 ", 3000},
      {"-2", -2000},
      {"+4.2", 4200},
      {".5", 500},
      {"7.", 7000},
      {"1.2500", 1250},
      {"0.001", 1},
      {"0", 0},
      {"000012.0", 12000},
      {"1.0005", std::nullopt},
      {"1e3", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"1.2.3", std::nullopt},
      {"12 5", std::nullopt},
      {"douze", std::nullopt},
      {"0x10", std::nullopt},
      {"1234567890123456", std::nullopt},  // sixteen integer digits
  };
  for (const auto& c : cases) EXPECT_EQ(parse_thousandths(c.text), c.expected) << c.text;
}

// Trailing fractional zeros are dropped, and so is the point when nothing is left after it. The
// int64 minimum, whose negation does not fit in int64, still prints its exact digits.
TEST(Thousandths, PrintAsTheShortestDecimal) {
  EXPECT_EQ(format_thousandths(2500), "2.5");
  EXPECT_EQ(format_thousandths(-3000), "-3");
  EXPECT_EQ(format_thousandths(125), "0.125");
  EXPECT_EQ(format_thousandths(-5), "-0.005");
  EXPECT_EQ(format_thousandths(1'000'000'000), "1000000");
  EXPECT_EQ(format_thousandths(std::numeric_limits<std::int64_t>::min()), "-9223372036854775.808");
}

// A fractional part is accepted only when it is all zeros. A blank inside the digits, a missing
// integer part and a value too large for int64 are refused.
TEST(WholeAmounts, AcceptOnlyAZeroFraction) {
  EXPECT_EQ(parse_whole("1500"), 1500);
  EXPECT_EQ(parse_whole("1500.00"), 1500);
  EXPECT_EQ(parse_whole(" -20 "), -20);
  EXPECT_EQ(parse_whole("1500.5"), std::nullopt);
  EXPECT_EQ(parse_whole("1 500"), std::nullopt);
  EXPECT_EQ(parse_whole(".0"), std::nullopt);
  EXPECT_EQ(parse_whole("1234567890123456789"), std::nullopt);
}

// Halves go away from zero: 2500 / 1000 gives 3 and -2500 gives -3. A 128-bit quotient beyond
// int64, here 2^100, is clamped to the int64 maximum.
TEST(DivideRounded, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(divide_rounded(2500, 1000), 3);
  EXPECT_EQ(divide_rounded(2499, 1000), 2);
  EXPECT_EQ(divide_rounded(-2500, 1000), -3);
  EXPECT_EQ(divide_rounded(Int128(1) << 100, 1), std::numeric_limits<std::int64_t>::max());
}

TEST(QuantityJson, ReadsNumbersThroughTheirDecimalWriting) {
  using http::thousandths_from_json;
  EXPECT_EQ(thousandths_from_json(http::Json(7)), 7000);
  EXPECT_EQ(thousandths_from_json(http::Json(2.7)), 2700);  // not 2699 from binary rounding
  EXPECT_EQ(thousandths_from_json(http::Json(0.1 + 0.2)), std::nullopt);  // 0.30000000000000004
  EXPECT_EQ(thousandths_from_json(http::Json(-1.25)), -1250);
  EXPECT_EQ(thousandths_from_json(http::Json("4,5")), 4500);
  EXPECT_EQ(thousandths_from_json(http::Json(1e300)), std::nullopt);
  EXPECT_EQ(thousandths_from_json(http::Json(std::numeric_limits<std::int64_t>::max())),
            std::nullopt);
  EXPECT_EQ(thousandths_from_json(http::Json(true)), std::nullopt);
  EXPECT_EQ(thousandths_from_json(http::Json(nullptr)), std::nullopt);
  EXPECT_EQ(catalog::thousandths_to_json(2500).dump(), "2.5");
  EXPECT_EQ(catalog::thousandths_to_json(1'000'000'000).dump(), "1000000");
}

// The ends are trimmed and letters are lowercased, accented and African letters included, while
// the accents stay, so "Thé" and "The" give different keys. Symbols are left as they are, and so
// is a truncated byte sequence.
TEST(TextKey, FoldsCaseAndBlanksButKeepsAccents) {
  EXPECT_EQ(text_key("  ÉPICERIE Fine "), "épicerie fine");
  EXPECT_EQ(text_key("Général"), text_key("GÉNÉRAL"));
  EXPECT_EQ(text_key("ŒUVRES À ÇA"), "œuvres à ça");
  EXPECT_EQ(text_key("ƐWƆ ŊGƆ"), "ɛwɔ ŋgɔ");
  EXPECT_NE(text_key("Thé"), text_key("The"));
  EXPECT_EQ(text_key("×÷"), "×÷");
  EXPECT_EQ(text_key(std::string_view("\xC3", 1)), std::string("\xC3"));  // cut sequence kept
}

}  // namespace
}  // namespace tobaro::util
