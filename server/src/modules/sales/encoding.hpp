#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "http/json.hpp"

namespace tobaro::sales {

// One cart line as the sale screens send it. Only the product id is taken from the embedded
// product; `nom` is kept for the message when that id names nothing. Money in whole FCFA,
// the quantity in thousandths.
struct SaleLine {
  std::int64_t produit_id = 0;
  std::string nom;
  std::int64_t prix = 0;
  std::int64_t surplus_unitaire = 0;
  std::int64_t remise_unitaire = 0;
  std::int64_t quantite = 0;
};

// A sale or proforma record, decoded and shape-checked; the amounts are not trusted yet.
struct SaleRecord {
  bool is_proforma = false;
  std::vector<SaleLine> lignes;
  std::int64_t montant_total_milliemes = 0;  // the client's own net, compared with ours
  std::int64_t remise = 0;
  std::string date;  // "YYYY-MM-DD", with an optional time after it
  std::string client_nom;
  std::string client_numero;
  std::string adresse;
  std::string type_paiement;   // "contant" / "credit" (empty on proformas)
  std::string moyen_paiement;  // normalised; empty: the default of the type
  std::int64_t montant_recu = 0;
  std::int64_t montant_avance = 0;
  // Offline records only.
  std::optional<std::string> offline_id;
  std::optional<std::string> created_offline_at;
  std::optional<std::int64_t> boutique_id;
};

// Reads one record; throws ApiError 422 listing every malformed field.
SaleRecord read_sale_record(const http::Json& body);

// The `offline_id` of an offline entry, when it carries a usable one.
std::optional<std::string> offline_id_of(const http::Json& entry);

}  // namespace tobaro::sales
