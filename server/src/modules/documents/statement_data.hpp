#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tobaro::documents {

// The three documents drawn from one sale besides its invoice.
enum class StatementKind {
  recu_credit,  // receipt and statement of a credit file: advance, installments, balance
  proforma,     // the quote, before it is a sale
  bordereau,    // delivery note of a firm sale
};

struct StatementLine {
  std::string nom;
  std::string reference;      // "#<reference>", else "#<product id>"
  std::int64_t quantite = 0;  // thousandths
  std::int64_t prix_unitaire = 0;
  std::int64_t montant = 0;  // the line's amount (after its own discount)
};

struct StatementPayment {
  std::string date;  // "YYYY-MM-DD"
  std::string mode;
  std::string notes;
  std::int64_t montant = 0;
};

// Everything one of these documents shows, as plain values.
struct SaleStatement {
  StatementKind kind = StatementKind::recu_credit;
  std::int64_t vente_id = 0;
  std::string date_vente;  // instant as stored
  std::string edite_le;    // "dd/MM/yyyy HH:mm" of the rendering, for the foot line
  int annee_edition = 0;   // the year of the rendering, in the credit reference

  std::string boutique_nom;
  std::string boutique_description;
  std::string boutique_adresse;
  std::string boutique_telephone;
  std::string boutique_email;
  std::optional<std::string> nif;
  std::optional<std::string> rccm;
  std::string couleur_principale;
  std::string couleur_secondaire;

  std::string client_nom;
  std::string client_telephone;
  std::string client_adresse;
  std::string caissier;
  std::string type_paiement;
  std::string moyen_paiement;

  std::int64_t montant_total = 0;
  std::int64_t montant_avance = 0;
  std::int64_t montant_restant = 0;
  std::int64_t remise = 0;
  std::vector<StatementLine> lignes;
  std::vector<StatementPayment> paiements;  // later payments, the advance excluded
};

// The document's number: "CRD-<id>/<year of rendering>", "PRO-<year of the sale>-<id on five
// digits>" or "BL-<year of the sale>-<id on five digits>".
std::string statement_number(const SaleStatement& statement);

}  // namespace tobaro::documents
