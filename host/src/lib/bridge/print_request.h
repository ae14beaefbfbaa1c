#pragma once

// What the page hands over to have a PDF printed: {"data": base64 of the
// file, "title": name of the print job}. Checked here, before any printing
// library sees the bytes.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "lib/base/result.h"

namespace tobaro {

// A statement of a busy year stays far below this; anything larger is not
// one of our documents and would only stall the window while it is drawn.
inline constexpr std::size_t kPrintPdfMaxBytes = 20 * 1024 * 1024;

struct PrintRequest {
  std::string pdf;    // the file's bytes, starting with "%PDF-"
  std::string title;  // the job name shown in the print queue
};

// Strict standard base64 (RFC 4648 alphabet, "=" padding, no whitespace).
result<std::string> decode_base64(std::string_view text);

result<PrintRequest> parse_print_request(const nlohmann::json& args,
                                         std::size_t max_bytes = kPrintPdfMaxBytes);

}  // namespace tobaro
