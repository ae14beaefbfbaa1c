#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "modules/ledger/repository.hpp"

namespace tobaro::accounting {

// The chart as one shop sees it: the reference accounts and its own sub-accounts.
std::vector<ledger::Account> list_accounts(db::Connection& c, std::int64_t boutique_id,
                                           std::optional<int> classe, const std::string& search);
std::optional<ledger::Account> find_visible_account(db::Connection& c, std::int64_t boutique_id,
                                                    std::int64_t id);
// Any account of that number the shop can see (reference or its own).
bool numero_taken(db::Connection& c, std::int64_t boutique_id, const std::string& numero);
// The longest account the shop can see whose number is a proper prefix of `numero`.
std::optional<ledger::Account> parent_account(db::Connection& c, std::int64_t boutique_id,
                                              const std::string& numero);
std::int64_t insert_shop_account(db::Connection& c, std::int64_t boutique_id,
                                 const ledger::Account& account);
bool account_has_lines(db::Connection& c, std::int64_t compte_id);
void delete_account(db::Connection& c, std::int64_t compte_id);

std::vector<ledger::Journal> list_journals(db::Connection& c);

struct EntryFilter {
  std::optional<std::int64_t> journal_id;
  std::string date_debut;  // "" when open
  std::string date_fin;    // "" when open
  std::string search;      // LIKE pattern already escaped and wrapped, "" when none
};

struct ListedLine {
  std::string compte_numero;
  std::string compte_libelle;
  std::int64_t compte_id = 0;
  std::string libelle;
  std::int64_t debit = 0;
  std::int64_t credit = 0;
};

struct ListedEntry {
  std::int64_t id = 0;
  std::string numero_piece;
  std::string libelle;
  std::string date_ecriture;
  std::int64_t journal_id = 0;
  std::string journal_code;
  std::string journal_libelle;
  std::optional<std::string> source_type;
  std::string created_at;
  std::vector<ListedLine> lignes;
};

std::int64_t count_entries(db::Connection& c, std::int64_t boutique_id, const EntryFilter& f);
// A page of entries, newest first, with their lines (one query).
std::vector<ListedEntry> page_entries(db::Connection& c, std::int64_t boutique_id,
                                      const EntryFilter& f, std::int64_t limit,
                                      std::int64_t offset);
std::optional<ListedEntry> find_entry(db::Connection& c, std::int64_t boutique_id, std::int64_t id);
std::optional<std::int64_t> entry_by_key(db::Connection& c, std::int64_t boutique_id,
                                         const std::string& key);
void set_entry_key(db::Connection& c, std::int64_t entry_id, const std::string& key);

// Sums of one account over a window of days: what came before `split` (opening) and what
// came from `split` to `to` (movements). The window starts at `from`.
struct AccountSums {
  std::int64_t compte_id = 0;
  std::string numero;
  std::string libelle;
  int classe = 0;
  std::string type;
  std::int64_t open_debit = 0;
  std::int64_t open_credit = 0;
  std::int64_t debit = 0;
  std::int64_t credit = 0;
};

struct Window {
  std::string from;   // first day counted ("" = origin)
  std::string split;  // first day of the movements (>= from)
  std::string to;     // last day counted
};

// One grouped query; accounts that moved in the window, by number.
std::vector<AccountSums> account_sums(db::Connection& c, std::int64_t boutique_id, const Window& w,
                                      std::optional<std::int64_t> compte_id = std::nullopt,
                                      std::optional<int> min_classe = std::nullopt);

struct LedgerLine {
  std::int64_t compte_id = 0;
  std::string date;
  std::string numero_piece;
  std::string journal;
  std::string libelle;
  std::int64_t debit = 0;
  std::int64_t credit = 0;
  std::int64_t cumul = 0;  // Σ (debit − credit) of the account's movements up to this line
};

std::int64_t count_ledger_lines(db::Connection& c, std::int64_t boutique_id, const Window& w,
                                std::optional<std::int64_t> compte_id);
// Movements of the window by account number, then date; `cumul` runs per account.
std::vector<LedgerLine> ledger_lines(db::Connection& c, std::int64_t boutique_id, const Window& w,
                                     std::optional<std::int64_t> compte_id, std::int64_t limit,
                                     std::int64_t offset);

// The first day after the latest carried-forward year that ends before `to` (the opening of
// the year its balances were brought into), or "" when no year was closed so far.
std::string books_opening(db::Connection& c, std::int64_t boutique_id, const std::string& to);

// The shop's name and time zone.
std::pair<std::string, std::string> shop_heading(db::Connection& c, std::int64_t boutique_id);

// Net (debit − credit) per account of the opening entries that carry year `annee` forward.
std::vector<std::pair<std::int64_t, std::int64_t>> carried_forward(db::Connection& c,
                                                                   std::int64_t boutique_id,
                                                                   int annee);

// Every line of the window for the export, in entry order.
struct ExportLine {
  std::string journal_code;
  std::string journal_libelle;
  std::string numero_piece;
  std::string date_ecriture;
  std::string compte_numero;
  std::string compte_libelle;
  std::string libelle;
  std::int64_t debit = 0;
  std::int64_t credit = 0;
  std::string created_at;
};
std::vector<ExportLine> export_lines(db::Connection& c, std::int64_t boutique_id,
                                     const std::string& from, const std::string& to);

}  // namespace tobaro::accounting
