#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"

namespace tobaro::credits {

// A sale as the credit views read it: the customer from the linked record, else the typed text.
struct SaleHead {
  std::int64_t id = 0;
  std::string date_vente;
  std::string type_paiement;
  std::string statut;
  bool is_proforma = false;
  std::string client_nom;
  std::string client_telephone;
  std::string client_adresse;
  std::int64_t montant_total = 0;
  std::int64_t montant_avance = 0;
  std::int64_t montant_restant = 0;
  std::int64_t remise = 0;
  std::int64_t surplus = 0;
  std::optional<std::string> date_echeance;
  std::optional<std::string> moyen_paiement;
  std::string caissier;           // the seller's name, empty when unknown
  std::int64_t lignes = 0;        // number of lines
  std::int64_t days_overdue = 0;  // filled by the service: days past the due date, still owed
};

struct SaleLineRow {
  std::int64_t produit_id = 0;
  std::string nom;  // the product's name now, else the name at the sale
  std::string reference;
  std::optional<std::string> image;
  std::string categorie;
  std::int64_t quantite = 0;  // thousandths
  std::int64_t prix_base = 0;
  std::int64_t surplus = 0;  // line total
  std::int64_t prix_unitaire = 0;
  std::int64_t montant_total = 0;
  bool produit_vivant = false;  // the product still exists and is not in the trash
};

struct PaymentRow {
  std::int64_t id = 0;
  std::int64_t vente_id = 0;
  std::int64_t montant = 0;
  std::string date_paiement;
  std::string mode_paiement;
  std::string notes;
  std::string caissier;
  std::string created_at;
};

struct MovementRow {
  std::string date;
  std::string type;
  std::string produit_nom;
  std::string description;
  std::string caissier;
  std::int64_t quantite = 0;  // thousandths
};

struct ShopBlock {
  std::string nom;
  std::string description;
  std::string adresse;
  std::string telephone;
  std::string email;
  std::optional<std::string> nif;
  std::optional<std::string> rccm;
  std::string couleur_principale;
  std::string couleur_secondaire;
  std::string time_zone = "UTC";
  std::string indicatif_pays = "223";
};

// Open debts for the aged balance: one row per firm credit sale still owed.
struct OpenDebt {
  std::int64_t vente_id = 0;
  std::string date_vente;
  std::optional<std::string> date_echeance;
  std::int64_t montant_restant = 0;
  std::optional<std::int64_t> client_id;
  std::string nom;
  std::string telephone;
};

std::vector<SaleHead> list_credit_sales(db::Connection& c, std::int64_t boutique_id);
std::vector<SaleHead> list_proformas(db::Connection& c, std::int64_t boutique_id);
std::optional<SaleHead> find_sale(db::Connection& c, std::int64_t boutique_id,
                                  std::int64_t vente_id);
std::vector<SaleLineRow> sale_lines(db::Connection& c, std::int64_t vente_id);
std::vector<PaymentRow> sale_payments(db::Connection& c, std::int64_t vente_id);
std::vector<MovementRow> sale_movements(db::Connection& c, std::int64_t boutique_id,
                                        std::int64_t vente_id);
std::optional<ShopBlock> shop_block(db::Connection& c, std::int64_t boutique_id);
std::vector<OpenDebt> open_debts(db::Connection& c, std::int64_t boutique_id);

// The state of a sale an installment is about to touch, read inside the write transaction.
struct CreditState {
  std::string type_paiement;
  std::string statut;
  bool is_proforma = false;
  std::int64_t montant_restant = 0;
  std::int64_t montant_total = 0;  // the sale's net
};
std::optional<CreditState> credit_state(db::Connection& c, std::int64_t boutique_id,
                                        std::int64_t vente_id);

// Lowers what a credit sale owes by `montant`, only while it still owes at least that much:
// the condition and the change are one statement, so concurrent installments are ordered by
// the database and never take the balance below zero. Answers the new balance, or none when
// the sale no longer qualifies.
std::optional<std::int64_t> lower_balance(db::Connection& c, std::int64_t boutique_id,
                                          std::int64_t vente_id, std::int64_t montant,
                                          std::string_view now);

struct NewPayment {
  std::int64_t boutique_id = 0;
  std::int64_t vente_id = 0;
  std::int64_t montant = 0;
  std::string date_paiement;
  std::string mode_paiement;
  std::string notes;
  std::int64_t user_id = 0;
  std::optional<std::string> cle_idempotence;
};
std::int64_t insert_payment(db::Connection& c, const NewPayment& payment);
std::optional<PaymentRow> find_payment(db::Connection& c, std::int64_t paiement_id);
std::optional<PaymentRow> find_payment_by_key(db::Connection& c, std::int64_t boutique_id,
                                              std::string_view cle);

// Turns a proforma into a firm sale, only while it is still a proforma (the claim and the
// change in one statement: two conversions racing cannot both pass).
struct Conversion {
  std::int64_t boutique_id = 0;
  std::int64_t vente_id = 0;
  std::string date_vente;  // the conversion instant
  std::string type_paiement;
  std::string moyen_paiement;
  std::string statut;
  std::int64_t montant_recu = 0;
  std::int64_t monnaie_rendue = 0;
  std::int64_t montant_avance = 0;
  std::int64_t montant_restant = 0;
  std::optional<std::string> date_echeance;
  std::optional<std::int64_t> client_id;
};
bool claim_proforma(db::Connection& c, const Conversion& conversion);
// Whether the sale was a proforma once (converted since).
bool was_proforma(db::Connection& c, std::int64_t boutique_id, std::int64_t vente_id);

}  // namespace tobaro::credits
