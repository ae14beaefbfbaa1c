// Product pictures: the type comes from the bytes, the name from the service, the bytes go
// into the database with the product's write, and nothing the client sends ever becomes a path.
#include "modules/catalog/picture_store.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "db/database.hpp"
#include "db/schema.hpp"
#include "modules/catalog/picture_files.hpp"
#include "support/multipart_body.hpp"
#include "support/temp_dir.hpp"

namespace tobaro::catalog {
namespace {

// The type is read from the leading bytes alone. A RIFF container passes only when it is followed
// by the WEBP form type, so WAVE is refused. SVG, HTML and PDF content are refused whatever the
// file is called, and a cut-short prefix or empty input has no type.
TEST(PictureType, ComesFromTheFirstBytes) {
  struct Case {
    std::string name;
    std::string bytes;
    std::optional<PictureType> type;
  };
  const Case cases[] = {
      {"png", testing::png_bytes(), PictureType::png},
      {"jpeg", testing::jpeg_bytes(), PictureType::jpeg},
      {"gif89", "GIF89a....", PictureType::gif},
      {"gif87", "GIF87a....", PictureType::gif},
      {"webp", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), PictureType::webp},
      {"riff but wave", std::string("RIFF\x10\0\0\0WAVEfmt ", 16), std::nullopt},
      {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", std::nullopt},
      {"html named .png", "<html><script>alert(1)</script>", std::nullopt},
      {"pdf", "%PDF-1.7", std::nullopt},
      {"truncated png", "\x89PN", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(sniff_picture(c.bytes), c.type) << c.name;
}

// A migrated database with one shop, the owner of the pictures saved here.
class PictureStoreTest : public ::testing::Test {
 protected:
  // Shop 1 must exist, because every picture saved in these tests is stored under boutique_id 1.
  void SetUp() override {
    db::migrate(db_, db::schema_migrations());
    db_.write([](db::Connection& c) {
      c.exec(
          "INSERT INTO accounts (id, name) VALUES (1, 'Compte');"
          "INSERT INTO natures (id, name, slug) VALUES (1, 'Générale', 'generale');"
          "INSERT INTO boutiques (id, account_id, nature_id, nom) VALUES (1, 1, 1, 'Centre');");
    });
  }

  // With with_content false the lookup returns the row's metadata without its bytes.
  std::optional<StoredFile> find(std::string_view path, bool with_content = true) {
    return db_.read([&](db::Connection& c) { return PictureStore::find(c, path, with_content); });
  }

  testing::TempDir dir_;
  // The database is declared after the temporary folder, so it is built after the folder exists
  // and destroyed before the folder is removed.
  db::Database db_{{.path = dir_ / "db.sqlite", .readers = 1}};
};

TEST_F(PictureStoreTest, SavesWithTheWriteAndReadsBackTheSameBytes) {
  // Only url uses the base address; it appends "storage/" and the stored path to it.
  const PictureStore store(dir_ / "public", "http://127.0.0.1:8001/");
  // NUL and every other byte: a blob, not text.
  std::string bytes = testing::png_bytes(8);
  // Appending every byte value from 0 to 255 makes the round trip fail if the content is handled
  // as text anywhere.
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  const NewPicture first = PictureStore::prepare(bytes, PictureType::png);
  // The same bytes prepared twice get different paths, so names do not come from the content
  // alone. The extension follows the type that is given.
  const NewPicture second = PictureStore::prepare(bytes, PictureType::webp);
  EXPECT_NE(first.chemin, second.chemin);
  EXPECT_TRUE(is_stored_picture_path(first.chemin)) << first.chemin;
  EXPECT_TRUE(second.chemin.ends_with(".webp")) << second.chemin;
  EXPECT_EQ(store.url(first.chemin), "http://127.0.0.1:8001/storage/" + first.chemin);

  db_.write([&](db::Connection& c) { PictureStore::save(c, 1, first); });
  const auto stored = find(first.chemin);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->type_mime, "image/png");
  EXPECT_EQ(stored->taille, static_cast<std::int64_t>(bytes.size()));
  ASSERT_TRUE(stored->contenu);
  EXPECT_TRUE(*stored->contenu == bytes);
  // The size comes back even when the content is not loaded.
  const auto described = find(first.chemin, false);
  ASSERT_TRUE(described);
  EXPECT_FALSE(described->contenu);
  EXPECT_EQ(described->taille, stored->taille);

  // A write that fails after saving keeps nothing of the picture.
  EXPECT_THROW(db_.write([&](db::Connection& c) {
    PictureStore::save(c, 1, second);
    throw std::runtime_error("refusé");
  }),
               std::runtime_error);
  EXPECT_FALSE(find(second.chemin));

  db_.write([&](db::Connection& c) { PictureStore::remove(c, first.chemin); });
  EXPECT_FALSE(find(first.chemin));
}

// Only "produits/" followed by 32 lowercase hex digits and one of the four extensions is accepted.
// Capitals, 31 digits, "..", another folder, a leading slash and a double extension are all
// refused.
TEST_F(PictureStoreTest, OnlyNamesItGivesOutAreLookedUpOrRemoved) {
  const std::string hex(32, 'a');
  struct Case {
    std::string path;
    bool stored;
  };
  const Case cases[] = {
      {"produits/" + hex + ".png", true},
      {"produits/" + hex + ".jpg", true},
      {"produits/" + hex + ".gif", true},
      {"produits/" + hex + ".webp", true},
      {"produits/" + hex + ".exe", false},
      {"produits/" + hex + ".png.exe", false},
      {"produits/" + std::string(32, 'A') + ".png", false},
      {"produits/" + hex.substr(1) + ".png", false},
      {"produits/../" + hex + ".png", false},
      {"autres/" + hex + ".png", false},
      {"/produits/" + hex + ".png", false},
      {"produits/keep.png", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_stored_picture_path(c.path), c.stored) << c.path;

  // A row under a name the store never gives out is neither served nor removed through it.
  db_.write([](db::Connection& c) {
    c.exec(
        "INSERT INTO fichiers (chemin, boutique_id, type_mime, taille, contenu, created_at) "
        "VALUES ('produits/keep.png', 1, 'image/png', 1, X'00', '2025-01-01T00:00:00.000Z')");
  });
  EXPECT_FALSE(find("produits/keep.png"));
  db_.write([](db::Connection& c) { PictureStore::remove(c, "produits/keep.png"); });
  EXPECT_EQ(db_.read([](db::Connection& c) {
    auto s = c.prepare("SELECT COUNT(*) FROM fichiers");
    s.step();
    return s.int64(0);
  }),
            1);
}

TEST(PictureEtag, RevalidatesOnlyWhatTheClientHolds) {
  const std::string etag = picture_etag("produits/" + std::string(32, 'b') + ".png");
  // The tag is the quoted file name without its "produits/" folder.
  EXPECT_EQ(etag, "\"" + std::string(32, 'b') + ".png\"");
  struct Case {
    std::string header;
    bool matches;
  };
  // The header is split on commas and spaces are trimmed. A weak "W/" prefix still matches, and
  // "*" matches anything. A tag missing its closing quote, an empty header or a lone comma matches
  // nothing.
  const Case cases[] = {
      {etag, true},
      {"W/" + etag, true},
      {"\"x\", " + etag, true},
      {"\"x\"," + etag + " ,\"y\"", true},
      {"*", true},
      {" * ", true},
      {"\"x\"", false},
      {etag.substr(0, etag.size() - 1), false},
      {"", false},
      {",", false},
  };
  for (const Case& c : cases) EXPECT_EQ(matches_etag(c.header, etag), c.matches) << c.header;
}

}  // namespace
}  // namespace tobaro::catalog
