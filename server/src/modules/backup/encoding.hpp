#pragma once

#include <string>
#include <string_view>

#include "http/json.hpp"
#include "modules/backup/service.hpp"

namespace tobaro::backup {

// The dialog's figures; the size in megabytes with one decimal.
http::Json encode_stats(const BackupStats& stats);

// "backup_tobaro_YYYY-MM-DD.sql" for a day "YYYY-MM-DD".
std::string dump_file_name(std::string_view day);

}  // namespace tobaro::backup
