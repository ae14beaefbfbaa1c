/*
 * Hashes and verifies passwords in libsodium's Argon2id string format, letting only a bounded
 * number of them run at once. Each call first initialises libsodium, then holds one slot of a
 * process-wide counting semaphore through a SlotGuard for exactly the span of the libsodium call.
 * The guard returns the slot on scope exit, also when hashing throws. verify_against_nothing runs
 * an ordinary verification against a fixed decoy hash, so it costs the same time and never
 * matches.
 */
#include "security/password.hpp"

#include <sodium.h>

#include <algorithm>
#include <semaphore>
#include <stdexcept>
#include <thread>

#include "security/sodium_init.hpp"

namespace tobaro::security {
namespace {

class HashSlots {
 public:
  // hardware_concurrency may return 0 when the core count is unknown. The clamp turns that into
  // one slot, and caps the count at 256, the semaphore's declared maximum, which a starting count
  // may not exceed.
  HashSlots() : slots_(std::clamp<std::ptrdiff_t>(std::thread::hardware_concurrency(), 1, 256)) {}
  void acquire() { slots_.acquire(); }
  void release() { slots_.release(); }

 private:
  std::counting_semaphore<256> slots_;
};

// A function-local static is built once, on first use, with thread-safe initialisation, so every
// caller shares one semaphore.
HashSlots& hash_slots() {
  static HashSlots slots;
  return slots;
}

class SlotGuard {
 public:
  SlotGuard() { hash_slots().acquire(); }
  ~SlotGuard() { hash_slots().release(); }
  SlotGuard(const SlotGuard&) = delete;
  SlotGuard& operator=(const SlotGuard&) = delete;
};

// The hash of a random text nobody knows, at the same cost as real hashes, so that checking
// against it takes as long as a real check.
constexpr const char* kDecoyHash =
    "$argon2id$v=19$m=65536,t=2,p=1$wZSLa83GdSgIUPOEAo6Umg$"
    "qcwrvwRhuRzz596RF5Nfi7pU75wULFrXvPrAy9/JK60";

}  // namespace

std::string hash_password(std::string_view password) {
  ensure_sodium();
  char out[crypto_pwhash_STRBYTES];
  // Taken only once the buffer is ready and released at return, so the slot covers just the
  // hashing.
  SlotGuard slot;
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    throw std::runtime_error("hachage du mot de passe impossible (mémoire insuffisante)");
  }
  return std::string(out);
}

bool verify_password(std::string_view password, std::string_view stored_hash) {
  ensure_sodium();
  // A hash of STRBYTES characters or more would leave no room for the terminating zero, so it is
  // refused. An empty one is refused too. Both return before any slot is taken.
  if (stored_hash.empty() || stored_hash.size() >= crypto_pwhash_STRBYTES) return false;
  // The zero-filled copy gives the verify call a NUL-terminated string, which a string_view does
  // not promise.
  char stored[crypto_pwhash_STRBYTES] = {};
  stored_hash.copy(stored, stored_hash.size());
  SlotGuard slot;
  return crypto_pwhash_str_verify(stored, password.data(), password.size()) == 0;
}

void verify_against_nothing(std::string_view password) {
  (void)verify_password(password, kDecoyHash);
}

}  // namespace tobaro::security
