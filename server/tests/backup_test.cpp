// Backup of one account through the real service, and its restore through the real command:
// the dump holds the caller's account and nothing of another, loads back into a new file with
// the same rows (with our command and with the sqlite3 shell), and the service starts on it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "support/catalogue_calls.hpp"
#include "support/sale_records.hpp"

namespace tobaro::testing {
namespace {

namespace fs = std::filesystem;

// Each table's rows, every value written with its type and bytes, in key order.
using Digest = std::map<std::string, std::vector<std::string>>;

// Builds a comparable picture of a database file, opened read-only: user tables sorted by name,
// each table's rows in rowid order, and each value encoded as its SQLite type code, a colon, its
// raw bytes and a pipe. For example, the integer 42 becomes "1:42|". Two files with equal digests
// hold the same values, types included.
Digest digest(const fs::path& database) {
  sqlite3* db = nullptr;
  Digest out;
  // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed here. The empty
  // digest is returned after ADD_FAILURE, which marks the test failed without stopping it.
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << database;
    sqlite3_close(db);
    return out;
  }
  std::vector<std::string> tables;
  sqlite3_stmt* s = nullptr;
  // Names starting with sqlite_ are left out, so SQLite's own tables, such as sqlite_sequence,
  // never take part in a comparison.
  sqlite3_prepare_v2(db,
                     "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                     "'sqlite_%' ORDER BY name",
                     -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW) {
    // The name is copied into a std::string because the pointer from sqlite3_column_text stops
    // being valid once the statement is finalized.
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  }
  sqlite3_finalize(s);
  for (const auto& table : tables) {
    // operator[] creates the entry before any row is read, so a table with no rows still appears,
    // and counts() reports it as 0.
    auto& rows = out[table];
    // The table name is quoted. Rowid order lists rows alike in two files as long as the dump
    // keeps each row's key.
    sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\" ORDER BY rowid").c_str(), -1, &s,
                       nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        const int type = sqlite3_column_type(s, i);
        // The blob pointer is taken before the byte count. A NULL value or a zero-length blob
        // gives a null pointer, so the empty string is used and only the type code tells them
        // apart. Text holding a NUL byte keeps its full length because the length comes from
        // sqlite3_column_bytes, not from a terminator.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, i));
        row +=
            std::to_string(type) + ":" +
            std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(s, i))) +
            "|";
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return out;
}

// Row counts per table, for messages that say where two digests differ.
std::map<std::string, std::size_t> counts(const Digest& digest) {
  // Maps each table to its number of rows, dropping the rows themselves.
  std::map<std::string, std::size_t> out;
  for (const auto& [table, rows] : digest) out[table] = rows.size();
  return out;
}

void expect_same_rows(const Digest& expected, const Digest& actual) {
  // Row counts are compared first, so a failure names the tables that differ in size before any
  // content check.
  EXPECT_EQ(counts(expected), counts(actual));
  for (const auto& [table, rows] : expected) {
    const auto found = actual.find(table);
    // A table missing from actual has already failed the count comparison above; skipping it
    // avoids dereferencing end().
    if (found == actual.end()) continue;
    // A plain equality inside EXPECT_TRUE keeps the failure message to one line instead of
    // printing every row with its binary bytes.
    EXPECT_TRUE(found->second == rows) << "rows of " << table << " differ";
  }
}

// Searches again one character past each match, so overlapping matches count: "aa" occurs twice in
// "aaa".
std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The same accounts on either database; the dump always restores into an SQLite file. Row by
// row comparisons read the service's own file, so they are for the SQLite edition.
class BackupTest : public ::testing::Test {
 protected:
  // Builds account A. It has an owner, a second shop, users in four roles spread over both shops,
  // a custom nature, products whose text holds quotes and line breaks, a picture and two sales. On
  // SQLite it takes A's digest, and only then adds account B.
  void SetUp() override {
    owner_ = service_.create_first_owner("awa@alpha.example", "motdepasse-A", "Boutique Alpha");
    admin_ = Caller{service_.login(owner_.email, owner_.password), owner_.boutique_id};
    annexe_ = service_.create_shop(owner_.email, "Alpha Annexe", "vetement");
    cashier_id_ = service_.create_user("caisse@alpha.example", "vendeur", owner_.boutique_id);
    service_.create_user("gerant@alpha.example", "admin1", owner_.boutique_id);
    service_.create_user("stock@alpha.example", "gestionnaire", owner_.boutique_id);
    service_.create_user("compta@alpha.example", "comptable", annexe_);
    ASSERT_EQ(service_
                  .post("/api/natures",
                        {{"name", "Pharmacie Alpha"}, {"config", {{"units", {"boîte"}}}}}, admin_)
                  .status,
              201);
    // The name holds guillemets and an apostrophe. The description holds a newline, a semicolon,
    // "--" and quotes, so the dump's text quoting is exercised.
    const std::int64_t riz =
        create_product(service_, admin_, "Riz « parfumé » d'Asie", "50", "1500", "1000",
                       {{"description", "ligne 1\nligne 2 ; -- pas un commentaire 'cité'"}});
    const std::int64_t huile = create_product(service_, admin_, "Huile", "20", "2000", "1500");
    // A picture with every byte value, quotes and line ends among them.
    picture_ = png_bytes(8);
    // Appends 64 × 256 = 16384 bytes, in which every byte value from 0 to 255 appears 64 times.
    for (int round = 0; round < 64; ++round) {
      for (int b = 0; b < 256; ++b) picture_ += static_cast<char>(b);
    }
    picture_path_ = stored_path(send_product_form(service_, admin_, "/api/produits",
                                                  {{"nom", "Savon"}, {"prix_vente", "300"}},
                                                  Picture{"savon.png", "image/png", picture_}));
    // The total matches the lines: 1500 × 2 + 2000 × 1 = 5000. The second sale is 1500 × 1 on
    // credit, with nothing received.
    record_sale(admin_, {line(riz, 1500, 2), line(huile, 2000, 1)}, 5000);
    record_sale(admin_, {line(riz, 1500, 1)}, 1500,
                {{"type_paiement", "credit"},
                 {"moyen_paiement", "credit"},
                 {"montant_recu", 0},
                 {"client_nom", "Awa Traoré"},
                 {"client_numero", "70000001"}});
    // Bytes no form would send, to prove they survive the trip.
    // (PostgreSQL text holds no NUL byte: that one is SQLite's.)
    if (!testing_on_postgres()) {
      // Raw SQL stores text holding a NUL byte and the byte 0xFF, which the forms would not send.
      service_.sql("UPDATE produits SET description = CAST(X'41004200FF' AS TEXT) WHERE id = " +
                   std::to_string(huile));
      // The digest is taken before account B exists, so it holds A's rows alone. It stays empty on
      // PostgreSQL, because it reads the SQLite file.
      account_a_ = digest(service_.database());
    }

    // Account B, added afterwards: none of it may reach A's dump.
    service_.create_owner("bintou@beta.example", "motdepasse-B", "Magasin Bêta Secret");
    // B's shop is found by its name, which is not used anywhere else in the fixture.
    const std::int64_t b_shop =
        service_.sql_number("SELECT id FROM boutiques WHERE nom = 'Magasin Bêta Secret'");
    const Caller b{service_.login("bintou@beta.example", "motdepasse-B"), b_shop};
    ASSERT_EQ(service_
                  .post("/api/natures",
                        {{"name", "Nature Bêta Secrète"}, {"config", {{"units", {"sac"}}}}}, b)
                  .status,
              201);
    const std::int64_t b_product =
        create_product(service_, b, "Produit Bêta Secret", "10", "700", "500");
    // B's picture path is kept so the tests can check that it never appears in A's dump and is not
    // served after a restore.
    b_picture_path_ = stored_path(send_product_form(service_, b, "/api/produits",
                                                    {{"nom", "Affiche"}, {"prix_vente", "100"}},
                                                    Picture{"b.gif", "image/gif", "GIF89a-b"}));
    record_sale(b, {line(b_product, 700, 1)}, 700,
                {{"type_paiement", "credit"},
                 {"moyen_paiement", "credit"},
                 {"montant_recu", 0},
                 {"client_nom", "Client Bêta Secret"},
                 {"client_numero", "70000002"}});
  }

  // "produits/….png" from a product form's answer.
  static std::string stored_path(const ApiResponse& created) {
    // EXPECT rather than ASSERT, because this static helper returns a value. With no "/storage/"
    // in the answer, the image value comes back unchanged, possibly empty. Otherwise everything
    // after its 9 characters is returned, so ".../storage/produits/x.png" gives "produits/x.png".
    EXPECT_EQ(created.status, 201) << created.raw;
    const std::string image = created.body.value("image", "");
    const auto at = image.find("/storage/");
    return at == std::string::npos ? image : image.substr(at + 9);
  }

  // Builds a cart line for product id, sold quantite times at prix each.
  static json line(std::int64_t id, std::int64_t prix, int quantite) {
    return cart_line({{"id", id}, {"nom", "copie"}, {"stock", {{"quantite", 999}}}}, prix,
                     quantite);
  }

  void record_sale(const Caller& caller, const std::vector<json>& lines, std::int64_t total,
                   const json& extra = json::object()) {
    // The sale is dated today in UTC. update() lets the keys in extra replace those of the cash
    // sale, which turns it into a credit sale with a named client.
    json body = cash_sale(lines, total, utc_now("%Y-%m-%d"));
    body.update(extra);
    const auto done = service_.post("/api/ventes", body, caller);
    // An ASSERT failure here returns from this helper only; the failure is still recorded against
    // the test.
    ASSERT_EQ(done.status, 201) << done.raw;
  }

  // Fetches through a real HTTP client on the service's port, so response headers such as chunked
  // transfer encoding are visible. The owner's shop id is always sent with the given token.
  HttpResponse download(const std::string& token,
                        const std::string& target = "/api/backup/download") {
    HttpClient client(service_.port());
    return client.get(target, {{"Authorization", "Bearer " + token},
                               {"X-Boutique-Id", std::to_string(owner_.boutique_id)}});
  }

  // Binary mode writes the dump's bytes unchanged, with no newline translation.
  fs::path save(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Runs the server binary's restore subcommand as a separate process and returns its exit code
  // and output.
  ProcessResult restore(const fs::path& database, const fs::path& from) {
    return run_server_binary({"restore", "--database", database.string(), "--from", from.string()});
  }

  TestService service_;
  TempDir dir_;
  Owner owner_;
  Caller admin_;
  std::int64_t annexe_ = 0;
  std::int64_t cashier_id_ = 0;
  Digest account_a_;
  std::string picture_;
  std::string picture_path_;
  std::string b_picture_path_;
};

// Only on SQLite, since account_a_ is filled only there.
TEST_F(BackupTest, TheAccountsDumpRestoresToTheSameRowsAndNothingOfAnotherAccount) {
  TOBARO_SQLITE_ONLY();
  // The date is read both before and after the download, so a run that crosses midnight UTC
  // accepts either file name.
  const std::string day_before = utc_now("%Y-%m-%d");
  const HttpResponse answer = download(admin_.token);
  const std::string day_after = utc_now("%Y-%m-%d");
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.header("Content-Type"), "application/sql; charset=utf-8");
  const std::string disposition = answer.header("Content-Disposition");
  EXPECT_TRUE(disposition == "attachment; filename=\"backup_tobaro_" + day_before + ".sql\"" ||
              disposition == "attachment; filename=\"backup_tobaro_" + day_after + ".sql\"")
      << disposition;
  EXPECT_EQ(answer.header("Transfer-Encoding"), "chunked");
  const std::string& dump = answer.body;
  // Account number 1, because the owner created in SetUp is the first account.
  EXPECT_TRUE(dump.starts_with("-- Sauvegarde Tobaro du compte n° 1 "));
  EXPECT_NE(dump.find("PRAGMA foreign_keys=OFF;\nBEGIN;\n"), std::string::npos);
  EXPECT_TRUE(dump.ends_with("COMMIT;\n"));

  // Sessions and sign-in attempts never; password hashes yes, the passwords themselves nowhere.
  EXPECT_EQ(dump.find("INSERT INTO \"access_tokens\""), std::string::npos);
  // Sessions and failed sign-ins keep their table definition, but not their rows.
  EXPECT_NE(dump.find("CREATE TABLE access_tokens"), std::string::npos);
  EXPECT_EQ(dump.find("INSERT INTO \"connexion_echecs\""), std::string::npos);
  EXPECT_NE(dump.find("CREATE TABLE connexion_echecs"), std::string::npos);
  // "$argon2id$" is the prefix of a stored password hash.
  EXPECT_NE(dump.find("$argon2id$"), std::string::npos);
  EXPECT_EQ(dump.find("motdepasse-A"), std::string::npos);
  // Every distinctive string of account B, its client's phone number and picture path included,
  // must be absent.
  for (const char* other :
       {"Magasin Bêta Secret", "bintou@beta.example", "Produit Bêta Secret", "Nature Bêta Secrète",
        "Client Bêta Secret", "70000002", b_picture_path_.c_str()}) {
    EXPECT_EQ(dump.find(other), std::string::npos) << other;
  }

  // Restored into a new file with the service's command: the same rows as account A held.
  const fs::path file = save("dump.sql", dump);
  const fs::path restored = dir_ / "restored.sqlite";
  const auto loaded = restore(restored, file);
  ASSERT_EQ(loaded.exit_code, 0) << loaded.output;
  EXPECT_NE(loaded.out.find("Sauvegarde restaurée dans"), std::string::npos) << loaded.out;
  // A's snapshot with the two unexported tables emptied. Their keys stay, so counts() expects 0
  // rows in each.
  Digest expected = account_a_;
  expected["access_tokens"].clear();
  expected["connexion_echecs"].clear();
  const Digest restored_rows = digest(restored);
  expect_same_rows(expected, restored_rows);

  // The sqlite3 shell loads the same file to the same rows.
  const fs::path shell_copy = dir_ / "shell.sqlite";
  // -bail makes the shell stop at the first failing statement and exit nonzero.
  const std::string command =
      "sqlite3 -bail '" + shell_copy.string() + "' < '" + file.string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  // Compared with the command's result rather than with the snapshot, so the two loaders are
  // checked against each other.
  expect_same_rows(restored_rows, digest(shell_copy));

  // The service starts on the restored file with nothing to migrate; A signs in with its
  // password, B's does not exist there.
  ServerProcess restarted({"serve", "--listen", "127.0.0.1:0", "--database", restored.string(),
                           "--storage", (dir_ / "storage").string()});
  // Zero migrations applied shows that the schema's version records came along in the dump.
  EXPECT_NE(restarted.output().find("(0 migration(s) appliquée(s))"), std::string::npos)
      << restarted.output();
  HttpClient client(restarted.port());
  const auto login = [&](const std::string& email, const std::string& password) {
    return client.request("POST", "/api/login",
                          {{"Content-Type", "application/json"}, {"Accept", "application/json"}},
                          json{{"email", email}, {"password", password}}.dump());
  };
  const auto signed_in = login("awa@alpha.example", "motdepasse-A");
  ASSERT_EQ(signed_in.status, 200) << signed_in.body;
  // Users made by create_user sign in with "secret-123", which the role test also relies on.
  EXPECT_EQ(login("caisse@alpha.example", "secret-123").status, 200);
  EXPECT_NE(login("bintou@beta.example", "motdepasse-B").status, 200);
  const std::string token = json::parse(signed_in.body)["access_token"];
  const auto products =
      client.get("/api/produits", {{"Authorization", "Bearer " + token},
                                   {"X-Boutique-Id", std::to_string(owner_.boutique_id)}});
  EXPECT_EQ(products.status, 200);
  EXPECT_NE(products.body.find("Riz « parfumé » d'Asie"), std::string::npos);
  // The pictures came with the rows: this storage folder is new and empty.
  ASSERT_TRUE(picture_path_.starts_with("produits/")) << picture_path_;
  const auto picture = client.get("/storage/" + picture_path_);
  EXPECT_EQ(picture.status, 200);
  EXPECT_EQ(picture.header("Content-Type"), "image/png");
  // A plain equality avoids printing 16 KB of binary bytes when it fails; the message gives only
  // the size served.
  EXPECT_TRUE(picture.body == picture_) << picture.body.size() << " bytes served";
  // B's picture was not carried over, so the new storage folder does not have it.
  EXPECT_EQ(client.get("/storage/" + b_picture_path_).status, 404);
}

TEST_F(BackupTest, TheFiguresCountWhatTheDumpHolds) {
  TOBARO_SQLITE_ONLY();
  const auto stats = service_.get("/api/backup/stats", admin_);
  ASSERT_EQ(stats.status, 200) << stats.raw;
  const std::string dump = download(admin_.token).body;
  EXPECT_EQ(stats.body["database"], "db.sqlite");
  // table_count matches the digest's tables, that is, every table not named sqlite_%. In the row
  // check below, the leading newline matches only INSERT statements at the start of a line.
  EXPECT_EQ(stats.body["table_count"], digest(service_.database()).size());
  // Every copied row but the schema's version record.
  EXPECT_EQ(stats.body["total_rows"].get<std::int64_t>(),
            static_cast<std::int64_t>(occurrences(dump, "\nINSERT INTO ") -
                                      occurrences(dump, "\nINSERT INTO \"schema_migrations\"")));
  const double size = stats.body["size_mb"].get<double>();
  const double bytes = static_cast<double>(service_.sql_number(
      "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size"));
  // Bytes are turned into MiB and rounded to one decimal. For example, 1,258,291 bytes is 1.19999…
  // MiB; ×10 gives 11.9999…, which rounds to 12, so the result is 1.2.
  EXPECT_DOUBLE_EQ(size, std::round(bytes / (1024 * 1024) * 10) / 10);
  EXPECT_GT(size, 0.0);
}

// What an owner of the hosted service takes home: the dump loads into a standalone file, and
// a service started on that file answers as the one it came from.
TEST_F(BackupTest, ADumpRestoresIntoAStandaloneFileThatServesTheSameAccount) {
  // This test has no SQLite-only guard, so it runs on either database edition; the dump always
  // restores into an SQLite file.
  const HttpResponse answer = download(admin_.token);
  ASSERT_EQ(answer.status, 200) << answer.body;
  for (const char* other : {"Magasin Bêta Secret", "bintou@beta.example", "Produit Bêta Secret",
                            "Client Bêta Secret", b_picture_path_.c_str()}) {
    EXPECT_EQ(answer.body.find(other), std::string::npos) << other;
  }
  const fs::path restored = dir_ / "chez-moi.sqlite";
  const auto loaded = restore(restored, save("dump.sql", answer.body));
  ASSERT_EQ(loaded.exit_code, 0) << loaded.output;

  // A fresh, empty storage folder, so any picture served must have come from the restored file.
  TempDir storage;
  ServerProcess home({"serve", "--listen", "127.0.0.1:0", "--database", restored.string(),
                      "--storage", storage.path().string()});
  HttpClient client(home.port());
  const auto login =
      client.request("POST", "/api/login", {{"Content-Type", "application/json"}},
                     json{{"email", owner_.email}, {"password", owner_.password}}.dump());
  ASSERT_EQ(login.status, 200) << login.body;
  const std::string token = json::parse(login.body)["access_token"].get<std::string>();
  const HeaderList headers{{"Authorization", "Bearer " + token},
                           {"X-Boutique-Id", std::to_string(owner_.boutique_id)}};

  // The same catalogue (names, stock, prices) and the same sales, seen through each service.
  const auto summary = [](const std::string& body, const char* key) {
    std::vector<std::string> out;
    for (const auto& row : json::parse(body)) out.push_back(row[key].dump());
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto here = service_.get("/api/produits", admin_);
  const auto there = client.get("/api/produits", headers);
  ASSERT_EQ(there.status, 200) << there.body;
  for (const char* key : {"nom", "quantite", "prix_vente", "prix_achat"}) {
    EXPECT_EQ(summary(here.raw, key), summary(there.body, key)) << key;
  }
  const auto stats_here =
      service_.get("/api/boutiques/" + std::to_string(owner_.boutique_id) + "/stats", admin_);
  const auto stats_there =
      client.get("/api/boutiques/" + std::to_string(owner_.boutique_id) + "/stats", headers);
  ASSERT_EQ(stats_there.status, 200) << stats_there.body;
  // The original service's body is already JSON; the other side's text is parsed so the two
  // compare as values.
  EXPECT_EQ(stats_here.body, json::parse(stats_there.body));

  // The picture came along, byte for byte.
  const auto picture = client.get("/storage/" + picture_path_);
  EXPECT_EQ(picture.status, 200);
  EXPECT_TRUE(picture.body == picture_);
}

// Only the shop administrator role, admin1, may take a backup or read the figures; the stock,
// accounting and cashier roles get 403.
TEST_F(BackupTest, OnlyTheOwnerAndShopAdministratorsTakeABackup) {
  const struct {
    std::string email;
    int status;
  } cases[] = {
      {"gerant@alpha.example", 200},
      {"stock@alpha.example", 403},
      {"compta@alpha.example", 403},
      {"caisse@alpha.example", 403},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.email);
    const std::string token = service_.login(c.email, "secret-123");
    EXPECT_EQ(download(token).status, c.status);
    EXPECT_EQ(download(token, "/api/backup/stats").status, c.status);
  }
  // The shop administrator's copy is the whole account's, as the owner's.
  EXPECT_EQ(download(service_.login("gerant@alpha.example", "secret-123")).body.size(),
            download(admin_.token).body.size());
  // An empty token sends "Bearer " with nothing after it, which is refused as unauthenticated.
  EXPECT_EQ(download("").status, 401);
}

TEST_F(BackupTest, RestoreRefusesAndLeavesNothingBehind) {
  TOBARO_SQLITE_ONLY();
  const std::string dump = download(admin_.token).body;
  ASSERT_TRUE(dump.ends_with("COMMIT;\n"));
  const fs::path whole = save("whole.sql", dump);

  // A database that already holds tables: the service's own, or a restored one.
  const Digest before = digest(service_.database());
  // A restore onto the service's own live file is refused, and the digests taken before and after
  // show it was left untouched.
  auto refused = restore(service_.database(), whole);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.output.find("n'est pas vide"), std::string::npos) << refused.output;
  expect_same_rows(before, digest(service_.database()));

  struct Case {
    std::string name;
    std::string text;
    std::string reason;
  };
  // Keeps everything before the last sales insert, so that insert and the closing COMMIT are
  // missing.
  const std::string cut = dump.substr(0, dump.rfind("INSERT INTO \"ventes\""));
  // Attaching would create autre.sqlite; after each case, that file is checked not to exist.
  const std::string attach =
      "BEGIN;\nATTACH DATABASE '" + (dir_ / "autre.sqlite").string() + "' AS autre;\nCOMMIT;\n";
  std::string broken_reference = dump;
  // Inserted just before the final COMMIT, this sale line points at a sale and a product with id
  // 999, which the dump does not hold.
  broken_reference.insert(broken_reference.rfind("COMMIT;"),
                          "INSERT INTO \"detail_ventes\" (id, vente_id, produit_id, nom_produit, "
                          "quantite_milliemes, quantite_initiale, prix_base, prix_unitaire, "
                          "montant_total) VALUES (999, 999, 999, 'x', 1, 1, 1, 1, 1);\n");
  const std::vector<Case> cases{
      {"download cut short", cut, "incomplète"},
      {"cut inside a statement", dump.substr(0, dump.size() - 40), "incomplète"},
      {"not a backup", "BEGIN;\nCREATE TABLE t (x);\nCOMMIT;\n", "pas une sauvegarde Tobaro"},
      {"reaches another file", attach, "ATTACH"},
      {"other pragma", "PRAGMA journal_mode=DELETE;\nBEGIN;\nCOMMIT;\n", "journal_mode"},
      {"broken reference", broken_reference, "pas cohérente"},
      {"not SQL", "ceci est faux;\n", "ligne 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own target path, named from its index in the vector; case.sql is
    // overwritten each round.
    const fs::path target = dir_ / ("new-" + std::to_string(&c - cases.data()) + ".sqlite");
    const auto result = restore(target, save("case.sql", c.text));
    EXPECT_EQ(result.exit_code, 1) << result.output;
    EXPECT_NE(result.output.find(c.reason), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Rien n'a été restauré"), std::string::npos) << result.output;
    // A refused restore must not leave a target file behind.
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(dir_ / "autre.sqlite"));
  }
  // The dump file does not exist, so it cannot be read.
  const auto missing = restore(dir_ / "x.sqlite", dir_ / "absent.sql");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.output.find("Fichier de sauvegarde illisible"), std::string::npos);

  // The good file still loads, once.
  const fs::path restored = dir_ / "restored.sqlite";
  // The good dump loads once. A second load into the now non-empty file is refused, and its rows
  // stay the same.
  EXPECT_EQ(restore(restored, whole).exit_code, 0);
  const Digest loaded = digest(restored);
  EXPECT_EQ(restore(restored, whole).exit_code, 1);
  expect_same_rows(loaded, digest(restored));
}

}  // namespace
}  // namespace tobaro::testing
