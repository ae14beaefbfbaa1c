#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "http/json.hpp"

namespace tobaro::closings {

// The money of one shop's day as its cash session and its report show it. Every sum is whole
// FCFA, added with checked arithmetic.
struct DayFigures {
  std::int64_t fond_de_caisse = 0;
  std::int64_t encaissements_especes = 0;  // cash sales + advances − cash refunds
  std::int64_t recouvrements_especes = 0;  // installments paid in cash
  std::int64_t decaissements_especes = 0;  // expenses paid in cash
  std::int64_t orange_money = 0;
  std::int64_t moov_money = 0;
  std::int64_t wave = 0;
  std::int64_t carte = 0;                       // card sales
  std::int64_t recouvrements_mobile_money = 0;  // installments in "Mobile Money" (no operator)
  std::int64_t recouvrements_banque = 0;        // installments by transfer or cheque
  std::int64_t ventes_credit = 0;               // what was sold on credit and is owed
  std::int64_t ventes_net = 0;
  std::int64_t nombre_ventes = 0;
  std::int64_t total_depenses = 0;
  std::int64_t nombre_depenses = 0;
  std::int64_t cout_marchandises = 0;
  std::int64_t benefice_net = 0;

  std::int64_t total_recouvrements() const;
  std::int64_t solde_theorique() const;
  std::int64_t mobile_money() const;    // the three operators and mobile installments
  std::int64_t carte_bancaire() const;  // card sales, transfers and cheques
};

// What the day's rows say, as read from the database (see repository.hpp).
struct DaySale {
  std::int64_t montant_total = 0;           // current net, after returns
  std::optional<std::int64_t> net_initial;  // net before its first return or cancellation
  std::string type_paiement;
  std::string moyen_paiement;
  std::int64_t montant_avance = 0;
  bool annulee = false;
};
struct ModeAmount {
  std::string mode;
  std::int64_t montant = 0;  // signed for till movements
};
struct DayRows {
  std::vector<DaySale> ventes;
  std::int64_t cout_marchandises = 0;      // Σ quantity × cost of the non-cancelled sales' lines
  std::int64_t reductions_retours = 0;     // Σ net taken off by returns made that day
  std::vector<ModeAmount> remboursements;  // cash movements of returns and cancellations
  std::vector<ModeAmount> versements;      // installments, by their mode text
  std::vector<ModeAmount> depenses;        // expenses, by mode code
};

// The figures of a day from its rows. A sale cancelled later still brought its money in on
// its day (the refund goes out on the cancellation's day), but counts in no turnover. Throws
// util::Overflow when a sum does not fit.
DayFigures compute_figures(const DayRows& rows, std::int64_t fond_de_caisse);

http::Json figures_to_json(const DayFigures& f);
DayFigures figures_from_json(const http::Json& j);

// Note and coin counts of a closing, in the order the screen shows them.
struct Denomination {
  std::string_view key;
  std::int64_t value;
};
inline constexpr Denomination kDenominations[] = {
    {"10000", 10000},  {"5000", 5000},    {"2000", 2000},    {"1000", 1000},
    {"500", 500},      {"coin_500", 500}, {"coin_250", 250}, {"coin_200", 200},
    {"coin_100", 100}, {"coin_50", 50},   {"coin_25", 25}};

}  // namespace tobaro::closings
