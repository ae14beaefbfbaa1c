#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"

namespace tobaro::sales_journal {

// What happened to a sale's money. New kinds are added at the end: the stored text, not the
// position, is what the chain hashes.
enum class Event { vente, synchronisation, retour, annulation, versement, conversion };
std::string_view to_string(Event event);

// The hash the first row of every shop chains to.
inline constexpr std::string_view kGenesisHash =
    "0000000000000000000000000000000000000000000000000000000000000000";

struct NewEvent {
  std::int64_t boutique_id = 0;
  Event evenement = Event::vente;
  std::int64_t vente_id = 0;
  std::int64_t montant_vente = 0;  // the sale's net after the event
  std::int64_t montant = 0;        // the event's money difference, signed
};

struct JournalRow {
  std::int64_t boutique_id = 0;
  std::int64_t numero = 0;
  std::string date;  // "YYYY-MM-DDTHH:MM:SS.fffZ"
  std::string evenement;
  std::int64_t vente_id = 0;
  std::int64_t montant_vente = 0;
  std::int64_t montant = 0;
  std::string hash_precedent;
  std::string hash;
};

// The row's content as it is hashed (every field but the two hashes), and the hash of a row
// chained to `previous`: lowercase hex of SHA-256(previous || "|" || canonical).
std::string canonical_text(const JournalRow& row);
std::string chain_hash(std::string_view previous, const JournalRow& row);

// Appends the event to its shop's chain, in the caller's write transaction, so that the row
// stands or falls with the event. Answers the row written.
JournalRow append(db::Connection& c, const NewEvent& event);

// A sale's rows, oldest first.
std::vector<JournalRow> events_of_sale(db::Connection& c, std::int64_t vente_id);

struct ShopVerdict {
  std::int64_t boutique_id = 0;
  std::int64_t rows = 0;
  std::optional<std::int64_t> first_broken;  // the sequence number of the first bad row
  std::string reason;                        // why, in French
};

// Recomputes every shop's chain; one verdict per shop that has rows, by shop id.
std::vector<ShopVerdict> verify(db::Connection& c);

}  // namespace tobaro::sales_journal
