/*
 * Shapes the backup dialog's figures and names the dump file after its day.
 */
#include "modules/backup/encoding.hpp"

#include <cmath>

namespace tobaro::backup {

http::Json encode_stats(const BackupStats& stats) {
  // Rounded to tenths of a megabyte: 1572864 bytes gives 15 tenths, shown as 1.5.
  const double tenths = std::round(static_cast<double>(stats.size_bytes) / (1024.0 * 1024.0) * 10);
  return http::Json{{"database", stats.database},
                    {"table_count", stats.table_count},
                    {"size_mb", tenths / 10},
                    {"total_rows", stats.total_rows}};
}

std::string dump_file_name(std::string_view day) {
  return "backup_tobaro_" + std::string(day) + ".sql";
}

}  // namespace tobaro::backup
