// New windows from the page, on the real window shell under Xvfb + openbox:
// our own documents open in a child window that prints and closes; web,
// mail and telephone links go to the desktop's opener (here a recording
// stand-in first on PATH), everything else is refused.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <regex>

#include "lib/app/app.h"
#include "lib/app/app_setup.h"
#include "lib/window/platform_engine.h"
#include "support/launcher_tree.h"
#include "support/live_app.h"
#include "support/loopback.h"
#include "support/temp_dir.h"

namespace tobaro::generated {
// Two live-window tests build the fixture application under a scratch home and launcher tree, then
// drive its page through testing::run_live and check the result from outside. The first opens
// child windows and follows them through the X window list and xdotool. The second fires outside
// links and reads what the xdg-open script first on PATH appended to its record file, plus the
// application log. RecordingOpener is built before the application, so its PATH is in place when
// links are handed out, and its destructor puts the old PATH back. build_fixture_app turns a
// failed build into a test failure and a null pointer, which each test stops on with ASSERT_TRUE.
AssetTable tobaro_fixture_assets();
}

namespace tobaro {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Puts a recording xdg-open first on PATH for the life of the test.
class RecordingOpener {
 public:
  // The script appends "$# $1" for each call: the argument count, then the first argument. A call
  // with one URL therefore records "1 URL". The chmod to 0755 is what lets it be run as a command.
  RecordingOpener() {
    testing::write_text(
        dir_.path() / "bin" / "xdg-open",
        "#!/bin/sh\nprintf '%s %s\\n' \"$#\" \"$1\" >> \"" + record().string() + "\"\n");
    ::chmod((dir_.path() / "bin" / "xdg-open").c_str(), 0755);
    // getenv gives null when PATH is unset. saved_ is then empty, and the new PATH is the bin
    // directory followed by a lone ":".
    const char* path = std::getenv("PATH");
    saved_ = path != nullptr ? path : "";
    ::setenv("PATH", ((dir_.path() / "bin").string() + ":" + saved_).c_str(), 1);
  }
  // PATH is set back to the saved text. A PATH that was unset before the test ends up set to an
  // empty string, not unset.
  ~RecordingOpener() { ::setenv("PATH", saved_.c_str(), 1); }

  std::filesystem::path record() const { return dir_.path() / "opened.txt"; }

  // The lines recorded, once `count` calls have arrived (or 5 s have passed).
  std::string calls(std::size_t count) const {
    // The loop polls the record every 20 ms. After 5 s it returns whatever text it has, even with
    // fewer lines, so a missing call shows up as a mismatch in the caller's EXPECT_EQ instead of a
    // hang.
    auto end = std::chrono::steady_clock::now() + 5s;
    std::string text;
    while (std::chrono::steady_clock::now() < end) {
      text = testing::read_text(record());
      // Calls are counted by newline characters. With count 3, the loop stops as soon as the file
      // holds three newlines.
      if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= count) break;
      std::this_thread::sleep_for(20ms);
    }
    return text;
  }

 private:
  testing::TempDir dir_;
  std::string saved_;
};

// The paths are resolved for Linux under `home`, with a variable lookup that answers nothing for
// every name, so only `home` decides them. The launch inputs come from the tree with a fresh free
// port.
std::unique_ptr<App> build_fixture_app(const testing::TempDir& home,
                                       const testing::LauncherTree& tree) {
  auto context = build_app_context(Edition::standalone, generated::tobaro_fixture_assets());
  EXPECT_TRUE(context.ok());
  auto paths = resolve_app_paths(
      OsFamily::linux, [](std::string_view) { return std::nullopt; }, "com.tobaro.standalone",
      home.path());
  auto app = AppBuilder()
                 .setup(&setup_application)
                 .paths(paths)
                 .launch_inputs(tree.inputs(testing::free_port()))
                 .engine_factory(&create_platform_engine)
                 .build(std::move(context.value()));
  if (!app) {
    ADD_FAILURE() << app.error().message;
    return nullptr;
  }
  return std::move(app.value());
}

// Turns an eval result into compact JSON text, or the error message behind a French prefix, so a
// failed eval shows its reason in the comparison. nlohmann's dump writes object keys in sorted
// order, which is why the expected text further down reads {"doc":true,"page":true}.
std::string text_of(const result<json>& page) {
  return page ? page.value().dump() : "erreur : " + page.error().message;
}

TEST(HostNewWindows, OwnDocumentsOpenInAChildWindowThatPrintsAndCloses) {
  testing::TempDir home;
  testing::LauncherTree tree;
  RecordingOpener opener;
  auto app = build_fixture_app(home, tree);
  ASSERT_TRUE(app);
  const std::regex print_title("Facture FAC-2025-00042");
  const std::regex print_dialog("Print|Imprimer|Impression");

  auto status = testing::run_live(*app, [&](testing::LiveApp& live) {
    // The print window of a document: opened empty, written by its opener.
    auto written = live.eval(R"JS(
      const w = window.open("", "_blank");
      if (!w) return { opened: false };
      w.document.write("<!doctype html><title>Facture FAC-2025-00042</title><h1>Facture</h1>");
      w.document.close();
      window.__printWindow = w;
      return { opened: true, opener: w.opener === window, heading: w.document.querySelector("h1")?.textContent };
    )JS");
    ASSERT_TRUE(written) << written.error().message;
    // "opener":true means the child keeps a handle back to the page, which the later steps rely on
    // through window.__printWindow.
    EXPECT_EQ(written.value(), json::parse(R"({"opened":true,"opener":true,"heading":"Facture"})"));
    auto child = testing::wait_for_window(print_title, 10s);
    ASSERT_TRUE(child) << "no second window titled after the document";
    // Two X windows: the main window and the child just written.
    EXPECT_EQ(testing::x_windows().size(), 2u);

    // print() in that window reaches the system's print dialog. The dialog
    // holds the page's process until it closes, so the call is left to a
    // timer and nothing waits on it.
    auto asked = live.eval(R"JS(
      setTimeout(() => window.__printWindow.print(), 300);
      return true;
    )JS");
    ASSERT_TRUE(asked) << asked.error().message;
    auto dialog = testing::wait_for_window(print_dialog, 10s);
    ASSERT_TRUE(dialog) << "no print dialog";
    // The dialog is activated with --sync before Escape is sent, so the key goes to the dialog.
    // The command's result is ignored; the wait that follows checks the effect.
    run_captured(
        ChildCommand{{"xdotool", "windowactivate", "--sync", dialog->id, "key", "Escape"}});
    EXPECT_TRUE(testing::wait_for_no_window(print_dialog, 10s)) << "the print dialog stayed";

    // The window closes itself, as a print window does once printed.
    auto closing = live.eval(R"JS(
      const w = window.__printWindow;
      w.setTimeout(() => w.close(), 0);
      for (let i = 0; i < 100 && !w.closed; i++) await new Promise((r) => setTimeout(r, 50));
      return w.closed;
    )JS");
    // The page polls w.closed up to 100 times at 50 ms, about 5 s, before it answers.
    EXPECT_EQ(text_of(closing), "true");
    EXPECT_TRUE(testing::wait_for_no_window(print_title, 10s)) << "the print window stayed";

    // A page of the interface and a document the page made (a blob) open too,
    // and their opener closes them.
    auto own = live.eval(R"JS(
      const page = window.open("index.html#/produits/facture/42", "_blank");
      const blob = URL.createObjectURL(new Blob(["<title>Bon de livraison BL-2025-00007</title>"], { type: "text/html" }));
      const doc = window.open(blob, "_blank");
      window.__own = [page, doc];
      return { page: !!page, doc: !!doc };
    )JS");
    EXPECT_EQ(text_of(own), R"({"doc":true,"page":true})");
    EXPECT_TRUE(testing::wait_for_window(std::regex("Tobaro"), 10s))
        << "no window for our own page";
    EXPECT_TRUE(testing::wait_for_window(std::regex("Bon de livraison BL-2025-00007"), 10s))
        << "no window for the page's own document";
    auto shut = live.eval(R"JS(
      window.__own.forEach((w) => w.close());
      for (let i = 0; i < 100 && !window.__own.every((w) => w.closed); i++) await new Promise((r) => setTimeout(r, 50));
      return window.__own.every((w) => w.closed);
    )JS");
    EXPECT_EQ(text_of(shut), "true");
    EXPECT_TRUE(testing::wait_for_no_window(std::regex("Bon de livraison BL-2025-00007"), 10s));
    // The blob window has been seen to go. Counting a single X window also covers the
    // interface-page window, which is not waited on by title.
    EXPECT_EQ(testing::x_windows().size(), 1u);
  });
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_EQ(status.value(), 0);
  // Read after run_live has returned: none of the windows opened above reached xdg-open.
  EXPECT_EQ(testing::read_text(opener.record()), "") << "nothing of ours goes to the opener";
}

TEST(HostNewWindows, OtherSitesGoToTheSystemOpenerAndTheRestIsRefused) {
  testing::TempDir home;
  testing::LauncherTree tree;
  RecordingOpener opener;
  auto app = build_fixture_app(home, tree);
  ASSERT_TRUE(app);
  const std::string whatsapp = "https://wa.me/22370000000?text=Bonjour%20Awa";

  auto status =
      testing::run_live(*app, [&](testing::LiveApp& live) {
        auto page = live.eval(R"JS(
      const link = (href, target) => {
        const a = document.createElement("a");
        a.href = href;
        if (target) { a.target = target; a.rel = "noopener"; }
        document.body.appendChild(a);
        a.click();
        a.remove();
      };
      link(")JS" + whatsapp + R"JS(", "_blank");
      await new Promise((r) => setTimeout(r, 200));
      const mail = window.open("mailto:support@example.ml?subject=Facture", "_blank");
      await new Promise((r) => setTimeout(r, 200));
      link("tel:+22370000000");  // a link without a target navigates the window itself
      await new Promise((r) => setTimeout(r, 200));
      const file = window.open("file:///etc/passwd", "_blank");
      link("whatsapp://send?phone=22370000000");
      await new Promise((r) => setTimeout(r, 300));
      return { mail: mail === null, file: file === null, here: location.href };
    )JS");
        ASSERT_TRUE(page) << page.error().message;
        EXPECT_EQ(page.value()["mail"], true);
        EXPECT_EQ(page.value()["file"], true);
        EXPECT_EQ(page.value()["here"], "tobaro://localhost/index.html")
            << "the window left the interface";
        EXPECT_EQ(opener.calls(3),
                  "1 " + whatsapp +
                      "\n1 mailto:support@example.ml?subject=Facture\n1 tel:+22370000000\n");
        EXPECT_EQ(testing::x_windows().size(), 1u) << "an outside address opened a window of ours";
      });
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_EQ(status.value(), 0);

  // The log is read once the run is over, then searched for one INFO line for the handed-out link
  // and WARN lines for the refused ones.
  std::string log = testing::read_text(app->paths().log_dir / "Tobaro Cloud.log");
  EXPECT_NE(log.find("[app_lib][INFO] Lien ouvert dans le navigateur du système : " + whatsapp),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[app_lib][WARN] Lien refusé : file:///etc/passwd"), std::string::npos) << log;
  EXPECT_NE(log.find("Lien refusé : whatsapp://send?phone=22370000000"), std::string::npos) << log;
}

}  // namespace
}  // namespace tobaro
