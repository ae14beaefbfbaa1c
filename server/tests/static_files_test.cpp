/*
 * Tests StaticFiles, which maps a raw request path to a file under one root directory and answers
 * GET-style requests with it. The fixture builds a tree holding ordinary files, a directory with
 * and one without index.html, a secret outside the root, a sibling directory and four symbolic
 * links, then opens the root last. resolved() turns resolve's optional answer into a root-relative
 * path, or "refused" when it is empty. The cases cover path normalisation, percent-decoding,
 * directory index lookup, every way out of the root, then serve's statuses and headers, and the
 * constructor's refusal of a bad root.
 */
#include "http/static_files.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace tobaro::http {
namespace {

namespace fs = std::filesystem;

class StaticFilesTest : public ::testing::Test {
 protected:
  StaticFilesTest() {
    dir_.write("web/index.html", "<html>accueil</html>");
    dir_.write("web/assets/app.js", "console.log('tobaro')");
    dir_.write("web/assets/logo.SVG", "<svg/>");
    dir_.write("web/aide/index.html", "<html>aide</html>");
    dir_.write("web/fichier avec espace.txt", "ok");
    fs::create_directories(dir_ / "web/vide");
    dir_.write("secret.txt", "TOP-SECRET");
    // The sibling "web-private" begins with the same letters as the root "web", so a root check by
    // plain string prefix would wrongly let it through.
    dir_.write("web-private/secret.txt", "TOP-SECRET");
    fs::create_symlink("../secret.txt", dir_ / "web/leak.txt");
    fs::create_symlink("../web-private", dir_ / "web/sneaky");
    fs::create_symlink("/etc", dir_ / "web/etc");
    fs::create_symlink("assets/app.js", dir_ / "web/alias.js");
    // Opened only after the tree exists, since the constructor throws on a missing root; the
    // optional lets construction wait until then.
    files_.emplace(dir_ / "web");
  }

  std::string resolved(std::string_view raw) const {
    const auto file = files_->resolve(raw);
    // "/alias.js" must come out as "assets/app.js", so resolve returns the path with links
    // followed, and the result is made relative to root() for comparison.
    return file ? fs::relative(*file, files_->root()).string() : "refused";
  }

  testing::TempDir dir_;
  std::optional<StaticFiles> files_;
};

TEST_F(StaticFilesTest, ServesFilesInsideTheRoot) {
  struct Case {
    std::string_view path;
    std::string_view file;
  };
  const Case cases[] = {
      {"/", "index.html"},
      {"/index.html", "index.html"},
      {"/assets/app.js", "assets/app.js"},
      {"/assets//app.js", "assets/app.js"},
      {"/./assets/./app.js", "assets/app.js"},
      {"/aide", "aide/index.html"},
      {"/aide/", "aide/index.html"},
      {"/fichier%20avec%20espace.txt", "fichier avec espace.txt"},
      {"/alias.js", "assets/app.js"},  // a link that stays inside is fine
  };
  // Each failure message names the path that produced it.
  for (const auto& c : cases) EXPECT_EQ(resolved(c.path), c.file) << c.path;
}

TEST_F(StaticFilesTest, NothingOutsideTheRootCanBeReached) {
  for (const char* nasty : {
           "/../secret.txt",
           "/assets/../../secret.txt",
           "/%2e%2e/secret.txt",
           "/%2E%2E/secret.txt",
           "/assets/..%2f..%2fsecret.txt",
           "/assets/%2e%2e%2f%2e%2e%2fsecret.txt",
           "/..%5csecret.txt",
           "/..\\secret.txt",
           "/assets/app.js%00.html",
           "/leak.txt",           // symbolic link to a file outside
           "/sneaky/secret.txt",  // link to a sibling whose name starts like the root's
           "/etc/passwd",         // link to a system directory
           "../secret.txt",
           "",
           "/missing.js",
           "/vide",  // directory without index.html
           "/assets",
       }) {
    // Missing files and directories without index.html are refused the same way as escapes, so a
    // caller cannot tell them apart.
    EXPECT_EQ(resolved(nasty), "refused") << nasty;
  }
}

TEST_F(StaticFilesTest, AnswersWithContentTypeOr404Or405) {
  Request js = Request::make("GET", "/assets/app.js");
  Response response = files_->serve(js);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "console.log('tobaro')");
  EXPECT_EQ(response.headers.get("Content-Type"), "text/javascript; charset=utf-8");
  EXPECT_EQ(response.headers.get("X-Content-Type-Options"), "nosniff");

  Request svg = Request::make("GET", "/assets/logo.SVG");
  // The extension is upper-case here, so type lookup ignores letter case.
  EXPECT_EQ(files_->serve(svg).headers.get("Content-Type"), "image/svg+xml");

  Request missing = Request::make("GET", "/../secret.txt");
  const Response refused = files_->serve(missing);
  // An escape attempt answers 404 like any missing file, and the body must not carry the secret's
  // content.
  EXPECT_EQ(refused.status, 404);
  EXPECT_EQ(refused.body.find("TOP-SECRET"), std::string::npos);

  Request post = Request::make("POST", "/index.html");
  const Response not_allowed = files_->serve(post);
  EXPECT_EQ(not_allowed.status, 405);
  EXPECT_EQ(not_allowed.headers.get("Allow"), "GET, HEAD, OPTIONS");
}

TEST(StaticFilesRoot, MustBeAnExistingDirectory) {
  testing::TempDir dir;
  dir.write("file.txt", "x");
  // Both a missing path and an ordinary file are rejected as roots.
  EXPECT_THROW(StaticFiles(dir / "absent"), std::runtime_error);
  EXPECT_THROW(StaticFiles(dir / "file.txt"), std::runtime_error);
}

}  // namespace
}  // namespace tobaro::http
