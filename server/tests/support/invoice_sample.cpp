/*
 * Fills an InvoiceData with fixed shop, customer, cashier and colour values and `lines` identical
 * lines, for tests that draw an invoice.
 */
#include "support/invoice_sample.hpp"

#include <string>

namespace tobaro::testing {

invoices::InvoiceData sample_invoice(int lines) {
  using invoices::InvoiceData;
  using invoices::InvoiceLine;
  InvoiceData d;
  d.vente_id = 42;
  d.numero = "FAC-2025-00042";
  d.date_facture = "2025-03-07T09:15:00.000Z";
  for (int i = 1; i <= lines; ++i) {
    InvoiceLine line{.nom_produit = "Article numéro " + std::to_string(i),
                     .quantite = 2000,
                     .prix_unitaire = 1250,
                     .montant = 2500,
                     .prix_base = 1250};
    d.lignes.push_back(line);
    // Each line adds 2 500, so three lines give 7 500 before the discount.
    d.montant_total += line.montant;
  }
  d.montant_remis = 500;
  // With the 500 off, three lines total 7 000; with zero lines the loop adds nothing and the total
  // is -500.
  d.montant_total -= d.montant_remis;
  d.nom_client = "Fatou Ndiaye";
  d.numero_client = "77 123 45 67";
  d.moyen_paiement = "wave";
  d.statut = "payee";
  // Received equals the total, so the invoice is paid exactly.
  d.montant_recu = d.montant_total;
  d.nom_caissier = "Awa Diallo";
  d.nom_boutique = "Boutique Centre";
  d.adresse_boutique = "Rue 10, Dakar";
  d.telephone_boutique = "33 800 00 00";
  d.nif_boutique = "NIF-778899";
  d.couleur_principale = "#0f766e";
  d.couleur_secondaire = "#d97706";
  return d;
}

}  // namespace tobaro::testing
