#include "lib/updater/minisign.h"

#include <gtest/gtest.h>

#include "support/minisign_tool.h"
#include "support/temp_dir.h"

namespace tobaro {
namespace {

using testing::base64_of;
using testing::MinisignPair;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

class MinisignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::minisign_available()) GTEST_SKIP() << "minisign absent";
    pair_ = MinisignPair::generate(dir_.path(), "release");
    other_ = MinisignPair::generate(dir_.path(), "other");
    file_ = dir_.path() / "archive.tar.gz";
    write_text(file_, std::string("archive bytes \x01\x02\x00 end", 20));
  }

  MinisignKey key(const MinisignPair& pair) {
    auto k = parse_minisign_key(pair.public_file());
    EXPECT_TRUE(k.ok()) << (k.ok() ? "" : k.error().message);
    return k.ok() ? k.value() : MinisignKey{};
  }

  noresult verify_text(const MinisignKey& k, const std::string& signature) {
    auto sig = parse_minisign_signature(signature);
    if (!sig) return sig.error();
    return verify_minisign_file(k, sig.value(), file_);
  }

  TempDir dir_;
  MinisignPair pair_;
  MinisignPair other_;
  std::filesystem::path file_;
};

TEST_F(MinisignTest, AcceptsBothFormsFromTheKeyFileOrItsBase64) {
  const std::string prehashed = pair_.sign(file_);
  const std::string legacy = pair_.sign(file_, /*legacy=*/true);
  ASSERT_NE(prehashed, legacy);

  auto from_file = parse_minisign_key(pair_.public_file());
  auto from_base64 = parse_minisign_key(base64_of(pair_.public_file()));
  ASSERT_TRUE(from_file.ok() && from_base64.ok());
  EXPECT_EQ(from_file->public_key, from_base64->public_key);

  for (const std::string& sig : {prehashed, legacy, base64_of(prehashed), base64_of(legacy)}) {
    auto parsed = parse_minisign_signature(sig);
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    EXPECT_TRUE(verify_minisign_file(from_base64.value(), parsed.value(), file_).ok());
    EXPECT_TRUE(verify_minisign(from_file.value(), parsed.value(), read_text(file_)).ok());
  }
  EXPECT_TRUE(parse_minisign_signature(prehashed)->prehashed);
  EXPECT_FALSE(parse_minisign_signature(legacy)->prehashed);
}

TEST_F(MinisignTest, RefusesAnythingThatDoesNotMatch) {
  const std::string good = pair_.sign(file_, false, "version 4.10.0");
  const std::string good_legacy = pair_.sign(file_, true);
  const MinisignKey release = key(pair_);

  // The same key id with another public key: the id alone proves nothing.
  MinisignKey impostor = key(other_);
  impostor.key_id = release.key_id;

  std::string comment_changed = good;
  comment_changed.replace(comment_changed.find("version 4.10.0"), 14, "version 9.99.0");

  struct Case {
    const char* what;
    MinisignKey key;
    std::string signature;
    std::string data;  // empty: the file as signed
  } cases[] = {
      {"another key", key(other_), good, ""},
      {"another key with the same id", impostor, good, ""},
      {"altered trusted comment", release, comment_changed, ""},
      {"altered file", release, good, "archive bytes \x01\x02 tampered"},
      {"altered file, legacy form", release, good_legacy, "archive bytes \x01\x02 tampered"},
      {"file cut short", release, good, "archive bytes"},
  };
  for (const auto& c : cases) {
    auto sig = parse_minisign_signature(c.signature);
    ASSERT_TRUE(sig.ok()) << c.what;
    const std::string data = c.data.empty() ? read_text(file_) : c.data;
    auto verdict = verify_minisign(c.key, sig.value(), data);
    EXPECT_FALSE(verdict.ok()) << c.what;
    if (c.data.empty()) {
      EXPECT_FALSE(verify_minisign_file(c.key, sig.value(), file_).ok()) << c.what;
    }
  }
  EXPECT_EQ(verify_minisign(key(other_), parse_minisign_signature(good).value(), read_text(file_))
                .error()
                .message,
            "La mise à jour n'est pas signée par la clé attendue");
}

TEST_F(MinisignTest, UnreadableKeysAndSignaturesAreErrorsNotCrashes) {
  const std::string good = pair_.sign(file_);
  std::string lines[4];
  {
    std::size_t start = 0;
    for (auto& line : lines) {
      std::size_t end = good.find('\n', start);
      line = good.substr(start, end - start);
      start = end + 1;
    }
  }
  const std::string bad_signatures[] = {
      "",
      "not a signature",
      lines[0] + "\n" + lines[1] + "\n",  // no trusted part
      lines[0] + "\n" + lines[1].substr(0, 40) + "\n" + lines[2] + "\n" + lines[3] + "\n",
      lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + "!!!!\n",       // global not Base64
      lines[0] + "\n" + "RWQ=" + "\n" + lines[2] + "\n" + lines[3] + "\n",  // too short
      lines[0] + "\n" + lines[1] + "\ncomment: x\n" + lines[3] + "\n",  // not "trusted comment:"
      base64_of("untrusted comment: nothing else"),
  };
  for (const auto& text : bad_signatures) {
    EXPECT_FALSE(parse_minisign_signature(text).ok()) << text;
  }
  const std::string pub = pair_.public_file();
  const std::string bad_keys[] = {
      "",
      "RWQ",
      "untrusted comment: x\n",
      pub + pub,
      pub.substr(0, pub.size() - 10),
      base64_of("untrusted comment: x\nRWQ=\n"),
  };
  for (const auto& text : bad_keys) {
    EXPECT_FALSE(parse_minisign_key(text).ok()) << text;
  }
  // The key line alone is enough.
  EXPECT_TRUE(parse_minisign_key(pub.substr(pub.find('\n') + 1)).ok());
}

}  // namespace
}  // namespace tobaro
