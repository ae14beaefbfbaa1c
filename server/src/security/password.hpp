#pragma once

#include <string>
#include <string_view>

namespace tobaro::security {

// Argon2id through libsodium, at its "interactive" cost (tens of milliseconds and 64 MiB per
// hash). Both calls block: run them on worker threads, never on the network threads, and never
// while holding the database writer. At most one hash per core runs at a time, which bounds
// the memory a burst of logins can take.
std::string hash_password(std::string_view password);

// True when `password` matches `stored_hash`. A malformed stored hash never matches.
bool verify_password(std::string_view password, std::string_view stored_hash);

// Spends the same time as a real verification without matching anything, so that an unknown
// e-mail cannot be told from a wrong password by the answer's delay.
void verify_against_nothing(std::string_view password);

}  // namespace tobaro::security
