#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tobaro::testing {

// Builds a multipart/form-data body the way a browser's FormData does.
class MultipartBody {
 public:
  explicit MultipartBody(std::string boundary = "----TobaroFormBoundary7MA4YWxkTrZu0gW")
      : boundary_(std::move(boundary)) {}

  MultipartBody& field(std::string_view name, std::string_view value);
  MultipartBody& file(std::string_view name, std::string_view filename,
                      std::string_view content_type, std::string_view data);

  std::string content_type() const { return "multipart/form-data; boundary=" + boundary_; }
  std::string body() const { return body_ + "--" + boundary_ + "--\r\n"; }

 private:
  std::string boundary_;
  std::string body_;
};

// Small files whose first bytes are those of real pictures.
std::string png_bytes(std::size_t size = 64);
std::string jpeg_bytes(std::size_t size = 64);

}  // namespace tobaro::testing
