/*
 * Carries out till closing and daily report work on top of repository.cpp. It computes a day's
 * figures from its rows, stores them as the day's report, records the closing with its counted
 * cash and posts any cash difference to the ledger. It also renders tickets, PDFs and WhatsApp
 * texts from the stored snapshots. Each call uses one db_.read or db_.write, except send_whatsapp,
 * which reads, sends and then writes. Days and times come from the injected clock in the shop's
 * zone, and overflow of a sum becomes a 422 in session, close and generate.
 */
#include "modules/closings/service.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "domain/refusal.hpp"
#include "modules/cash/day_state.hpp"
#include "modules/documents/day_report_layout.hpp"
#include "modules/documents/document_renderer.hpp"
#include "modules/ledger/posting.hpp"
#include "util/amount_text.hpp"
#include "util/checked.hpp"
#include "util/time.hpp"
#include "util/zone_time.hpp"

namespace tobaro::closings {
namespace {

using util::checked_add;

// Turns a YYYY-MM-DD day into DD/MM/YYYY by slicing. Text shorter than ten characters is returned
// unchanged.
std::string day_month_year(std::string_view day) {
  if (day.size() < 10) return std::string(day);
  return fmt::format("{}/{}/{}", day.substr(8, 2), day.substr(5, 2), day.substr(0, 4));
}

// "HH:MM" of a stored instant in the shop's zone.
std::string local_time(std::string_view instant, std::string_view zone) {
  // An unparsable instant gives an empty time.
  const auto at = util::unix_seconds_of(instant);
  if (!at) return "";
  // An unknown zone falls back to offset 0, so the time is shown in UTC.
  const std::int64_t local = *at + util::zone_offset(zone, *at).value_or(0);
  // Gives the seconds into the local day, kept within 0..86399 even when local is negative. -60
  // gives 86340, shown as 23:59, and 45000 is shown as 12:30.
  const std::int64_t in_day = ((local % 86400) + 86400) % 86400;
  return fmt::format("{:02}:{:02}", in_day / 3600, (in_day % 3600) / 60);
}

// Percent-encodes every byte except letters, digits and - _ . ~, byte by byte. A space becomes
// %20, and a two-byte UTF-8 letter becomes two %XX groups.
std::string url_encode(std::string_view text) {
  std::string out;
  for (const unsigned char ch : text) {
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
        ch == '-' || ch == '_' || ch == '.' || ch == '~') {
      out += static_cast<char>(ch);
    } else {
      out += fmt::format("%{:02X}", ch);
    }
  }
  return out;
}

// Keeps only the digits of the shop's phone, so spaces, dashes and a leading + are dropped.
std::string phone_digits(const ShopInfo& shop) {
  std::string digits;
  for (const char ch : shop.telephone) {
    if (ch >= '0' && ch <= '9') digits += ch;
  }
  // An eight-digit number is taken as local and gets the country code in front, 223 when none is
  // stored. Numbers of other lengths go out as their bare digits.
  if (digits.size() == 8)
    digits.insert(0, shop.indicatif_pays.empty() ? "223" : shop.indicatif_pays);
  return digits;
}

DayFigures live_figures(db::Connection& c, std::int64_t boutique_id, std::string_view day,
                        std::string_view zone, std::int64_t fond) {
  // Figures for the day as its rows stand now, with the day's instant bounds taken in the given
  // zone.
  return compute_figures(read_day_rows(c, boutique_id, day, cash::day_bounds(day, zone)), fond);
}

DayFigures parse_snapshot(const std::string& text) {
  // Parses without throwing. A malformed snapshot yields nlohmann's discarded value, which is
  // handed to figures_from_json as it is.
  return figures_from_json(http::Json::parse(text, nullptr, false));
}

std::string money(std::int64_t amount) { return util::money(amount, "F"); }

std::string signed_money(std::int64_t amount) {
  // Only positive amounts get an added plus sign.
  return (amount > 0 ? "+" : "") + util::money(amount, "F");
}

}  // namespace

// Sums count × face value over kDenominations through checked arithmetic. Keys missing from that
// table are ignored, and both 500 keys count 500 each, so {"10000": 2, "coin_25": 4} gives 20100.
std::int64_t counted_cash(const std::map<std::string, std::int64_t, std::less<>>& billetage) {
  std::int64_t total = 0;
  for (const Denomination& d : kDenominations) {
    const auto it = billetage.find(d.key);
    if (it != billetage.end()) total = checked_add(total, util::checked_mul(it->second, d.value));
  }
  return total;
}

// A null clock is replaced by util::unix_now. Whichever clock is set decides what "today" and
// every stored instant mean for this service.
ClosingService::ClosingService(db::Database& db,
                               std::shared_ptr<documents::DocumentRenderer> renderer,
                               std::shared_ptr<WhatsAppSender> whatsapp, Clock clock)
    : db_(db),
      renderer_(std::move(renderer)),
      whatsapp_(std::move(whatsapp)),
      clock_(clock ? std::move(clock) : Clock(&util::unix_now)) {}

// The shop's local calendar day at the clock's current instant. Closings and report generation
// compare against it.
std::string ClosingService::today(db::Connection& c, std::int64_t boutique_id) const {
  return util::local_day(clock_(), cash::shop_zone(c, boutique_id));
}

// A closed day shows the figures frozen at its closing. An open day is computed live, with the
// last counted cash as its float. An empty date means today.
SessionStatus ClosingService::session(std::int64_t boutique_id, std::string_view asked) {
  if (!asked.empty() && !util::valid_day_year(asked)) {
    throw domain::unprocessable(domain::Json{{"date", domain::Json::array({texts::kBadDate})}},
                                texts::kBadDate);
  }
  try {
    return db_.read([&](db::Connection& c) {
      SessionStatus status;
      status.day = asked.empty() ? today(c, boutique_id) : std::string(asked);
      status.closing = find_closing_of_day(c, boutique_id, status.day);
      status.is_closed = status.closing.has_value();
      if (status.closing) {
        status.figures = parse_snapshot(status.closing->chiffres);
      } else {
        status.figures = live_figures(c, boutique_id, status.day, cash::shop_zone(c, boutique_id),
                                      last_counted_cash(c, boutique_id, status.day));
      }
      return status;
    });
  } catch (const util::Overflow&) {
    throw domain::Refusal(422, "Les montants de cette journée dépassent la limite autorisée.");
  }
}

ClosingResult ClosingService::close(const domain::AuthContext& caller, std::int64_t boutique_id,
                                    const ClosingInput& input) {
  // The date is checked before any database work; empty means the shop's today.
  if (!input.date.empty() && !util::valid_day_year(input.date)) {
    throw domain::unprocessable(domain::Json{{"date", domain::Json::array({texts::kBadDate})}},
                                texts::kBadDate);
  }
  // One instant serves the whole closing, so the report's updated_at, the closing's created_at and
  // the ticket's time agree.
  const std::int64_t at = clock_();
  const std::string instant = util::utc_instant(at);
  ClosingResult result;
  try {
    result.ticket = db_.write([&](db::Connection& c) -> TicketZ {
      const std::string today_day = today(c, boutique_id);
      const std::string day = input.date.empty() ? today_day : input.date;
      // Comparing YYYY-MM-DD texts orders them by date, so this refuses to close a future day.
      if (day > today_day) throw domain::Refusal(422, std::string(texts::kFutureClosing));
      // An already closed day is refused before anything is written.
      if (cash::is_day_closed(c, boutique_id, day)) throw domain::conflict(texts::kAlreadyClosed);
      const ShopInfo shop = shop_info(c, boutique_id);
      // The float here is the one typed at closing, not the last counted cash shown on the live
      // screen.
      const DayFigures f = live_figures(c, boutique_id, day, shop.time_zone, input.fond_de_caisse);
      // The report is stored first, because the closing row points at its id.
      const StoredReport report = store_report(c, boutique_id, day, f, instant);
      ClosingRow k{.rapport_id = report.id,
                   .boutique_id = boutique_id,
                   .jour = day,
                   .numero_ticket_z = next_ticket_number(c, boutique_id),
                   .fond_de_caisse = input.fond_de_caisse,
                   .solde_theorique = f.solde_theorique(),
                   .total_especes_physique = counted_cash(input.billetage),
                   .billetage = http::Json(input.billetage).dump(),
                   .notes = input.notes,
                   .chiffres = figures_to_json(f).dump(),
                   .user_id = caller.user_id,
                   .created_at = instant};
      // The screen's own total is kept beside ours when they differ, for the record.
      if (input.total_especes_physique &&
          *input.total_especes_physique != k.total_especes_physique) {
        k.total_especes_envoye = input.total_especes_physique;
      }
      // Counted minus expected: 48500 counted against 50000 expected gives −1500, a shortage.
      k.ecart_caisse = util::checked_sub(k.total_especes_physique, k.solde_theorique);
      k.id = insert_closing(c, k);
      // No entry is posted when the till balances, so ecriture_id stays empty.
      if (k.ecart_caisse != 0) {
        // A shortage is a sundry charge, a surplus a sundry income, both against the till.
        const bool shortage = k.ecart_caisse < 0;
        const std::int64_t amount = shortage ? -k.ecart_caisse : k.ecart_caisse;
        const std::int64_t caisse = ledger::account_id(c, boutique_id, "571");
        // Accounts are looked up by code: 571 for the till, 658 for a shortage, 758 for a surplus.
        // For −1500 the entry debits 658 and credits 571 by 1500; for +1500 it debits 571 and
        // credits 758.
        const std::int64_t other = ledger::account_id(c, boutique_id, shortage ? "658" : "758");
        const auto posted = ledger::post_entry(
            c, ledger::Entry{
                   .boutique_id = boutique_id,
                   .journal_code = "CA",
                   .date_ecriture = day,
                   .libelle = fmt::format("{} de caisse à la clôture du {}",
                                          shortage ? "Manquant" : "Excédent", day_month_year(day)),
                   .lignes = {{.compte_id = shortage ? other : caisse, .debit = amount},
                              {.compte_id = shortage ? caisse : other, .credit = amount}},
                   .source_type = "cloture",
                   .source_id = k.id,
                   .user_id = caller.user_id});
        k.ecriture_id = posted.id;
        // The entry id is written back after posting, because the entry needed the closing id as
        // its source first.
        set_closing_entry(c, k.id, posted.id);
      }
      // Both rows are reread after the writes so the answer carries the closing columns joined to
      // the report and the closing user's name.
      result.report = *find_report(c, boutique_id, report.id);
      auto stored = find_closing_of_day(c, boutique_id, day);
      return TicketZ{.shop = shop,
                     .closing = std::move(*stored),
                     .figures = f,
                     .heure_cloture = local_time(instant, shop.time_zone)};
    });
  } catch (const util::Overflow&) {
    throw domain::Refusal(422, "Les montants de cette journée dépassent la limite autorisée.");
  } catch (const db::DatabaseError& error) {
    // Two tills closing the same day at once: the unique index lets one through.
    if (error.failure() == db::Failure::unique_violation) {
      throw domain::conflict(texts::kAlreadyClosed);
    }
    throw;
  }
  // The message and link are built after the write has returned, from the ticket alone.
  result.whatsapp_message = closing_message(result.ticket);
  result.whatsapp_link = whatsapp_link(result.ticket.shop, result.whatsapp_message);
  return result;
}

// Both lookups are scoped by shop. A missing report and a report without a closing give different
// not-found texts.
TicketZ ClosingService::ticket_z(std::int64_t boutique_id, std::int64_t report_id) {
  return db_.read([&](db::Connection& c) {
    if (!find_report(c, boutique_id, report_id)) throw domain::not_found(texts::kReportNotFound);
    auto closing = find_closing_of_report(c, boutique_id, report_id);
    if (!closing) throw domain::not_found(texts::kNoClosing);
    TicketZ t;
    t.shop = shop_info(c, boutique_id);
    t.figures = parse_snapshot(closing->chiffres);
    // The closing time comes from the closing's stored instant in the shop's zone, and the figures
    // from the closing's own snapshot.
    t.heure_cloture = local_time(closing->created_at, t.shop.time_zone);
    t.closing = std::move(*closing);
    return t;
  });
}

ReportPage ClosingService::reports(std::int64_t boutique_id, const ReportFilter& filter,
                                   std::int64_t page, std::int64_t per_page) {
  return db_.read([&](db::Connection& c) {
    // Pages start at 1, so page 3 at 20 per page skips 40 rows.
    return list_reports(c, boutique_id, filter, per_page, (page - 1) * per_page);
  });
}

GeneratedReport ClosingService::generate(std::int64_t boutique_id, std::string_view day,
                                         std::optional<std::int64_t> asked_shop) {
  // An explicit shop id must equal the caller's shop, else 403; leaving it out is allowed.
  if (asked_shop && *asked_shop != boutique_id) throw domain::forbidden(texts::kOtherShop);
  if (!util::valid_day_year(day)) {
    throw domain::unprocessable(domain::Json{{"date", domain::Json::array({texts::kBadDate})}},
                                texts::kBadDate);
  }
  const std::string instant = util::utc_instant(clock_());
  try {
    return db_.write([&](db::Connection& c) {
      if (std::string(day) > today(c, boutique_id)) {
        throw domain::Refusal(422, std::string(texts::kFutureReport));
      }
      // A closed day keeps its float; an open one takes the last counted cash.
      const auto closing = find_closing_of_day(c, boutique_id, day);
      const std::int64_t fond =
          closing ? closing->fond_de_caisse : last_counted_cash(c, boutique_id, day);
      const DayFigures f = live_figures(c, boutique_id, day, cash::shop_zone(c, boutique_id), fond);
      // Regenerating a closed day refreshes the report's figures while the closing keeps its own
      // chiffres snapshot, so the two can differ afterwards.
      const StoredReport stored = store_report(c, boutique_id, day, f, instant);
      // created is true only when no report existed yet for that day.
      return GeneratedReport{.report = *find_report(c, boutique_id, stored.id),
                             .created = !stored.existed};
    });
  } catch (const util::Overflow&) {
    throw domain::Refusal(422, "Les montants de cette journée dépassent la limite autorisée.");
  }
}

ClosingService::Pdf ClosingService::report_pdf(std::int64_t boutique_id, std::int64_t report_id) {
  // The clock is read once, so the "edited on" day and time match.
  const std::int64_t now = clock_();
  documents::DayReportDocument doc = db_.read([&](db::Connection& c) {
    const auto report = find_report(c, boutique_id, report_id);
    if (!report) throw domain::not_found(texts::kReportNotFound);
    const ShopInfo shop = shop_info(c, boutique_id);
    const auto closing = find_closing_of_report(c, boutique_id, report_id);
    // The summary and receipts sections come from the report's snapshot. The closing section below
    // uses the closing's own snapshot and columns.
    const DayFigures f = parse_snapshot(report->chiffres);
    documents::DayReportDocument d;
    d.boutique_nom = shop.nom;
    d.boutique_adresse = shop.adresse;
    d.boutique_telephone = shop.telephone;
    d.jour = report->jour;
    d.titre = closing ? "RAPPORT DE CLÔTURE DE CAISSE" : "RAPPORT JOURNALIER";
    d.edite_le = fmt::format("{} à {}", day_month_year(util::local_day(now, shop.time_zone)),
                             local_time(util::utc_instant(now), shop.time_zone));
    d.sections.push_back({"SYNTHÈSE DU JOUR",
                          {{"Chiffre d'affaires net", money(f.ventes_net)},
                           {"Nombre de ventes", std::to_string(f.nombre_ventes)},
                           {"Coût des marchandises vendues", money(f.cout_marchandises)},
                           {"Dépenses", money(f.total_depenses)},
                           {"Nombre de dépenses", std::to_string(f.nombre_depenses)},
                           {"Bénéfice net", money(f.benefice_net)}}});
    d.sections.push_back({"ENCAISSEMENTS",
                          {{"Ventes espèces (avances comprises)", money(f.encaissements_especes)},
                           {"Orange Money", money(f.orange_money)},
                           {"Moov Money", money(f.moov_money)},
                           {"Wave", money(f.wave)},
                           {"Carte bancaire", money(f.carte)},
                           {"Ventes à crédit", money(f.ventes_credit)},
                           {"Recouvrements espèces", money(f.recouvrements_especes)},
                           {"Recouvrements Mobile Money", money(f.recouvrements_mobile_money)},
                           {"Recouvrements virement / chèque", money(f.recouvrements_banque)}}});
    if (closing) {
      const DayFigures snap = parse_snapshot(closing->chiffres);
      d.sections.push_back(
          {fmt::format("CLÔTURE — TICKET Z N° {}", closing->numero_ticket_z),
           {{"Clôturé par", closing->cloture_par.empty() ? "Administrateur" : closing->cloture_par},
            {"Heure de clôture", local_time(closing->created_at, shop.time_zone)},
            {"Fond de caisse", money(closing->fond_de_caisse)},
            {"Ventes espèces", money(snap.encaissements_especes)},
            {"Recouvrements espèces", money(snap.recouvrements_especes)},
            {"Dépenses espèces", money(snap.decaissements_especes)},
            {"Solde théorique", money(closing->solde_theorique)},
            {"Espèces comptées", money(closing->total_especes_physique)},
            {"Écart de caisse", signed_money(closing->ecart_caisse)}}});
      // A malformed count text parses as a discarded value, which is not an object, so no count
      // lines are made.
      const auto counts = http::Json::parse(closing->billetage, nullptr, false);
      std::vector<std::pair<std::string, std::string>> lines;
      for (const Denomination& den : kDenominations) {
        const std::int64_t n =
            counts.is_object() ? counts.value(std::string(den.key), std::int64_t{0}) : 0;
        // Zero counts are left out, and the BILLETAGE section is added only when at least one line
        // remains.
        if (n == 0) continue;
        const bool coin = den.key.substr(0, 5) == "coin_";
        lines.emplace_back(fmt::format("{} × {} FCFA{}", n, util::group_thousands(den.value),
                                       den.key == "500" ? " (billet)"
                                       : coin           ? " (pièce)"
                                                        : ""),
                           money(util::checked_mul(n, den.value)));
      }
      if (!lines.empty()) d.sections.push_back({"BILLETAGE", std::move(lines)});
      d.notes = closing->notes;
    }
    return d;
  });
  // Rendering runs after the read has returned, outside the database call.
  return Pdf{.bytes = renderer_->day_report(doc), .day = doc.jour};
}

void ClosingService::send_whatsapp(std::int64_t boutique_id, std::int64_t report_id) {
  // Refused with 501 before any read when no sender was configured.
  if (!whatsapp_) throw domain::Refusal(501, std::string(texts::kWhatsAppOff));
  // Shop, report and optional closing are read in one call; the rest works on the returned copies.
  const auto [shop, report, closing] = db_.read([&](db::Connection& c) {
    auto found = find_report(c, boutique_id, report_id);
    if (!found) throw domain::not_found(texts::kReportNotFound);
    return std::make_tuple(shop_info(c, boutique_id), *found,
                           find_closing_of_report(c, boutique_id, report_id));
  });
  std::string text;
  // A closed day gets the full closing text, and an open day a short summary from the report's
  // snapshot.
  if (closing) {
    text =
        closing_message(TicketZ{.shop = shop,
                                .closing = *closing,
                                .figures = parse_snapshot(closing->chiffres),
                                .heure_cloture = local_time(closing->created_at, shop.time_zone)});
  } else {
    const DayFigures f = parse_snapshot(report.chiffres);
    text = fmt::format(
        "*Rapport journalier — {}*\n{}\nVentes : {} ({} vente(s))\nDépenses : {}\nBénéfice net : "
        "{}",
        shop.nom, day_month_year(report.jour), util::money(f.ventes_net, "FCFA"), f.nombre_ventes,
        util::money(f.total_depenses, "FCFA"), util::money(f.benefice_net, "FCFA"));
  }
  const std::string phone = phone_digits(shop);
  // A shop phone with no digits leaves nowhere to send to.
  if (phone.empty()) {
    throw domain::Refusal(422, "La boutique n'a pas de numéro de téléphone pour l'envoi WhatsApp.");
  }
  try {
    whatsapp_->send(phone, text);
  } catch (const std::exception& error) {
    spdlog::warn("whatsapp sending of report {} failed: {}", report_id, error.what());
    throw domain::Refusal(502, "L'envoi WhatsApp a échoué. Réessayez plus tard.");
  }
  // sent_at is stamped only after a successful send, in a write of its own, at the clock's time
  // then.
  db_.write(
      [&](db::Connection& c) { mark_report_sent(c, report_id, util::utc_instant(clock_())); });
}

// An empty shop name falls back to Tobaro and an empty user name to Administrateur. The difference
// gets a plus when positive, and the Mobile Money line uses mobile_money().
std::string ClosingService::closing_message(const TicketZ& t) {
  const DayFigures& f = t.figures;
  const ClosingRow& k = t.closing;
  return fmt::format(
      "*Clôture de caisse — {}*\nTicket Z n° {} du {} à {}\nOpérateur : {}\n\n"
      "Ventes nettes : {} ({} vente(s))\nEspèces attendues : {}\nEspèces comptées : {}\n"
      "Écart de caisse : {}\nMobile Money : {}\nDépenses : {}\nBénéfice net : {}",
      t.shop.nom.empty() ? "Tobaro" : t.shop.nom, k.numero_ticket_z, day_month_year(k.jour),
      t.heure_cloture, k.cloture_par.empty() ? "Administrateur" : k.cloture_par,
      util::money(f.ventes_net, "FCFA"), f.nombre_ventes, util::money(k.solde_theorique, "FCFA"),
      util::money(k.total_especes_physique, "FCFA"),
      (k.ecart_caisse > 0 ? "+" : "") + util::money(k.ecart_caisse, "FCFA"),
      util::money(f.mobile_money(), "FCFA"), util::money(f.total_depenses, "FCFA"),
      util::money(f.benefice_net, "FCFA"));
}

// Builds a wa.me link with the shop's digits and the URL-encoded message as its text parameter.
std::string ClosingService::whatsapp_link(const ShopInfo& shop, std::string_view message) {
  return fmt::format("https://wa.me/{}?text={}", phone_digits(shop), url_encode(message));
}

}  // namespace tobaro::closings
