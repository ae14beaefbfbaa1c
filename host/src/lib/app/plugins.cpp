/*
 * Implements the three plugins. Logging replaces the application's logger with one that writes to
 * standard output and a rotating file. Process binds an exit command. Updater builds an
 * UpdaterState shared by its four commands, clears earlier downloads, and runs each command on a
 * detached thread. updater.check stores an offer under an increasing rid; updater.download records
 * the archive against that rid, which updater.install then requires, while
 * updater.download_and_install needs only the offer.
 */
#include "lib/app/plugins.h"

#include <map>
#include <mutex>
#include <thread>

#include "lib/updater/manifest.h"
#include "lib/updater/updater.h"

namespace tobaro {

noresult LoggingPlugin::setup(App& app) {
  auto file = RotatingFileSink::open(app.paths().log_dir, app.config().product_name + ".log",
                                     kLogFileMaxBytes);
  // If the file cannot be opened, setup fails and the application keeps its previous logger.
  if (!file) return file.error();
  std::vector<std::unique_ptr<LogSink>> sinks;
  sinks.push_back(std::make_unique<StdoutSink>());
  sinks.push_back(std::move(file.value()));
  app.set_logger(std::make_unique<Logger>(level_, std::move(sinks)));
  return {};
}

noresult ProcessPlugin::setup(App& app) {
  app.engine().bind(
      "process.exit", answer_now([&app](const nlohmann::json& args) -> result<nlohmann::json> {
        auto code = args.find("code");
        // A missing or non-integer code, such as 1.5 or "2", exits with 0.
        app.request_exit(code != args.end() && code->is_number_integer() ? code->get<int>() : 0);
        return nlohmann::json(nullptr);
      }));
  return {};
}

// What the page's calls share: the updater and the offers it made.
struct UpdaterState {
  explicit UpdaterState(UpdaterSettings settings) : updater(std::move(settings)) {}

  Updater updater;
  std::mutex mutex;
  std::int64_t next_rid = 1;
  struct Held {
    UpdateOffer offer;
    std::optional<std::filesystem::path> archive;
  };
  std::map<std::int64_t, Held> offers;

  // Ids start at 1 and only grow, so each check gets a fresh rid even for the same version; no
  // code here removes an offer.
  std::int64_t keep(UpdateOffer offer) {
    std::lock_guard lock(mutex);
    std::int64_t rid = next_rid++;
    offers.emplace(rid, Held{std::move(offer), std::nullopt});
    return rid;
  }
  // Returns a copy, so the caller can use the offer after the lock is released while other threads
  // change the map.
  std::optional<Held> find(std::int64_t rid) {
    std::lock_guard lock(mutex);
    auto it = offers.find(rid);
    if (it == offers.end()) return std::nullopt;
    return it->second;
  }
  // An unknown rid is ignored.
  void downloaded(std::int64_t rid, std::filesystem::path archive) {
    std::lock_guard lock(mutex);
    if (auto it = offers.find(rid); it != offers.end()) it->second.archive = std::move(archive);
  }

  // A download may still run when the application goes away: its answer
  // must not reach a window that no longer exists.
  std::mutex reply_mutex;
  // Read and written only under reply_mutex; the plugin's destructor sets it to false.
  bool replies_open = true;
};

namespace {

// Non-object args, a missing rid, or a non-integer one such as "3" all give the same failure.
result<std::int64_t> rid_of(const nlohmann::json& args) {
  auto rid = args.is_object() ? args.find("rid") : args.end();
  if (rid == args.end() || !rid->is_number_integer()) return fail("Mise à jour non précisée");
  return rid->get<std::int64_t>();
}

// Network and disk work must not hold the window: each call gets a thread
// and answers through the bridge when it ends.
void in_background(std::shared_ptr<UpdaterState> state,
                   std::function<result<nlohmann::json>()> work, Reply reply) {
  // The thread shares ownership of `state`, so it outlives the plugin while the work runs. The
  // reply is sent under reply_mutex, so it cannot overlap the destructor closing replies.
  std::thread([state = std::move(state), work = std::move(work), reply = std::move(reply)] {
    auto outcome = work();
    std::lock_guard lock(state->reply_mutex);
    if (state->replies_open) reply(std::move(outcome));
  }).detach();
}

DownloadProgress progress_logger(std::shared_ptr<Logger> logger, std::string version) {
  // Held through a shared_ptr because the lambda is not mutable; starting at -1 makes the first
  // report, at 0 %, always log.
  auto last_tenth = std::make_shared<int>(-1);
  return [logger, version, last_tenth](std::uint64_t received, std::optional<std::uint64_t> total) {
    // Without a known nonzero total no percentage can be computed, so nothing is logged.
    if (!total || *total == 0) return;
    // For example, 2500 of 10000 bytes gives tenth 2 and logs "20 %"; later calls stay at 2 until
    // 3000 bytes and are skipped.
    int tenth = static_cast<int>(received * 10 / *total);
    if (tenth == *last_tenth) return;
    *last_tenth = tenth;
    logger->info("updater", "Téléchargement de la version " + version + " : " +
                                std::to_string(tenth * 10) + " %");
  };
}

}  // namespace

UpdaterSettings updater_settings_for(const App& app) {
  UpdaterSettings settings;
  settings.manifest_url = app.update_source().manifest_url;
  settings.public_key = app.update_source().public_key;
  settings.current_version = app.config().version;
  settings.target = current_update_target();
  const LaunchInputs& launch = app.launch_inputs();
  // Without a resource directory the install directory is an empty path.
  settings.install.install_dir = launch.resource_dir.value_or(std::filesystem::path());
  settings.install.program_name =
      launch.executable ? launch.executable->filename().string() : std::string("tobaro");
  settings.download_dir = app.paths().data_dir / "updates";
  return settings;
}

UpdaterPlugin::~UpdaterPlugin() {
  // There is nothing to close if setup never ran.
  if (!state_) return;
  // Taking reply_mutex waits for any reply in progress, so no background thread answers after
  // this.
  std::lock_guard lock(state_->reply_mutex);
  state_->replies_open = false;
}

noresult UpdaterPlugin::setup(App& app) {
  auto state = std::make_shared<UpdaterState>(updater_settings_for(app));
  state_ = state;
  // Downloads cut short by a previous run (the application closed or
  // killed mid-way) are never resumed: clear them before any new one starts.
  std::error_code ec;
  // The error_code overload keeps a missing or unremovable directory from failing setup.
  std::filesystem::remove_all(state->updater.settings().download_dir, ec);
  auto logger = app.shared_logger();
  // The commands are still bound when no manifest URL is set; only this note is logged.
  if (state->updater.settings().manifest_url.empty()) {
    logger->info("updater", "Mises à jour non configurées pour cette version");
  }

  app.engine().bind("updater.check", [state, logger](const nlohmann::json&, Reply reply) {
    in_background(
        state,
        [state, logger]() -> result<nlohmann::json> {
          auto offer = state->updater.check();
          if (!offer) {
            logger->error("updater", offer.error().message);
            return offer.error();
          }
          // A null answer tells the page that no update is offered.
          if (!offer.value()) return nlohmann::json(nullptr);
          nlohmann::json answer = offer_to_json(*offer.value());
          // The rid is added to the offer's JSON; the page hands it back to download or install
          // that offer.
          answer["rid"] = state->keep(std::move(*offer.value()));
          return answer;
        },
        std::move(reply));
  });

  app.engine().bind("updater.download", [state, logger](const nlohmann::json& args, Reply reply) {
    auto rid = rid_of(args);
    if (!rid) return reply(rid.error());
    in_background(
        state,
        [state, logger, rid = rid.value()]() -> result<nlohmann::json> {
          auto held = state->find(rid);
          // A rid that check did not hand out in this run is refused.
          if (!held) return fail("Mise à jour inconnue");
          auto archive =
              state->updater.download(held->offer, progress_logger(logger, held->offer.version));
          if (!archive) {
            logger->error("updater", archive.error().message);
            return archive.error();
          }
          // Only a successful download records the archive, and updater.install refuses a rid that
          // has none.
          state->downloaded(rid, archive.value());
          return nlohmann::json(nullptr);
        },
        std::move(reply));
  });

  app.engine().bind("updater.install", [state, logger](const nlohmann::json& args, Reply reply) {
    auto rid = rid_of(args);
    if (!rid) return reply(rid.error());
    in_background(
        state,
        [state, logger, rid = rid.value()]() -> result<nlohmann::json> {
          auto held = state->find(rid);
          if (!held) return fail("Mise à jour inconnue");
          if (!held->archive) return fail("Mise à jour non téléchargée");
          if (auto done = state->updater.install(held->offer, *held->archive); !done) {
            logger->error("updater", done.error().message);
            return done.error();
          }
          logger->info("updater", "Version " + held->offer.version +
                                      " installée ; elle démarrera au prochain lancement");
          return nlohmann::json(nullptr);
        },
        std::move(reply));
  });

  app.engine().bind(
      "updater.download_and_install", [state, logger](const nlohmann::json& args, Reply reply) {
        auto rid = rid_of(args);
        if (!rid) return reply(rid.error());
        in_background(
            state,
            [state, logger, rid = rid.value()]() -> result<nlohmann::json> {
              auto held = state->find(rid);
              if (!held) return fail("Mise à jour inconnue");
              // Both steps happen in one call, so this path neither needs nor records a downloaded
              // archive.
              auto done = state->updater.download_and_install(
                  held->offer, progress_logger(logger, held->offer.version));
              if (!done) {
                logger->error("updater", done.error().message);
                return done.error();
              }
              logger->info("updater", "Version " + held->offer.version +
                                          " installée ; elle démarrera au prochain lancement");
              return nlohmann::json(nullptr);
            },
            std::move(reply));
      });
  return {};
}

}  // namespace tobaro
