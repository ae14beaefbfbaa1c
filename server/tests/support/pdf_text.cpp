/*
 * Writes the PDF into a temporary directory and runs a poppler tool on that file through popen,
 * collecting what the tool prints on stdout. pdf_pages and as_extracted then work on that text.
 */
#include "support/pdf_text.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "support/temp_dir.hpp"

namespace tobaro::testing {
namespace {

std::string run_on_file(std::string_view pdf, const std::string& command_before,
                        const std::string& command_after) {
  TempDir dir;
  const auto file = dir.write("document.pdf", pdf);
  // The path is wrapped in single quotes inside a shell command line.
  const std::string command = command_before + " '" + file.string() + "' " + command_after;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  return out;
}

}  // namespace

std::string pdf_text(std::string_view pdf) {
  // "-" sends the extracted text to stdout, and stderr is discarded.
  return run_on_file(pdf, "pdftotext -enc UTF-8", "- 2>/dev/null");
}

std::string pdf_info(std::string_view pdf) { return run_on_file(pdf, "pdfinfo", "2>/dev/null"); }

int pdf_pages(const std::string& info) {
  const auto at = info.find("Pages:");
  if (at == std::string::npos) return 0;
  // Skips the 6 characters of "Pages:"; atoi then skips the padding spaces, so "Pages:          2"
  // gives 2.
  return std::atoi(info.c_str() + at + 6);
}

std::string as_extracted(std::string text) {
  const std::string narrow = "\u202F";
  // The 3-byte UTF-8 character becomes one space. The search restarts at the same spot, which now
  // holds a plain space, so it moves on.
  for (auto at = text.find(narrow); at != std::string::npos; at = text.find(narrow, at)) {
    text.replace(at, narrow.size(), " ");
  }
  return text;
}

}  // namespace tobaro::testing
