#pragma once

namespace tobaro::security {

// Initialises libsodium once per process; safe from any thread. Throws when the library
// cannot start (no usable random source).
void ensure_sodium();

}  // namespace tobaro::security
