#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.hpp"

namespace tobaro::sales {

struct NewSale {
  std::int64_t boutique_id = 0;
  std::int64_t user_id = 0;
  std::optional<std::int64_t> client_id;
  std::string client_nom;
  std::string client_numero;
  std::string adresse;
  std::string jour;  // "YYYY-MM-DD": today takes the current instant, an earlier day noon
  std::int64_t montant_total = 0;
  std::int64_t remise = 0;
  std::int64_t surplus = 0;
  std::string type_paiement;
  std::optional<std::string> moyen_paiement;
  std::int64_t montant_recu = 0;
  std::int64_t monnaie_rendue = 0;
  std::int64_t montant_avance = 0;
  std::int64_t montant_restant = 0;
  std::string statut;
  bool with_due_date = false;  // credit: due 30 days after the sale day
  bool is_proforma = false;
  std::optional<std::string> offline_id;
  std::optional<std::string> created_offline_at;
  std::int64_t ecart_client = 0;
  bool late_sync = false;  // synchronised into a year closed meanwhile
};

struct NewSaleLine {
  std::int64_t vente_id = 0;
  std::int64_t produit_id = 0;
  std::string nom_produit;
  std::int64_t quantite = 0;  // thousandths
  std::int64_t prix_base = 0;
  std::int64_t surplus_unitaire = 0;
  std::int64_t prix_unitaire = 0;
  std::int64_t surplus = 0;
  std::int64_t remise = 0;
  std::int64_t montant_total = 0;
  std::int64_t prix_achat = 0;
  bool prix_hors_tarif = false;  // synchronised at a price no longer in the product's list
};

std::int64_t insert_sale(db::Connection& c, const NewSale& sale);
void insert_sale_line(db::Connection& c, const NewSaleLine& line);
// The invoice of firm sale `vente_id`, under that same id; answers its number.
std::string insert_invoice(db::Connection& c, std::int64_t boutique_id, std::int64_t vente_id,
                           std::string_view jour);

struct RecordedOffline {
  std::int64_t vente_id = 0;
  bool is_proforma = false;
};
// The shop's sale or proforma recorded under `offline_id`, whether it first came online or
// from the offline queue.
std::optional<RecordedOffline> find_sale_by_offline_id(db::Connection& c, std::int64_t boutique_id,
                                                       std::string_view offline_id);
std::optional<std::int64_t> invoice_of(db::Connection& c, std::int64_t vente_id);

// The shop's customer whose phone key is `cle` (the normalised digits). With `create`, a
// missing one is created under the typed phone.
std::optional<std::int64_t> customer_for_phone(db::Connection& c, std::int64_t boutique_id,
                                               std::string_view cle, std::string_view telephone,
                                               std::string_view nom, std::string_view adresse,
                                               bool create);

// The shop's only customer of exactly that name; none when there is none or several. With
// `create`, a missing one is created (a credit sale needs a debtor).
std::optional<std::int64_t> customer_for_name(db::Connection& c, std::int64_t boutique_id,
                                              std::string_view nom, std::string_view adresse,
                                              bool create);

// Throws util::Overflow when the debt does not fit in 64 bits.
struct CreditStanding {
  std::optional<std::int64_t> plafond_credit;
  std::int64_t dette = 0;  // what the customer's firm credit sales still owe
};
CreditStanding credit_standing(db::Connection& c, std::int64_t client_id);

}  // namespace tobaro::sales
