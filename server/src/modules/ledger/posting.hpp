#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"

namespace tobaro::ledger {

// Largest amount one line may carry (10^15 FCFA): far above any real operation, and low enough
// that no sum of lines can overflow 64 bits.
inline constexpr std::int64_t kMaxLineAmount = 1'000'000'000'000'000;
inline constexpr std::size_t kMaxLines = 1000;

// One line of an entry: exactly one of `debit` and `credit` is positive, in whole FCFA.
struct EntryLine {
  std::int64_t compte_id = 0;
  std::int64_t debit = 0;
  std::int64_t credit = 0;
  std::string libelle;  // empty: the entry's label
};

// An entry as a value: operations build one and hand it to post_entry.
struct Entry {
  std::int64_t boutique_id = 0;
  std::string journal_code;   // "VT", "CA", "OD", ...
  std::string date_ecriture;  // "YYYY-MM-DD"
  std::string libelle;
  std::vector<EntryLine> lignes;
  std::optional<std::string> source_type;  // "vente", "depense", "manuel", ...
  std::optional<std::int64_t> source_id;
  std::optional<std::int64_t> user_id;
};

struct PostedEntry {
  std::int64_t id = 0;
  std::string numero_piece;  // "<journal>-<year>-<number on 5 digits>", per shop
};

// The one way into the books. Checks the journal, the date and its fiscal year (open), the
// accounts (reference or the shop's own), that every line has one positive side and that
// debits equal credits; then numbers and stores the entry. Runs inside the caller's write
// transaction, so an operation and its entry are committed or dropped together. Throws
// Refusal 422 with a French reason and writes nothing when the entry is refused.
PostedEntry post_entry(db::Connection& c, const Entry& entry);

// The id of account `numero` for a shop (its own sub-account first, else the reference one);
// throws std::logic_error when the chart lacks it, a fault of the code, not of the user.
std::int64_t account_id(db::Connection& c, std::int64_t boutique_id, std::string_view numero);

}  // namespace tobaro::ledger
