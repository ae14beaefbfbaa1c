/*
 * Checks the packer that turns a web folder into a generated C++ source and a binary blob. Listing
 * refuses a missing folder, and packing refuses a folder without index.html. Listing keeps only
 * visible files, in URL-path order. A repeated pack leaves both outputs untouched unless the
 * packed bytes changed. Each test works in its own TempDir.
 */
#include "tools/assetgen/asset_pack.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tobaro::assetgen {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_text;

TEST(AssetPack, RefusesAFolderWithoutTheStartPage) {
  TempDir dir;
  auto missing = list_web_files(dir.path() / "absent");
  ASSERT_FALSE(missing.ok());
  // The error is matched by a French fragment of its message, so rewording the message breaks this
  // check.
  EXPECT_NE(missing.error().message.find("introuvable"), std::string::npos);

  write_text(dir.path() / "web" / "main-ABC.js", "console.log(1)");
  // The same options {"t", 5} are used throughout; the outputs are then found as t.cpp and t.bin
  // in the output folder.
  auto no_index = pack_web_dir(dir.path() / "web", dir.path() / "out", {"t", 5});
  ASSERT_FALSE(no_index.ok());
  EXPECT_NE(no_index.error().message.find("index.html"), std::string::npos);
  // A refused pack leaves no generated source behind.
  EXPECT_FALSE(fs::exists(dir.path() / "out" / "t.cpp"));
}

TEST(AssetPack, ListsVisibleFilesSortedByUrlPath) {
  TempDir dir;
  // Any name starting with a dot is left out, whether a file or a folder such as .git; a space in
  // a name is kept as is in the URL path.
  for (const char* f : {"index.html", "b.js", "A.css", "media/x.woff2", ".git/config",
                        "media/.DS_Store", "a b.txt"}) {
    write_text(dir.path() / f, f);
  }
  auto files = list_web_files(dir.path());
  ASSERT_TRUE(files.ok());
  std::vector<std::string> paths;
  for (const auto& f : files.value()) paths.push_back(f.url_path);
  // Sorting is by raw bytes: 'A' (0x41) sorts before 'a' (0x61), and the space (0x20) in "/a
  // b.txt" before 'b', giving "/A.css" < "/a b.txt" < "/b.js".
  EXPECT_EQ(paths, (std::vector<std::string>{"/A.css", "/a b.txt", "/b.js", "/index.html",
                                             "/media/x.woff2"}));
}

TEST(AssetPack, RewritesOutputsOnlyWhenTheInterfaceChanged) {
  TempDir dir;
  fs::path web = dir.path() / "web";
  fs::path out = dir.path() / "out";
  write_text(web / "index.html", "<!doctype html><p>Bonjour</p>");
  write_text(web / "main-AAAA.js", "export const x = 1;");

  auto first = pack_web_dir(web, out, {"t", 5});
  ASSERT_TRUE(first.ok()) << first.error().message;
  EXPECT_FALSE(first->up_to_date);
  EXPECT_EQ(first->files, 2u);
  // The timestamps are kept so the second pack can prove it rewrote neither file.
  auto source_time = fs::last_write_time(out / "t.cpp");
  auto blob_time = fs::last_write_time(out / "t.bin");
  std::string source = testing::read_text(out / "t.cpp");
  EXPECT_NE(source.find(".incbin"), std::string::npos);
  // The source embeds the blob with an .incbin directive and lists each entry as an initializer
  // that begins with its URL path.
  EXPECT_NE(source.find("{\"/index.html\", "), std::string::npos);

  auto second = pack_web_dir(web, out, {"t", 5});
  ASSERT_TRUE(second.ok());
  // The same input packed twice sets up_to_date and leaves both timestamps exactly equal.
  EXPECT_TRUE(second->up_to_date);
  EXPECT_EQ(fs::last_write_time(out / "t.cpp"), source_time);
  EXPECT_EQ(fs::last_write_time(out / "t.bin"), blob_time);

  // Same size, other bytes: the blob changes, and so does the source that
  // embeds it, or the build would keep the stale object.
  write_text(web / "main-AAAA.js", "export const x = 2;");
  auto third = pack_web_dir(web, out, {"t", 5});
  ASSERT_TRUE(third.ok());
  EXPECT_FALSE(third->up_to_date);
  EXPECT_NE(testing::read_text(out / "t.cpp"), source);
}

}  // namespace
}  // namespace tobaro::assetgen
