// Loopback load generator: keeps N connections busy with one request each, back to back,
// for a few seconds, then prints throughput and latency percentiles.
//
//   tobaro_health_load PORT [CONNECTIONS=8] [SECONDS=5] [TARGET=/api/health]
#include <cstdio>
#include <string>

#include "loopback_load.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage : %s PORT [CONNEXIONS] [SECONDES] [CIBLE]\n", argv[0]);
    return 2;
  }
  const auto port = static_cast<std::uint16_t>(std::stoi(argv[1]));
  const int connections = argc > 2 ? std::stoi(argv[2]) : 8;
  const int seconds = argc > 3 ? std::stoi(argv[3]) : 5;
  const std::string target = argc > 4 ? argv[4] : "/api/health";
  const auto r = tobaro::bench::run_load(port, connections, seconds, target);
  std::printf(
      "%zu requêtes en %.2f s : %.0f req/s ; p50 %.3f ms, p99 %.3f ms, max %.3f ms ; %zu "
      "erreur(s)\n",
      r.requests, r.seconds, r.per_second(), r.p50_ms, r.p99_ms, r.max_ms, r.errors);
  return r.errors == 0 ? 0 : 1;
}
