/*
 * Issues random bearer tokens and the digest under which they are stored, both as lower-case hex.
 * new_token draws 32 bytes from libsodium, hex-encodes them and wipes the raw bytes. token_digest
 * hashes the token text with unkeyed BLAKE2b at libsodium's default length. looks_like_token
 * accepts exactly the shape new_token produces.
 */
#include "security/token.hpp"

#include <sodium.h>

#include <array>

#include "security/sodium_init.hpp"

namespace tobaro::security {
namespace {

constexpr std::size_t kTokenBytes = 32;

std::string to_hex(const unsigned char* data, std::size_t size) {
  // sodium_bin2hex writes a terminating zero, so the buffer has one extra byte that pop_back
  // removes: 32 bytes give 65 characters, returned as 64.
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), data, size);
  hex.pop_back();
  return hex;
}

}  // namespace

std::string new_token() {
  ensure_sodium();
  std::array<unsigned char, kTokenBytes> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  std::string token = to_hex(bytes.data(), bytes.size());
  sodium_memzero(bytes.data(), bytes.size());
  return token;
}

std::string token_digest(std::string_view token) {
  ensure_sodium();
  std::array<unsigned char, crypto_generichash_BYTES> digest{};
  crypto_generichash(digest.data(), digest.size(),
                     reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                     0);
  return to_hex(digest.data(), digest.size());
}

bool looks_like_token(std::string_view text) {
  if (text.size() != kTokenBytes * 2) return false;
  for (char c : text) {
    // Upper-case hex digits are refused, matching the lower-case output of to_hex.
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace tobaro::security
