#pragma once

#include <chrono>
#include <cstdint>

namespace tobaro {

// One TCP connection attempt to 127.0.0.1:<port>, closed at once.
bool port_answers(std::uint16_t port);

// Up to `attempts` connection attempts, sleeping `pause` after each failed
// one. True as soon as one succeeds.
bool probe_port(std::uint16_t port, int attempts, std::chrono::milliseconds pause);

}  // namespace tobaro
