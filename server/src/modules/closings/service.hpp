#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "db/database.hpp"
#include "domain/caller.hpp"
#include "modules/closings/figures.hpp"
#include "modules/closings/repository.hpp"
#include "modules/closings/whatsapp.hpp"

namespace tobaro::documents {
class DocumentRenderer;
}

namespace tobaro::closings {

namespace texts {
inline constexpr std::string_view kAlreadyClosed =
    "La session de caisse de cette date est déjà clôturée.";
inline constexpr std::string_view kFutureClosing =
    "Impossible de clôturer une journée qui n'est pas encore commencée.";
inline constexpr std::string_view kFutureReport =
    "La date du rapport ne peut pas être postérieure à aujourd'hui.";
inline constexpr std::string_view kBadDate = "La date n'est pas valide.";
inline constexpr std::string_view kReportNotFound = "Rapport introuvable.";
inline constexpr std::string_view kNoClosing = "Aucune clôture de caisse pour ce rapport.";
inline constexpr std::string_view kOtherShop = "Ce rapport concerne une autre boutique.";
inline constexpr std::string_view kWhatsAppOff =
    "L'envoi WhatsApp n'est pas configuré sur ce serveur.";
}  // namespace texts

struct ClosingInput {
  std::string date;  // "YYYY-MM-DD"; empty: the shop's today
  std::int64_t fond_de_caisse = 0;
  std::optional<std::int64_t> total_especes_physique;          // as the screen computed it
  std::map<std::string, std::int64_t, std::less<>> billetage;  // every denomination key
  std::string notes;
};

// Σ count × value of the denominations.
std::int64_t counted_cash(const std::map<std::string, std::int64_t, std::less<>>& billetage);

struct SessionStatus {
  std::string day;
  bool is_closed = false;
  DayFigures figures;  // live while open, the closing's snapshot once closed
  std::optional<ClosingRow> closing;
};

struct TicketZ {
  ShopInfo shop;
  ClosingRow closing;
  DayFigures figures;         // the snapshot
  std::string heure_cloture;  // "HH:MM", shop time
};

struct ClosingResult {
  ReportRow report;
  TicketZ ticket;
  std::string whatsapp_message;
  std::string whatsapp_link;
};

struct GeneratedReport {
  ReportRow report;
  bool created = false;
};

class ClosingService {
 public:
  using Clock = std::function<std::int64_t()>;  // Unix seconds
  ClosingService(db::Database& db, std::shared_ptr<documents::DocumentRenderer> renderer,
                 std::shared_ptr<WhatsAppSender> whatsapp = {}, Clock clock = {});

  SessionStatus session(std::int64_t boutique_id, std::string_view day);
  // One closing per shop and day: counts checked, every figure recomputed here, the snapshot
  // stored with the Ticket Z number, the discrepancy booked, in one transaction.
  ClosingResult close(const domain::AuthContext& caller, std::int64_t boutique_id,
                      const ClosingInput& input);
  TicketZ ticket_z(std::int64_t boutique_id, std::int64_t report_id);

  ReportPage reports(std::int64_t boutique_id, const ReportFilter& filter, std::int64_t page,
                     std::int64_t per_page);
  // Recomputes the day's report from the data; a closing's snapshot is never touched.
  GeneratedReport generate(std::int64_t boutique_id, std::string_view day,
                           std::optional<std::int64_t> asked_shop);
  struct Pdf {
    std::string bytes;
    std::string day;
  };
  Pdf report_pdf(std::int64_t boutique_id, std::int64_t report_id);
  // Sends the report's summary through the configured provider and marks it sent.
  void send_whatsapp(std::int64_t boutique_id, std::int64_t report_id);

  // The summary of a closing as a message, and the click-to-chat address that carries it.
  static std::string closing_message(const TicketZ& ticket);
  static std::string whatsapp_link(const ShopInfo& shop, std::string_view message);

 private:
  std::string today(db::Connection& c, std::int64_t boutique_id) const;
  db::Database& db_;
  std::shared_ptr<documents::DocumentRenderer> renderer_;
  std::shared_ptr<WhatsAppSender> whatsapp_;
  Clock clock_;
};

}  // namespace tobaro::closings
