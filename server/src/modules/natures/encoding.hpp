#pragma once

#include "http/json.hpp"
#include "modules/natures/repository.hpp"

namespace tobaro::natures {

// A nature as every answer shows it (also embedded in shops).
http::Json to_json(const Nature& nature);

}  // namespace tobaro::natures
