#include "tools/assetgen/asset_pack.h"

#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "lib/assets/content_type.h"

namespace tobaro::assetgen {

namespace fs = std::filesystem;

namespace {

constexpr int kFormatVersion = 2;  // bump when the emitted source changes (its includes too)

result<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("Lecture impossible : " + path.string());
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail("Lecture impossible : " + path.string());
  return data;
}

bool is_hidden(const fs::path& relative) {
  return std::any_of(relative.begin(), relative.end(), [](const fs::path& part) {
    std::string s = part.string();
    return !s.empty() && s.front() == '.';
  });
}

bool is_text_like(std::string_view url_path) {
  std::string_view type = content_type_for(url_path);
  return type.starts_with("text/") || type.find("json") != std::string_view::npos ||
         type.find("xml") != std::string_view::npos;
}

// A C++ string literal for arbitrary bytes.
std::string cpp_literal(std::string_view bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

// An assembler string (for .incbin) inside a C++ string literal.
std::string asm_quoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string hex64(std::uint64_t v) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace

std::uint64_t fnv1a64(std::string_view data, std::uint64_t seed) {
  std::uint64_t h = seed;
  for (unsigned char c : data) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

result<std::vector<SourceFile>> list_web_files(const fs::path& web_dir) {
  std::error_code ec;
  if (!fs::is_directory(web_dir, ec)) {
    return fail("Dossier de l'interface introuvable : " + web_dir.string() +
                " (construisez l'interface d'abord)");
  }
  if (!fs::is_regular_file(web_dir / "index.html", ec)) {
    return fail("Le dossier de l'interface n'a pas de index.html : " + web_dir.string() +
                " (construisez l'interface d'abord)");
  }

  std::vector<SourceFile> files;
  fs::recursive_directory_iterator it(web_dir, fs::directory_options::follow_directory_symlink, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    fs::path relative = fs::relative(it->path(), web_dir, ec);
    if (ec) break;
    if (is_hidden(relative)) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    files.push_back({"/" + relative.generic_string(), it->path()});
  }
  if (ec) return fail("Parcours impossible de " + web_dir.string() + " : " + ec.message());

  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.url_path < b.url_path; });
  return files;
}

result<std::string> brotli_compress(std::string_view data, int quality, bool text_like) {
  std::size_t capacity = BrotliEncoderMaxCompressedSize(data.size());
  if (capacity == 0) capacity = data.size() + 1024;
  std::string out(capacity, '\0');
  std::size_t size = out.size();
  BrotliEncoderMode mode = text_like ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC;
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, mode, data.size(),
                             reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    return fail("Compression Brotli impossible");
  }
  out.resize(size);
  return out;
}

noresult write_if_changed(const fs::path& path, std::string_view content) {
  if (auto current = read_file(path); current && current.value() == content) return {};
  fs::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) return fail("Écriture impossible : " + temp.string());
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) return fail("Écriture impossible : " + path.string() + " : " + ec.message());
  return {};
}

std::string render_index_source(const std::string& name, const std::vector<PackedEntry>& entries,
                                const fs::path& blob_path, std::uint64_t blob_hash,
                                const fs::path& web_dir) {
  const std::string blob = name + "_blob";
  const std::string end = name + "_blob_end";
  const std::string incbin = cpp_literal(".incbin " + asm_quoted(blob_path.string()) + "\n");
  std::ostringstream s;
  s << "// Generated by tobaro_assetgen from " << web_dir.generic_string() << ": do not edit.\n"
    << "// Blob content hash " << hex64(blob_hash) << " (a new blob changes this file).\n"
    << "#include <cstdint>\n#include <span>\n\n#include \"lib/assets/asset_table.h\"\n\n"
    << "extern \"C\" const std::uint8_t " << blob << "[];\n"
    << "extern \"C\" const std::uint8_t " << end << "[];\n\n"
    << "__asm__(\n"
    << "#if defined(__APPLE__)\n"
    << "    \".const_data\\n\"\n"
    << "    \".globl _" << blob << "\\n\"\n"
    << "    \".p2align 4\\n\"\n"
    << "    \"_" << blob << ":\\n\"\n"
    << "    " << incbin << "\n"
    << "    \".globl _" << end << "\\n\"\n"
    << "    \"_" << end << ":\\n\"\n"
    << "    \".byte 0\\n\"\n"
    << "    \".text\\n\"\n"
    << "#else\n"
    << "    \".section .rodata." << blob << ",\\\"a\\\",@progbits\\n\"\n"
    << "    \".balign 16\\n\"\n"
    << "    \".global " << blob << "\\n\"\n"
    << "    \".type " << blob << ", @object\\n\"\n"
    << "    \"" << blob << ":\\n\"\n"
    << "    " << incbin << "\n"
    << "    \".global " << end << "\\n\"\n"
    << "    \"" << end << ":\\n\"\n"
    << "    \".byte 0\\n\"\n"
    << "    \".previous\\n\"\n"
    << "#endif\n"
    << ");\n\n"
    << "namespace {\n\nconstexpr tobaro::AssetEntry kEntries[] = {\n";
  for (const auto& e : entries) {
    s << "    {" << cpp_literal(e.url_path) << ", " << e.offset << "u, " << e.compressed_size
      << "u, " << e.original_size << "u},\n";
  }
  s << "};\n\n}  // namespace\n\n"
    << "namespace tobaro::generated {\n\n"
    << "AssetTable " << name << "() {\n"
    << "  return AssetTable(kEntries, std::span<const std::uint8_t>(" << blob << ", "
    << "static_cast<std::size_t>(" << end << " - " << blob << ")));\n"
    << "}\n\n}  // namespace tobaro::generated\n";
  return s.str();
}

result<PackReport> pack_web_dir(const fs::path& web_dir, const fs::path& out_dir,
                                const PackOptions& options) {
  auto files = list_web_files(web_dir);
  if (!files) return files.error();

  std::error_code ec;
  fs::create_directories(out_dir, ec);
  if (ec) return fail("Dossier de sortie impossible à créer : " + out_dir.string());
  fs::path absolute_out = fs::absolute(out_dir, ec);
  PackOutputs outputs{absolute_out / (options.name + ".bin"),
                      absolute_out / (options.name + ".cpp"),
                      absolute_out / (options.name + ".stamp")};

  // Read everything once: the fingerprint decides whether to compress again.
  std::vector<std::string> contents;
  contents.reserve(files->size());
  std::uint64_t fingerprint = fnv1a64(options.name + "|" + std::to_string(options.quality) + "|" +
                                      std::to_string(kFormatVersion) + "|" + web_dir.string());
  PackReport report;
  for (const auto& f : files.value()) {
    auto data = read_file(f.file);
    if (!data) return data.error();
    fingerprint = fnv1a64(f.url_path + '\0' + std::to_string(data->size()) + '\0', fingerprint);
    fingerprint = fnv1a64(data.value(), fingerprint);
    report.original_bytes += data->size();
    contents.push_back(std::move(data.value()));
  }
  report.files = contents.size();

  const std::string stamp = hex64(fingerprint) + "\n";
  auto old_stamp = read_file(outputs.stamp);
  if (old_stamp && old_stamp.value() == stamp && fs::exists(outputs.blob, ec) &&
      fs::exists(outputs.source, ec)) {
    report.compressed_bytes = fs::file_size(outputs.blob, ec);
    report.up_to_date = true;
    return report;
  }

  std::string blob;
  std::vector<PackedEntry> entries;
  for (std::size_t i = 0; i < files->size(); ++i) {
    const SourceFile& f = files.value()[i];
    auto packed = brotli_compress(contents[i], options.quality, is_text_like(f.url_path));
    if (!packed) return fail(f.url_path + " : " + packed.error().message);
    entries.push_back({f.url_path, blob.size(), packed->size(), contents[i].size()});
    blob += packed.value();
  }
  report.compressed_bytes = blob.size();

  if (auto w = write_if_changed(outputs.blob, blob); !w) return w.error();
  std::string source =
      render_index_source(options.name, entries, outputs.blob, fnv1a64(blob), web_dir);
  if (auto w = write_if_changed(outputs.source, source); !w) return w.error();
  if (auto w = write_if_changed(outputs.stamp, stamp); !w) return w.error();
  return report;
}

}  // namespace tobaro::assetgen
