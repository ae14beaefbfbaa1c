/*
 * Every public method takes the same mutex before drawing, so renderings run one after another
 * over the single TextEngine the renderer owns; each answers the finished PDF as a string.
 */
#include "modules/documents/document_renderer.hpp"

#include "modules/documents/invoice_layout.hpp"
#include "modules/documents/report_layout.hpp"
#include "modules/documents/statement_layout.hpp"

namespace tobaro::documents {

std::string DocumentRenderer::invoice(const invoices::InvoiceData& data) {
  std::lock_guard lock(mutex_);
  return render_invoice(text_, data);
}

std::string DocumentRenderer::statement(const SaleStatement& data) {
  std::lock_guard lock(mutex_);
  return render_statement(text_, data);
}

std::string DocumentRenderer::day_report(const DayReportDocument& data) {
  std::lock_guard lock(mutex_);
  return render_day_report(text_, data);
}

std::string DocumentRenderer::report(const Report& data) {
  std::lock_guard lock(mutex_);
  return render_report(text_, data);
}

// Renders a one-line sample invoice whose name holds accented letters and guillemets, and throws
// the PDF away; quantite 1000 is one unit in thousandths.
void DocumentRenderer::warm_up() {
  invoices::InvoiceData sample;
  sample.numero = "FAC-2000-00001";
  sample.date_facture = "2000-01-01T00:00:00.000Z";
  sample.lignes.push_back({.nom_produit = "Échantillon « œuvre »",
                           .quantite = 1000,
                           .prix_unitaire = 1000,
                           .montant = 1000,
                           .prix_base = 1000});
  sample.montant_total = 1000;
  invoice(sample);
}

}  // namespace tobaro::documents
