#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/database.hpp"
#include "domain/caller.hpp"
#include "modules/accounting/repository.hpp"
#include "modules/accounting/statements.hpp"

namespace tobaro::accounting {

namespace texts {
inline constexpr std::string_view kAccountCreated = "Sous-compte créé avec succès.";
inline constexpr std::string_view kAccountDeleted = "Sous-compte supprimé avec succès.";
inline constexpr std::string_view kEntryCreated = "Écriture comptable enregistrée avec succès.";
inline constexpr std::string_view kUnbalanced = "L'écriture n'est pas équilibrée.";
inline constexpr std::string_view kUnknownAccount = "Compte introuvable.";
inline constexpr std::string_view kSystemAccount =
    "Un compte du plan de référence ne peut pas être supprimé.";
inline constexpr std::string_view kAccountInUse =
    "Ce compte porte des écritures et ne peut pas être supprimé.";
inline constexpr std::string_view kTooLarge =
    "Les montants dépassent ce que les états peuvent additionner.";
}  // namespace texts

struct AccountInput {
  std::string numero;
  std::string libelle;
  int classe = 0;
  std::string type;
  std::string sens_normal;
};

struct ManualLine {
  std::int64_t compte_id = 0;
  std::int64_t debit = 0;
  std::int64_t credit = 0;
  std::string libelle;
};

struct ManualEntry {
  std::string journal_code;
  std::string date_ecriture;
  std::string libelle;
  std::vector<ManualLine> lignes;
  std::optional<std::string> cle;  // `idempotency_key`: a resend records the entry once
};

struct EntryQuery {
  std::optional<std::int64_t> journal_id;
  Period period;
  std::string search;
  std::int64_t page = 1;
};

struct EntryPage {
  std::vector<ListedEntry> data;
  std::int64_t current_page = 1;
  std::int64_t last_page = 1;
  std::int64_t per_page = 0;
  std::int64_t total = 0;
};

struct RecordedEntry {
  ListedEntry entry;
  bool duplicate = false;
};

inline constexpr std::int64_t kEntriesPerPage = 100;

// The books of a shop as the accounting screens read and extend them: the chart and its
// sub-accounts, manual entries (never edited: a correction is a new entry), the statements
// and the export for the shop's accountant.
class AccountingService {
 public:
  explicit AccountingService(db::Database& db) : db_(db) {}

  std::vector<ledger::Account> accounts(std::int64_t boutique_id, std::optional<int> classe,
                                        const std::string& search);
  ledger::Account create_account(std::int64_t boutique_id, const AccountInput& input);
  void delete_account(std::int64_t boutique_id, std::int64_t id);
  std::vector<ledger::Journal> journals();

  EntryPage entries(std::int64_t boutique_id, const EntryQuery& query);
  RecordedEntry create_entry(const domain::AuthContext& caller, std::int64_t boutique_id,
                             const ManualEntry& input);

  GeneralLedger general_ledger(std::int64_t boutique_id, const Period& period,
                               std::optional<std::int64_t> compte_id, std::optional<LinePage> page);
  TrialBalance trial_balance(std::int64_t boutique_id, const Period& period);
  IncomeStatement income_statement(std::int64_t boutique_id, const Period& period);
  BalanceSheet balance_sheet(std::int64_t boutique_id, const Period& period);
  // Every entry of the query, oldest first (the printed journal).
  std::vector<ListedEntry> journal(std::int64_t boutique_id, const EntryQuery& query);
  // The shop's name and time zone, for the heading of printed statements.
  std::pair<std::string, std::string> shop_heading(std::int64_t boutique_id);
  // The entries of the period as the usual ";"-separated file of entry lines (FEC columns).
  std::string export_entries(std::int64_t boutique_id, const Period& period);

 private:
  db::Database& db_;
};

// A search text as a LIKE pattern (lower case, wildcards escaped with '!'); "" for blank.
std::string like_pattern(std::string_view text);

}  // namespace tobaro::accounting
