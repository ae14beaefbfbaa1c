/*
 * Builds the JSON payloads that the sale tests post: one cart line, a whole cash sale, and the
 * current UTC time as text.
 */
#include "support/sale_records.hpp"

#include <ctime>

namespace tobaro::testing {

nlohmann::json cart_line(const nlohmann::json& product, std::int64_t prix, int quantite,
                         std::int64_t surplus, std::int64_t remise) {
  // The sold price is the base price plus the unit surplus; prix 1500 with surplus 100 gives
  // prix_vendu 1600.
  return {{"produits", product},          {"prix", prix},
          {"surplus_unitaire", surplus},  {"remise_unitaire", remise},
          {"prix_vendu", prix + surplus}, {"quantite", quantite},
          {"montant", prix + surplus}};
}

nlohmann::json cash_sale(const nlohmann::json& lines, std::int64_t total, const std::string& date) {
  // Fixed anonymous cash payment: the amount received equals `total`, no change is given and no
  // advance is taken.
  return {{"produits", lines},
          {"montant_total", total},
          {"date", date},
          {"remise", 0},
          {"surplus", 0},
          {"client_nom", "ANONYME"},
          {"client_numero", ""},
          {"adresse", ""},
          {"type_paiement", "contant"},
          {"moyen_paiement", "especes"},
          {"montant_recu", total},
          {"monnaie_rendue", 0},
          {"montant_avance", 0},
          {"is_proforma", false}};
}

std::string utc_now(const char* format) {
  const std::time_t now = std::time(nullptr);
  char text[32];
  // gmtime gives UTC; the formatted text must fit in 32 bytes.
  std::strftime(text, sizeof text, format, std::gmtime(&now));
  return text;
}

}  // namespace tobaro::testing
