// Product pictures live in the database: any process on the same database serves what another
// saved, and pictures an older installation kept as files are still served, then copied into
// the database when the service starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/catalogue_calls.hpp"

namespace tobaro::testing {
namespace {

namespace fs = std::filesystem;

// "/storage/produits/….png" from a product form's answer.
std::string address_of(const ApiResponse& created) {
  EXPECT_EQ(created.status, 201) << created.raw;
  const std::string image = created.body.value("image", "");
  const auto at = image.find("/storage/");
  return at == std::string::npos ? image : image.substr(at);
}

// The same address's path as products record it ("produits/….png").
std::string path_of(const std::string& address) { return address.substr(9); }

ServerProcess serve(const std::string& database, const fs::path& storage) {
  return ServerProcess({"serve", "--listen", "127.0.0.1:0", "--database", database, "--storage",
                        storage.string()});
}

TEST(SharedDatabase, APictureSavedThroughOneProcessIsServedByAnother) {
  TestService first;
  TempDir elsewhere;  // the second process has its own, empty, storage folder
  ServerProcess second(serve(first.database_argument(), elsewhere / "storage"));
  const Owner owner = first.create_first_owner();
  const Caller admin{first.login(owner.email, owner.password), owner.boutique_id};

  const std::string picture = png_bytes(40000);
  const auto created = send_product_form(first, admin, "/api/produits",
                                         {{"nom", "Bidon 20 L"}, {"prix_vente", "2500"}},
                                         Picture{"bidon.png", "image/png", picture});
  const std::string old_address = address_of(created);
  HttpClient other(second.port());
  const auto served = other.get(old_address);
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(served.header("Content-Type"), "image/png");
  EXPECT_TRUE(served.body == picture) << served.body.size() << " bytes served";

  // Replaced through the second process: the first one stops serving the old picture at
  // once and serves the new one.
  MultipartBody form;
  form.field("nom", "Bidon 20 L");
  form.file("image", "bidon.jpg", "image/jpeg", jpeg_bytes(500));
  const auto replaced =
      other.request("POST", "/api/produits/" + std::to_string(created.body["id"].get<int>()),
                    {{"Authorization", "Bearer " + admin.token},
                     {"X-Boutique-Id", std::to_string(owner.boutique_id)},
                     {"Accept", "application/json"},
                     {"Content-Type", form.content_type()}},
                    form.body());
  ASSERT_EQ(replaced.status, 200) << replaced.body;
  const std::string image = json::parse(replaced.body)["image"];
  const std::string new_address = image.substr(image.find("/storage/"));
  EXPECT_EQ(first.fetch(old_address).status, 404);
  EXPECT_EQ(first.fetch(new_address).body, jpeg_bytes(500));
  EXPECT_EQ(first.fetch(new_address).header("Content-Type"), "image/jpeg");
}

TEST(LegacyPictures, AreServedFromTheFolderAndCopiedIntoTheDatabaseAtStart) {
  TestService service;
  const Owner owner = service.create_first_owner();
  const Caller admin{service.login(owner.email, owner.password), owner.boutique_id};
  const auto product = [&](const std::string& nom, const Picture& picture) {
    return address_of(send_product_form(service, admin, "/api/produits",
                                        {{"nom", nom}, {"prix_vente", "100"}}, picture));
  };
  const std::string kept = product("Savon", Picture{"a.png", "image/png", png_bytes(3000)});
  const std::string lost = product("Sel", Picture{"b.gif", "image/gif", "GIF89a-sel"});
  const std::string spoiled = product("Sucre", Picture{"c.jpg", "image/jpeg", jpeg_bytes()});
  const std::string oversized = product("Farine", Picture{"d.png", "image/png", png_bytes()});

  // What an installation from before this version holds: the pictures as files, none in the
  // table. One file went missing before the upgrade, another is no longer a picture, another
  // is larger than any upload ever was.
  const fs::path folder = service.storage() / "app" / "public";
  const auto write = [&](const std::string& address, const std::string& bytes) {
    fs::create_directories((folder / path_of(address)).parent_path());
    std::ofstream(folder / path_of(address), std::ios::binary) << bytes;
  };
  write(kept, png_bytes(3000));
  write(spoiled, "<html>pas une image</html>");
  write(oversized, png_bytes(2 * 1024 * 1024 + 1));
  service.sql("DELETE FROM fichiers");

  // Served from the folder while the table lacks them.
  const auto from_folder = service.fetch(kept);
  EXPECT_EQ(from_folder.status, 200);
  EXPECT_EQ(from_folder.body, png_bytes(3000));
  EXPECT_EQ(from_folder.header("Content-Type"), "image/png");
  EXPECT_EQ(from_folder.header("Cache-Control"), "public, max-age=31536000, immutable");
  EXPECT_EQ(service.fetch(lost).status, 404);

  // At the next start the picture moves into the table (with its product's shop); the file
  // stays where it was, and is no longer needed.
  ASSERT_EQ(service.process().stop(), 0);
  {
    ServerProcess restarted(serve(service.database_argument(), service.storage()));
    EXPECT_NE(restarted.output().find("1 image(s) de produit reprise(s)"), std::string::npos)
        << restarted.output();
    EXPECT_NE(restarted.output().find("Image " + path_of(spoiled) + " ignorée"), std::string::npos)
        << restarted.output();
    EXPECT_NE(restarted.output().find("Image " + path_of(oversized) + " ignorée"),
              std::string::npos)
        << restarted.output();
    EXPECT_EQ(service.sql_number("SELECT COUNT(*) FROM fichiers"), 1);
    EXPECT_EQ(service.sql_number("SELECT COUNT(*) FROM fichiers WHERE chemin = '" + path_of(kept) +
                                 "' AND type_mime = 'image/png' AND taille = " +
                                 "3000 AND boutique_id = " + std::to_string(owner.boutique_id)),
              1);
    EXPECT_TRUE(fs::exists(folder / path_of(kept)));
    fs::remove(folder / path_of(kept));
    HttpClient client(restarted.port());
    EXPECT_EQ(client.get(kept).body, png_bytes(3000));
    EXPECT_EQ(client.get(lost).status, 404);
    EXPECT_EQ(restarted.stop(), 0);
  }

  // Nothing left to copy the time after: the import runs once.
  ServerProcess again(serve(service.database_argument(), service.storage()));
  EXPECT_EQ(again.output().find("reprise(s)"), std::string::npos) << again.output();
  EXPECT_EQ(service.sql_number("SELECT COUNT(*) FROM fichiers"), 1);
  EXPECT_EQ(HttpClient(again.port()).get(kept).body, png_bytes(3000));
}

}  // namespace
}  // namespace tobaro::testing
