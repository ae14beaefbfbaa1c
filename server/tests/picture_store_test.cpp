// Product pictures: the type comes from the bytes, the name from the service, and nothing the
// client sends ever becomes a path.
#include "modules/catalog/picture_store.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/multipart_body.hpp"
#include "support/temp_dir.hpp"

namespace tobaro::catalog {
namespace {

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

TEST(PictureStore, SavesUnderARandomNameAndAddressesIt) {
  testing::TempDir dir;
  const PictureStore store(dir / "public", "http://127.0.0.1:8001/");
  const std::string first = store.save(testing::png_bytes(), PictureType::png);
  const std::string second = store.save(testing::png_bytes(), PictureType::png);
  EXPECT_NE(first, second);
  EXPECT_TRUE(first.starts_with("produits/")) << first;
  EXPECT_TRUE(first.ends_with(".png")) << first;
  EXPECT_EQ(store.url(first), "http://127.0.0.1:8001/storage/" + first);

  std::ifstream in(dir / "public" / first, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), testing::png_bytes());
  // Nothing but the finished files is left behind.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(dir / "public" / "produits")) {
    ++files;
  }
  EXPECT_EQ(files, 2u);

  store.remove(first);
  EXPECT_FALSE(std::filesystem::exists(dir / "public" / first));
}

TEST(PictureStore, RemovesOnlyFilesItNamed) {
  testing::TempDir dir;
  const PictureStore store(dir / "public", "http://127.0.0.1:8001");
  dir.write("public/secret.txt", "x");
  dir.write("public/produits/keep.png", "x");
  const std::string paths[] = {"produits/../secret.txt", "../secret.txt", "produits/keep.png",
                               "/etc/passwd", "produits/" + std::string(32, 'a') + ".exe"};
  for (const std::string& path : paths) {
    store.remove(path);
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "public" / "secret.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir / "public" / "produits" / "keep.png"));
}

}  // namespace
}  // namespace tobaro::catalog
