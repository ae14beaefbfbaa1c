#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"

namespace tobaro::accounting {

// Turnover and margins of a shop's firm sales (cancelled ones and quotes left out, returns
// already deducted from the sales and their lines), and its invoice register.
struct MonthFigures {
  int mois = 0;
  std::int64_t quantite = 0;  // thousandths
  std::int64_t ca = 0;
  std::int64_t cout_achat = 0;
};

struct TurnoverQuery {
  int annee = 0;
  std::optional<int> mois;
  std::string date_debut;  // with date_fin, a range inside the year
  std::string date_fin;
};

struct YearRow {
  int annee = 0;
  bool is_active = false;
};

struct Turnover {
  std::vector<YearRow> par_annee;
  int annee_actuelle = 0;
  std::vector<MonthFigures> par_mois;     // the filtered period, months with sales
  std::vector<MonthFigures> mois_global;  // the twelve months of the year
  MonthFigures total;                     // over the filtered period
};

struct InvoiceRow {
  std::int64_t id = 0;
  std::string date_vente;
  std::string client_nom;
  std::string client_telephone;
  std::int64_t lignes = 0;
  std::int64_t montant = 0;
  std::int64_t restant = 0;
};

class TradeViewService {
 public:
  explicit TradeViewService(db::Database& db) : db_(db) {}
  Turnover turnover(std::int64_t boutique_id, const TurnoverQuery& query);
  // Newest first; a year, or every year.
  std::vector<InvoiceRow> invoices(std::int64_t boutique_id, std::optional<int> annee);

 private:
  db::Database& db_;
};

}  // namespace tobaro::accounting
