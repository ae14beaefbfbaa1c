// Printing a PDF the page hands over, on the real window shell under Xvfb +
// openbox: the pages reach the print system (here its export to a file,
// read back with pdftotext), the real dialog opens over the window and its
// cancellation reaches the page, and what is not a PDF never gets that far.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "lib/app/app.h"
#include "lib/app/app_setup.h"
#include "lib/window/platform_engine.h"
#include "support/launcher_tree.h"
#include "support/live_app.h"
#include "support/loopback.h"
#include "support/temp_dir.h"

namespace tobaro::generated {
// Two tests send a PDF from the page to the print command on the real window shell. two_page_pdf
// builds a small PDF in memory, and print_call wraps it in a page script that invokes
// document.print_pdf with the bytes in base64. build_fixture_app gives the engine a print export
// file. The first test passes a path, so prints land in that file, which is checked after the run
// with pdfinfo and pdftotext. The second test passes an empty path and expects the real dialog,
// which it cancels with xdotool.
AssetTable tobaro_fixture_assets();
}

namespace tobaro {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// A two-page A4 PDF with one line of text on each page, offsets computed so
// that the cross-reference table is exact.
std::string two_page_pdf(const std::string& first, const std::string& second) {
  auto content = [](const std::string& text) {
    // A BT…ET text block sets font F1 at 18 pt, moves to (72, 760) in points from the page's
    // bottom-left corner, and shows the text with Tj.
    return "BT /F1 18 Tf 72 760 Td (" + text + ") Tj ET";
  };
  const std::string c1 = content(first), c2 = content(second);
  // Objects are numbered from 1 by their position: 1 catalog, 2 page tree, 3 and 4 pages, 5 and 6
  // content streams, 7 font. Every "N 0 R" reference depends on this order. Each /Length is the
  // byte count of the content between "stream\n" and "\nendstream".
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 5 0 R "
      "/Resources << /Font << /F1 7 0 R >> >> >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 6 0 R "
      "/Resources << /Font << /F1 7 0 R >> >> >>",
      "<< /Length " + std::to_string(c1.size()) + " >>\nstream\n" + c1 + "\nendstream",
      "<< /Length " + std::to_string(c2.size()) + " >>\nstream\n" + c2 + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // The offset is taken before the object's header is appended, so it points at "N 0 obj". The
    // first object sits at 9, the length of "%PDF-1.4\n".
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // The table starts at object 0 and has 8 entries, 7 objects plus one. Entry 0 is the head of the
  // free list, with generation 65535.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[24];
    // Each entry is exactly 20 bytes: a 10-digit offset, a space, the 5-digit generation, a space,
    // "n", a space and a newline. The 24-byte buffer holds those 20 bytes plus the terminating
    // NUL.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  // startxref gives the byte offset of the "xref" keyword, taken just before the table was
  // written.
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

std::unique_ptr<App> build_fixture_app(const testing::TempDir& home,
                                       const testing::LauncherTree& tree,
                                       const std::filesystem::path& print_export) {
  auto context = build_app_context(Edition::standalone, generated::tobaro_fixture_assets());
  EXPECT_TRUE(context.ok());
  auto paths = resolve_app_paths(
      OsFamily::linux, [](std::string_view) { return std::nullopt; }, "com.tobaro.standalone",
      home.path());
  auto app = AppBuilder()
                 .setup(&setup_application)
                 .paths(paths)
                 .launch_inputs(tree.inputs(testing::free_port()))
                 .engine_factory([print_export](const EngineOptions& options) {
                   EngineOptions printing = options;
                   printing.print_export_file = print_export;
                   return create_platform_engine(printing);
                 })
                 .build(std::move(context.value()));
  if (!app) {
    ADD_FAILURE() << app.error().message;
    return nullptr;
  }
  return std::move(app.value());
}

// The page's call, as the interface makes it: the PDF's bytes in base64.
std::string print_call(const std::string& pdf, const std::string& title) {
  // json::dump turns the PDF text into a quoted string literal that is also valid JavaScript, and
  // btoa in the page does the base64 encoding. Both outcomes come back as an object, either
  // {answer} or {error}, so the eval resolves either way.
  return "const pdf = " + json(pdf).dump() +
         ";\n"
         "try {\n"
         "  return { answer: await window.__TOBARO__.invoke('document.print_pdf', "
         "{ data: btoa(pdf), title: " +
         json(title).dump() +
         " }) };\n"
         "} catch (e) { return { error: String(e && e.message || e) }; }\n";
}

TEST(HostPrintPdf, ThePagesOfTheDocumentReachThePrintSystem) {
  testing::TempDir home;
  testing::LauncherTree tree;
  const auto exported = home.path() / "printed.pdf";
  auto app = build_fixture_app(home, tree, exported);
  ASSERT_TRUE(app);

  auto status = testing::run_live(*app, [&](testing::LiveApp& live) {
    auto printed = live.eval(print_call(two_page_pdf("Facture FAC-2025-00042", "Total 12500 FCFA"),
                                        "Facture FAC-2025-00042"));
    ASSERT_TRUE(printed) << printed.error().message;
    // With the export file set, printing answers printed:true without a dialog.
    EXPECT_EQ(printed.value(), json::parse(R"({"answer":{"printed":true}})"));

    // What is not a PDF is refused with the reason, and prints nothing.
    auto html = live.eval(R"JS(
      try {
        await window.__TOBARO__.invoke('document.print_pdf', { data: btoa('<html>Facture</html>') });
        return { error: null };
      } catch (e) { return { error: String(e && e.message || e) }; }
    )JS");
    ASSERT_TRUE(html) << html.error().message;
    EXPECT_EQ(html.value()["error"], "Le document à imprimer n'est pas un PDF");

    // A document over the limit crosses the bridge and is refused by name;
    // the page lives on.
    auto huge = live.eval(R"JS(
      const data = btoa("%PDF-1.4\n" + "x".repeat(20 * 1024 * 1024));
      const started = performance.now();
      try {
        await window.__TOBARO__.invoke('document.print_pdf', { data });
        return { error: null };
      } catch (e) {
        return { error: String(e && e.message || e), ms: Math.round(performance.now() - started) };
      }
    )JS");
    ASSERT_TRUE(huge) << huge.error().message;
    EXPECT_EQ(huge.value()["error"], "Document trop volumineux pour l'impression");
    // The timing is only printed; nothing asserts on it.
    std::printf("a refused 20 MiB document answered in %d ms\n", huge.value().value("ms", -1));

    // A file that starts like a PDF but is none: the printing library refuses it.
    auto broken = live.eval(print_call("%PDF-1.4\nnothing here\n", "Cassé"));
    ASSERT_TRUE(broken) << broken.error().message;
    // Asserting that the key exists first keeps get<std::string>() from throwing on an answer
    // without "error".
    ASSERT_TRUE(broken.value().contains("error")) << broken.value().dump();
    EXPECT_NE(broken.value()["error"].get<std::string>().find("Document à imprimer illisible"),
              std::string::npos)
        << broken.value().dump();
  });
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_EQ(status.value(), 0);

  // The export file is checked only after run_live has returned, once the application has stopped.
  ASSERT_TRUE(std::filesystem::exists(exported)) << "nothing was printed";
  auto info = run_captured(ChildCommand{{"pdfinfo", exported.string()}});
  ASSERT_TRUE(info) << info.error().message;
  EXPECT_TRUE(std::regex_search(info->out, std::regex(R"(Pages:\s+2\n)"))) << info->out;
  auto text = run_captured(ChildCommand{{"pdftotext", "-layout", exported.string(), "-"}});
  ASSERT_TRUE(text) << text.error().message;
  const auto first = text->out.find("Facture FAC-2025-00042");
  // pdftotext separates pages with a form feed. find returns the first one, which ends page one,
  // so each line's position relative to it shows which page the line is on.
  const auto page_break = text->out.find('\f');
  const auto second = text->out.find("Total 12500 FCFA");
  ASSERT_NE(first, std::string::npos) << text->out;
  ASSERT_NE(second, std::string::npos) << text->out;
  EXPECT_LT(first, page_break) << "the first line belongs on the first page";
  EXPECT_GT(second, page_break) << "the second line belongs on the second page";
}

TEST(HostPrintPdf, ThePrintDialogOpensOverTheWindowAndItsCancellationReachesThePage) {
  testing::TempDir home;
  testing::LauncherTree tree;
  auto app = build_fixture_app(home, tree, {});
  ASSERT_TRUE(app);
  const std::regex print_dialog("Print|Imprimer|Impression");

  auto status = testing::run_live(*app, [&](testing::LiveApp& live) {
    // The dialog stays open until the user acts: the call is left running.
    auto asked =
        live.eval("window.__printing = (async () => {" +
                  print_call(two_page_pdf("Facture", "Suite"), "Facture") + "})();\nreturn true;");
    ASSERT_TRUE(asked) << asked.error().message;
    auto dialog = testing::wait_for_window(print_dialog, 10s);
    ASSERT_TRUE(dialog) << "no print dialog";
    run_captured(
        ChildCommand{{"xdotool", "windowactivate", "--sync", dialog->id, "key", "Escape"}});
    EXPECT_TRUE(testing::wait_for_no_window(print_dialog, 10s)) << "the print dialog stayed";

    // The stored promise is awaited only after Escape. A cancelled dialog settles it with
    // printed:false, not with an error.
    auto outcome = live.eval("return await window.__printing;");
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_EQ(outcome.value(), json::parse(R"({"answer":{"printed":false}})"));
  });
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_EQ(status.value(), 0);
}

}  // namespace
}  // namespace tobaro
