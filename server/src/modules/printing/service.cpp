/*
 * Stores one printer setting per shop and till in the settings table, and prints sale and Z
 * tickets through it. printer and set_printer read and write a JSON value under a key built from
 * the shop id and the till. print_sale and print_ticket_z fetch their data from the invoice and
 * closing services, render it with the ticket builders and hand the bytes to send. A missing
 * printer surfaces as a 501 refusal, and a delivery failure as a 503 that is logged with the
 * underlying error.
 */
#include "modules/printing/service.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "domain/refusal.hpp"
#include "http/json.hpp"
#include "modules/printing/tickets.hpp"
#include "util/time.hpp"
#include "util/zone_time.hpp"

namespace tobaro::printing {
namespace {

std::string key_of(std::int64_t boutique_id, const std::string& till) {
  // Shop 12 with till "principal" gives "imprimante_thermique:12:principal"; tills cannot contain
  // ":", so the parts of the key stay distinct.
  return fmt::format("imprimante_thermique:{}:{}", boutique_id, till);
}

}  // namespace

std::string till_of(std::optional<std::string_view> header) {
  if (!header || header->empty()) return "principal";
  // Anything longer than 64 characters is refused before the characters are scanned.
  if (header->size() > 64) throw domain::Refusal(422, std::string(texts::kBadTill));
  for (const char ch : *header) {
    // Only letters, digits, "_" and "-" are allowed; unlike queue names, "." is not.
    const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                    (ch >= '0' && ch <= '9') || ch == '_' || ch == '-';
    if (!ok) throw domain::Refusal(422, std::string(texts::kBadTill));
  }
  return std::string(*header);
}

PrintingService::PrintingService(db::Database& db,
                                 std::shared_ptr<invoices::InvoiceService> invoices,
                                 std::shared_ptr<closings::ClosingService> closings)
    : db_(db), invoices_(std::move(invoices)), closings_(std::move(closings)) {}

std::optional<PrinterSetting> PrintingService::printer(std::int64_t boutique_id,
                                                       const std::string& till) {
  const auto value = db_.read([&](db::Connection& c) -> std::optional<std::string> {
    auto s = c.cached("SELECT value FROM settings WHERE key = ?1");
    s->bind(1, key_of(boutique_id, till));
    if (!s->step()) return std::nullopt;
    return s->text(0);
  });
  if (!value) return std::nullopt;
  // Parses without exceptions: a stored value that is not valid JSON, or not an object, reads as
  // no printer.
  const auto j = http::Json::parse(*value, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  PrinterSetting setting;
  // Any type other than "peripherique", including a missing one, reads as a queue.
  setting.kind = j.value("type", "") == "peripherique" ? PrinterSetting::Kind::device
                                                       : PrinterSetting::Kind::queue;
  setting.name = j.value("nom", "");
  return setting;
}

void PrintingService::set_printer(std::int64_t boutique_id, const std::string& till,
                                  const std::optional<PrinterSetting>& setting) {
  if (setting) {
    // Checked before the transaction, so an invalid setting never replaces the stored one.
    if (const auto problem = setting_problem(*setting)) {
      throw domain::unprocessable(domain::Json{{"nom", domain::Json::array({*problem})}}, *problem);
    }
  }
  // The timestamp is taken before the transaction opens.
  const std::string instant = util::utc_instant(util::unix_now());
  db_.write([&](db::Connection& c) {
    if (!setting) {
      // Clearing a till that has no setting changes nothing.
      auto s = c.cached("DELETE FROM settings WHERE key = ?1");
      s->bind(1, key_of(boutique_id, till));
      s->run();
      return;
    }
    const std::string value = http::Json{
        {"type", setting->kind == PrinterSetting::Kind::device ? "peripherique" : "file"},
        {"nom", setting->name}}.dump();
    // Upsert on the key: a second save for the same till replaces both value and updated_at.
    auto s = c.cached(
        "INSERT INTO settings (key, value, updated_at) VALUES (?1, ?2, ?3) ON CONFLICT (key) DO "
        "UPDATE SET value = excluded.value, updated_at = excluded.updated_at");
    s->bind(1, key_of(boutique_id, till)).bind(2, value).bind(3, instant);
    s->run();
  });
}

void PrintingService::send(std::int64_t boutique_id, const std::string& till,
                           const std::string& bytes) {
  const auto setting = printer(boutique_id, till);
  // send looks the setting up itself instead of relying on its callers' checks.
  if (!setting) throw domain::Refusal(501, std::string(texts::kNoPrinter));
  try {
    send_to_printer(*setting, bytes);
  } catch (const std::exception& error) {
    spdlog::warn("thermal printer of till {} failed: {}", till, error.what());
    throw domain::Refusal(503, std::string(texts::kPrinterFailed));
  }
}

void PrintingService::print_sale(std::int64_t boutique_id, const std::string& till,
                                 std::int64_t vente_id) {
  // The printer is looked up first: a till without one learns it before any work is done.
  if (!printer(boutique_id, till)) throw domain::Refusal(501, std::string(texts::kNoPrinter));
  // invoices_->find runs only once the till is known to have a printer.
  send(boutique_id, till, sale_ticket(invoices_->find(boutique_id, vente_id)));
}

void PrintingService::print_ticket_z(std::int64_t boutique_id, const std::string& till,
                                     std::int64_t report_id) {
  if (!printer(boutique_id, till)) throw domain::Refusal(501, std::string(texts::kNoPrinter));
  // Same order as print_sale: printer check first, then fetching the closing report, rendering and
  // sending.
  send(boutique_id, till, ticket_z(closings_->ticket_z(boutique_id, report_id)));
}

}  // namespace tobaro::printing
