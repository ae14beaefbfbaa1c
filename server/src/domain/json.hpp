#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace tobaro::domain {

// Answers keep the order in which fields were written: the interface lists the messages of
// `errors` in field order.
using Json = nlohmann::ordered_json;

// Serialises a value. Text read from the database or the request may hold invalid UTF-8;
// it is replaced by U+FFFD instead of throwing.
std::string dump_json(const Json& value);

}  // namespace tobaro::domain
