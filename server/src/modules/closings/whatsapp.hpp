#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tobaro::closings {

// Sends a text to a phone number through a messaging provider's HTTP interface. The provider's
// address and token come from the service's environment (TOBARO_WHATSAPP_URL,
// TOBARO_WHATSAPP_TOKEN), never from code, and are never logged.
class WhatsAppSender {
 public:
  virtual ~WhatsAppSender() = default;
  // Throws std::runtime_error (without the token in its text) when the provider refuses.
  virtual void send(std::string_view phone, std::string_view text) = 0;
};

// The sender the environment configures, or none: then sending answers 501.
std::shared_ptr<WhatsAppSender> whatsapp_from_environment();

}  // namespace tobaro::closings
