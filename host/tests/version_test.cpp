/*
 * Runs table tests for version parsing and ordering. Each pair is compared both ways, so the order
 * must be antisymmetric, and a list of malformed strings must fail to parse. The cases cover a
 * leading v, a missing patch number, pre-release identifiers, build metadata, and numbers at and
 * beyond the 64-bit limit.
 */
#include "lib/updater/version.h"

#include <gtest/gtest.h>

namespace tobaro {
namespace {

struct Ordered {
  const char* a;
  const char* b;
  int sign;  // of compare(a, b)
};

TEST(VersionTest, OrdersByPrecedence) {
  const Ordered cases[] = {
      {"4.10.0", "4.9.0", 1},  // numbers, not text
      {"4.4.0", "4.4.0", 0},
      {"v4.4.0", "4.4.0", 0},
      {"4.4", "4.4.0", 0},
      {"4.4.1", "4.4.0", 1},
      {"10.0.0", "9.99.99", 1},
      {"5.0.0", "4.99.99", 1},
      {"5.0.0-rc.1", "5.0.0", -1},  // a pre-release comes before its release
      {"5.0.0-rc.1", "4.4.0", 1},
      {"5.0.0-rc.2", "5.0.0-rc.10", -1},  // numeric identifiers as numbers
      {"5.0.0-alpha", "5.0.0-1", 1},      // words after numbers
      {"5.0.0-alpha.1", "5.0.0-alpha", 1},
      {"5.0.0-alpha", "5.0.0-beta", -1},
      {"4.4.0+linux.5", "4.4.0", 0},  // build metadata does not count
      {"18446744073709551615.0.0", "18446744073709551614.9.9", 1},
      {"5.0.0-rc.99999999999999999999999", "5.0.0-rc.99999999999999999999998", 1},
  };
  for (const auto& c : cases) {
    auto a = parse_version(c.a);
    auto b = parse_version(c.b);
    ASSERT_TRUE(a && b) << c.a << " / " << c.b;
    int got = compare_versions(*a, *b);
    // Normalises to -1, 0 or 1, since compare_versions may return any magnitude.
    int sign = got < 0 ? -1 : (got > 0 ? 1 : 0);
    EXPECT_EQ(sign, c.sign) << c.a << " vs " << c.b;
    // Swapping the operands must negate the sign, which catches a comparison that is not
    // antisymmetric.
    int back = compare_versions(*b, *a);
    EXPECT_EQ(back < 0 ? -1 : (back > 0 ? 1 : 0), -c.sign) << c.b << " vs " << c.a;
  }
}

TEST(VersionTest, RefusesWhatIsNotAVersion) {
  // Includes a leading zero, an empty pre-release part, a non-ASCII identifier, and
  // 18446744073709551616, one past the largest 64-bit unsigned value that is accepted above.
  for (const char* text : {"", "v", "abc", "4..0", "4.4.0.1", "4.x.0", "-1.0.0", "4.4.0-",
                           "4.4.0-rc..1", "04.1.0", "4.4.0-é", "18446744073709551616.0.0", " . "}) {
    EXPECT_FALSE(parse_version(text)) << "'" << text << "'";
  }
}

}  // namespace
}  // namespace tobaro
