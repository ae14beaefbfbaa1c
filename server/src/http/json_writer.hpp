#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tobaro::http {

// Writes JSON text straight into a string, for answers too large to build as a document tree
// first (a catalogue of twenty thousand products). Commas are placed by the writer; keys and
// values must alternate inside objects, which the callers' structure guarantees.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();

  void key(std::string_view name);
  // Text is escaped; bytes that are not valid UTF-8 become U+FFFD, as in every other answer.
  void string(std::string_view text);
  void integer(std::int64_t value);
  void boolean(bool value);
  void null();
  // A number counted in thousandths, written exactly: 2500 → 2.5.
  void thousandths(std::int64_t value);
  // JSON text this service produced and validated itself (a stored `config` object).
  void raw(std::string_view json_text);

  // For encoders of large lists: places the separator a new value (or, inside an object, a
  // new member) needs, then hands over the buffer, to which the caller appends exactly one
  // complete value (or members "k":v,... without a leading or trailing comma).
  std::string& append_next() {
    before_value();
    return out_;
  }

  // Shorthands for one member.
  void member(std::string_view name, std::string_view text) {
    key(name);
    string(text);
  }
  void member(std::string_view name, const char* text) { member(name, std::string_view(text)); }
  void member(std::string_view name, std::int64_t value) {
    key(name);
    integer(value);
  }
  void member(std::string_view name, int value) { member(name, std::int64_t(value)); }
  void member(std::string_view name, bool value) {
    key(name);
    boolean(value);
  }

 private:
  void before_value();

  std::string& out_;
  // Per open container: whether it already holds an element (so the next one needs a comma).
  std::vector<bool> filled_;
  bool after_key_ = false;
};

// Appends `text` as a JSON string literal (quotes included).
void append_json_string(std::string& out, std::string_view text);
// Appends an integer in decimal, without a temporary string.
void append_json_integer(std::string& out, std::int64_t value);

}  // namespace tobaro::http
