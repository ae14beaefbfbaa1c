/*
 * Parses minisign public keys and signatures, then verifies data or files with libsodium's
 * Ed25519. Both parsers first unwrap a Base64-wrapped file, split it into non-blank lines and
 * decode fixed-size blobs. A key is 42 bytes: a 2-byte algorithm, an 8-byte id and a 32-byte
 * public key. A signature is 74 bytes with the same layout but a 64-byte signature, followed by a
 * separate 64-byte global signature. Verification checks the key id first, then the signature over
 * the data or its BLAKE2b-512 hash, then the global signature.
 */
#include "lib/updater/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <vector>

namespace tobaro {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// The function-local static runs sodium_init once per process, and C++ makes that first
// initialisation thread-safe. The outcome is remembered for every later call.
bool ensure_sodium() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() &&
         (s.back() == '\r' || s.back() == ' ' || s.back() == '\t' || s.back() == '\n'))
    s.remove_suffix(1);
  while (!s.empty() &&
         (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  return s;
}

std::optional<std::string> base64_decode(std::string_view text) {
  if (!ensure_sodium()) return std::nullopt;
  text = trim(text);
  // Every 4 Base64 characters decode to at most 3 bytes, plus 3 bytes of slack; 88 characters
  // therefore get 69 bytes of room.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t len = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(len);
  return out;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // Using start <= size lets text ending in a newline reach its final empty piece, which the blank
  // test then drops. Whitespace-only lines are dropped, so the line counts below ignore them. Kept
  // lines lose only a trailing \r and keep any other surrounding spaces.
  while (start <= text.size()) {
    std::size_t at = text.find('\n', start);
    std::string_view line =
        text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!trim(line).empty()) lines.push_back(line);
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return lines;
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// A setting or a manifest field may hold the file itself or its Base64.
std::string unwrap(std::string_view text) {
  // Text that already starts with the untrusted comment is the file itself. A single line that
  // decodes to such a file is its Base64 form. Anything else is returned trimmed, so the callers'
  // line checks can accept a bare key line or reject the text.
  std::string_view t = trim(text);
  if (starts_with(t, kUntrusted)) return std::string(t);
  if (t.find('\n') == std::string_view::npos) {
    if (auto decoded = base64_decode(t); decoded && starts_with(trim(*decoded), kUntrusted)) {
      return *decoded;
    }
  }
  return std::string(t);
}

template <std::size_t N>
void copy_bytes(std::array<std::uint8_t, N>& to, const std::string& from, std::size_t offset) {
  // There is no bounds check here; callers check the decoded size first. Key offsets 2+8 and 10+32
  // end at 42, signature offsets 2+8 and 10+64 end at 74, and the global signature's 0+64 ends at
  // 64.
  std::copy_n(reinterpret_cast<const std::uint8_t*>(from.data()) + offset, N, to.begin());
}

}  // namespace

result<MinisignKey> parse_minisign_key(std::string_view text) {
  std::string file = unwrap(text);
  auto lines = lines_of(file);
  // The key file: a comment line, then the key. A bare key line is accepted too.
  std::string_view key_line;
  if (lines.size() == 2 && starts_with(lines[0], kUntrusted)) {
    key_line = lines[1];
  } else if (lines.size() == 1 && !starts_with(lines[0], kUntrusted)) {
    key_line = lines[0];
  } else {
    return fail("Clé publique de mise à jour illisible");
  }
  auto raw = base64_decode(key_line);
  // The 42 decoded bytes hold the algorithm "Ed", the 8-byte key id at offset 2 and the 32-byte
  // public key at offset 10.
  if (!raw || raw->size() != 42) return fail("Clé publique de mise à jour illisible");
  if (raw->compare(0, 2, "Ed") != 0)
    return fail("Clé publique de mise à jour : algorithme inconnu");
  MinisignKey key;
  copy_bytes(key.key_id, *raw, 2);
  copy_bytes(key.public_key, *raw, 10);
  return key;
}

result<MinisignSignature> parse_minisign_signature(std::string_view text) {
  std::string file = unwrap(text);
  auto lines = lines_of(file);
  // A signature file has exactly four non-blank lines: the untrusted comment, the signature in
  // Base64, the trusted comment and the global signature in Base64.
  if (lines.size() != 4 || !starts_with(lines[0], kUntrusted) || !starts_with(lines[2], kTrusted)) {
    return fail("Signature de la mise à jour illisible");
  }
  auto raw = base64_decode(lines[1]);
  if (!raw || raw->size() != 74) return fail("Signature de la mise à jour illisible");
  MinisignSignature sig;
  // The first two bytes name the algorithm: "ED" is the prehashed form and "Ed" the legacy one.
  if (raw->compare(0, 2, "ED") == 0) {
    sig.prehashed = true;
  } else if (raw->compare(0, 2, "Ed") == 0) {
    sig.prehashed = false;
  } else {
    return fail("Signature de la mise à jour : algorithme inconnu");
  }
  copy_bytes(sig.key_id, *raw, 2);
  copy_bytes(sig.signature, *raw, 10);
  // The trusted comment keeps everything after its prefix, including trailing spaces, because
  // those exact bytes are what the global signature covers.
  sig.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  auto global = base64_decode(lines[3]);
  if (!global || global->size() != 64) return fail("Signature de la mise à jour illisible");
  copy_bytes(sig.global_signature, *global, 0);
  return sig;
}

namespace {

noresult check_signed(const MinisignKey& key, const MinisignSignature& signature,
                      const unsigned char* message, std::size_t size) {
  // The first check is the 64-byte signature over the message, which is either the file's bytes or
  // their hash.
  if (crypto_sign_verify_detached(signature.signature.data(), message, size,
                                  key.public_key.data()) != 0) {
    return fail("Signature de la mise à jour invalide");
  }
  // The global signature covers the 64 signature bytes followed directly by the trusted comment,
  // with no separator between them.
  std::vector<unsigned char> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), global.data(), global.size(),
                                  key.public_key.data()) != 0) {
    return fail("Commentaire signé de la mise à jour invalide");
  }
  return {};
}

noresult check_key(const MinisignKey& key, const MinisignSignature& signature) {
  if (!ensure_sodium()) return fail("Bibliothèque cryptographique indisponible");
  // Key ids are compared before any cryptography, so a signature made by another key gets its own
  // error message.
  if (key.key_id != signature.key_id) {
    return fail("La mise à jour n'est pas signée par la clé attendue");
  }
  return {};
}

}  // namespace

noresult verify_minisign(const MinisignKey& key, const MinisignSignature& signature,
                         std::string_view data) {
  if (auto ok = check_key(key, signature); !ok) return ok;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  if (!signature.prehashed) return check_signed(key, signature, bytes, data.size());
  // BLAKE2b with the maximum 64-byte output and no key is the digest that the prehashed form
  // signs.
  std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
  crypto_generichash(hash.data(), hash.size(), bytes, data.size(), nullptr, 0);
  return check_signed(key, signature, hash.data(), hash.size());
}

noresult verify_minisign_file(const MinisignKey& key, const MinisignSignature& signature,
                              const std::filesystem::path& file) {
  if (auto ok = check_key(key, signature); !ok) return ok;
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("Archive de mise à jour illisible");
  if (!signature.prehashed) {
    // The legacy form signs the whole file: it has to be in memory.
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fail("Archive de mise à jour illisible");
    return check_signed(key, signature, reinterpret_cast<const unsigned char*>(data.data()),
                        data.size());
  }
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<char> buffer(1 << 16);
  // The read that reaches end of file ends the loop, but its partial chunk is still hashed through
  // gcount. After the loop, bad() tells a read error apart from the normal end-of-file failure.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    std::streamsize got = in.gcount();
    if (got > 0) {
      crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                                static_cast<unsigned long long>(got));
    }
  }
  if (in.bad()) return fail("Archive de mise à jour illisible");
  std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
  crypto_generichash_final(&state, hash.data(), hash.size());
  return check_signed(key, signature, hash.data(), hash.size());
}

}  // namespace tobaro
