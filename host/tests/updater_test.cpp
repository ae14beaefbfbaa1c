// The updater against a release service on 127.0.0.1, with archives and
// signatures made by minisign at test time.

#include "lib/updater/updater.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "lib/updater/manifest.h"
#include "support/minisign_tool.h"
#include "support/release_service.h"
#include "support/temp_dir.h"

namespace tobaro {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::base64_of;
using testing::installed_version;
using testing::MinisignPair;
using testing::read_text;
using testing::ReleaseService;
using testing::TempDir;

// Each test gets its own server, key pair and fake installation under one TempDir, so nothing
// carries over between tests.
class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skips the whole fixture when minisign cannot run, since every test signs at run time.
    if (!testing::minisign_available()) GTEST_SKIP() << "minisign absent";
    service_.emplace(TOBARO_TEST_UPDATE_SERVER);
    ASSERT_TRUE(service_->ready());
    keys_ = MinisignPair::generate(dir_.path() / "keys", "release");
    install_ = dir_.path() / "opt" / "tobaro";
    testing::make_program_tree(install_, "4.4.0");
    // This file exists only in the installed tree, so finding it afterwards shows the tree was not
    // replaced.
    testing::write_text(install_ / "backend" / "installed-file", "left by the package\n");
  }

  UpdaterSettings settings() const {
    UpdaterSettings s;
    s.manifest_url = service_->url("latest.json");
    // The updater gets the key as base64 of the whole .pub file text.
    s.public_key = base64_of(keys_.public_file());
    s.current_version = "4.4.0";
    s.target = current_update_target();
    s.install = {install_, "tobaro"};
    s.download_dir = dir_.path() / "data" / "updates";
    s.connect_timeout = std::chrono::seconds(5);
    s.stall_timeout = std::chrono::seconds(5);
    return s;
  }

  // Publishes `version` for this platform; answers the archive's name.
  std::string publish(const std::string& version, bool legacy = false) {
    fs::path archive = testing::make_release_archive(service_->root(), version);
    std::string signature = keys_.sign(archive, legacy);
    // Publishing always overwrites latest.json, so each call replaces the previous offer.
    service_->publish_manifest(manifest(version, archive.filename().string(), signature));
    return archive.filename().string();
  }

  json manifest(const std::string& version, const std::string& archive,
                const std::string& signature, const std::string& url_path = "") const {
    // The signature is base64-encoded into the manifest; url_path lets a case point the address at
    // a different served path while keeping the archive's name.
    return {{"version", version},
            {"notes", "Corrections"},
            {"pub_date", "2026-12-01T10:00:00Z"},
            {"platforms",
             {{current_update_target(),
               {{"url", service_->url(url_path.empty() ? archive : url_path)},
                {"signature", base64_of(signature)}}}}}};
  }

  // The installation exactly as it was, and nothing left behind.
  void expect_untouched() const {
    EXPECT_EQ(installed_version(install_), "4.4.0");
    EXPECT_EQ(read_text(install_ / "backend" / "installed-file"), "left by the package\n");
    // A previous-install directory would show that an install step ran.
    EXPECT_FALSE(fs::exists(previous_install_dir(install_)));
    // Only the installation itself may remain in its parent folder, so no staging or backup folder
    // is left behind.
    for (const auto& entry : fs::directory_iterator(install_.parent_path())) {
      EXPECT_EQ(entry.path(), install_) << "left beside the installation: " << entry.path();
    }
    std::error_code ec;
    // Passes when the directory is empty or cannot be read, as when it was never created.
    EXPECT_TRUE(fs::is_empty(dir_.path() / "data" / "updates", ec) || ec) << "download left behind";
  }

  TempDir dir_;
  std::optional<ReleaseService> service_;
  MinisignPair keys_;
  fs::path install_;
};

TEST_F(UpdaterTest, InstallsANewerReleaseInPlaceAndKeepsThePreviousOne) {
  publish("4.10.0");
  Updater updater(settings());
  auto offer = updater.check();
  ASSERT_TRUE(offer.ok()) << offer.error().message;
  ASSERT_TRUE(offer.value().has_value());
  EXPECT_EQ(offer.value()->version, "4.10.0");
  EXPECT_EQ(offer.value()->current_version, "4.4.0");
  EXPECT_EQ(offer.value()->body, "Corrections");
  EXPECT_EQ(offer.value()->date, "2026-12-01T10:00:00Z");
  // offer_to_json nests the manifest under rawJson, so the page sees its version.
  json page = offer_to_json(*offer.value());
  EXPECT_EQ(page["rawJson"]["version"], "4.10.0");

  std::uint64_t last_received = 0;
  auto done = updater.download_and_install(
      *offer.value(), [&](std::uint64_t received, std::optional<std::uint64_t>) {
        EXPECT_GE(received, last_received);
        last_received = received;
      });
  ASSERT_TRUE(done.ok()) << done.error().message;

  EXPECT_EQ(installed_version(install_), "4.10.0");
  EXPECT_FALSE(fs::exists(install_ / "backend" / "installed-file"));
  EXPECT_EQ(installed_version(previous_install_dir(install_)), "4.4.0");
  EXPECT_TRUE(fs::is_empty(dir_.path() / "data" / "updates"));
  // A .tobaro.update entry beside the installation must be gone once the install ends.
  EXPECT_FALSE(fs::exists(install_.parent_path() / ".tobaro.update"));

  // A second flow that asked at the same time finds it already done and does
  // not push the only rollback out.
  ASSERT_TRUE(updater.download_and_install(*offer.value(), {}).ok());
  // Still 4.4.0 means the second call did not install again over the new version.
  EXPECT_EQ(installed_version(previous_install_dir(install_)), "4.4.0");

  // Rolling back swaps the two: the current tree becomes the previous one and the reverse.
  ASSERT_TRUE(roll_back(settings().install).ok());
  EXPECT_EQ(installed_version(install_), "4.4.0");
  EXPECT_EQ(installed_version(previous_install_dir(install_)), "4.10.0");
}

TEST_F(UpdaterTest, LegacySignaturesInstallToo) {
  publish("4.5.0", /*legacy=*/true);
  Updater updater(settings());
  auto offer = updater.check();
  ASSERT_TRUE(offer.ok() && offer.value());
  ASSERT_TRUE(updater.download_and_install(*offer.value(), {}).ok());
  EXPECT_EQ(installed_version(install_), "4.5.0");
}

TEST_F(UpdaterTest, NoNewerReleaseIsNoOffer) {
  // Equal, older, a pre-release of the current version, and a v-prefixed equal each give an ok
  // result with no offer.
  for (const char* version : {"4.4.0", "4.3.9", "4.4.0-rc.1", "v4.4.0"}) {
    publish(version);
    auto offer = Updater(settings()).check();
    ASSERT_TRUE(offer.ok()) << version << ": " << offer.error().message;
    EXPECT_FALSE(offer.value().has_value()) << version;
  }
  UpdaterSettings unconfigured = settings();
  // An empty manifest address is not an error, just no offer.
  unconfigured.manifest_url.clear();
  auto offer = Updater(unconfigured).check();
  ASSERT_TRUE(offer.ok());
  EXPECT_FALSE(offer.value().has_value());
}

TEST_F(UpdaterTest, AnInstallationOfTheSystemsPackageManagerIsNotUpdatedInPlace) {
  publish("4.10.0");
  ASSERT_TRUE(Updater(settings()).check().value().has_value());
  // The same manifest that offered 4.10.0 a line earlier offers nothing once the marker file is in
  // the installation.
  testing::write_text(install_ / kPackageManagedMarker, "");
  auto offer = Updater(settings()).check();
  ASSERT_TRUE(offer.ok());
  EXPECT_FALSE(offer.value().has_value());
}

TEST_F(UpdaterTest, BadManifestsFailTheCheck) {
  const std::string archive = publish("4.10.0");
  json other_platform = manifest("4.10.0", archive, "x");
  // The only platform entry is moved under another key, so this platform is absent.
  other_platform["platforms"] = {{"plan9-mips", other_platform["platforms"].begin().value()}};
  json no_url = manifest("4.10.0", archive, "x");
  no_url["platforms"].begin().value().erase("url");

  struct Case {
    const char* what;
    // Cases are run in order; each removes latest.json first, so an empty body leaves the server
    // with no manifest.
    std::string body;  // empty: no file at all
  } cases[] = {
      {"not JSON", "<html>404</html>"},
      {"no version", json{{"platforms", json::object()}}.dump()},
      {"version not a version", manifest("prochaine", archive, "x").dump()},
      {"no platforms", json{{"version", "4.10.0"}}.dump()},
      {"not this platform", other_platform.dump()},
      {"this platform without an address", no_url.dump()},
      {"no manifest published", ""},
  };
  for (const auto& c : cases) {
    fs::remove(service_->root() / "latest.json");
    if (!c.body.empty()) testing::write_text(service_->root() / "latest.json", c.body);
    auto offer = Updater(settings()).check();
    EXPECT_FALSE(offer.ok()) << c.what;
  }
  fs::remove(service_->root() / "latest.json");
  testing::write_text(service_->root() / "latest.json", other_platform.dump());
  // The message names the current target in parentheses, so the exact text is checked.
  EXPECT_EQ(Updater(settings()).check().error().message,
            "Aucune mise à jour publiée pour cette plateforme (" + current_update_target() + ")");
}

TEST_F(UpdaterTest, RefusedDownloadsLeaveTheInstallationAsItWas) {
  const std::string archive = publish("4.10.0");
  // The signature publish wrote beside the archive; reusing it for other files changes only what
  // is signed.
  const std::string good_signature = read_text(service_->root() / (archive + ".minisig"));

  // Tampered after signing: one byte flipped in the middle.
  fs::path tampered = service_->root() / "tampered.tar.gz";
  fs::copy_file(service_->root() / archive, tampered);
  {
    std::fstream f(tampered, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(fs::file_size(tampered) / 2));
    f.put('\x5a');
  }
  // Signed by the right key, but not an installation.
  testing::write_text(service_->root() / "empty" / "README", "rien\n");
  fs::path hollow = service_->root() / "hollow.tar.gz";
  testing::run_ok(
      {"tar", "-czf", hollow.string(), "-C", (service_->root() / "empty").string(), "README"});
  const std::string hollow_signature = keys_.sign(hollow);
  // Signed, but not an archive at all.
  fs::path garbage = service_->root() / "garbage.tar.gz";
  testing::write_text(garbage, std::string(4096, 'x'));
  const std::string garbage_signature = keys_.sign(garbage);
  MinisignPair stranger = MinisignPair::generate(dir_.path() / "keys", "stranger");

  struct Case {
    const char* what;
    json manifest;
    // 1 << 30 is 1073741824 bytes, so only the case set to 64 bytes hits the size limit.
    std::uint64_t max_bytes = std::uint64_t{1} << 30;
  } cases[] = {
      {"tampered archive", manifest("4.10.0", "tampered.tar.gz", good_signature)},
      {"signed by another key",
       manifest("4.10.0", archive, stranger.sign(service_->root() / archive))},
      {"truncated download", manifest("4.10.0", archive, good_signature, "truncated/" + archive)},
      {"archive missing", manifest("4.10.0", "absent.tar.gz", good_signature)},
      {"larger than allowed", manifest("4.10.0", archive, good_signature), 64},
      {"no program inside", manifest("4.10.0", "hollow.tar.gz", hollow_signature)},
      {"not an archive", manifest("4.10.0", "garbage.tar.gz", garbage_signature)},
      {"signature unreadable", manifest("4.10.0", archive, "untrusted comment: x\nabc\n")},
  };
  for (auto& c : cases) {
    service_->publish_manifest(c.manifest);
    UpdaterSettings s = settings();
    s.max_archive_bytes = c.max_bytes;
    Updater updater(s);
    auto offer = updater.check();
    // Every case must still pass the check, so each failure comes from download or install alone.
    ASSERT_TRUE(offer.ok() && offer.value()) << c.what;
    auto done = updater.download_and_install(*offer.value(), {});
    EXPECT_FALSE(done.ok()) << c.what;
    // Runs after every case, so one bad attempt cannot hide behind a later one.
    expect_untouched();
  }
}

TEST_F(UpdaterTest, AnArchiveForAnotherKeyIsRefusedEvenWhenTheManifestIsFine) {
  publish("4.10.0");
  UpdaterSettings s = settings();
  // The settings carry another freshly generated key, while the archive is signed by the fixture's
  // key.
  s.public_key = MinisignPair::generate(dir_.path() / "keys", "old").public_file();
  Updater updater(s);
  auto offer = updater.check();
  ASSERT_TRUE(offer.ok() && offer.value());
  auto done = updater.download_and_install(*offer.value(), {});
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.error().message, "La mise à jour n'est pas signée par la clé attendue");
  expect_untouched();
}

// A figure, not a check: download, verification and installation of a 50 MB
// archive (incompressible content). Run with --gtest_also_run_disabled_tests.
TEST_F(UpdaterTest, DISABLED_TimesA50MegabyteUpdate) {
  TempDir work;
  const std::string top = "tobaro-4.10.0";
  testing::make_program_tree(work.path() / top, "4.10.0");
  // Random bytes keep gzip from shrinking the archive, so its size stays near 50 MB.
  testing::run_ok({"dd", "if=/dev/urandom", "of=" + (work.path() / top / "payload").string(),
                   "bs=1M", "count=50", "status=none"});
  fs::path archive = service_->root() / (top + ".tar.gz");
  testing::run_ok({"tar", "-czf", archive.string(), "-C", work.path().string(), top});
  service_->publish_manifest(manifest("4.10.0", archive.filename().string(), keys_.sign(archive)));

  Updater updater(settings());
  auto offer = updater.check();
  ASSERT_TRUE(offer.ok() && offer.value());
  auto t0 = std::chrono::steady_clock::now();
  // Download and install are called separately so each step can be timed on its own.
  auto file = updater.download(*offer.value(), {});
  ASSERT_TRUE(file.ok()) << file.error().message;
  auto t1 = std::chrono::steady_clock::now();
  ASSERT_TRUE(updater.install(*offer.value(), file.value()).ok());
  auto t2 = std::chrono::steady_clock::now();
  using ms = std::chrono::milliseconds;
  std::printf("archive %.1f MB: download+verify %lld ms, install %lld ms\n",
              static_cast<double>(fs::file_size(archive)) / 1e6,
              static_cast<long long>(std::chrono::duration_cast<ms>(t1 - t0).count()),
              static_cast<long long>(std::chrono::duration_cast<ms>(t2 - t1).count()));
  EXPECT_EQ(installed_version(install_), "4.10.0");
}

}  // namespace
}  // namespace tobaro
