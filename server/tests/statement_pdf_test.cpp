// The credit receipt, proforma and delivery note drawn from plain data, read back with
// poppler: their numbers, the situation, the totals each one shows, and long files continued
// over pages under their table headers.
#include <gtest/gtest.h>

#include <string>

#include "modules/documents/pdf_canvas.hpp"
#include "modules/documents/statement_layout.hpp"
#include "support/pdf_text.hpp"

namespace tobaro::documents {
namespace {

using testing::pdf_info;
using testing::pdf_pages;
using testing::pdf_text;

// Counts overlapping matches, because each search resumes one character after the previous hit;
// for example, "aa" occurs twice in "aaa".
std::size_t count(const std::string& text, std::string_view needle) {
  std::size_t n = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// Builds a statement with fixed values, where each line is worth 10000, so the total is 10000
// times the line count and every kind renders from the same data.
SaleStatement statement(StatementKind kind, int lines = 2) {
  SaleStatement s;
  s.kind = kind;
  s.vente_id = 42;
  s.date_vente = "2025-03-05T10:12:00.000Z";
  s.edite_le = "07/04/2026 09:30";
  s.annee_edition = 2026;
  s.boutique_nom = "Boutique Centre";
  s.boutique_email = "contact@exemple.com";
  s.nif = "NIF-123";
  s.client_nom = "Fatou Ndiaye";
  s.client_telephone = "77 123 45 67";
  s.caissier = "Awa";
  s.type_paiement = kind == StatementKind::proforma ? "proforma" : "credit";
  for (int i = 1; i <= lines; ++i) {
    s.lignes.push_back({.nom = "Article numéro " + std::to_string(i),
                        .reference = "#REF-" + std::to_string(i),
                        .quantite = 2000,
                        .prix_unitaire = 5000,
                        .montant = 10000});
  }
  // With the default two lines the total is 20000, so the remainder is 20000 - 3000 advance - 4000
  // later payment = 13000, the "13 000 FCFA" the credit case expects.
  s.montant_total = 10000 * lines;
  s.montant_avance = 3000;
  s.montant_restant = s.montant_total - 3000 - 4000;
  s.paiements = {{"2025-03-20", "Mobile Money", "Wave 88812", 4000}};
  return s;
}

class StatementPdfTest : public ::testing::Test {
 protected:
  // Renders with the fixture's own TextEngine, so each test gets a fresh engine.
  std::string render(const SaleStatement& s) { return render_statement(text_, s); }
  TextEngine text_;
};

TEST_F(StatementPdfTest, EachKindHasItsTitleNumberAndTotals) {
  struct Case {
    StatementKind kind;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // Each kind lists text it must show and text it must not show. The expected references mix
  // sources: the credit one uses annee_edition 2026, while the proforma and delivery note use the
  // 2025 sale year with the id padded to five digits.
  const Case cases[] = {
      {StatementKind::recu_credit,
       {"REÇU & ÉTAT DE CRÉDIT", "RÉF : CRD-42/2026", "Date d'émission : 05 / 03 / 2025",
        "SOLDE EN COURS", "2. Relevé des versements encaissés", "AVANCE INITIALE (À LA VENTE)",
        "Wave 88812", "Avance Initiale Payée (-) :", "Versements Ultérieurs (-) :",
        "Total Déjà Réglé :", "RESTE À PAYER (SOLDE DÛ) :", "13 000 FCFA", "OHADA",
        "ÉDITÉ LE 07/04/2026 09:30", "NIF : NIF-123", "Email : contact@exemple.com"},
       {"NET À PAYER"}},
      {StatementKind::proforma,
       {"BORDEREAU PRO-FORMA", "RÉF : PRO-2025-00042", "NET À PAYER :", "20 000 FCFA"},
       {"Relevé des versements", "Total Déjà Réglé", "RESTE À PAYER"}},
      {StatementKind::bordereau,
       {"BORDEREAU DE LIVRAISON", "RÉF : BL-2025-00042", "1. Détail des articles livrés",
        "Reçu par le Client (Signature)"},
       {"Relevé des versements"}},
  };
  for (const Case& c : cases) {
    const std::string text = pdf_text(render(statement(c.kind)));
    // Attaches the whole extracted text to any failure, so a missing piece can be seen in context.
    SCOPED_TRACE(text);
    for (const std::string& piece : c.present) {
      EXPECT_NE(text.find(piece), std::string::npos) << piece;
    }
    for (const std::string& piece : c.absent) {
      EXPECT_EQ(text.find(piece), std::string::npos) << piece;
    }
  }
}

// Expects the fallbacks: the name "ANONYME" reads as a walk-in customer, an empty phone reads as
// unspecified, and an empty shop name gives way to the default shop title.
TEST_F(StatementPdfTest, ASettledFileAndAnAnonymousCustomerReadAsSuch) {
  SaleStatement s = statement(StatementKind::recu_credit);
  s.montant_restant = 0;
  s.client_nom = "ANONYME";
  s.client_telephone = "";
  s.boutique_nom = "";
  const std::string text = pdf_text(render(s));
  EXPECT_NE(text.find("INTÉGRALEMENT SOLDÉ"), std::string::npos) << text;
  EXPECT_NE(text.find("CLIENT DE PASSAGE"), std::string::npos) << text;
  EXPECT_NE(text.find("Contact : Non spécifié"), std::string::npos) << text;
  EXPECT_NE(text.find("TOBARO COMMERCE"), std::string::npos) << text;
}

// Forty lines must overflow one page, and the table header must be drawn again on each following
// page.
TEST_F(StatementPdfTest, FortyLinesContinueOnFurtherPagesUnderTheirHeader) {
  const std::string pdf = render(statement(StatementKind::recu_credit, 40));
  const int pages = pdf_pages(pdf_info(pdf));
  EXPECT_GE(pages, 2);
  const std::string text = pdf_text(pdf);
  EXPECT_GE(count(text, "Désignation"), 2u);
  for (int i = 1; i <= 40; ++i) {
    // The trailing newline keeps "Article numéro 1" from also matching numbers 10 to 19, so each
    // line is proven to appear exactly once, neither dropped nor repeated at a page break.
    EXPECT_EQ(count(text, "Article numéro " + std::to_string(i) + "\n"), 1u) << i;
  }
  // Pages after the first carry the reference marked as continued.
  EXPECT_NE(text.find("CRD-42/2026 (suite)"), std::string::npos);
}

}  // namespace
}  // namespace tobaro::documents
