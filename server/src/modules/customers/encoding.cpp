/*
 * Turns a customer form's JSON body into a checked CustomerForm, and turns customers, profiles and
 * rankings back into JSON. A FormReader wraps the body, reads each field by its own rules and
 * records at most one message per field plus the first message overall. Only done() throws, as one
 * 422 refusal, so read_form reports every faulty field at once instead of stopping at the first.
 * The has_* flags record which keys were sent, apart from their values. The encoders write absent
 * optional texts as JSON null and add the tier keys only when a tier is set.
 */
#include "modules/customers/encoding.hpp"

#include <cmath>

#include "domain/refusal.hpp"
#include "domain/text.hpp"

namespace tobaro::customers {
namespace {

using http::Json;

class FormReader {
 public:
  // Only a reference to the body is kept, so the body must outlive the reader.
  explicit FormReader(const Json& body) : body_(body) {}

  bool has(const char* name) const { return body_.is_object() && body_.contains(name); }

  // A text field: null and "" are none; anything else than a text is refused.
  std::optional<std::string> text(const char* name, std::string_view label, std::size_t max) {
    if (!has(name) || body_[name].is_null()) return std::nullopt;
    if (!body_[name].is_string()) {
      fail(name, std::string(label) + " n'est pas valide.");
      return std::nullopt;
    }
    // The value is trimmed before its length is checked, and length counts UTF-8 characters, so
    // surrounding spaces never count toward max and a value of only spaces ends as none.
    std::string value = domain::trim(body_[name].get<std::string>());
    if (domain::utf8_length(value) > max) {
      fail(name,
           std::string(label) + " ne peut pas dépasser " + std::to_string(max) + " caractères.");
      return std::nullopt;
    }
    if (value.empty()) return std::nullopt;
    return value;
  }

  // Accepts unsigned and signed integers, whole finite floats under 9e15 in size, and a blank
  // string as none; for example 150000.0 gives 150000, while 2.5, "100" or -5 are refused with
  // kBadCeiling.
  std::optional<std::int64_t> ceiling(const char* name) {
    if (!has(name) || body_[name].is_null()) return std::nullopt;
    const Json& v = body_[name];
    std::optional<std::int64_t> n;
    if (v.is_number_unsigned() && v.get<std::uint64_t>() <= 9'000'000'000'000'000ULL) {
      n = static_cast<std::int64_t>(v.get<std::uint64_t>());
    } else if (v.is_number_integer()) {
      n = v.get<std::int64_t>();
    } else if (v.is_number_float()) {
      const double d = v.get<double>();
      if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) {
        n = static_cast<std::int64_t>(d);
      }
    } else if (v.is_string() && domain::trim(v.get<std::string>()).empty()) {
      return std::nullopt;
    }
    if (!n || *n < 0) {
      fail(name, texts::kBadCeiling);
      return std::nullopt;
    }
    // The form sends 0 for "no ceiling".
    if (*n == 0) return std::nullopt;
    return n;
  }

  // A second message for the same field is dropped; first_ keeps the earliest message across all
  // fields as the refusal's summary.
  void fail(std::string_view field, std::string_view text) {
    if (!errors_.contains(field)) errors_[std::string(field)] = Json::array({text});
    if (first_.empty()) first_ = text;
  }

  // Must run after every field has been read, or later faults would go unreported.
  void done() const {
    if (!errors_.empty()) throw domain::unprocessable(errors_, first_);
  }

 private:
  const Json& body_;
  Json errors_ = Json::object();
  std::string first_;
};

bool plausible_email(std::string_view e) {
  const auto at = e.find('@');
  if (at == std::string_view::npos || at == 0 || e.find('@', at + 1) != std::string_view::npos) {
    return false;
  }
  const auto dot = e.find('.', at);
  if (dot == std::string_view::npos || dot == at + 1 || dot + 1 >= e.size()) return false;
  return e.find_first_of(" \t\r\n") == std::string_view::npos;
}

Json optional_text(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

}  // namespace

CustomerForm read_form(const Json& body, const std::optional<std::string>& header_key) {
  FormReader r(body);
  CustomerForm form;
  // A body that is not an object throws at once as a missing name, since no field can be read from
  // it.
  if (!body.is_object()) {
    r.fail("nom", texts::kNameRequired);
    r.done();
  }
  form.fields.nom = r.text("nom", "Le nom", 255).value_or("");
  // An empty name is refused as missing, except when text() emptied it by refusing it as too long.
  if (form.fields.nom.empty() && !(r.has("nom") && body["nom"].is_string() &&
                                   domain::utf8_length(body["nom"].get<std::string>()) > 255)) {
    r.fail("nom", texts::kNameRequired);
  }
  form.has_telephone = r.has("telephone");
  form.fields.telephone = r.text("telephone", "Le téléphone", 30);
  // The key is derived from the trimmed phone; it is the telephone_cle column that duplicate-phone
  // lookups match.
  if (form.fields.telephone) form.fields.telephone_cle = phone_key(*form.fields.telephone);
  form.has_email = r.has("email");
  form.fields.email = r.text("email", "L'e-mail", 255);
  if (form.fields.email) {
    if (!plausible_email(*form.fields.email)) r.fail("email", texts::kBadEmail);
  }
  form.has_adresse = r.has("adresse");
  form.fields.adresse = r.text("adresse", "L'adresse", 255);
  form.has_plafond = r.has("plafond_credit");
  form.fields.plafond_credit = r.ceiling("plafond_credit");
  form.has_nif = r.has("nif");
  form.fields.nif = r.text("nif", "Le NIF", 100);
  form.has_rccm = r.has("rccm");
  form.fields.rccm = r.text("rccm", "Le RCCM", 100);
  form.has_notes = r.has("notes");
  form.fields.notes = r.text("notes", "La note", 2000);
  // A header key wins and the body's idempotency_key is read only without one; an empty header key
  // or one over 100 bytes is refused, while a body key can never be empty here because text()
  // turns empty into none.
  std::optional<std::string> key = header_key;
  if (!key) key = r.text("idempotency_key", "La clé d'idempotence", 100);
  if (key && (key->empty() || key->size() > 100)) {
    r.fail("idempotency_key", "La clé d'idempotence n'est pas valide.");
  }
  form.cle_idempotence = key;
  r.done();
  return form;
}

// Optional fields that are absent come out as null, not as missing keys.
Json customer_to_json(const Customer& c) {
  const CustomerRow& r = c.row;
  const CustomerFigures& f = c.figures;
  Json j{{"id", r.id},
         {"nom", r.nom},
         {"telephone", optional_text(r.telephone)},
         {"email", optional_text(r.email)},
         {"adresse", optional_text(r.adresse)},
         {"plafond_credit", r.plafond_credit ? Json(*r.plafond_credit) : Json(nullptr)},
         {"nif", optional_text(r.nif)},
         {"rccm", optional_text(r.rccm)},
         {"notes", optional_text(r.notes)},
         {"created_at", r.created_at},
         {"total_achats", f.total_achats},
         {"nb_achats", f.nb_achats},
         {"total_dette", f.total_dette},
         {"has_overdue", f.has_overdue},
         {"max_days_overdue", f.max_days_overdue},
         {"points_fidelite", f.points_fidelite}};
  if (!f.tier.empty()) {
    j["tier"] = f.tier;
    j["tier_color"] = std::string(tier_color(f.tier));
  }
  return j;
}

Json customers_to_json(const std::vector<Customer>& list) {
  Json out = Json::array();
  for (const Customer& c : list) out.push_back(customer_to_json(c));
  return out;
}

// The profile adds panier_moyen to the customer object and puts each payment's cashier under
// user.name; the WhatsApp keys appear only when set.
Json profile_to_json(const Profile& p) {
  Json client = customer_to_json(p.client);
  client["panier_moyen"] = p.panier_moyen;
  Json ventes = Json::array();
  for (const SaleFact& v : p.ventes) {
    ventes.push_back(Json{{"id", v.id},
                          {"date_vente", v.date_vente},
                          {"type_paiement", v.type_paiement},
                          {"montant_total", v.montant_total},
                          {"montant_restant", v.montant_restant},
                          {"statut", v.statut},
                          {"date_echeance", optional_text(v.date_echeance)}});
  }
  Json paiements = Json::array();
  for (const PaymentFact& pay : p.paiements) {
    paiements.push_back(Json{{"date_paiement", pay.date_paiement},
                             {"montant", pay.montant},
                             {"mode_paiement", pay.mode_paiement},
                             {"user", Json{{"name", pay.caissier}}},
                             {"notes", pay.notes}});
  }
  Json j{{"client", std::move(client)},
         {"aging", Json{{"current", p.aging.current},
                        {"days30_60", p.aging.days30_60},
                        {"over60", p.aging.over60}}},
         {"ventes", std::move(ventes)},
         {"paiements", std::move(paiements)}};
  if (p.whatsapp_link) j["whatsapp_link"] = *p.whatsapp_link;
  if (p.whatsapp_message) j["whatsapp_message"] = *p.whatsapp_message;
  return j;
}

// The ranking sends the paid-sale figures nb_payes and volume_paye under the same keys nb_achats
// and total_achats that customer_to_json fills from other figures.
Json ranking_to_json(const std::vector<RankEntry>& ranking) {
  Json out = Json::array();
  for (const RankEntry& e : ranking) {
    const CustomerFigures& f = e.client.figures;
    Json j{{"rank", e.rank},
           {"id", e.client.row.id},
           {"nom", e.client.row.nom},
           {"telephone", optional_text(e.client.row.telephone)},
           {"nb_achats", f.nb_payes},
           {"total_achats", f.volume_paye},
           {"points_fidelite", f.points_fidelite}};
    if (!f.tier.empty()) {
      j["tier"] = f.tier;
      j["tier_color"] = std::string(tier_color(f.tier));
    }
    out.push_back(std::move(j));
  }
  return out;
}

}  // namespace tobaro::customers
