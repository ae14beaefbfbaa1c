#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"

namespace tobaro::accounting {

// A period of the books as asked: days "YYYY-MM-DD", empty for the origin / no end.
struct Period {
  std::string debut;
  std::string fin;
};

struct LedgerMovement {
  std::string date;
  std::string numero_piece;
  std::string journal;
  std::string libelle;
  std::int64_t debit = 0;
  std::int64_t credit = 0;
  std::int64_t solde_progressif = 0;
};

struct LedgerAccount {
  std::int64_t compte_id = 0;
  std::string numero;
  std::string libelle;
  std::int64_t solde_initial = 0;  // debit − credit before the period
  std::int64_t total_debit = 0;
  std::int64_t total_credit = 0;
  std::int64_t solde_final = 0;
  std::vector<LedgerMovement> mouvements;
};

struct GeneralLedger {
  std::vector<LedgerAccount> comptes;
  std::int64_t total_lines = 0;  // movements of the period, for paging
};

// Six columns: opening, movements and closing balances, each on its side.
struct TrialRow {
  std::string numero;
  std::string libelle;
  int classe = 0;
  std::int64_t report_debiteur = 0;
  std::int64_t report_crediteur = 0;
  std::int64_t total_debit = 0;
  std::int64_t total_credit = 0;
  std::int64_t solde_debiteur = 0;
  std::int64_t solde_crediteur = 0;
};

struct TrialBalance {
  std::vector<TrialRow> comptes;
  std::int64_t total_report_debiteur = 0;
  std::int64_t total_report_crediteur = 0;
  std::int64_t total_debit = 0;
  std::int64_t total_credit = 0;
  std::int64_t total_solde_debiteur = 0;
  std::int64_t total_solde_crediteur = 0;
  bool is_equilibree = true;
};

struct AmountLine {
  std::string numero;
  std::string libelle;
  std::int64_t montant = 0;
};

// Intermediate balances of the income statement as the revised West African chart shows
// them (XA marge commerciale ... XI résultat net).
struct Balance {
  std::string code;
  std::string libelle;
  std::int64_t montant = 0;
};

struct IncomeStatement {
  std::vector<AmountLine> produits;
  std::vector<AmountLine> charges;
  std::int64_t total_produits = 0;
  std::int64_t total_charges = 0;
  std::int64_t resultat_net = 0;
  std::string statut_resultat;  // "Bénéfice", "Perte", "Équilibre"
  std::vector<Balance> soldes;
};

struct SheetSide {
  std::vector<AmountLine> first;   // actif: immobilisé; passif: capitaux
  std::vector<AmountLine> second;  // circulant
  std::vector<AmountLine> third;   // trésorerie
  std::int64_t total_first = 0;
  std::int64_t total_second = 0;
  std::int64_t total_third = 0;
  std::int64_t total = 0;
};

struct BalanceSheet {
  std::string arrete_au;  // last day counted, "" when the books have no end
  SheetSide actif;
  SheetSide passif;
  std::int64_t resultat_net = 0;
  bool equilibre = true;
};

// Paging of the general ledger by movements; none: every movement.
struct LinePage {
  std::int64_t page = 1;
  std::int64_t per_page = 0;
};

GeneralLedger general_ledger(db::Connection& c, std::int64_t boutique_id, const Period& period,
                             std::optional<std::int64_t> compte_id, std::optional<LinePage> page);
TrialBalance trial_balance(db::Connection& c, std::int64_t boutique_id, const Period& period);
IncomeStatement income_statement(db::Connection& c, std::int64_t boutique_id, const Period& period);
BalanceSheet balance_sheet(db::Connection& c, std::int64_t boutique_id, const Period& period);

}  // namespace tobaro::accounting
