#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"

namespace tobaro::history {

struct HistoryLine {
  std::int64_t id = 0;
  std::int64_t produit_id = 0;
  std::string nom;
  std::optional<std::string> image;
  std::int64_t quantite = 0;  // thousandths
  std::int64_t prix_unitaire = 0;
  std::int64_t prix_base = 0;
  std::int64_t remise = 0;
  std::int64_t surplus = 0;
  std::int64_t surplus_unitaire = 0;
};

struct HistorySale {
  std::int64_t id = 0;
  std::string date_vente;
  std::optional<std::string> vendeur;
  std::string client_nom;
  std::string client_numero;
  std::optional<std::string> client_fiche_nom;  // the linked customer's own record
  std::optional<std::string> client_fiche_telephone;
  std::int64_t montant_total = 0;
  std::int64_t remise = 0;
  std::int64_t surplus = 0;
  std::string statut;
  std::string type_paiement;
  std::optional<std::string> moyen_paiement;
  std::int64_t montant_avance = 0;
  std::int64_t montant_restant = 0;
  std::vector<HistoryLine> lignes;
};

// Reads the shop's sales and proformas with their current lines, newest first, one sale at a
// time from a single query (each sale's lines follow it), so that a list of tens of thousands
// is never held whole: `next` refills the caller's record, whose strings and lines keep their
// storage from one sale to the next. With `vente_id`, that sale alone (none when foreign).
// The statement holds its read open on `c` until the cursor goes.
class HistoryCursor {
 public:
  HistoryCursor(db::Connection& c, std::int64_t boutique_id,
                std::optional<std::int64_t> vente_id = std::nullopt);
  HistoryCursor(const HistoryCursor&) = delete;
  HistoryCursor& operator=(const HistoryCursor&) = delete;

  // False once every sale has been read.
  bool next(HistorySale& sale);

 private:
  db::Statement statement_;
  bool on_row_ = false;  // the statement stands on the first row of the next sale
};

// Every sale of the cursor at once: the detail of one sale, and tests.
std::deque<HistorySale> list_history(db::Connection& c, std::int64_t boutique_id,
                                     std::optional<std::int64_t> vente_id = std::nullopt);

// The figures a correction or a cancellation works from.
struct SaleState {
  std::int64_t id = 0;
  std::string statut;
  bool is_proforma = false;
  std::string type_paiement;
  std::optional<std::string> moyen_paiement;
  std::int64_t montant_total = 0;  // net
  std::int64_t remise = 0;
  std::int64_t surplus = 0;
  std::int64_t montant_restant = 0;
};

// Marks the sale as being changed; false when the shop has no such sale. Run first in a
// correction's transaction: on PostgreSQL it holds the row until the commit, so that two
// tills correcting one sale take turns and the second reads what the first wrote.
bool claim_sale(db::Connection& c, std::int64_t boutique_id, std::int64_t vente_id);
std::optional<SaleState> find_sale(db::Connection& c, std::int64_t boutique_id,
                                   std::int64_t vente_id);

struct LineState {
  std::int64_t id = 0;
  std::int64_t produit_id = 0;
  std::string nom;
  std::int64_t quantite = 0;  // thousandths
  std::int64_t prix_base = 0;
  std::int64_t surplus_unitaire = 0;
  std::int64_t prix_unitaire = 0;
  std::int64_t remise = 0;
};
std::vector<LineState> sale_lines(db::Connection& c, std::int64_t vente_id);

struct LineUpdate {
  std::int64_t id = 0;
  std::int64_t quantite = 0;
  std::int64_t prix_unitaire = 0;
  std::int64_t remise = 0;
  std::int64_t surplus = 0;
  std::int64_t montant_total = 0;
};
void update_line(db::Connection& c, const LineUpdate& line);

struct SaleUpdate {
  std::int64_t vente_id = 0;
  std::int64_t montant_total = 0;
  std::int64_t remise = 0;
  std::int64_t surplus = 0;
  std::int64_t montant_restant = 0;
  std::string statut;
};
void update_sale(db::Connection& c, const SaleUpdate& sale);

// The audit record of a correction or a cancellation.
struct ReturnRow {
  std::int64_t boutique_id = 0;
  std::int64_t vente_id = 0;
  std::string nature;  // "retour" / "annulation"
  std::string date_retour;
  std::optional<std::string> date_client;
  std::int64_t user_id = 0;
  std::int64_t ancien_net = 0;
  std::int64_t nouveau_net = 0;
  std::int64_t ancienne_remise = 0;
  std::int64_t nouvelle_remise = 0;
  std::int64_t ancien_restant = 0;
  std::int64_t nouveau_restant = 0;
  std::int64_t difference = 0;
  std::int64_t montant_caisse = 0;
  std::optional<std::string> moyen;
  std::optional<std::string> cle;
};
std::int64_t insert_return(db::Connection& c, const ReturnRow& row);

struct ReturnLineRow {
  std::int64_t retour_id = 0;
  std::int64_t detail_vente_id = 0;
  std::int64_t produit_id = 0;
  std::int64_t ancienne_quantite = 0;
  std::int64_t nouvelle_quantite = 0;
  std::int64_t ancien_prix = 0;
  std::int64_t nouveau_prix = 0;
  std::int64_t ancienne_remise = 0;
  std::int64_t nouvelle_remise = 0;
};
void insert_return_line(db::Connection& c, const ReturnLineRow& row);
void link_return_entry(db::Connection& c, std::int64_t retour_id, std::int64_t ecriture_id);

// The correction already applied under the till's key, if any.
std::optional<std::int64_t> find_return_by_key(db::Connection& c, std::int64_t boutique_id,
                                               const std::string& cle);

// What the sale and its corrections put on the income accounts (class 7), per account.
struct AccountBalance {
  std::int64_t compte_id = 0;
  std::int64_t debit = 0;
  std::int64_t credit = 0;
};
std::vector<AccountBalance> income_postings(db::Connection& c, std::int64_t boutique_id,
                                            std::int64_t vente_id);

}  // namespace tobaro::history
