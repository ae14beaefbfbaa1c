/*
 * Turns credit records into response JSON and reads credit request bodies. The two larger lists,
 * credit rows and the aging balance, are streamed with JsonWriter into a string reserved from row
 * counts. Proformas, payments, a credit file and movements are built as Json trees. On input,
 * Fields reads numbers and texts from the body and collects one message per bad field. done then
 * throws every collected message in one unprocessable error, so callers must call it last.
 */
#include "modules/credits/encoding.hpp"

#include <cmath>

#include "http/errors.hpp"
#include "http/json_writer.hpp"
#include "modules/catalog/stock_encoding.hpp"
#include "util/amount_text.hpp"

namespace tobaro::credits {
namespace {

using http::Json;

// An absent optional becomes JSON null rather than an empty string.
Json or_null(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

Json client_of(const SaleHead& s) {
  return Json{{"nom", s.client_nom}, {"telephone", s.client_telephone}};
}

// A sale counts as a proforma if either its status says so or its flag is set.
bool proforma(const SaleHead& s) { return s.statut == "proforma" || s.is_proforma; }

// The day and the reasons a field is unusable, collected over the whole body.
class Fields {
 public:
  // Only a reference to the body is kept, so the body must outlive the Fields object.
  explicit Fields(const Json& body) : body_(body) {}

  const Json* find(std::string_view name) const {
    if (!body_.is_object()) return nullptr;
    const auto it = body_.find(name);
    // A member set to null is treated like a missing one: readers return nullopt without recording
    // an error.
    return it == body_.end() || it->is_null() ? nullptr : &*it;
  }
  void fail(std::string_view field, std::string_view text) {
    // Each field keeps one message in a one-element array; a later failure on the same field
    // replaces the earlier one.
    errors_[std::string(field)] = Json::array({text});
  }
  // A whole number of francs, from a JSON number or its text.
  std::optional<std::int64_t> whole(std::string_view name, std::string_view bad) {
    const Json* v = find(name);
    if (!v) return std::nullopt;
    // An unsigned value above INT64_MAX does not return here and is reported as bad.
    if (v->is_number_unsigned()) {
      if (v->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)) {
        return static_cast<std::int64_t>(v->get<std::uint64_t>());
      }
    } else if (v->is_number_integer()) {
      return v->get<std::int64_t>();
    } else if (v->is_number_float()) {
      const double d = v->get<double>();
      // A float is accepted only when whole and below 9e15 in magnitude: 1500.0 gives 1500, while
      // 1500.5 is reported as bad.
      if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) {
        return static_cast<std::int64_t>(d);
      }
    } else if (v->is_string()) {
      try {
        std::size_t used = 0;
        const std::string& text = v->get_ref<const std::string&>();
        // stoll skips leading spaces and takes a sign, and used must reach the end: "1500" gives
        // 1500, "1500 F" fails. Out-of-range text throws, which is caught and reported.
        const long long n = std::stoll(text, &used);
        if (used == text.size()) return n;
      } catch (const std::exception&) {
      }
    }
    // Booleans, arrays and objects also end up here.
    fail(name, bad);
    return std::nullopt;
  }
  std::optional<std::string> text(std::string_view name, std::string_view bad) {
    const Json* v = find(name);
    if (!v) return std::nullopt;
    if (!v->is_string()) {
      fail(name, bad);
      return std::nullopt;
    }
    return v->get<std::string>();
  }
  void done() const {
    if (!errors_.empty()) throw http::unprocessable(errors_);
  }

 private:
  const Json& body_;
  Json errors_ = Json::object();
};

}  // namespace

std::string credit_rows_to_text(const std::vector<SaleHead>& rows) {
  std::string out;
  // The 220 bytes per row are only a capacity estimate; the writer still grows the string as
  // needed.
  out.reserve(rows.size() * 220);
  http::JsonWriter w(out);
  w.begin_array();
  for (const SaleHead& s : rows) {
    w.begin_object();
    w.key("id");
    w.integer(s.id);
    w.key("date_vente");
    w.string(s.date_vente);
    w.key("client");
    w.begin_object();
    w.key("nom");
    w.string(s.client_nom);
    w.key("telephone");
    w.string(s.client_telephone);
    w.end_object();
    w.key("montant_total");
    w.integer(s.montant_total);
    w.key("montant_avance");
    w.integer(s.montant_avance);
    w.key("montant_restant");
    w.integer(s.montant_restant);
    w.key("statut");
    w.string(s.statut);
    w.key("date_echeance");
    if (s.date_echeance) {
      w.string(*s.date_echeance);
    } else {
      w.null();
    }
    w.key("is_overdue");
    // is_overdue is derived from days_overdue rather than stored.
    w.boolean(s.days_overdue > 0);
    w.key("days_overdue");
    w.integer(s.days_overdue);
    w.end_object();
  }
  w.end_array();
  return out;
}

Json proformas_to_json(const std::vector<SaleHead>& rows) {
  Json out = Json::array();
  for (const SaleHead& s : rows) {
    // Only counted by the list; the lines themselves are in the file.
    Json lignes = Json::array();
    // Empty objects only give the list a count of lines; their content is not sent.
    for (std::int64_t i = 0; i < s.lignes; ++i) lignes.push_back(Json::object());
    out.push_back(Json{{"id", s.id},
                       {"date_vente", s.date_vente},
                       {"client", client_of(s)},
                       {"montant_total", s.montant_total},
                       {"surplus", s.surplus},
                       {"remise", s.remise},
                       {"detail_ventes", std::move(lignes)},
                       {"type_paiement", s.type_paiement},
                       {"statut", s.statut},
                       {"montant_restant", s.montant_restant}});
  }
  return out;
}

Json payment_to_json(const PaymentRow& p) {
  return Json{{"id", p.id},
              {"vente_id", p.vente_id},
              {"montant", p.montant},
              {"date_paiement", p.date_paiement},
              {"mode_paiement", p.mode_paiement},
              {"notes", p.notes},
              {"user", {{"name", p.caissier}}},
              {"created_at", p.created_at}};
}

Json credit_file_to_json(const CreditFile& f) {
  const SaleHead& s = f.vente;
  Json lignes = Json::array();
  for (const SaleLineRow& l : f.lignes) {
    lignes.push_back(Json{{"produit",
                           {{"id", l.produit_id},
                            {"nom", l.nom},
                            {"reference", l.reference},
                            {"image", or_null(l.image)},
                            {"categorie", {{"nom", l.categorie}}}}},
                          {"quantite", catalog::thousandths_to_json(l.quantite)},
                          {"prix_unitaire", l.prix_unitaire},
                          {"montant_total", l.montant_total}});
  }
  Json paiements = Json::array();
  for (const PaymentRow& p : f.paiements) paiements.push_back(payment_to_json(p));
  const ShopBlock& b = f.boutique;
  return Json{
      {"id", s.id},
      {"date_vente", s.date_vente},
      {"type_paiement", proforma(s) ? "proforma" : s.type_paiement},
      {"statut", s.statut},
      {"moyen_paiement", or_null(s.moyen_paiement)},
      {"montant_total", s.montant_total},
      {"montant_avance", s.montant_avance},
      {"montant_restant", s.montant_restant},
      {"remise", s.remise},
      {"surplus", s.surplus},
      {"date_echeance", or_null(s.date_echeance)},
      {"paiements_credit", std::move(paiements)},
      {"detail_ventes", std::move(lignes)},
      {"client",
       {{"nom", s.client_nom}, {"telephone", s.client_telephone}, {"adresse", s.client_adresse}}},
      {"user", {{"name", s.caissier}}},
      {"boutique",
       {{"nom", b.nom},
        {"description", b.description},
        {"adresse", b.adresse},
        {"telephone", b.telephone},
        {"email", b.email},
        {"nif", or_null(b.nif)},
        {"rccm", or_null(b.rccm)}}}};
}

Json movements_to_json(const std::vector<MovementRow>& rows) {
  Json out = Json::array();
  for (const MovementRow& m : rows) {
    // Anything that put goods back reads as a return in the view.
    const bool back_in = m.type == "retour" || m.type == "ajout";
    out.push_back(Json{{"date", m.date},
                       {"type", back_in ? "ajout" : m.type},
                       {"produit", {{"nom", m.produit_nom}}},
                       {"description", m.description},
                       {"user", {{"name", m.caissier}}},
                       {"quantite", catalog::thousandths_to_json(m.quantite)}});
  }
  return out;
}

std::string aging_to_text(const AgingBalance& a) {
  std::size_t invoices = 0;
  std::size_t messages = 0;
  for (const Debtor& d : a.debtors) {
    invoices += d.factures.size();
    if (d.whatsapp_message) messages += d.whatsapp_message->size();
  }
  std::string out;
  // The capacity is estimated from debtors, invoices and message lengths plus a margin. The
  // messages get 10% extra for the escaping they may need.
  out.reserve(a.debtors.size() * 320 + invoices * 220 + messages * 11 / 10 + 256);
  http::JsonWriter w(out);
  const auto optional_text = [&w](std::string_view name, const std::optional<std::string>& v) {
    w.key(name);
    if (v) {
      w.string(*v);
    } else {
      w.null();
    }
  };
  w.begin_object();
  w.member("total_receivables", a.total_receivables);
  w.member("total_current", a.total_current);
  w.member("total_30_60", a.total_30_60);
  w.member("total_over_60", a.total_over_60);
  w.member("debtors_count", static_cast<std::int64_t>(a.debtors.size()));
  w.key("debtors");
  w.begin_array();
  for (const Debtor& d : a.debtors) {
    w.begin_object();
    w.member("nom", d.nom);
    w.member("telephone", d.telephone);
    optional_text("clean_tel", d.clean_tel);
    w.member("total_dette", d.total_dette);
    w.member("current", d.current);
    w.member("days30_60", d.days30_60);
    w.member("over60", d.over60);
    w.member("max_days", d.max_days);
    w.member("has_overdue", d.max_days_overdue > 0);
    w.member("max_days_overdue", d.max_days_overdue);
    w.member("ventes_count", static_cast<std::int64_t>(d.factures.size()));
    w.key("factures");
    w.begin_array();
    for (const AgedInvoice& f : d.factures) {
      w.begin_object();
      w.member("id", f.id);
      w.member("date_vente", f.date_vente);
      optional_text("date_echeance", f.date_echeance);
      w.member("days", f.days);
      w.member("montant_restant", f.montant_restant);
      // The remaining amount is also sent as text formatted by util::money in FCFA.
      w.member("montant_formate", util::money(f.montant_restant, "FCFA"));
      w.member("is_overdue", f.days_overdue > 0);
      w.member("days_overdue", f.days_overdue);
      w.end_object();
    }
    w.end_array();
    // Unlike clean_tel, which is sent as null, an absent message leaves the key out entirely.
    if (d.whatsapp_message) w.member("whatsapp_message", *d.whatsapp_message);
    w.end_object();
  }
  w.end_array();
  w.end_object();
  return out;
}

InstallmentRequest read_installment(const Json& body,
                                    const std::optional<std::string>& header_key) {
  // A non-object body is refused at once, since Fields would read every member as missing.
  if (!body.is_object())
    throw http::unprocessable(Json{{"vente_id", Json::array({"La vente est obligatoire."})}});
  Fields f(body);
  InstallmentRequest r;
  const auto vente = f.whole("vente_id", "La vente n'est pas valide.");
  // When whole returned nothing, a field that is still present was already reported as malformed.
  // Only a missing or null field gets the "obligatoire" message.
  if (!vente && !f.find("vente_id")) f.fail("vente_id", "La vente est obligatoire.");
  // The zero is never returned: a missing or bad vente_id has already recorded an error, so done
  // throws.
  r.vente_id = vente.value_or(0);
  const auto montant = f.whole("montant", "Le montant doit être un nombre entier de francs.");
  if (!montant && !f.find("montant")) f.fail("montant", texts::kAmountNotPositive);
  r.montant = montant.value_or(0);
  r.date_paiement = f.text("date_paiement", texts::kBadDate).value_or("");
  const auto mode = f.text("mode_paiement", texts::kUnknownMode);
  // A missing mode falls back to "Espèces". A non-string mode has already failed in text, so the
  // error still stands even though the fallback parses.
  if (const auto parsed = parse_installment_mode(mode.value_or("Espèces"))) {
    r.mode = *parsed;
  } else {
    f.fail("mode_paiement", texts::kUnknownMode);
  }
  r.notes = f.text("notes", "La note n'est pas valide.").value_or("");
  // size() counts bytes, so accented letters use more than one of the 500.
  if (r.notes.size() > 500) f.fail("notes", "La note ne peut pas dépasser 500 caractères.");
  std::optional<std::string> key = header_key;
  // A key from the header wins; the body's idempotency_key is read only when the header has none.
  if (!key) key = f.text("idempotency_key", "La clé d'idempotence n'est pas valide.");
  // An empty key or one over 100 bytes is reported under idempotency_key, even when it came from
  // the header.
  if (key && (key->empty() || key->size() > 100)) {
    f.fail("idempotency_key", "La clé d'idempotence n'est pas valide.");
  }
  r.cle_idempotence = key;
  f.done();
  return r;
}

ConversionRequest read_conversion(const Json& body) {
  ConversionRequest r;
  // A non-object body yields a default-constructed request without raising any error.
  if (!body.is_object()) return r;  // the credit detail may send nothing beyond the defaults
  Fields f(body);
  r.type_paiement =
      f.text("type_paiement", "Le type de paiement n'est pas valide.").value_or("contant");
  r.moyen_paiement =
      f.text("moyen_paiement", "Le moyen de paiement n'est pas valide.").value_or("");
  r.montant_avance =
      f.whole("montant_avance", "L'avance doit être un nombre entier de francs.").value_or(0);
  // montant_recu stays optional, so an absent amount is kept distinct from zero.
  r.montant_recu = f.whole("montant_recu", "Le montant reçu doit être un nombre entier de francs.");
  f.done();
  return r;
}

}  // namespace tobaro::credits
