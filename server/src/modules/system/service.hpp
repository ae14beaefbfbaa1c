#pragma once

#include <string>

namespace tobaro::system {

struct Health {
  std::string status;
  std::string version;
};

// Service status, answered without touching the database so that the desktop host's start-up
// probe stays cheap.
class SystemService {
 public:
  explicit SystemService(std::string version) : version_(std::move(version)) {}

  Health health() const;

 private:
  std::string version_;
};

}  // namespace tobaro::system
