/*
 * Declares the expense row, page and dated-amount shapes, and the repository functions that read
 * and write them on a given connection.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"

namespace tobaro::expenses {

struct ExpenseRow {
  std::int64_t id = 0;
  std::int64_t boutique_id = 0;
  std::string type;
  // A whole number; the service sums it with util::checked_add.
  std::int64_t montant = 0;
  std::string mode_paiement;
  std::string beneficiaire;
  std::string reference_piece;
  std::string description;
  std::string date;  // "YYYY-MM-DD", the shop's day
  // Id of the ledger entry that booked the expense; book leaves it empty when the amount is zero.
  std::optional<std::int64_t> ecriture_id;
};

std::optional<ExpenseRow> find_expense(db::Connection& c, std::int64_t boutique_id,
                                       std::int64_t id);
std::optional<ExpenseRow> find_expense_by_key(db::Connection& c, std::int64_t boutique_id,
                                              std::string_view cle);
std::int64_t insert_expense(db::Connection& c, const ExpenseRow& row,
                            std::optional<std::int64_t> user_id,
                            const std::optional<std::string>& cle);
void update_expense(db::Connection& c, const ExpenseRow& row, std::string_view instant);
void set_expense_entry(db::Connection& c, std::int64_t id, std::optional<std::int64_t> ecriture_id);
void delete_expense(db::Connection& c, std::int64_t id);

struct ExpensePage {
  std::vector<ExpenseRow> rows;
  // Count of all the shop's expenses, not only the rows on this page, so that the client can work
  // out the number of pages.
  std::int64_t total = 0;
};
ExpensePage list_expenses(db::Connection& c, std::int64_t boutique_id, std::int64_t limit,
                          std::int64_t offset);

// Date and amount of every expense of the shop in [from, to) (days).
struct DatedAmount {
  std::string date;
  std::string type;
  std::int64_t montant = 0;
};
std::vector<DatedAmount> expenses_between(db::Connection& c, std::int64_t boutique_id,
                                          std::string_view from, std::string_view to);

}  // namespace tobaro::expenses
