/*
 * Turns InvoiceData into the JSON the invoice view reads. The result is one object holding the
 * sale's figures, the client, the cashier and the shop's details. Under produitAchat it holds an
 * array with one object per line, in the order of lignes.
 */
#include "modules/invoices/encoding.hpp"

#include "modules/catalog/stock_encoding.hpp"

namespace tobaro::invoices {
namespace {

// An absent value becomes JSON null. A present one, even an empty string, stays text.
http::Json optional_text(const std::optional<std::string>& text) {
  return text ? http::Json(*text) : http::Json(nullptr);
}

}  // namespace

http::Json invoice_to_json(const InvoiceData& d) {
  http::Json lines = http::Json::array();
  for (const InvoiceLine& line : d.lignes) {
    lines.push_back(http::Json{{"nomProduit", line.nom_produit},
                               {"quantite", catalog::thousandths_to_json(line.quantite)},
                               {"prixUnitaire", line.prix_unitaire},
                               {"montant", line.montant},
                               {"prixBase", line.prix_base},
                               {"surplus", line.surplus}});
  }
  // Keys mix camelCase and snake_case, and each name is part of the answer's shape. Renaming one
  // breaks every reader of that key, and the line objects above follow the same rule.
  return http::Json{{"id", d.vente_id},
                    {"numero", d.numero},
                    {"produitAchat", std::move(lines)},
                    {"nomClient", d.nom_client},
                    {"numeroClient", d.numero_client},
                    {"adresseClient", d.adresse_client},
                    {"dateFacture", d.date_facture},
                    {"montant_total", d.montant_total},
                    {"montant_remis", d.montant_remis},
                    {"surplus", d.surplus},
                    {"montant_avance", d.montant_avance},
                    {"montant_restant", d.montant_restant},
                    {"moyen_paiement", d.moyen_paiement},
                    {"statut", d.statut},
                    {"montant_recu", d.montant_recu},
                    {"monnaie_rendue", d.monnaie_rendue},
                    {"nomCaissier", d.nom_caissier},
                    {"nomBoutique", d.nom_boutique},
                    {"adresseBoutique", d.adresse_boutique},
                    {"telephoneBoutique", d.telephone_boutique},
                    {"logo", d.logo},
                    {"descriptionFacture", d.description_facture},
                    {"nifBoutique", optional_text(d.nif_boutique)},
                    {"rccmBoutique", optional_text(d.rccm_boutique)},
                    {"couleurPrincipale", d.couleur_principale},
                    {"couleurSecondaire", d.couleur_secondaire},
                    {"footerFacture", d.footer_facture}};
}

}  // namespace tobaro::invoices
