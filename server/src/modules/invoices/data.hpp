#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tobaro::invoices {

// One line of an invoice. Amounts in whole francs, the quantity in thousandths.
struct InvoiceLine {
  std::string nom_produit;
  std::int64_t quantite = 0;
  std::int64_t prix_unitaire = 0;  // unit price charged (base + surplus)
  std::int64_t montant = 0;        // prix_unitaire × quantite, before discounts
  std::int64_t prix_base = 0;
  std::int64_t surplus = 0;  // the line's total surplus
};

// Everything an invoice shows, as plain values: the JSON answer and the PDF are both built
// from it, so neither touches the database.
struct InvoiceData {
  std::int64_t vente_id = 0;
  std::string numero;        // FAC-YYYY-NNNNN
  std::string date_facture;  // ISO 8601 instant, UTC
  std::vector<InvoiceLine> lignes;

  std::string nom_client;
  std::string numero_client;
  std::string adresse_client;

  std::int64_t montant_total = 0;  // net
  std::int64_t montant_remis = 0;  // total discount
  std::int64_t surplus = 0;
  std::int64_t montant_avance = 0;
  std::int64_t montant_restant = 0;
  std::string moyen_paiement;
  std::string statut;
  std::int64_t montant_recu = 0;
  std::int64_t monnaie_rendue = 0;
  std::string nom_caissier;

  std::string nom_boutique;
  std::string adresse_boutique;
  std::string telephone_boutique;
  std::string logo;
  std::string description_facture;
  std::optional<std::string> nif_boutique;
  std::optional<std::string> rccm_boutique;
  std::string couleur_principale;
  std::string couleur_secondaire;
  std::string footer_facture;
};

}  // namespace tobaro::invoices
