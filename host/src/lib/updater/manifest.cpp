/*
 * Turns the manifest's JSON text into a ReleaseManifest. Parsing fails only when the text is not a
 * JSON object, has no non-empty string version, or has no platforms object. Other fields fall back
 * to empty strings, and platform entries lacking a url or a signature are dropped silently.
 * current_update_target builds this build's platform key from compiler macros.
 */
#include "lib/updater/manifest.h"

namespace tobaro {

namespace {

// A missing field, or one that is not a string, yields an empty string rather than an error.
std::string optional_text(const nlohmann::json& object, const char* field) {
  auto it = object.find(field);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

result<ReleaseManifest> parse_release_manifest(std::string_view text) {
  // This is the non-throwing parse: malformed JSON gives a discarded value instead of an
  // exception.
  nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return fail("Manifeste de mise à jour illisible");

  ReleaseManifest manifest;
  auto version = json.find("version");
  if (version == json.end() || !version->is_string() || version->get<std::string>().empty()) {
    return fail("Manifeste de mise à jour sans version");
  }
  manifest.version = version->get<std::string>();
  manifest.notes = optional_text(json, "notes");
  manifest.pub_date = optional_text(json, "pub_date");

  auto platforms = json.find("platforms");
  if (platforms == json.end() || !platforms->is_object()) {
    return fail("Manifeste de mise à jour sans plateformes");
  }
  for (const auto& [target, entry] : platforms->items()) {
    if (!entry.is_object()) continue;
    std::string url = optional_text(entry, "url");
    std::string signature = optional_text(entry, "signature");
    // An incomplete entry counts as no entry: it can never be installed.
    if (url.empty() || signature.empty()) continue;
    manifest.platforms.emplace(target, PlatformRelease{std::move(url), std::move(signature)});
  }
  // The whole parsed JSON is kept, so fields not read here still reach the offer's raw_json.
  manifest.raw = std::move(json);
  return manifest;
}

std::string current_update_target() {
#if defined(__linux__)
  std::string os = "linux";
#elif defined(__APPLE__)
  std::string os = "darwin";
#elif defined(_WIN32)
  std::string os = "windows";
#else
  std::string os = "unknown";
#endif
#if defined(__x86_64__) || defined(_M_X64)
  // A Linux x86-64 build, for example, gives "linux-x86_64".
  return os + "-x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return os + "-aarch64";
#elif defined(__i386__) || defined(_M_IX86)
  return os + "-i686";
#else
  return os + "-unknown";
#endif
}

}  // namespace tobaro
