#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "db/database.hpp"
#include "modules/closings/service.hpp"
#include "modules/invoices/service.hpp"
#include "modules/printing/printer.hpp"

namespace tobaro::printing {

namespace texts {
inline constexpr std::string_view kNoPrinter = "Aucune imprimante thermique n'est configurée.";
inline constexpr std::string_view kPrinterFailed =
    "L'imprimante thermique ne répond pas. Vérifiez qu'elle est allumée et branchée.";
inline constexpr std::string_view kBadTill = "L'identifiant du poste n'est pas valide.";
}  // namespace texts

// A till's name as it sends it (X-Poste-Id): letters, digits, "_" and "-", at most 64; the
// till that sends none is "principal".
std::string till_of(std::optional<std::string_view> header);

// Direct printing on a till's thermal printer. The printer is a setting of this service per
// shop and till, because the service is what reaches the printer: on a desktop it runs on the
// till's own machine. A till without a printer gets 501 and prints through its window.
class PrintingService {
 public:
  PrintingService(db::Database& db, std::shared_ptr<invoices::InvoiceService> invoices,
                  std::shared_ptr<closings::ClosingService> closings);

  std::optional<PrinterSetting> printer(std::int64_t boutique_id, const std::string& till);
  // Stores the till's printer (none removes it); a setting that cannot be used is refused (422).
  void set_printer(std::int64_t boutique_id, const std::string& till,
                   const std::optional<PrinterSetting>& setting);

  void print_sale(std::int64_t boutique_id, const std::string& till, std::int64_t vente_id);
  void print_ticket_z(std::int64_t boutique_id, const std::string& till, std::int64_t report_id);

 private:
  void send(std::int64_t boutique_id, const std::string& till, const std::string& bytes);
  db::Database& db_;
  std::shared_ptr<invoices::InvoiceService> invoices_;
  std::shared_ptr<closings::ClosingService> closings_;
};

}  // namespace tobaro::printing
