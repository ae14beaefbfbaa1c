#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "lib/base/result.h"

namespace tobaro {

// Decodes a whole Brotli stream. `size_hint` (the known original size, or 0)
// only saves reallocations; corrupt or truncated input is an error.
result<std::string> brotli_decompress(std::span<const std::uint8_t> compressed,
                                      std::size_t size_hint = 0);

}  // namespace tobaro
