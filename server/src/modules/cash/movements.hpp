#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/connection.hpp"

namespace tobaro::cash {

// Why money entered or left a shop's till outside the sale itself.
enum class CashReason { retour, annulation, versement, depense };
std::string_view to_string(CashReason reason);

// One amount of money in or out of a shop's till. Sales carry their own amounts; these are
// what the day's cash session adds to them: refunds and complements of returns, refunds of
// cancellations, installments, expenses.
struct CashMovement {
  std::int64_t boutique_id = 0;
  std::string instant;            // when it happened, "YYYY-MM-DDTHH:MM:SS.fffZ" (universal time)
  std::int64_t montant = 0;       // signed, whole FCFA: > 0 into the till, < 0 paid out of it
  std::string moyen = "especes";  // the means of payment, as sales name them
  CashReason motif = CashReason::retour;
  std::optional<std::int64_t> vente_id;
  std::optional<std::int64_t> source_id;  // the return, payment or expense row behind it
  std::optional<std::int64_t> user_id;    // who handed or took the money
  std::string libelle;
};

// Writes the movement in the caller's write transaction, so that it stands or falls with the
// operation that caused it. Returns its id. Throws std::logic_error on an amount of zero,
// which is no movement and a fault of the caller.
std::int64_t record_cash_movement(db::Connection& c, const CashMovement& movement);

}  // namespace tobaro::cash
