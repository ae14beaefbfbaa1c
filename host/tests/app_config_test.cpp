/*
 * Checks the built-in application configuration: the two editions must match field for field
 * except their identifier, and the compiled-in edition must be the one the test build names.
 * Window size, limits and flags are pinned, so any change to these defaults shows up here.
 */
#include "lib/config/app_config.h"

#include <gtest/gtest.h>

#include <string>

namespace tobaro {
namespace {

TEST(AppConfig, EditionsDifferOnlyByIdentifier) {
  AppConfig cloud = make_config(Edition::cloud);
  AppConfig standalone = make_config(Edition::standalone);
  EXPECT_EQ(cloud.identifier, "com.tobaro.cloud");
  EXPECT_EQ(standalone.identifier, "com.tobaro.standalone");

  // Runs every remaining check once per edition; SCOPED_TRACE tags each failure with the
  // identifier, so a mismatch says which edition broke.
  for (const AppConfig* c : {&cloud, &standalone}) {
    SCOPED_TRACE(c->identifier);
    EXPECT_EQ(c->product_name, "Tobaro Cloud");
    EXPECT_EQ(c->version, "4.4.0");
    EXPECT_EQ(c->bundle_icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                         "icons/128x128@2x.png", "icons/icon.icns",
                                                         "icons/icon.ico"}));
    const WindowConfig& w = c->window;
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.start_page, "index.html");
    EXPECT_EQ(w.title, "Tobaro-Irvel");
    EXPECT_EQ(w.width, 1340);
    EXPECT_EQ(w.height, 840);
    EXPECT_EQ(w.min_width, 900);
    EXPECT_EQ(w.min_height, 600);
    // Neither maximum is set, so the window gets a minimum size and no upper size limit.
    EXPECT_FALSE(w.max_width.has_value());
    EXPECT_FALSE(w.max_height.has_value());
    EXPECT_FALSE(w.centered);
    EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable);
    EXPECT_TRUE(w.decorations && w.shadow && w.visible && w.focused);
    EXPECT_FALSE(w.fullscreen || w.maximized || w.transparent || w.always_on_top ||
                 w.always_on_bottom || w.skip_taskbar);
    EXPECT_TRUE(w.drag_drop);
    EXPECT_FALSE(w.user_agent.has_value());
    EXPECT_EQ(w.additional_browser_args,
              "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
              "--disable-gpu-rasterization");
    EXPECT_FALSE(w.private_browsing || w.zoom_hotkeys || w.browser_extensions);
    EXPECT_FALSE(c->security.content_security_policy.has_value());
    EXPECT_TRUE(c->security.global_api_object);
  }
}

TEST(AppConfig, BuiltEditionFollowsTheBuildSetting) {
  // Compares as C strings: edition_name's result is checked against the edition name the test
  // build is compiled with.
  EXPECT_STREQ(edition_name(built_edition()), TOBARO_TEST_EDITION);
}

}  // namespace
}  // namespace tobaro
