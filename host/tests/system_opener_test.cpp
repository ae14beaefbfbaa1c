/*
 * Tests the check that turns an address into the xdg-open argument vector, and the call that
 * launches it. Only web, mailto and tel addresses are accepted, and the launched opener receives
 * the address as one argument with no shell expansion.
 */
#include "lib/window/system_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/temp_dir.h"

namespace tobaro {
namespace {

using namespace std::chrono_literals;

TEST(SystemOpener, OnlyWebMailAndTelephoneAddressesReachTheOpener) {
  auto web = system_opener_command("https://wa.me/message/TOBAROSUPPORT");
  ASSERT_TRUE(web.ok());
  // An accepted address maps to exactly two argv entries: the opener and the address unchanged.
  EXPECT_EQ(web.value(),
            (std::vector<std::string>{"xdg-open", "https://wa.me/message/TOBAROSUPPORT"}));
  EXPECT_TRUE(system_opener_command("mailto:support@example.ml").ok());
  EXPECT_TRUE(system_opener_command("tel:+22370000000").ok());

  // The refused list covers empty text, the app's own scheme, local files, data, blob, javascript,
  // an option-looking string and an unlisted app scheme.
  for (const char* url : {"", "about:blank", "tobaro://localhost/index.html", "file:///etc/passwd",
                          "data:text/html,x", "blob:tobaro://localhost/1", "javascript:alert(1)",
                          "--help", "whatsapp://send?phone=223"}) {
    auto refused = system_opener_command(url);
    ASSERT_FALSE(refused.ok()) << url;
    // The message repeats the refused address verbatim, and the launching call refuses it too.
    EXPECT_EQ(refused.error().message, "Adresse refusée : " + std::string(url));
    EXPECT_FALSE(open_in_system_browser(url).ok()) << url;
  }
}

// The real opener call, with a recording stand-in first on PATH: the address
// arrives as one argument and nothing in it is run by a shell.
TEST(SystemOpener, PassesTheAddressAsOneArgumentWithoutAShell) {
  testing::TempDir dir;
  const auto bin = dir.path() / "bin";
  const auto record = dir.path() / "opened.txt";
  const auto planted = dir.path() / "pwned";
  // The script writes the argument count and then each argument on its own line into a .part file,
  // then renames it, so the test never reads a half-written record.
  testing::write_text(bin / "xdg-open",
                      "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + record.string() +
                          ".part\"\n"
                          "mv \"" +
                          record.string() + ".part\" \"" + record.string() + "\"\n");
  ::chmod((bin / "xdg-open").c_str(), 0755);

  // PATH is restored right after the call, before any assertion can end the test early.
  const char* old_path = std::getenv("PATH");
  const std::string saved = old_path != nullptr ? old_path : "";
  ::setenv("PATH", (bin.string() + ":" + saved).c_str(), 1);

  // The address holds percent-encoding plus $(...) and backtick substitutions that would create
  // `planted` if a shell evaluated them.
  const std::string url = "https://wa.me/22370000000?text=Reste%20%C3%A0%20payer&x=$(touch${IFS}" +
                          planted.string() + ");`touch${IFS}" + planted.string() + "`";
  auto opened = open_in_system_browser(url);
  ::setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(opened.ok()) << opened.error().message;

  auto end = std::chrono::steady_clock::now() + 5s;
  while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(10ms);
  }
  // A leading "1" proves the opener got exactly one argument, with no word splitting.
  EXPECT_EQ(testing::read_text(record), "1\n" + url + "\n");
  EXPECT_FALSE(std::filesystem::exists(planted));
}

}  // namespace
}  // namespace tobaro
