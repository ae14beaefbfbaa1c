/*
 * Round-trips data through the asset generator's Brotli compressor and the runtime decompressor,
 * and checks that broken streams are reported as errors. Inputs range from empty to 300 000 random
 * bytes to highly repetitive text. Each is compressed in generic and in text mode, then
 * decompressed with an exact, a zero and a one-byte size hint.
 */
#include <gtest/gtest.h>

#include <random>

#include "lib/assets/brotli_codec.h"
#include "tools/assetgen/asset_pack.h"

namespace tobaro {
namespace {

std::span<const std::uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The fixed seed 42 gives the same bytes on every run, so failures reproduce; only the low byte of
// each draw is kept.
std::string pseudo_random(std::size_t n) {
  std::mt19937 gen(42);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xff);
  return s;
}

TEST(Brotli, RoundTrip) {
  std::string repeated;
  for (int i = 0; i < 20000; ++i)
    repeated += "Vente FAC-2025-00042 : 12 500 FCFA réglée en espèces\n";
  const std::string inputs[] = {"", "a", "Prix TTC : 1 500 FCFA — «Médina»", pseudo_random(300000),
                                repeated};
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input.size());
    for (bool text : {false, true}) {
      // Quality 11; the third argument selects text mode.
      auto packed = assetgen::brotli_compress(input, 11, text);
      ASSERT_TRUE(packed.ok());
      // A wrong size hint only costs reallocations.
      for (std::size_t hint : {input.size(), std::size_t{0}, std::size_t{1}}) {
        auto unpacked = brotli_decompress(bytes_of(packed.value()), hint);
        ASSERT_TRUE(unpacked.ok()) << unpacked.error().message;
        EXPECT_EQ(unpacked.value(), input);
      }
    }
  }
  auto packed_text = assetgen::brotli_compress(repeated, 11, true);
  // Twenty thousand copies of one line must shrink to less than a hundredth of their size.
  EXPECT_LT(packed_text->size(), repeated.size() / 100);
}

TEST(Brotli, DamagedStreamsAreErrors) {
  std::string original = pseudo_random(5000) + std::string(5000, 'x');
  std::string packed = assetgen::brotli_compress(original, 5, false).value();

  // Half a stream must fail with the truncation message rather than return partial data.
  auto truncated = brotli_decompress(bytes_of(packed.substr(0, packed.size() / 2)));
  ASSERT_FALSE(truncated.ok());
  EXPECT_NE(truncated.error().message.find("tronqué"), std::string::npos);

  // Bytes after a complete stream are rejected too.
  auto trailing = brotli_decompress(bytes_of(packed + "extra"));
  EXPECT_FALSE(trailing.ok());

  EXPECT_FALSE(brotli_decompress(bytes_of(std::string(64, '\xff'))).ok());
  // An empty input is not a valid stream.
  EXPECT_FALSE(brotli_decompress(bytes_of(std::string())).ok());
}

}  // namespace
}  // namespace tobaro
