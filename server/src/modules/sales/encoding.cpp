#include "modules/sales/encoding.hpp"

#include <fmt/format.h>

#include "http/body_reader.hpp"
#include "http/errors.hpp"
#include "modules/catalog/stock_encoding.hpp"
#include "util/decimal.hpp"

namespace tobaro::sales {
namespace {

using http::Json;

constexpr std::size_t kMaxLines = 1000;
// Far above any till, low enough that no product of amount and quantity can overflow.
constexpr std::int64_t kMaxAmount = 1'000'000'000'000;
constexpr std::int64_t kMaxQuantity = 1'000'000 * util::kThousandth;

class Fields {
 public:
  explicit Fields(const Json& body) : body_(body) {}

  const Json* find(const std::string& name) const {
    const auto it = body_.find(name);
    return it == body_.end() || it->is_null() ? nullptr : &*it;
  }

  // A whole, non-negative FCFA amount; absent gives `fallback`.
  std::int64_t money(const std::string& name, const std::string& key, std::string_view label,
                     std::int64_t fallback = 0) {
    const Json* value = find(name);
    if (!value) return fallback;
    const auto thousandths = catalog::thousandths_from_json(*value);
    if (!thousandths || *thousandths < 0 || *thousandths % util::kThousandth != 0 ||
        *thousandths / util::kThousandth > kMaxAmount) {
      add(key, fmt::format("{} doit être un montant entier positif en FCFA.", label));
      return 0;
    }
    return *thousandths / util::kThousandth;
  }

  std::string text(const std::string& name, std::size_t max_length = 255) {
    const Json* value = find(name);
    if (!value) return {};
    if (value->is_number()) return value->dump();
    if (!value->is_string()) {
      add(name, "Ce champ doit être un texte.");
      return {};
    }
    std::string result = http::trim(value->get<std::string>());
    if (http::utf8_length(result) > max_length) {
      add(name, fmt::format("Ce champ ne peut pas dépasser {} caractères.", max_length));
      return {};
    }
    return result;
  }

  bool flag(const std::string& name) {
    const Json* value = find(name);
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number_integer()) return value->get<std::int64_t>() != 0;
    add(name, "Ce champ doit valoir vrai ou faux.");
    return false;
  }

  void add(const std::string& key, std::string message) {
    if (!errors_.contains(key)) errors_[key] = Json::array();
    errors_[key].push_back(std::move(message));
  }

  Json& errors() { return errors_; }

 private:
  const Json& body_;
  Json errors_ = Json::object();
};

std::int64_t product_id_of(const Json& line) {
  const auto read = [](const Json& value) -> std::optional<std::int64_t> {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_string()) {
      const auto whole = util::parse_whole(value.get<std::string>());
      if (whole) return *whole;
    }
    return std::nullopt;
  };
  const auto product = line.find("produits");
  if (product != line.end() && product->is_object()) {
    const auto id = product->find("id");
    if (id != product->end()) {
      if (const auto value = read(*id)) return *value;
    }
  }
  const auto id = line.find("id");
  if (id != line.end()) {
    if (const auto value = read(*id)) return *value;
  }
  return 0;
}

std::string product_name_of(const Json& line, std::int64_t id) {
  const auto product = line.find("produits");
  if (product != line.end() && product->is_object()) {
    const auto nom = product->find("nom");
    if (nom != product->end() && nom->is_string()) return nom->get<std::string>();
  }
  return fmt::format("#{}", id);
}

}  // namespace

std::optional<std::string> offline_id_of(const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto it = entry.find("offline_id");
  if (it == entry.end() || !it->is_string()) return std::nullopt;
  std::string id = http::trim(it->get<std::string>());
  if (id.empty() || id.size() > 100) return std::nullopt;
  return id;
}

SaleRecord read_sale_record(const Json& body) {
  if (!body.is_object()) throw http::bad_request();
  Fields fields(body);
  SaleRecord record;
  record.is_proforma = fields.flag("is_proforma");
  // The clothing and fuel sessions follow rules of their own (metres, pump meters), which
  // this service does not apply yet: refused rather than recorded under the wrong rules.
  if (fields.flag("is_vetement_sale") || fields.flag("is_carburant_session")) {
    throw http::ApiError(422, "Ce type de vente n'est pas encore pris en charge par le serveur.");
  }

  const Json* lines = fields.find("produits");
  if (!lines || !lines->is_array() || lines->empty()) {
    throw http::ApiError(422, "Le panier est vide");
  }
  if (lines->size() > kMaxLines) {
    throw http::ApiError(422, fmt::format("Au plus {} lignes par vente.", kMaxLines));
  }
  for (std::size_t i = 0; i < lines->size(); ++i) {
    const Json& item = (*lines)[i];
    const std::string prefix = fmt::format("produits.{}.", i);
    if (!item.is_object()) {
      fields.add(prefix + "produits", fmt::format("Ligne {} : ligne invalide.", i + 1));
      continue;
    }
    Fields line(item);
    SaleLine sale_line;
    sale_line.produit_id = product_id_of(item);
    sale_line.nom = product_name_of(item, sale_line.produit_id);
    sale_line.prix = line.money("prix", prefix + "prix", "Le prix");
    sale_line.surplus_unitaire =
        line.money("surplus_unitaire", prefix + "surplus_unitaire", "Le supplément");
    sale_line.remise_unitaire =
        line.money("remise_unitaire", prefix + "remise_unitaire", "La remise");
    const Json* quantite = line.find("quantite");
    const auto q = quantite ? catalog::thousandths_from_json(*quantite) : std::nullopt;
    if (!q || *q <= 0 || *q % util::kThousandth != 0 || *q > kMaxQuantity) {
      line.add(
          prefix + "quantite",
          fmt::format("Ligne {} : la quantité doit être un nombre entier supérieur à 0.", i + 1));
    } else {
      sale_line.quantite = *q;
    }
    for (auto& [key, messages] : line.errors().items()) {
      for (auto& message : messages) fields.add(key, message.get<std::string>());
    }
    record.lignes.push_back(std::move(sale_line));
  }

  const Json* total = fields.find("montant_total");
  const auto total_th = total ? catalog::thousandths_from_json(*total) : std::nullopt;
  if (!total_th || *total_th < 0) {
    fields.add("montant_total", "Le montant total est obligatoire.");
  } else {
    record.montant_total_milliemes = *total_th;
  }
  record.remise = fields.money("remise", "remise", "La remise");
  record.date = fields.text("date", 40);
  record.client_nom = fields.text("client_nom");
  record.client_numero = fields.text("client_numero", 40);
  record.adresse = fields.text("adresse");
  if (!record.is_proforma) {
    record.type_paiement = fields.text("type_paiement", 20);
    if (record.type_paiement.empty()) record.type_paiement = "contant";
    record.moyen_paiement = fields.text("moyen_paiement", 20);
    if (record.moyen_paiement == "om") record.moyen_paiement = "orange_money";
    record.montant_recu = fields.money("montant_recu", "montant_recu", "Le montant reçu");
    record.montant_avance = fields.money("montant_avance", "montant_avance", "L'avance");
  }
  if (const auto id = offline_id_of(body)) {
    record.offline_id = *id;
  } else if (fields.find("offline_id")) {
    // Taken as absent, it would let a repeat of this record be recorded twice.
    fields.add("offline_id", "L'identifiant hors ligne n'est pas valide.");
  }
  const std::string queued = fields.text("created_offline_at", 40);
  if (!queued.empty()) record.created_offline_at = queued;
  if (const Json* shop = fields.find("boutique_id"); shop && shop->is_number_integer()) {
    record.boutique_id = shop->get<std::int64_t>();
  }
  if (!fields.errors().empty()) throw http::unprocessable(fields.errors());
  return record;
}

}  // namespace tobaro::sales
