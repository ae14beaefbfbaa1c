#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.hpp"
#include "domain/caller.hpp"
#include "modules/expenses/repository.hpp"

namespace tobaro::expenses {

namespace texts {
inline constexpr std::string_view kNotFound = "Dépense introuvable.";
inline constexpr std::string_view kBadType = "Le type de dépense n'est pas valide.";
inline constexpr std::string_view kBadMode = "Le mode de règlement n'est pas valide.";
inline constexpr std::string_view kBadDate = "La date de la dépense n'est pas valide.";
inline constexpr std::string_view kFutureDate =
    "La date de la dépense ne peut pas être dans le futur.";
inline constexpr std::string_view kOtherShop = "Cette dépense concerne une autre boutique.";
}  // namespace texts

// The six kinds of expense, as stored (lower case, accents kept).
bool is_expense_type(std::string_view type);
bool is_expense_mode(std::string_view mode);
// The charge account of a type and the treasury account of a mode.
std::string_view charge_account(std::string_view type);
std::string_view treasury_account(std::string_view mode);

// What the form sends; validated in shape by the encoding, in meaning by the service.
struct ExpenseInput {
  std::string type;
  std::int64_t montant = 0;
  std::string mode_paiement = "especes";
  std::string beneficiaire;
  std::string reference_piece;
  std::string description;
  std::string date;  // empty: the shop's today
  std::optional<std::int64_t> boutique_id;
  std::optional<std::string> cle;
};

struct SavedExpense {
  ExpenseRow expense;
  bool duplicate = false;
};

struct MonthTotal {
  int month = 0;
  std::int64_t total = 0;
};
struct TypeTotal {
  std::string type;
  std::int64_t total = 0;
};
struct ExpenseDashboard {
  std::int64_t total_year = 0;
  std::vector<MonthTotal> monthly;  // months with expenses only, in order
  std::vector<TypeTotal> by_type;   // largest first
};

class ExpenseService {
 public:
  using Clock = std::function<std::int64_t()>;  // Unix seconds
  explicit ExpenseService(db::Database& db, Clock clock = {});

  ExpensePage list(std::int64_t boutique_id, std::int64_t page, std::int64_t per_page);
  ExpenseRow one(std::int64_t boutique_id, std::int64_t id);
  ExpenseDashboard dashboard(std::int64_t boutique_id, int year);

  // Each write, its ledger entry (or the reversal of the previous one) and, in cash, the till's
  // movement, in one transaction.
  SavedExpense create(const domain::AuthContext& caller, std::int64_t boutique_id,
                      const ExpenseInput& input);
  ExpenseRow update(const domain::AuthContext& caller, std::int64_t boutique_id, std::int64_t id,
                    const ExpenseInput& input);
  void remove(const domain::AuthContext& caller, std::int64_t boutique_id, std::int64_t id);

 private:
  db::Database& db_;
  Clock clock_;
};

}  // namespace tobaro::expenses
