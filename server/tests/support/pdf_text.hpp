#pragma once

#include <string>
#include <string_view>

namespace tobaro::testing {

// What poppler reads in a PDF: its text (pages separated by form feeds; poppler gives narrow
// no-break spaces as plain spaces) and its info lines ("Pages: 2", "Page size: ... (A4)").
// Empty when the tool fails.
std::string pdf_text(std::string_view pdf);
std::string pdf_info(std::string_view pdf);
// The page count in pdf_info's answer; 0 when absent.
int pdf_pages(const std::string& info);
// Text with its narrow no-break spaces as plain spaces, as poppler reads them back.
std::string as_extracted(std::string text);

}  // namespace tobaro::testing
