#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "modules/cash/day_state.hpp"
#include "modules/closings/figures.hpp"

namespace tobaro::closings {

// The rows of day `day` of a shop; `bounds` are the universal instants of that local day, for
// the rows dated by instant (returns, till movements).
DayRows read_day_rows(db::Connection& c, std::int64_t boutique_id, std::string_view day,
                      const cash::DayBounds& bounds);

// The counted cash of the shop's last closed day before `day` (the drawer's float), else 0.
std::int64_t last_counted_cash(db::Connection& c, std::int64_t boutique_id, std::string_view day);

struct ShopInfo {
  std::string nom;
  std::string adresse;
  std::string telephone;
  std::string devise = "FCFA";
  std::string time_zone = "UTC";
  std::string indicatif_pays = "223";
};
ShopInfo shop_info(db::Connection& c, std::int64_t boutique_id);

struct ReportRow {
  std::int64_t id = 0;
  std::int64_t boutique_id = 0;
  std::string jour;
  std::string chiffres;  // JSON
  std::int64_t total_ventes = 0;
  std::int64_t total_depenses = 0;
  std::int64_t benefice_net = 0;
  std::int64_t nombre_ventes = 0;
  std::int64_t nombre_depenses = 0;
  std::optional<std::string> sent_at;
  std::string boutique_nom;
  std::string devise;
  // Present once the day is closed.
  std::optional<std::int64_t> total_especes_physique;
  std::optional<std::int64_t> ecart_caisse;
};

// Creates or refreshes the shop's report of `day` with these figures; answers its id and
// whether it existed before.
struct StoredReport {
  std::int64_t id = 0;
  bool existed = false;
};
StoredReport store_report(db::Connection& c, std::int64_t boutique_id, std::string_view day,
                          const DayFigures& figures, std::string_view instant);
std::optional<ReportRow> find_report(db::Connection& c, std::int64_t boutique_id, std::int64_t id);
void mark_report_sent(db::Connection& c, std::int64_t id, std::string_view instant);

struct ReportFilter {
  std::string start_date;  // empty: no bound
  std::string end_date;
  std::string search;  // lower case; empty: none
};
struct ReportPage {
  std::vector<ReportRow> rows;
  std::int64_t total = 0;
};
ReportPage list_reports(db::Connection& c, std::int64_t boutique_id, const ReportFilter& filter,
                        std::int64_t limit, std::int64_t offset);

struct ClosingRow {
  std::int64_t id = 0;
  std::int64_t rapport_id = 0;
  std::int64_t boutique_id = 0;
  std::string jour;
  std::int64_t numero_ticket_z = 0;
  std::int64_t fond_de_caisse = 0;
  std::int64_t solde_theorique = 0;
  std::int64_t total_especes_physique = 0;
  std::optional<std::int64_t> total_especes_envoye;
  std::int64_t ecart_caisse = 0;
  std::string billetage;  // JSON object of counts
  std::string notes;
  std::string chiffres;  // JSON snapshot
  std::optional<std::int64_t> user_id;
  std::string cloture_par;  // the user's name
  std::optional<std::int64_t> ecriture_id;
  std::string created_at;
};
std::optional<ClosingRow> find_closing_of_day(db::Connection& c, std::int64_t boutique_id,
                                              std::string_view day);
std::optional<ClosingRow> find_closing_of_report(db::Connection& c, std::int64_t boutique_id,
                                                 std::int64_t rapport_id);
std::int64_t next_ticket_number(db::Connection& c, std::int64_t boutique_id);
std::int64_t insert_closing(db::Connection& c, const ClosingRow& row);
void set_closing_entry(db::Connection& c, std::int64_t id, std::int64_t ecriture_id);

}  // namespace tobaro::closings
