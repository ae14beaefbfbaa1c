// tobaro_assetgen --input <web dir> --output <dir> --name <identifier> [--quality N]
// Packs the built interface into an asset table for the host.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/assetgen/asset_pack.h"

// Exit codes: 2 for missing arguments, 1 when packing fails, 0 on success, including when the
// outputs were already up to date.
int main(int argc, char** argv) {
  std::string input, output, name;
  tobaro::assetgen::PackOptions options;
  // Arguments are read in flag/value pairs. An unknown flag is skipped together with its value. A
  // flag left without a value is ignored because of the i + 1 < argc bound.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--input")
      input = argv[i + 1];
    else if (flag == "--output")
      output = argv[i + 1];
    else if (flag == "--name")
      name = argv[i + 1];
    else if (flag == "--quality")
      options.quality = std::atoi(argv[i + 1]);
  }
  // All three of input, output and name are required. The quality keeps the PackOptions default
  // when --quality is absent.
  if (input.empty() || output.empty() || name.empty()) {
    std::fprintf(stderr,
                 "usage : tobaro_assetgen --input <dossier> --output <dossier> --name <nom> "
                 "[--quality 0-11]\n");
    return 2;
  }
  options.name = name;

  auto report = tobaro::assetgen::pack_web_dir(input, output, options);
  if (!report) {
    std::fprintf(stderr, "tobaro_assetgen : %s\n", report.error().message.c_str());
    return 1;
  }
  // The "(à jour)" suffix marks a run where nothing was recompressed. The compressed size is then
  // the size of the existing blob.
  std::printf("tobaro_assetgen : %s : %zu fichiers, %llu octets -> %llu octets compressés%s\n",
              name.c_str(), report->files, static_cast<unsigned long long>(report->original_bytes),
              static_cast<unsigned long long>(report->compressed_bytes),
              report->up_to_date ? " (à jour)" : "");
  return 0;
}
