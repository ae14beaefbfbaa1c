// The invoice PDF drawn from plain data, read back with poppler: A4 pages, the number, the
// grouped amounts, the status and its totals, lines continued over pages under their header.
// The formatting helpers it prints with are checked on their own first.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "modules/documents/document_format.hpp"
#include "modules/documents/invoice_layout.hpp"
#include "modules/documents/pdf_canvas.hpp"
#include "support/invoice_sample.hpp"
#include "support/pdf_text.hpp"

namespace tobaro::documents {
namespace {

using invoices::InvoiceData;
using invoices::InvoiceLine;
using testing::as_extracted;
using testing::pdf_info;
using testing::pdf_pages;
using testing::pdf_text;
using testing::sample_invoice;

// The narrow no-break space between groups, spelled out in expectations.
std::string grouped(std::string_view spaced) {
  // Every plain space in the argument becomes U+202F, so pass only the number part. The space
  // before a currency stays plain, as in money below.
  std::string out;
  for (char ch : spaced) {
    if (ch == ' ')
      out += "\u202F";
    else
      out += ch;
  }
  return out;
}

std::size_t count(const std::string& text, std::string_view needle) {
  std::size_t n = 0;
  // The search resumes one byte after each hit, so overlapping hits count: "aa" is found twice in
  // "aaa".
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// The int64 minimum has no positive counterpart in int64, so its row checks that the sign and the
// groups come out without negating the value.
TEST(DocumentFormatTest, GroupsThousandsWithANarrowNoBreakSpace) {
  const struct {
    std::int64_t value;
    std::string_view text;
  } cases[] = {{0, "0"},
               {999, "999"},
               {1000, "1 000"},
               {1234567, "1 234 567"},
               {-1000, "-1 000"},
               {-1234567, "-1 234 567"},
               {std::numeric_limits<std::int64_t>::min(), "-9 223 372 036 854 775 808"}};
  for (const auto& c : cases) EXPECT_EQ(group_thousands(c.value), grouped(c.text)) << c.value;
  // The currency follows after a plain space, "FCFA" by default, and the second argument replaces
  // it.
  EXPECT_EQ(money(2500), grouped("2 500") + " FCFA");
  EXPECT_EQ(money(2500, "F"), grouped("2 500") + " F");
}

TEST(DocumentFormatTest, InvoiceNumbersQuantitiesAndDates) {
  // The id is zero-padded to five digits, and a wider id is printed in full.
  EXPECT_EQ(invoice_number(2025, 42), "FAC-2025-00042");
  EXPECT_EQ(invoice_number(2025, 99999), "FAC-2025-99999");
  EXPECT_EQ(invoice_number(2025, 123456), "FAC-2025-123456");  // longer ids are not cut

  // Quantities are held in thousandths and printed with a decimal comma, without trailing zeros:
  // 3000 gives "3", 2500 gives "2,5" and 125 gives "0,125".
  EXPECT_EQ(quantity(3000), "3");
  EXPECT_EQ(quantity(2500), "2,5");
  EXPECT_EQ(quantity(125), "0,125");

  // The T form with fraction and Z is accepted, and so are a space-separated form and a bare date,
  // read as midnight. Seconds are not shown. A leap day is valid, while month 13, hour 25, slashes
  // and plain words are refused.
  const auto at = parse_instant("2025-01-05T14:07:09.123Z");
  ASSERT_TRUE(at);
  EXPECT_EQ(day_month_year_time(*at), "05/01/2025 14:07");
  EXPECT_EQ(day_month_year(*at), "05/01/2025");
  EXPECT_EQ(day_month_year_time(*parse_instant("2024-12-31 23:59:00")), "31/12/2024 23:59");
  EXPECT_EQ(day_month_year_time(*parse_instant("2024-02-29")), "29/02/2024 00:00");
  for (std::string_view bad : {"", "hier", "2025-13-01", "2025-01-05T25:00", "2025/01/05"}) {
    EXPECT_FALSE(parse_instant(bad)) << bad;
  }
}

TEST(DocumentFormatTest, PaymentLabels) {
  const struct {
    std::string_view moyen, statut, label;
  } cases[] = {{"especes", "", "Espèces"},         {"ORANGE_MONEY", "", "Orange Money"},
               {"om", "", "Orange Money"},         {"mtn_momo", "", "Moov Money"},
               {"card", "", "Carte Bancaire"},     {"virement", "", "VIREMENT"},
               {"", "credit", "Crédit (À terme)"}, {"", "", "Espèces"}};
  for (const auto& c : cases) EXPECT_EQ(payment_label(c.moyen, c.statut), c.label) << c.moyen;
}

TEST(DocumentFormatTest, Colours) {
  // A colour is "#" followed by six or three hex digits, each channel scaled into 0..1. "#fff"
  // expands to full green, and a missing "#", five digits, non-hex digits or a colour name are
  // refused.
  const auto full = parse_colour("#6b3afd");
  ASSERT_TRUE(full);
  EXPECT_NEAR(full->r, 0x6b / 255.0, 1e-9);
  EXPECT_NEAR(full->b, 0xfd / 255.0, 1e-9);
  EXPECT_NEAR(parse_colour("#fff")->g, 1.0, 1e-9);
  for (std::string_view bad : {"", "6b3afd", "#6b3af", "#ggg", "rouge"}) {
    EXPECT_FALSE(parse_colour(bad)) << bad;
  }
}

// One TextEngine is kept for all the renders of a test.
class InvoicePdfTest : public ::testing::Test {
 protected:
  std::string render(const InvoiceData& d) { return render_invoice(text_, d); }
  TextEngine text_;
};

TEST_F(InvoicePdfTest, CashInvoiceIsOneA4PageWithItsNumberAmountsAndStatus) {
  const InvoiceData d = sample_invoice(3);  // 7 500 gross, 500 off, 7 000 net
  const std::string pdf = render(d);
  // rfind from position 0 only matches at the very start, so this checks that the output opens
  // with the PDF header.
  ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
  const std::string info = pdf_info(pdf);
  EXPECT_EQ(pdf_pages(info), 1) << info;
  EXPECT_NE(info.find("(A4)"), std::string::npos) << info;

  const std::string text = pdf_text(pdf);
  for (const std::string& expected :
       {std::string("Boutique Centre"),
        std::string("FACTURE COMMERCIALE ORIGINALE"),
        std::string("Tél : 33 800 00 00 | Zone UEMOA (FCFA)"),
        std::string("NIF : NIF-778899"),
        std::string("Numéro : FAC-2025-00042"),
        std::string("Date : 07/03/2025 09:15"),
        std::string("Statut : PAYÉ / SOLDÉ"),
        std::string("Fatou Ndiaye"),
        std::string("Moyen de paiement : Wave Mobile Money"),
        std::string("Montant reçu : ") + money(7000),
        std::string("Désignation de l'article"),
        std::string("Article numéro 3"),
        std::string("Sous-Total Brut :"),
        money(7500),
        std::string("Remise Commerciale (-) :"),
        "- " + money(500),
        std::string("Net Encaissé (Comptant)"),
        money(7000),
        std::string("Pour la Boutique (Cachet & Signature)"),
        std::string("DOCUMENT OFFICIEL TOBARO CLOUD • ÉDITÉ LE 07/03/2025")}) {
    // Each expected line goes through as_extracted before the search, and the whole extracted text
    // is printed when it is missing.
    EXPECT_NE(text.find(as_extracted(expected)), std::string::npos) << expected << "\n---\n"
                                                                    << text;
  }
  // A paid sample prints no balance-due line, and it prints no RCCM line either.
  EXPECT_EQ(text.find("RCCM"), std::string::npos);
  EXPECT_EQ(text.find("Reste à Payer"), std::string::npos);
}

// The remaining 3500 is the 4500 net less the 1000 advance. The status, the method and the closing
// total all switch to their credit wording.
TEST_F(InvoicePdfTest, CreditInvoiceShowsWhatIsStillOwed) {
  InvoiceData d = sample_invoice(2);  // 4 500 net
  d.moyen_paiement = "credit";
  d.statut = "credit";
  d.montant_recu = 1000;
  d.montant_avance = 1000;
  d.montant_restant = 3500;
  const std::string text = pdf_text(render(d));
  for (const std::string& expected : std::vector<std::string>{
           "Statut : EN CRÉDIT (SOLDE DÛ)", std::string("Crédit (À terme)"),
           "Avance Initiale Payée (-) :", "- " + money(1000), std::string("Total Déjà Réglé :"),
           std::string("Reste à Payer (Solde Dû)"), money(3500)}) {
    EXPECT_NE(text.find(as_extracted(expected)), std::string::npos) << expected << "\n---\n"
                                                                    << text;
  }
  EXPECT_EQ(text.find("PAYÉ / SOLDÉ"), std::string::npos);
  EXPECT_EQ(text.find("Net Encaissé"), std::string::npos);
}

// In each row the till typed more than it took. The "Montant reçu" line shows at most the advance
// and disappears when the advance is 0. The change line never appears, even when a change was
// typed or the method is cash while money is still owed.
TEST_F(InvoicePdfTest, CreditInvoicePrintsNoCashBeyondTheAdvance) {
  // Cash typed, then credit chosen: the received amount and its change were never handed over.
  const struct {
    std::string_view name, moyen, statut;
    std::int64_t recu, rendue, avance, restant;
    std::int64_t shown;  // the amount of the "Montant reçu" line, 0 for no such line
  } cases[] = {
      {"credit without advance", "credit", "credit", 10000, 5500, 0, 4500, 0},
      {"credit named by the status only", "", "credit", 10000, 0, 0, 4500, 0},
      {"more typed than the advance", "credit", "credit", 10000, 0, 1000, 3500, 1000},
      {"cash method but money still owed", "especes", "", 10000, 5500, 0, 4500, 0},
  };
  for (const auto& c : cases) {
    InvoiceData d = sample_invoice(2);  // 4 500 net
    d.moyen_paiement = std::string(c.moyen);
    d.statut = std::string(c.statut);
    d.montant_recu = c.recu;
    d.monnaie_rendue = c.rendue;
    d.montant_avance = c.avance;
    d.montant_restant = c.restant;
    const std::string text = pdf_text(render(d));
    if (c.shown == 0) {
      EXPECT_EQ(text.find("Montant reçu"), std::string::npos) << c.name << "\n---\n" << text;
    } else {
      const std::string line = "Montant reçu : " + money(c.shown);
      EXPECT_NE(text.find(as_extracted(line)), std::string::npos) << c.name << "\n---\n" << text;
    }
    EXPECT_EQ(text.find("Monnaie rendue"), std::string::npos) << c.name;
  }

  // A cash sale still prints what was handed over and the change.
  InvoiceData cash = sample_invoice(2);
  cash.montant_recu = 5000;
  cash.monnaie_rendue = 500;
  const std::string text = pdf_text(render(cash));
  EXPECT_NE(text.find(as_extracted("Montant reçu : " + money(5000))), std::string::npos) << text;
  EXPECT_NE(text.find(as_extracted("Monnaie rendue : " + money(500))), std::string::npos) << text;
}

// Forty lines overflow one page. The extractor ends each page with a form feed, so form feeds and
// pages must agree in number.
TEST_F(InvoicePdfTest, FortyLinesContinueOnFurtherPagesUnderTheirHeader) {
  const std::string pdf = render(sample_invoice(40));
  const std::string info = pdf_info(pdf);
  const int pages = pdf_pages(info);
  EXPECT_GE(pages, 2);

  const std::string text = pdf_text(pdf);
  EXPECT_EQ(count(text, "\f"), static_cast<std::size_t>(pages));
  // The table header opens the table on every page that holds rows.
  const auto rows_end = text.find("Sous-Total Brut :");
  EXPECT_GE(count(text.substr(0, rows_end), "Désignation de l'article"), 2u);
  for (int i = 1; i <= 40; ++i) {
    // The trailing newline keeps "Article numéro 1" from matching inside "Article numéro 10", so
    // each of the forty lines must appear exactly once.
    EXPECT_EQ(count(text, "Article numéro " + std::to_string(i) + "\n"), 1u) << i;
  }
  EXPECT_NE(text.find("FAC-2025-00042 (suite)"), std::string::npos);
}

// Apart from its id, date, one line and total, the invoice keeps the default values of
// InvoiceData, so each shop and customer field shows its fallback. Invalid UTF-8 bytes in a
// product name do not stop the rest of the name from being drawn. The year in the number comes
// from the invoice date.
TEST_F(InvoicePdfTest, EmptyShopAndCustomerFieldsFallBackAndOddTextIsDrawn) {
  InvoiceData d;
  d.vente_id = 7;
  d.date_facture = "2024-11-02T08:00:00Z";
  d.couleur_principale = "violet";  // not a colour: the default one is used
  d.lignes.push_back({.nom_produit = std::string("Pagne \xff\xfe wax « œuvre »"),
                      .quantite = 2500,
                      .prix_unitaire = 2000,
                      .montant = 5000,
                      .prix_base = 2000});
  d.montant_total = 5000;
  const std::string text = pdf_text(render(d));
  for (std::string_view expected :
       {"Ma Boutique", "Tél : ----- | Zone UEMOA (FCFA)", "Numéro : FAC-2024-00007",
        "CLIENT DE PASSAGE", "Contact : Non spécifié", "Moyen de paiement : Espèces", "2,5",
        "wax « œuvre »"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n---\n" << text;
  }
  // An empty address prints no address line at all.
  EXPECT_EQ(text.find("Adresse :"), std::string::npos);
}

}  // namespace
}  // namespace tobaro::documents
