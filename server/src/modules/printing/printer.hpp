#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tobaro::printing {

// Where a till's tickets go: a raw queue of the machine's print system, or a device file the
// printer is attached to. Kept in the service's settings per shop and till.
struct PrinterSetting {
  enum class Kind { queue, device };
  Kind kind = Kind::queue;
  std::string name;  // the queue's name, or the device's path
};

// Why a setting cannot be used, in French; none when it can. Queue names are letters, digits,
// "_", "-" and "." (never a leading "-", which `lp` would read as an option); device paths are
// /dev/usb/lpN, /dev/ttyUSBN, or a plain file of the folder named by TOBARO_PRINTER_FILE_DIR
// (tests and print-to-file setups).
std::optional<std::string> setting_problem(const PrinterSetting& setting);

// Sends the bytes as they are: `lp -d <queue> -o raw` started with an argument vector (no
// shell), the bytes on its input; or written to the device. Throws std::runtime_error when the
// printer cannot be reached.
void send_to_printer(const PrinterSetting& setting, std::string_view bytes);

}  // namespace tobaro::printing
