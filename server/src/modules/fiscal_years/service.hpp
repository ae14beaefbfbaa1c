#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "db/database.hpp"
#include "modules/fiscal_years/repository.hpp"

namespace tobaro::fiscal_years {

inline constexpr int kFirstYear = 2000;
inline constexpr int kLastYear = 2100;

namespace texts {
inline constexpr std::string_view kCreated = "Année ajoutée avec succès";
inline constexpr std::string_view kToggled = "Statut mis à jour";
inline constexpr std::string_view kDeleted = "Exercice annuel supprimé avec succès";
inline constexpr std::string_view kExists = "Cet exercice existe déjà.";
inline constexpr std::string_view kNotEmpty =
    "Impossible de supprimer un exercice contenant des opérations.";
inline constexpr std::string_view kNotFound = "Exercice introuvable.";
}  // namespace texts

// The fiscal years of one shop: sales, inventories and the books are organised by them, and a
// closed year takes no new operation.
class FiscalYearService {
 public:
  explicit FiscalYearService(db::Database& db) : db_(db) {}

  std::vector<FiscalYear> list(std::int64_t boutique_id);
  FiscalYear create(std::int64_t boutique_id, int annee, bool is_active);
  // `user_id`: who closes or reopens, for the entries the change posts.
  FiscalYear toggle(std::int64_t boutique_id, std::int64_t id,
                    std::optional<std::int64_t> user_id = std::nullopt);
  void remove(std::int64_t boutique_id, std::int64_t id);

  // Runs inside the toggle's transaction with the year as it became: the books carry a
  // closed year forward (wired by the application, which knows both modules).
  using ToggleHook =
      std::function<void(db::Connection&, const FiscalYear&, std::optional<std::int64_t> user_id)>;
  void on_toggle(ToggleHook hook) { on_toggle_ = std::move(hook); }

 private:
  db::Database& db_;
  ToggleHook on_toggle_;
};

// Creates the current calendar year, open, unless the shop has it. Runs inside the caller's
// transaction (shop creation, the first operation of a new year).
void ensure_current_year(db::Connection& c, std::int64_t boutique_id);

// Refuses (422) an operation dated in `annee` unless that year is open for the shop. The
// current calendar year is opened on first use; any other missing year is refused. A piece of
// the caller's write (a sale, a stock movement), hence a function over its connection.
void check_open(db::Connection& c, std::int64_t boutique_id, int annee);

}  // namespace tobaro::fiscal_years
