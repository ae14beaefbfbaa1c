/*
 * Each call adds one part to body_: a "--boundary" line, its headers, a blank line, the data, then
 * CRLF. body() appends the closing delimiter, so parts can be added after it has been read.
 * png_bytes and jpeg_bytes return an image signature followed by filler.
 */
#include "support/multipart_body.hpp"

namespace tobaro::testing {

MultipartBody& MultipartBody::field(std::string_view name, std::string_view value) {
  // The name and value go in verbatim, with no quoting or escaping.
  body_ += "--" + boundary_ + "\r\nContent-Disposition: form-data; name=\"" + std::string(name) +
           "\"\r\n\r\n" + std::string(value) + "\r\n";
  return *this;
}

MultipartBody& MultipartBody::file(std::string_view name, std::string_view filename,
                                   std::string_view content_type, std::string_view data) {
  body_ += "--" + boundary_ + "\r\nContent-Disposition: form-data; name=\"" + std::string(name) +
           "\"; filename=\"" + std::string(filename) +
           "\"\r\nContent-Type: " + std::string(content_type) + "\r\n\r\n" + std::string(data) +
           "\r\n";
  return *this;
}

namespace {

std::string padded(std::string header, std::size_t size) {
  while (header.size() < size) header += static_cast<char>(header.size() % 251);
  return header;
}

}  // namespace

std::string png_bytes(std::size_t size) {
  return padded(std::string("\x89PNG\r\n\x1A\n", 8), size);
}

std::string jpeg_bytes(std::size_t size) {
  return padded(std::string("\xFF\xD8\xFF\xE0", 4), size);
}

}  // namespace tobaro::testing
