/*
 * Checks whether something on this machine accepts TCP connections on a loopback port, either once
 * or repeatedly with a pause between tries.
 */
#include "lib/backend/port_probe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace tobaro {

bool port_answers(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::close(fd);
  return rc == 0;
}

// With attempts 3 and pause 200 ms, a port that never answers costs three tries and three sleeps,
// about 600 ms. Zero or fewer attempts return false without trying.
bool probe_port(std::uint16_t port, int attempts, std::chrono::milliseconds pause) {
  for (int i = 0; i < attempts; ++i) {
    if (port_answers(port)) return true;
    std::this_thread::sleep_for(pause);
  }
  return false;
}

}  // namespace tobaro
