/*
 * Builds an invoice's data for one shop inside a single read. The sale, its lines and its number
 * come from the invoice lookup, then the shop's own details are laid over them.
 */
#include "modules/invoices/invoice_service.hpp"

#include "domain/refusal.hpp"
#include "modules/invoices/invoice_repository.hpp"
#include "modules/shops/repository.hpp"

namespace tobaro::invoices {
namespace {

std::optional<std::string> unless_blank(const std::optional<std::string>& text) {
  // Text made only of spaces and tabs counts as missing, so the invoice shows null instead of a
  // blank number: "  " gives nullopt.
  if (!text || text->find_first_not_of(" \t") == std::string::npos) return std::nullopt;
  return text;
}

}  // namespace

InvoiceData InvoiceService::find(std::int64_t boutique_id, std::int64_t vente_id) {
  return db_.read([&](db::Connection& c) {
    auto data = find_invoice(c, boutique_id, vente_id);
    // Any empty lookup result is refused as not found.
    if (!data) throw domain::not_found(texts::kInvoiceNotFound);
    // The guard only lets live shops through; the check keeps a race with a deletion harmless.
    auto shop = shops::find(c, boutique_id);
    if (shop) {
      data->nom_boutique = shop->nom;
      data->adresse_boutique = shop->adresse;
      data->telephone_boutique = shop->telephone;
      data->logo = shop->logo;
      data->description_facture = shop->description_facture;
      data->nif_boutique = unless_blank(shop->nif);
      data->rccm_boutique = unless_blank(shop->rccm);
      data->couleur_principale = shop->couleur_principale;
      data->couleur_secondaire = shop->couleur_secondaire;
      data->footer_facture = shop->footer_facture;
    }
    return std::move(*data);
  });
}

}  // namespace tobaro::invoices
