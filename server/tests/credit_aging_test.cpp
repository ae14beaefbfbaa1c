// The aged balance on a fixed day: buckets on their boundaries, the shop's own day, grouping by
// customer, and the reminder a debtor gets.
#include <gtest/gtest.h>

#include "modules/credits/service.hpp"

namespace tobaro::credits {
namespace {

// Fills an OpenDebt with the fields the aging reads. Phone and due date have defaults, so most
// cases give only the sale, amount, customer and name.
OpenDebt debt(std::int64_t id, std::string date_vente, std::int64_t restant,
              std::optional<std::int64_t> client, std::string nom, std::string telephone = "",
              std::optional<std::string> echeance = std::nullopt) {
  OpenDebt d;
  d.vente_id = id;
  d.date_vente = std::move(date_vente);
  d.montant_restant = restant;
  d.client_id = client;
  d.nom = std::move(nom);
  d.telephone = std::move(telephone);
  d.date_echeance = std::move(echeance);
  return d;
}

TEST(CreditAgingTest, BucketsOnTheirBoundaries) {
  ShopBlock shop;
  shop.nom = "Boutique Centre";
  // Today is 2025-06-30; sale days 29, 30, 60 and 61 days before.
  struct Case {
    std::string day;
    std::int64_t age;
    int bucket;  // 0 current, 1 30-60, 2 over 60
  };
  // Ages 0 and 29 stay current, 30 opens the middle bucket and 60 still belongs to it, and 61 is
  // the first age over 60.
  const Case cases[] = {{"2025-06-01", 29, 0},
                        {"2025-05-31", 30, 1},
                        {"2025-05-01", 60, 1},
                        {"2025-04-30", 61, 2},
                        {"2025-06-30", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    // Sale times sit at midday UTC, so the shop's default zone cannot move them to another day.
    const AgingBalance a =
        age_debts({debt(1, c.day + "T12:00:00.000Z", 1000, 7, "Awa")}, "2025-06-30", shop);
    ASSERT_EQ(a.debtors.size(), 1u);
    EXPECT_EQ(a.debtors[0].max_days, c.age);
    EXPECT_EQ(a.debtors[0].factures[0].days, c.age);
    EXPECT_EQ(a.total_current, c.bucket == 0 ? 1000 : 0);
    EXPECT_EQ(a.total_30_60, c.bucket == 1 ? 1000 : 0);
    EXPECT_EQ(a.total_over_60, c.bucket == 2 ? 1000 : 0);
    EXPECT_EQ(a.total_receivables, 1000);
  }
}

// The sale instant is converted to the shop's zone before its day is taken. In a default shop the
// same instant counts from the earlier day, so it is one day older and lands in the 30 to 60
// bucket.
TEST(CreditAgingTest, AgesCountFromTheShopsOwnDay) {
  ShopBlock lagos;
  lagos.time_zone = "Africa/Lagos";
  // 23:30 UTC on 31 May is already 1 June in Lagos: 29 days on 30 June, still current.
  const AgingBalance a =
      age_debts({debt(1, "2025-05-31T23:30:00.000Z", 500, 1, "Awa")}, "2025-06-30", lagos);
  EXPECT_EQ(a.debtors[0].max_days, 29);
  EXPECT_EQ(a.total_current, 500);
  // The invoice shows the local day, not the UTC one.
  EXPECT_EQ(a.debtors[0].factures[0].date_vente, "2025-06-01");
  ShopBlock utc;
  EXPECT_EQ(age_debts({debt(1, "2025-05-31T23:30:00.000Z", 500, 1, "Awa")}, "2025-06-30", utc)
                .total_30_60,
            500);
}

// Debts with a customer id group by that id. Without one they group by phone digits, so separators
// do not matter, and without a phone they group by name, ignoring case.
TEST(CreditAgingTest, DebtsGroupByCustomerThenPhoneThenName) {
  ShopBlock shop;
  shop.indicatif_pays = "225";
  const AgingBalance a = age_debts(
      {debt(1, "2025-06-01T10:00:00Z", 100, 4, "Awa", "07 08 09 10", "2025-07-01"),
       debt(2, "2025-03-01T10:00:00Z", 200, 4, "Awa", "07 08 09 10", "2025-03-31"),
       debt(3, "2025-06-01T10:00:00Z", 50, std::nullopt, "Client comptoir", "01-02-03-04"),
       debt(4, "2025-06-02T10:00:00Z", 60, std::nullopt, "Autre nom", "01 02 03 04"),
       debt(5, "2025-06-02T10:00:00Z", 70, std::nullopt, "Sans Numéro"),
       debt(6, "2025-06-03T10:00:00Z", 80, std::nullopt, "sans numéro")},
      "2025-06-30", shop);
  ASSERT_EQ(a.debtors.size(), 3u);
  EXPECT_EQ(a.debtors[0].nom, "Awa");
  EXPECT_EQ(a.debtors[0].total_dette, 300);
  // Once separators are removed, the local number gets the shop's country code in front.
  EXPECT_EQ(a.debtors[0].clean_tel, "22507080910");
  // Overdue days count from the group's oldest due date, not from the sale day.
  EXPECT_EQ(a.debtors[0].max_days_overdue, 91);  // due 31 March
  EXPECT_EQ(a.debtors[1].total_dette, 150);      // "Sans Numéro" and "sans numéro"
  EXPECT_EQ(a.debtors[1].clean_tel, std::nullopt);
  // With no usable phone, no reminder message is built.
  EXPECT_FALSE(a.debtors[1].whatsapp_message);
  EXPECT_EQ(a.debtors[2].total_dette, 110);  // one phone typed two ways
  EXPECT_EQ(a.total_receivables, 560);
}

TEST(CreditAgingTest, TheReminderListsTheOpenInvoices) {
  Debtor d;
  d.nom = "Awa";
  d.total_dette = 12500;
  d.factures.push_back(AgedInvoice{.id = 42,
                                   .date_vente = "2025-03-05",
                                   .date_echeance = "2025-04-04",
                                   .days = 40,
                                   .montant_restant = 12500});
  // Amounts use a narrow no-break space as the thousands separator, and dates are written day,
  // month, year.
  EXPECT_EQ(reminder_message(d, ""),
            "Bonjour M/Mme Awa,\n\nSauf erreur de notre part, votre compte client présente un "
            "solde débiteur total en cours de *12\u202F500 FCFA* auprès de *Notre Boutique*.\n\n"
            "*Détail des factures :*\n📋 Facture #FAC-42 du 05/03/2025 (Échéance : 04/04/2025) : "
            "12\u202F500 FCFA\n\nMerci de bien vouloir passer régulariser ce montant à votre "
            "convenance.\n\nCordialement,\n*Notre Boutique*");
  // Spaces, ampersands and newlines are percent-encoded in the text parameter.
  EXPECT_EQ(whatsapp_link("22370000001", "a b&c\n"), "https://wa.me/22370000001?text=a%20b%26c%0A");
  EXPECT_EQ(clean_tel("70 00 00 01", "223"), "22370000001");
  // A number starting with + keeps its own code instead of getting the default one, and a number
  // with no digits yields nothing.
  EXPECT_EQ(clean_tel("+225 07 08 09 10 11", "223"), "2250708091011");
  EXPECT_EQ(clean_tel("---", "223"), std::nullopt);
}

}  // namespace
}  // namespace tobaro::credits
