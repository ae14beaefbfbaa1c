/*
 * Validates a journal entry and writes it through the ledger repository. post_entry resolves the
 * journal, then checks the date, the label, the line count, each line's amounts and account, the
 * balance and the fiscal year. Only after all of that does it take a voucher number and insert the
 * entry and its lines. Every check runs before the first write, so a refusal leaves the tables
 * untouched. account_id maps an account number to an id for callers that build entries.
 */
#include "modules/ledger/posting.hpp"

#include <fmt/format.h>

#include <stdexcept>

#include "domain/refusal.hpp"
#include "domain/text.hpp"
#include "modules/fiscal_years/service.hpp"
#include "modules/ledger/repository.hpp"
#include "util/time.hpp"

namespace tobaro::ledger {
namespace {

// Every refusal in this file goes through here as a 422 carrying a user-facing French text.
[[noreturn]] void refuse(std::string text) { throw domain::Refusal(422, std::move(text)); }

}  // namespace

PostedEntry post_entry(db::Connection& c, const Entry& entry) {
  const auto journal = find_journal(c, entry.journal_code);
  if (!journal) refuse(fmt::format("Journal inconnu : « {} ».", entry.journal_code));
  const auto year = util::valid_day_year(entry.date_ecriture);
  if (!year) refuse("La date de l'écriture n'est pas valide.");
  const std::string libelle = domain::trim(entry.libelle);
  if (libelle.empty()) refuse("Le libellé de l'écriture est obligatoire.");
  if (entry.lignes.size() < 2) refuse("Une écriture comporte au moins deux lignes.");
  if (entry.lignes.size() > kMaxLines) refuse("Une écriture comporte au plus 1000 lignes.");

  // With at most 1000 lines, each capped at 10^15, each total stays at or below 10^18, inside
  // int64.
  std::int64_t total_debit = 0;
  std::int64_t total_credit = 0;
  for (const EntryLine& line : entry.lignes) {
    if (line.debit < 0 || line.credit < 0) refuse("Les montants ne peuvent pas être négatifs.");
    // Rejects both sides zero (0/0) and both sides set (5/5): exactly one side must be positive.
    if ((line.debit > 0) == (line.credit > 0)) {
      refuse("Chaque ligne porte soit un débit, soit un crédit.");
    }
    if (line.debit > kMaxLineAmount || line.credit > kMaxLineAmount) {
      refuse("Montant trop élevé sur une ligne de l'écriture.");
    }
    const auto account = find_account(c, line.compte_id);
    // An account with no shop belongs to the reference chart and is open to every shop.
    if (!account || (account->boutique_id && *account->boutique_id != entry.boutique_id)) {
      refuse("Compte inconnu sur une ligne de l'écriture.");
    }
    total_debit += line.debit;
    total_credit += line.credit;
  }
  if (total_debit != total_credit) refuse("L'écriture n'est pas équilibrée.");
  fiscal_years::check_open(c, entry.boutique_id, *year);

  // Numbered only after every check has passed, so a refused entry uses no number. For example,
  // journal VT, year Y and number 7 give VT-Y-00007.
  const std::int64_t number = next_piece(c, entry.boutique_id, journal->id, *year);
  PostedEntry posted;
  posted.numero_piece = fmt::format("{}-{}-{:05}", journal->code, *year, number);
  posted.id = insert_entry(c, StoredEntry{.boutique_id = entry.boutique_id,
                                          .journal_id = journal->id,
                                          .numero_piece = posted.numero_piece,
                                          .libelle = libelle,
                                          .date_ecriture = entry.date_ecriture,
                                          .source_type = entry.source_type,
                                          .source_id = entry.source_id,
                                          .user_id = entry.user_id});
  for (const EntryLine& line : entry.lignes) {
    const std::string line_label = domain::trim(line.libelle);
    // A line with a blank label takes the entry's trimmed label.
    insert_line(c, posted.id,
                StoredLine{.compte_id = line.compte_id,
                           .libelle = line_label.empty() ? libelle : line_label,
                           .debit = line.debit,
                           .credit = line.credit});
  }
  return posted;
}

std::int64_t account_id(db::Connection& c, std::int64_t boutique_id, std::string_view numero) {
  const auto account = find_account_by_numero(c, boutique_id, numero);
  if (!account) throw std::logic_error(fmt::format("compte {} absent du plan", numero));
  return account->id;
}

}  // namespace tobaro::ledger
