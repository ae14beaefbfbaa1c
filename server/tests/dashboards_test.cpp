// The home screens' figures against the real service, on a scripted week of a shop one hour
// east of Greenwich: sales by day, month and year equal the hand-computed figures, a return
// counted, a cancellation and a proforma left out, sales near midnight on the shop's own day;
// the summary and the recent lines; the periods' paths and who may read them.
#include <gtest/gtest.h>

#include "support/catalogue_calls.hpp"
#include "support/sale_records.hpp"

namespace tobaro::testing {
namespace {

class DashboardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = service_.create_first_owner();
    admin_ = Caller{service_.login(owner_.email, owner_.password), owner_.boutique_id};
    riz_ = create_product(service_, admin_, "Riz", "100", "1500", "1000");
    tissu_ = create_product(service_, admin_, "Tissu", "2.5", "3000", "2000");
  }

  // A sale of `quantite` rice made now, then moved to `instant` (UTC) as if made then.
  std::int64_t sale_at(const std::string& instant, int quantite,
                       const json& extra = json::object()) {
    json body = cash_sale(json::array({cart_line({{"id", riz_}}, 1500, quantite)}), 1500 * quantite,
                          utc_now("%Y-%m-%d"));
    body.update(extra);
    const auto done = service_.post("/api/ventes", body, admin_);
    EXPECT_EQ(done.status, 201) << done.raw;
    const std::int64_t id = done.body.value("venteID", std::int64_t{0});
    moves_.emplace_back(id, instant);
    return id;
  }

  void move_sales() {
    for (const auto& [id, instant] : moves_) {
      if (instant.empty()) continue;
      service_.sql("UPDATE ventes SET date_vente = '" + instant +
                   "' WHERE id = " + std::to_string(id));
    }
  }

  json period(const std::string& path) {
    const auto answer = service_.get(path, admin_);
    EXPECT_EQ(answer.status, 200) << path << answer.raw;
    return answer.body;
  }

  TestService service_;
  Owner owner_;
  Caller admin_;
  std::int64_t riz_ = 0, tissu_ = 0;
  std::vector<std::pair<std::int64_t, std::string>> moves_;
};

TEST_F(DashboardsTest, AScriptedWeekGivesTheHandComputedFigures) {
  service_.sql("UPDATE boutiques SET time_zone = 'Africa/Lagos'");  // UTC+1 all year
  sale_at("2025-02-28T23:30:00.000Z", 1);  // 1 Mar 00:30 there: March, not February
  sale_at("2025-03-09T23:30:00.000Z", 1);  // 10 Mar 00:30: the day's first point
  sale_at("2025-03-10T07:30:00.000Z", 2);  // 10 Mar 08:30
  sale_at("2025-03-10T22:30:00.000Z", 1);  // 10 Mar 23:30: the day's last point
  sale_at("2025-03-10T23:30:00.000Z", 1);  // 11 Mar 00:30
  sale_at("2025-03-11T10:00:00.000Z", 4,   // 11 Mar 11:00, on credit: counts in full
          {{"client_nom", "Awa"},
           {"client_numero", "70000001"},
           {"type_paiement", "credit"},
           {"moyen_paiement", "credit"},
           {"montant_recu", 0},
           {"montant_avance", 0}});
  const std::int64_t returned = sale_at("2025-03-12T12:00:00.000Z", 3);  // 4 500, one returned
  const std::int64_t cancelled = sale_at("2025-03-13T09:00:00.000Z", 2);
  json quote =
      cash_sale(json::array({cart_line({{"id", riz_}}, 1500, 5)}), 7500, utc_now("%Y-%m-%d"));
  quote.update({{"is_proforma", true}, {"client_nom", "Moussa"}});
  quote.erase("type_paiement");
  quote.erase("moyen_paiement");
  const auto proforma = service_.post("/api/ventes", quote, admin_);
  ASSERT_EQ(proforma.status, 201) << proforma.raw;
  moves_.emplace_back(proforma.body["venteID"].get<std::int64_t>(), "2025-03-13T10:00:00.000Z");
  sale_at("", 1);  // today's sale stays today

  const auto corrected = service_.post("/api/retourvente",
                                       json{{"vente_id", returned},
                                            {"produits", json::array({{{"produit", {{"id", riz_}}},
                                                                       {"quantite", 2},
                                                                       {"prix_unitaire", 1500},
                                                                       {"remise", 0}}})},
                                            {"montant_total", 3000},
                                            {"remise", 0},
                                            {"date", utc_now("%Y-%m-%dT%H:%M:%S.000Z")}},
                                       admin_);
  ASSERT_EQ(corrected.status, 200) << corrected.raw;
  ASSERT_EQ(
      service_.post("/api/annulevente/" + std::to_string(cancelled), json::object(), admin_).status,
      200);
  move_sales();

  const json day10 = period("/api/ventesparjour/2025/3/10");
  ASSERT_EQ(day10.size(), 1u) << day10.dump();
  EXPECT_EQ(day10[0]["nombre"], 3);
  EXPECT_EQ(day10[0]["total"], 6000);
  EXPECT_EQ(day10[0]["chart_labels"],
            json({"08:00", "10:00", "12:00", "14:00", "16:00", "18:00", "20:00"}));
  EXPECT_EQ(day10[0]["chart_montant"], json({4500, 0, 0, 0, 0, 0, 1500}));
  EXPECT_EQ(day10[0]["chart_nombre"], json({2, 0, 0, 0, 0, 0, 1}));

  const json day11 = period("/api/ventesparjour/2025/3/11");
  ASSERT_EQ(day11.size(), 1u);
  EXPECT_EQ(day11[0]["nombre"], 2);
  EXPECT_EQ(day11[0]["total"], 7500);
  EXPECT_EQ(day11[0]["chart_montant"], json({1500, 6000, 0, 0, 0, 0, 0}));

  EXPECT_EQ(period("/api/ventesparjour/2025/3/12")[0]["total"], 3000);
  // Only a cancelled sale and a proforma that day: no sale.
  EXPECT_EQ(period("/api/ventesparjour/2025/3/13"), json::array());
  EXPECT_EQ(period("/api/ventesparjour/2025/2/28"), json::array());

  const json march = period("/api/ventesparmois/2025/3");
  ASSERT_EQ(march.size(), 1u);
  EXPECT_EQ(march[0]["nombre"], 7);
  EXPECT_EQ(march[0]["total"], 18000);
  ASSERT_EQ(march[0]["chart_labels"].size(), 31u);
  EXPECT_EQ(march[0]["chart_labels"][30], "J31");
  std::vector<std::int64_t> montants(31, 0);
  montants[0] = 1500;
  montants[9] = 6000;
  montants[10] = 7500;
  montants[11] = 3000;
  EXPECT_EQ(march[0]["chart_montant"], json(montants));
  EXPECT_EQ(period("/api/ventesparmois/2025/2"), json::array());
  EXPECT_EQ(period("/api/ventesparmois/2024/2").size(), 0u);

  const json year = period("/api/ventesparannee/2025");
  ASSERT_EQ(year.size(), 1u);
  EXPECT_EQ(year[0]["nombre"], 7);
  EXPECT_EQ(year[0]["total"], 18000);
  EXPECT_EQ(year[0]["chart_labels"], json({"Jan", "Fév", "Mar", "Avr", "Mai", "Juin", "Juil",
                                           "Août", "Sep", "Oct", "Nov", "Déc"}));
  EXPECT_EQ(year[0]["chart_montant"], json({0, 0, 18000, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(year[0]["chart_nombre"], json({0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  // Rice sold: 1+1+2+1+1+4+2 (after the return)+1 today = 13 of 100, the cancelled sale
  // given back and the proforma never taken: 87 × 1 500 + 2.5 m of cloth × 3 000.
  const auto summary = service_.get("/api/summary", admin_);
  ASSERT_EQ(summary.status, 200) << summary.raw;
  EXPECT_EQ(summary.body["produit_count"], 2);
  EXPECT_EQ(summary.body["categorie_count"], 1);
  EXPECT_EQ(summary.body["total_stock"], 87 * 1500 + 7500);
  EXPECT_EQ(summary.body["ventes_jour"], 1500);
  EXPECT_EQ(summary.body["annee_active"], std::stoi(utc_now("%Y")));

  const auto recent = service_.get("/api/recentvente", admin_);
  ASSERT_EQ(recent.status, 200) << recent.raw;
  ASSERT_EQ(recent.body.size(), 8u);  // the cancelled sale and the proforma left out
  EXPECT_EQ(recent.body[0]["produit"]["nom"], "Riz");
  EXPECT_EQ(recent.body[0]["produit"]["categorie"]["nom"], "Général");
  EXPECT_EQ(recent.body[0]["quantite"], 1);
  EXPECT_EQ(recent.body[0]["prix_unitaire"], 1500);
  EXPECT_EQ(recent.body[7]["quantite"], 1);  // the oldest: 28 Feb in UTC
}

TEST_F(DashboardsTest, PeriodPathsAreCheckedAndTheSellerSeesNoTurnover) {
  for (const char* path :
       {"/api/ventesparjour/2025/03/10", "/api/ventesparjour/2025/2/29",
        "/api/ventesparjour/2024/2/30", "/api/ventesparmois/2025/13", "/api/ventesparmois/2025/0",
        "/api/ventesparannee/1999", "/api/ventesparannee/20x5", "/api/ventesparannee/99999"}) {
    EXPECT_EQ(service_.get(path, admin_).status, 404) << path;
  }
  EXPECT_EQ(service_.get("/api/ventesparjour/2024/2/29", admin_).status, 200);

  service_.create_user("vendeur@exemple.com", "vendeur", owner_.boutique_id);
  const Caller vendeur{service_.login("vendeur@exemple.com", "secret-123"), owner_.boutique_id};
  EXPECT_EQ(service_.get("/api/ventesparjour/2025/3/10", vendeur).status, 403);
  EXPECT_EQ(service_.get("/api/summary", vendeur).status, 200);
  EXPECT_EQ(service_.get("/api/recentvente", vendeur).status, 200);
  service_.create_user("compta@exemple.com", "comptable", owner_.boutique_id);
  const Caller comptable{service_.login("compta@exemple.com", "secret-123"), owner_.boutique_id};
  EXPECT_EQ(service_.get("/api/ventesparannee/2025", comptable).status, 200);
}

}  // namespace
}  // namespace tobaro::testing
