/*
 * Keeps a journal of sale events for each shop, chained with SHA-256: each row's hash covers the
 * previous row's hash and the row's own canonical text. append reads the shop's last row inside
 * the caller's write transaction, numbers the new row one above it and links it to that row's
 * hash, or to the genesis hash for a shop's first row. verify reads back every shop's rows in
 * number order. For each shop it reports the row count and the first row where the numbering, the
 * link or the hash breaks. events_of_sale lists one sale's events in journal order.
 */
#include "modules/sales_journal/journal.hpp"

#include <fmt/format.h>
#include <sodium.h>

#include <chrono>
#include <ctime>

#include "security/sodium_init.hpp"

namespace tobaro::sales_journal {
namespace {

// The instant of the event, to the millisecond, as every instant the service stores.
std::string now_instant() {
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
  // The seconds and the millisecond fraction both come from one count, so they always describe the
  // same instant.
  const std::time_t seconds = static_cast<std::time_t>(ms.count() / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900,
                     utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                     ms.count() % 1000);
}

// Column indexes follow the order of kColumns; changing one means changing the other.
JournalRow read_row(db::Statement& s) {
  return JournalRow{.boutique_id = s.int64(0),
                    .numero = s.int64(1),
                    .date = s.text(2),
                    .evenement = s.text(3),
                    .vente_id = s.int64(4),
                    .montant_vente = s.int64(5),
                    .montant = s.int64(6),
                    .hash_precedent = s.text(7),
                    .hash = s.text(8)};
}

constexpr std::string_view kColumns =
    "boutique_id, numero, date_evenement, evenement, vente_id, montant_vente, montant, "
    "hash_precedent, hash";

}  // namespace

std::string_view to_string(Event event) {
  switch (event) {
    case Event::vente:
      return "vente";
    case Event::synchronisation:
      return "synchronisation";
    case Event::retour:
      return "retour";
    case Event::annulation:
      return "annulation";
    case Event::versement:
      return "versement";
    case Event::conversion:
      return "conversion";
  }
  // Reached only when the value matches no enumerator, which then reads as a sale.
  return "vente";
}

// The hashes themselves are left out, and fields are joined by '|', e.g.
// "3|7|<date>|vente|42|5000|5000"; changing this format breaks verification of every stored row.
std::string canonical_text(const JournalRow& r) {
  return fmt::format("{}|{}|{}|{}|{}|{}|{}", r.boutique_id, r.numero, r.date, r.evenement,
                     r.vente_id, r.montant_vente, r.montant);
}

// Hashes "<previous>|<canonical text>" and returns the 64 lowercase hex characters, without the
// terminator that sodium_bin2hex writes.
std::string chain_hash(std::string_view previous, const JournalRow& row) {
  security::ensure_sodium();
  std::string input(previous);
  input += '|';
  input += canonical_text(row);
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(input.data()), input.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return std::string(hex, crypto_hash_sha256_BYTES * 2);
}

JournalRow append(db::Connection& c, const NewEvent& event) {
  // Number 1 and the genesis hash stand unless the shop already has rows.
  JournalRow row{.boutique_id = event.boutique_id,
                 .numero = 1,
                 .date = now_instant(),
                 .evenement = std::string(to_string(event.evenement)),
                 .vente_id = event.vente_id,
                 .montant_vente = event.montant_vente,
                 .montant = event.montant,
                 .hash_precedent = std::string(kGenesisHash)};
  {
    // Read inside the write transaction: on PostgreSQL two writers may still read the same
    // last row, and the unique (shop, number) index then turns the later one back for a retry.
    auto last = c.cached(
        "SELECT numero, hash FROM journal_ventes WHERE boutique_id = ?1 "
        "ORDER BY numero DESC LIMIT 1");
    last->bind(1, event.boutique_id);
    if (last->step()) {
      row.numero = last->int64(0) + 1;
      row.hash_precedent = last->text(1);
    }
  }
  // Computed only once numero and hash_precedent are final, since both go into the hash.
  row.hash = chain_hash(row.hash_precedent, row);
  auto s = c.cached(
      "INSERT INTO journal_ventes (boutique_id, numero, date_evenement, evenement, vente_id, "
      "montant_vente, montant, hash_precedent, hash) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  s->bind(1, row.boutique_id).bind(2, row.numero).bind(3, row.date).bind(4, row.evenement);
  s->bind(5, row.vente_id).bind(6, row.montant_vente).bind(7, row.montant);
  s->bind(8, row.hash_precedent).bind(9, row.hash);
  s->run();
  return row;
}

std::vector<JournalRow> events_of_sale(db::Connection& c, std::int64_t vente_id) {
  auto s = c.cached(
      fmt::format("SELECT {} FROM journal_ventes WHERE vente_id = ?1 ORDER BY numero", kColumns));
  s->bind(1, vente_id);
  std::vector<JournalRow> rows;
  while (s->step()) rows.push_back(read_row(*s));
  return rows;
}

std::vector<ShopVerdict> verify(db::Connection& c) {
  auto s = c.prepare(
      fmt::format("SELECT {} FROM journal_ventes ORDER BY boutique_id, numero", kColumns));
  std::vector<ShopVerdict> verdicts;
  std::string previous;
  while (s.step()) {
    const JournalRow row = read_row(s);
    if (verdicts.empty() || verdicts.back().boutique_id != row.boutique_id) {
      verdicts.push_back(ShopVerdict{.boutique_id = row.boutique_id});
      // Rows come sorted by shop and then by number, so each new shop restarts the chain from the
      // genesis hash.
      previous = std::string(kGenesisHash);
    }
    ShopVerdict& verdict = verdicts.back();
    // Numbers must run 1, 2, 3 with no gap. The count rises before the early exit, so rows still
    // counts every row after a break.
    const std::int64_t expected = verdict.rows + 1;
    ++verdict.rows;
    // Only the first break is reported; later rows are only counted.
    if (verdict.first_broken) continue;
    const auto broken = [&](std::string reason) {
      verdict.first_broken = row.numero;
      verdict.reason = std::move(reason);
    };
    if (row.numero != expected) {
      broken(fmt::format("numéro {} attendu, {} trouvé (ligne manquante)", expected, row.numero));
    } else if (row.hash_precedent != previous) {
      broken("l'empreinte précédente ne correspond pas à la ligne d'avant");
    } else if (chain_hash(previous, row) != row.hash) {
      broken("le contenu ne correspond pas à son empreinte");
    }
    previous = row.hash;
  }
  return verdicts;
}

}  // namespace tobaro::sales_journal
