#include "security/sodium_init.hpp"

#include <sodium.h>

#include <stdexcept>

namespace tobaro::security {

void ensure_sodium() {
  static const int status = sodium_init();  // 0: done now, 1: already done
  if (status < 0) throw std::runtime_error("initialisation de libsodium impossible");
}

}  // namespace tobaro::security
