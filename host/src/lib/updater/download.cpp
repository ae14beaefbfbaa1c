/*
 * Downloads over HTTP or HTTPS with libcurl, into either a string or a file, through one shared
 * transfer routine. Each fetch fills a Sink with a write callback and the byte limit. perform
 * configures a fresh easy handle and runs it, then turns a size overrun, a curl error, or a body
 * whose length differs from the announced length into a failure. fetch_file also reports progress
 * through the caller's callback.
 */
#include "lib/updater/download.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>

namespace tobaro {

namespace {

void ensure_curl() {
  static std::once_flag once;
  // call_once makes curl_global_init run a single time per process, before the first easy handle,
  // even when several threads fetch at once.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State shared between perform's callbacks and the calling fetch. A max_bytes of 0 means no limit.
struct Sink {
  std::function<bool(const char*, std::size_t)> write;
  std::uint64_t received = 0;
  std::uint64_t max_bytes = 0;
  bool too_large = false;
  const DownloadProgress* progress = nullptr;
};

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  std::size_t n = size * count;
  // The limit is checked before writing, so an overrunning chunk is never stored. Returning a
  // count other than n makes curl abort with a write error.
  if (sink->max_bytes && sink->received + n > sink->max_bytes) {
    sink->too_large = true;
    return 0;
  }
  // A failed write likewise aborts the transfer through a short count.
  if (!sink->write(data, n)) return 0;
  sink->received += n;
  return n;
}

int on_progress(void* user, curl_off_t total, curl_off_t, curl_off_t, curl_off_t) {
  auto* sink = static_cast<Sink*>(user);
  // Refuse early when the server announces too much.
  if (sink->max_bytes && total > 0 && static_cast<std::uint64_t>(total) > sink->max_bytes) {
    sink->too_large = true;
    return 1;
  }
  // Only fetch_file sets progress, and an empty std::function is skipped.
  if (sink->progress && *sink->progress) {
    (*sink->progress)(sink->received,
                      total > 0 ? std::optional<std::uint64_t>(total) : std::nullopt);
  }
  return 0;
}

noresult perform(const std::string& url, const FetchLimits& limits, Sink& sink) {
  ensure_curl();
  CURL* curl = curl_easy_init();
  if (!curl) return fail("Téléchargement impossible");
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Only http and https are allowed, for the first request and for any redirect.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  // FAILONERROR turns HTTP statuses of 400 and above into a curl error, so an error page is never
  // handed over as the body.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  // NOSIGNAL keeps curl from using signals for its timeouts.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connect_timeout.count()));
  // The transfer aborts when the rate stays under 1024 bytes per second for stall_timeout's count
  // in seconds.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1024L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall_timeout.count()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_data);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
  // libcurl skips progress callbacks unless this is 0, so this enables on_progress.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "tobaro-updater");
  CURLcode code = curl_easy_perform(curl);
  curl_off_t announced = -1;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  curl_easy_cleanup(curl);

  // too_large is checked first because the abort it caused also appears as a curl error.
  if (sink.too_large) return fail("Téléchargement trop volumineux");
  if (code != CURLE_OK) {
    return fail("Téléchargement échoué : " +
                std::string(error[0] ? error : curl_easy_strerror(code)));
  }
  // A connection that closes early without an error still falls short of
  // what the server announced.
  if (announced >= 0 && static_cast<std::uint64_t>(announced) != sink.received) {
    return fail("Téléchargement incomplet");
  }
  return {};
}

}  // namespace

result<std::string> fetch_text(const std::string& url, const FetchLimits& limits) {
  std::string body;
  Sink sink;
  sink.max_bytes = limits.max_bytes;
  sink.write = [&body](const char* data, std::size_t n) {
    body.append(data, n);
    return true;
  };
  // On failure the partial body is discarded.
  if (auto ok = perform(url, limits, sink); !ok) return ok.error();
  return body;
}

noresult fetch_file(const std::string& url, const std::filesystem::path& target,
                    const FetchLimits& limits, const DownloadProgress& progress) {
  std::FILE* file = std::fopen(target.c_str(), "wb");
  if (!file) return fail("Fichier de téléchargement impossible à créer : " + target.string());
  Sink sink;
  sink.max_bytes = limits.max_bytes;
  sink.progress = &progress;
  sink.write = [file](const char* data, std::size_t n) {
    return std::fwrite(data, 1, n, file) == n;
  };
  noresult outcome = perform(url, limits, sink);
  // fclose flushes buffered data, so its failure is reported, but only when the transfer itself
  // succeeded. The file is left in place in every case.
  if (std::fclose(file) != 0 && outcome) return fail("Écriture du téléchargement échouée");
  return outcome;
}

}  // namespace tobaro
