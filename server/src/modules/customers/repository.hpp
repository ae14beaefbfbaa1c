#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"

namespace tobaro::customers {

// A customer's own fields, as the file keeps them.
struct CustomerRow {
  std::int64_t id = 0;
  std::string nom;
  std::optional<std::string> telephone;
  std::optional<std::string> email;
  std::optional<std::string> adresse;
  std::optional<std::int64_t> plafond_credit;
  std::optional<std::string> nif;
  std::optional<std::string> rccm;
  std::optional<std::string> notes;
  std::string created_at;
};

// What the customer figures are computed from: one firm, not cancelled sale linked to a
// customer (its amounts are those left after returns).
struct SaleFact {
  std::int64_t client_id = 0;
  std::int64_t id = 0;
  std::string date_vente;  // UTC instant
  std::string type_paiement;
  std::string statut;
  std::int64_t montant_total = 0;
  std::int64_t montant_restant = 0;
  std::optional<std::string> date_echeance;
};

struct PaymentFact {
  std::string date_paiement;
  std::int64_t montant = 0;
  std::string mode_paiement;
  std::string caissier;
  std::string notes;
};

// The loyalty thresholds of a shop (purchases of the last twelve months, FCFA).
struct Thresholds {
  std::int64_t bronze = 100'000;
  std::int64_t argent = 500'000;
  std::int64_t vip_or = 2'000'000;
  std::int64_t platine = 5'000'000;
};

std::vector<CustomerRow> list_customers(db::Connection& c, std::int64_t boutique_id);
std::optional<CustomerRow> find_customer(db::Connection& c, std::int64_t boutique_id,
                                         std::int64_t id);
std::optional<std::int64_t> find_by_key(db::Connection& c, std::int64_t boutique_id,
                                        std::string_view cle);
// Another customer of the shop already holding the phone key `cle`.
bool phone_taken(db::Connection& c, std::int64_t boutique_id, std::string_view cle,
                 std::optional<std::int64_t> except_id);
// Whether any sale, proforma or cancelled one included, names the customer.
bool has_sales(db::Connection& c, std::int64_t client_id);

void scan_sales(db::Connection& c, std::int64_t boutique_id, std::optional<std::int64_t> client_id,
                const std::function<void(const SaleFact&)>& visit);
std::vector<PaymentFact> customer_payments(db::Connection& c, std::int64_t boutique_id,
                                           std::int64_t client_id);
Thresholds shop_thresholds(db::Connection& c, std::int64_t boutique_id);

struct CustomerFields {
  std::string nom;
  std::optional<std::string> telephone;
  std::optional<std::string> telephone_cle;
  std::optional<std::string> email;
  std::optional<std::string> adresse;
  std::optional<std::int64_t> plafond_credit;
  std::optional<std::string> nif;
  std::optional<std::string> rccm;
  std::optional<std::string> notes;
};
std::int64_t insert_customer(db::Connection& c, std::int64_t boutique_id, const CustomerFields& f,
                             const std::optional<std::string>& cle_idempotence);
void update_customer(db::Connection& c, std::int64_t id, const CustomerFields& f);
void delete_customer(db::Connection& c, std::int64_t id);

}  // namespace tobaro::customers
