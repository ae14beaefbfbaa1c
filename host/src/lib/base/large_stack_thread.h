#pragma once

#include <cstddef>
#include <functional>

#include "lib/base/result.h"

namespace tobaro {

inline constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

// Runs `fn` on a new thread with a stack of `stack_bytes` and waits for it.
// Fails only when the thread cannot be created; `fn` must not throw.
noresult run_with_stack(std::size_t stack_bytes, std::function<void()> fn);

}  // namespace tobaro
