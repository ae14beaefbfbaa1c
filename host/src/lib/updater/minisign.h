#pragma once

// Signatures of update archives in the minisign format (Ed25519): the
// public key as its key file (or that file in Base64, as the build setting
// holds it), the signature as its ".minisig" file (or that file in Base64, as
// a release manifest carries it). Both the prehashed form ("ED": the
// signature covers the BLAKE2b-512 of the file) and the legacy form ("Ed":
// the file itself) verify; the trusted comment is covered by the second,
// global signature and checked too.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "lib/base/result.h"

namespace tobaro {

struct MinisignKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> public_key{};
};

struct MinisignSignature {
  bool prehashed = true;
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

result<MinisignKey> parse_minisign_key(std::string_view text);
result<MinisignSignature> parse_minisign_signature(std::string_view text);

// Checks `signature` over `data` with `key`: key id, file signature, then
// the trusted comment's global signature.
noresult verify_minisign(const MinisignKey& key, const MinisignSignature& signature,
                         std::string_view data);

// The same over a file, read in pieces for the prehashed form.
noresult verify_minisign_file(const MinisignKey& key, const MinisignSignature& signature,
                              const std::filesystem::path& file);

}  // namespace tobaro
