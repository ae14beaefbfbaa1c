// Natures and fiscal years through the API: validation, protection of built-in natures,
// refusals with their French texts.
#include <gtest/gtest.h>

#include "support/test_service.hpp"

namespace tobaro::testing {
namespace {

// Fixture for the tests below. gtest builds a new one for every test, so each test starts from a
// service holding only the first owner and the seeded natures. caller_ pairs that owner's session
// token with its boutique id, and call() sends every request as that owner.
class ReferenceDataTest : public ::testing::Test {
 protected:
  // The owner must exist before login can use its email and password, so these two steps keep this
  // order.
  void SetUp() override {
    owner_ = service_.create_first_owner();
    caller_ = Caller{service_.login(owner_.email, owner_.password), owner_.boutique_id};
  }

  // Thin wrapper over service_.request that always sends as caller_. The body stays empty when
  // omitted, as for the GET and DELETE requests below.
  ApiResponse call(const std::string& method, const std::string& target,
                   const std::optional<json>& body = std::nullopt) {
    return service_.request(method, target, caller_, body);
  }

  TestService service_;
  Owner owner_;
  Caller caller_;
};

TEST_F(ReferenceDataTest, ANewNatureGetsASlugUnitsAndALabel) {
  // The create request also carries id, is_builtin and slug. The expectations below show that the
  // server ignores all three and sets them itself.
  const auto created =
      call("POST", "/api/natures",
           json{{"name", "  Pharmacie Générale "},
                {"description", "Produits de santé"},
                {"is_active", true},
                {"config", {{"units", {" boîte", "flacon ", "plaquette"}}, {"ordonnance", true}}},
                {"id", 77},
                {"is_builtin", true},
                {"slug", "pirate"}});
  ASSERT_EQ(created.status, 201) << created.raw;
  EXPECT_EQ(created.message(), "Nature créée avec succès");
  const json nature = created.body["nature"];
  // The id of 77 sent in the body is not used; the stored nature gets its own id.
  EXPECT_NE(nature["id"], 77);
  EXPECT_EQ(nature["name"], "Pharmacie Générale");
  // The slug comes from the trimmed name with accents folded and the space turned into a hyphen:
  // "Pharmacie Générale" gives "pharmacie-generale". is_builtin stays false whatever was sent.
  EXPECT_EQ(nature["slug"], "pharmacie-generale");
  EXPECT_FALSE(nature["is_builtin"].get<bool>());
  // Each unit is trimmed and a key the checks do not know, ordonnance, is kept. unit_label is
  // added from the first unit: "boîte" gets a capital and an s, giving "Boîtes".
  EXPECT_EQ(nature["config"], json({{"units", {"boîte", "flacon", "plaquette"}},
                                    {"ordonnance", true},
                                    {"unit_label", "Boîtes"}}));

  // "Pharmacie générale" differs only by the case of one letter, so it yields the same base slug.
  // That slug is taken, so the server appends -2 rather than refusing the name.
  const auto twin = call("POST", "/api/natures",
                         json{{"name", "Pharmacie générale"}, {"config", {{"units", {"unité"}}}}});
  EXPECT_EQ(twin.body["nature"]["slug"], "pharmacie-generale-2");
  // No nature named Carburant was created in this test, so the base slug "carburant" already
  // belongs to the seeded data. The new nature gets the -2 suffix too.
  const auto builtin_name =
      call("POST", "/api/natures", json{{"name", "Carburant"}, {"config", {{"units", {"L"}}}}});
  EXPECT_EQ(builtin_name.body["nature"]["slug"], "carburant-2");
}

// Every case holds exactly one faulty field. The error map must be keyed by that field's path,
// with nested keys written as "config.units".
TEST_F(ReferenceDataTest, NatureBodiesAreCheckedFieldByField) {
  const json valid{{"name", "Épicerie"}, {"config", {{"units", {"unité"}}}}};
  struct Case {
    json body;
    std::string field;
  };
  // The cases cover a name that is missing, empty, not a string or 101 characters long, and a
  // config that is missing or not an object. They also cover units that are missing, empty, partly
  // blank or not strings, and an is_active that is not a boolean.
  const Case cases[] = {
      {json{{"config", {{"units", {"unité"}}}}}, "name"},
      {json{{"name", ""}, {"config", {{"units", {"unité"}}}}}, "name"},
      {json{{"name", 12}, {"config", {{"units", {"unité"}}}}}, "name"},
      {json{{"name", std::string(101, 'x')}, {"config", {{"units", {"unité"}}}}}, "name"},
      {json{{"name", "Épicerie"}}, "config"},
      {json{{"name", "Épicerie"}, {"config", "unité"}}, "config"},
      {json{{"name", "Épicerie"}, {"config", json::object()}}, "config.units"},
      {json{{"name", "Épicerie"}, {"config", {{"units", json::array()}}}}, "config.units"},
      {json{{"name", "Épicerie"}, {"config", {{"units", {"unité", " "}}}}}, "config.units"},
      {json{{"name", "Épicerie"}, {"config", {{"units", {1, 2}}}}}, "config.units"},
      {json{{"name", "Épicerie"}, {"is_active", "oui"}, {"config", {{"units", {"u"}}}}},
       "is_active"},
  };
  for (const auto& c : cases) {
    const auto response = call("POST", "/api/natures", c.body);
    // SCOPED_TRACE adds the dumped body to any failure reported after it in this iteration, so a
    // failing case can be told from the others.
    SCOPED_TRACE(c.body.dump());
    EXPECT_EQ(response.status, 422) << response.raw;
    EXPECT_TRUE(response.body["errors"].contains(c.field)) << response.raw;
  }
  // The valid body still goes through after all the refusals, so each refusal was due to its
  // faulty field.
  EXPECT_EQ(call("POST", "/api/natures", valid).status, 201);
  // Nine rows: the eight built-in natures counted in a later test, plus the one created just
  // above. So none of the refused bodies was stored.
  EXPECT_EQ(service_.sql_number("SELECT COUNT(*) FROM natures"), 9);
  // Not JSON, or not an object: 400, never a 500.
  for (const std::string raw : {"{\"name\":", "[]", "\"texte\"", "null"}) {
    // A raw HttpClient is used because call() can only send a json value. Here the bytes go out
    // unchanged, including truncated JSON.
    HttpClient client(service_.port());
    const auto answer = client.request(
        "POST", "/api/natures",
        {{"Authorization", "Bearer " + caller_.token}, {"Content-Type", "application/json"}}, raw);
    EXPECT_EQ(answer.status, 400) << raw << " → " << answer.body;
  }
}

TEST_F(ReferenceDataTest, AnUpdateKeepsTheSlugAndTheOtherConfigKeys) {
  // The created nature has an extra config key, couleur, that the update below does not send.
  const auto created =
      call("POST", "/api/natures",
           json{{"name", "Pressing"}, {"config", {{"units", {"pièce"}}, {"couleur", "bleu"}}}});
  const std::string target =
      "/api/natures/" + std::to_string(created.body["nature"]["id"].get<std::int64_t>());
  const auto updated = call("PUT", target,
                            json{{"name", "Pressing & Teinturerie"},
                                 {"description", "Nettoyage"},
                                 {"is_active", false},
                                 {"config", {{"units", {"kg", "pièce"}}}}});
  ASSERT_EQ(updated.status, 200) << updated.raw;
  EXPECT_EQ(updated.message(), "Nature modifiée avec succès");
  const json nature = updated.body["nature"];
  // The slug still comes from the creation name, though the name has changed.
  EXPECT_EQ(nature["slug"], "pressing");
  EXPECT_EQ(nature["name"], "Pressing & Teinturerie");
  EXPECT_FALSE(nature["is_active"].get<bool>());
  // The label was never chosen by hand: it follows the new first unit.
  EXPECT_EQ(nature["config"],
            json({{"units", {"kg", "pièce"}}, {"couleur", "bleu"}, {"unit_label", "Kgs"}}));
  // A slug different from the stored one is refused with 422. The next request repeats the stored
  // slug and gets 200, so only a change is refused.
  const auto renamed = call("PUT", target, json{{"slug", "nettoyage"}});
  EXPECT_EQ(renamed.status, 422);
  EXPECT_EQ(renamed.body["errors"]["slug"][0], "Le slug d'une nature ne peut pas être modifié.");
  EXPECT_EQ(call("PUT", target, json{{"slug", "pressing"}, {"name", "Pressing"}}).status, 200);
  // An unknown numeric id and a non-numeric id both answer 404.
  EXPECT_EQ(call("PUT", "/api/natures/9999", json{{"name", "X"}}).status, 404);
  EXPECT_EQ(call("PUT", "/api/natures/abc", json{{"name", "X"}}).status, 404);
}

TEST_F(ReferenceDataTest, BuiltInNaturesKeepTheirSlugAndCannotBeDeleted) {
  // Ids 1 to 8 are the built-in natures. Id 2 has slug vetement and unit label Mètres; id 3 has
  // unit label Litres.
  const auto vetement = call("GET", "/api/natures/2");
  ASSERT_EQ(vetement.body["slug"], "vetement");
  EXPECT_EQ(vetement.body["config"]["unit_label"], "Mètres");
  EXPECT_EQ(call("GET", "/api/natures/3").body["config"]["unit_label"], "Litres");

  // Deleting any built-in nature is refused with 422 and one French text. The count after the loop
  // shows all eight rows remain.
  for (int id = 1; id <= 8; ++id) {
    const auto refused = call("DELETE", "/api/natures/" + std::to_string(id));
    EXPECT_EQ(refused.status, 422) << id;
    EXPECT_EQ(refused.body.value("error", ""),
              "Les natures prédéfinies ne peuvent pas être supprimées.");
  }
  EXPECT_EQ(service_.sql_number("SELECT COUNT(*) FROM natures WHERE is_builtin = 1"), 8);
}

// Built-in natures are shared by every account: no account's administrator may rename them,
// switch them off or change their units for everybody else. Its own natures stay editable.
TEST_F(ReferenceDataTest, BuiltInNaturesAreReadOnlyToEveryAccount) {
  // Three callers with different reach. The first is the first owner. The second is a second owner
  // whose Caller carries no boutique id. The third is a user of the first owner's boutique,
  // created with "admin1".
  service_.create_owner("autre@exemple.com", "motdepasse-2");
  service_.create_user("admin1@exemple.com", "admin1", owner_.boutique_id);
  const std::vector<Caller> callers{
      caller_,
      Caller{service_.login("autre@exemple.com", "motdepasse-2"), std::nullopt},
      Caller{service_.login("admin1@exemple.com", "secret-123"), owner_.boutique_id},
  };
  // Raw text of the list, taken before any PUT. The comparison after the loops proves, byte for
  // byte, that none of the refused updates changed anything visible.
  const std::string before = service_.request("GET", "/api/natures", caller_).raw;
  const std::string text =
      "Les natures prédéfinies sont communes à tous les comptes et ne peuvent pas être "
      "modifiées. Créez une nature propre à votre compte.";
  // One body per kind of change. The last sends slug "vetement", which is id 2's own slug and a
  // change for the other ids, yet every pair expects the same 403. So the built-in refusal comes
  // ahead of the slug check that answers 422 for the account's own natures.
  const std::vector<json> bodies{
      json{{"name", "Mode & Pagnes"}},
      json{{"is_active", false}},
      json{{"config", {{"units", {"yard"}}}}},
      json{{"config", {{"unit_label", "Yards"}}}},
      json{{"slug", "vetement"}, {"description", "Tissus"}},
  };
  // 3 callers × 5 bodies × 8 ids = 120 requests, each expected to answer 403 with the same
  // message.
  for (std::size_t who = 0; who < callers.size(); ++who) {
    for (const json& body : bodies) {
      for (int id = 1; id <= 8; ++id) {
        SCOPED_TRACE(std::to_string(who) + " " + std::to_string(id) + " " + body.dump());
        const auto refused =
            service_.request("PUT", "/api/natures/" + std::to_string(id), callers[who], body);
        EXPECT_EQ(refused.status, 403) << refused.raw;
        EXPECT_EQ(refused.message(), text);
      }
    }
  }
  EXPECT_EQ(service_.request("GET", "/api/natures", caller_).raw, before);

  // The account's own nature: created and edited as before.
  const auto own =
      call("POST", "/api/natures", json{{"name", "Mercerie"}, {"config", {{"units", {"bobine"}}}}});
  ASSERT_EQ(own.status, 201) << own.raw;
  // On its own nature the account may set unit_label by hand in config.
  const auto edited =
      call("PUT", "/api/natures/" + std::to_string(own.body["nature"]["id"].get<std::int64_t>()),
           json{{"name", "Mercerie fine"}, {"config", {{"unit_label", "Bobines"}}}});
  EXPECT_EQ(edited.status, 200) << edited.raw;
  EXPECT_EQ(edited.body["nature"]["name"], "Mercerie fine");
  // A name made of spaces is trimmed to empty and refused as missing, with 422 and an error under
  // "name".
  const auto blank =
      call("PUT", "/api/natures/" + std::to_string(own.body["nature"]["id"].get<std::int64_t>()),
           json{{"name", "   "}});
  EXPECT_EQ(blank.status, 422) << blank.raw;
  EXPECT_EQ(blank.body["errors"]["name"][0], "Le nom est obligatoire.");
}

TEST_F(ReferenceDataTest, ANatureInUseCannotBeDeletedAndAnUnusedOneCan) {
  // Two fresh natures; only the first gets a shop below.
  const auto used = call("POST", "/api/natures",
                         json{{"name", "Cordonnerie"}, {"config", {{"units", {"paire"}}}}});
  const auto unused =
      call("POST", "/api/natures", json{{"name", "Serrurerie"}, {"config", {{"units", {"clé"}}}}});
  // The shop is created with the first nature's slug, which puts that nature in use.
  service_.create_shop(owner_.email, "Atelier Cordonnier", "cordonnerie");
  const std::string used_target =
      "/api/natures/" + std::to_string(used.body["nature"]["id"].get<std::int64_t>());
  const auto refused = call("DELETE", used_target);
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(refused.body.value("error", ""),
            "Cette nature est utilisée par au moins une boutique et ne peut pas être "
            "supprimée.");
  // The refused delete left the nature readable.
  EXPECT_EQ(call("GET", used_target).status, 200);

  const std::string unused_target =
      "/api/natures/" + std::to_string(unused.body["nature"]["id"].get<std::int64_t>());
  const auto deleted = call("DELETE", unused_target);
  EXPECT_EQ(deleted.status, 200);
  EXPECT_EQ(deleted.message(), "Nature supprimée");
  // After a delete the id is gone for both GET and a second DELETE. Deleting twice answers 404,
  // not 200.
  EXPECT_EQ(call("GET", unused_target).status, 404);
  EXPECT_EQ(call("DELETE", unused_target).status, 404);
}

TEST_F(ReferenceDataTest, FiscalYearsAreAddedOnceClosedReopenedAndDeletedWhenEmpty) {
  // anneeVente lists the boutique's fiscal years as a bare array, hence body.size().
  const auto initial = call("GET", "/api/anneeVente");
  ASSERT_EQ(initial.status, 200);
  ASSERT_EQ(initial.body.size(), 1u);  // the current year, opened with the shop
  EXPECT_TRUE(initial.body[0]["is_active"].get<bool>());

  const auto added = call("POST", "/api/anneeVente", json{{"annee", 2031}, {"is_active", true}});
  ASSERT_EQ(added.status, 201) << added.raw;
  EXPECT_EQ(added.message(), "Année ajoutée avec succès");
  // Id of the added year, used by the toggle and delete steps below.
  const std::int64_t id = added.body["annee_vente"]["id"];
  const auto twice = call("POST", "/api/anneeVente", json{{"annee", 2031}});
  EXPECT_EQ(twice.status, 422);
  EXPECT_EQ(twice.message(), "Cet exercice existe déjà.");
  // 1999 and 2101 lie outside the accepted range. A numeric string and a fraction are not
  // integers. A missing or null annee counts as absent. Each gets 422 keyed by "annee".
  for (const json& bad : {json{{"annee", 1999}}, json{{"annee", 2101}}, json{{"annee", "2032"}},
                          json{{"annee", 2032.5}}, json::object(), json{{"annee", nullptr}}}) {
    const auto refused = call("POST", "/api/anneeVente", bad);
    EXPECT_EQ(refused.status, 422) << bad.dump();
    EXPECT_TRUE(refused.body["errors"].contains("annee")) << refused.raw;
  }

  const std::string target = "/api/anneeVente/" + std::to_string(id);
  // Each toggle flips is_active: the year added as active is closed by the first call and reopened
  // by the second.
  const auto closed = call("PATCH", target + "/toggle-status", json::object());
  EXPECT_EQ(closed.status, 200);
  EXPECT_EQ(closed.message(), "Statut mis à jour");
  EXPECT_FALSE(closed.body["annee_vente"]["is_active"].get<bool>());
  EXPECT_TRUE(call("PATCH", target + "/toggle-status", json::object())
                  .body["annee_vente"]["is_active"]
                  .get<bool>());
  EXPECT_EQ(call("PATCH", "/api/anneeVente/9999/toggle-status", json::object()).status, 404);

  // A year with an entry in the books stays.
  service_.sql(
      "INSERT INTO ecritures (boutique_id, journal_id, numero_piece, libelle, date_ecriture) "
      "VALUES (" +
      std::to_string(owner_.boutique_id) +
      ", (SELECT id FROM journaux WHERE code = 'OD'), 'OD-2031-00001', 'Apport', '2031-06-01')");
  // The entry inserted above belongs to this boutique and is dated inside 2031, and that is enough
  // for the delete to be refused.
  const auto kept = call("DELETE", target);
  EXPECT_EQ(kept.status, 422);
  EXPECT_EQ(kept.message(), "Impossible de supprimer un exercice contenant des opérations.");
  // Removes the inserted entry again, so the year holds no operation and the next delete succeeds.
  service_.sql("DELETE FROM ecritures");
  const auto deleted = call("DELETE", target);
  EXPECT_EQ(deleted.status, 200);
  EXPECT_EQ(deleted.message(), "Exercice annuel supprimé avec succès");
  // Only the year opened with the shop remains.
  EXPECT_EQ(call("GET", "/api/anneeVente").body.size(), 1u);
}

}  // namespace
}  // namespace tobaro::testing
