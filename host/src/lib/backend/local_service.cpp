/*
 * Restarts the local service on a worker thread of its own when the owner switches network
 * sharing, and supplies the helpers and platform pieces a restart uses. set_shared queues a
 * request and its callback under mutex_. serve takes requests one at a time and runs restart,
 * which records the setting, builds the new command, swaps the child in the shared BackendProcess
 * slot while that slot is locked, then probes the port. shut_down sets closing_, refuses whatever
 * is still queued and joins the worker, so a restart already under way finishes first.
 */
#include "lib/backend/local_service.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "lib/backend/debug_text.h"
#include "lib/backend/network_share.h"
#include "lib/backend/port_probe.h"
#include "lib/base/clean_path.h"

namespace tobaro {

namespace fs = std::filesystem;

namespace {

// Thirty attempts with a 100 ms pause between them give the probe about 3000 ms of waiting, the
// three seconds the runtime's answers field mentions.
constexpr int kRestartProbeAttempts = 30;
constexpr std::chrono::milliseconds kRestartProbePause{100};

// Read back from the server's stderr file after a failed probe; a missing or unreadable file
// yields an empty string.
std::string read_whole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An empty text counts as blank; the cast to unsigned char keeps isspace defined for bytes above
// 127.
bool is_blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

// Without `shared` the command is built for loopback only; stdout and stderr go to the layout's
// server files, which restart reads back when the port stays silent.
ChildCommand ServiceRecipe::server_command(const std::optional<NetworkShareLaunch>& shared) const {
  ChildCommand command;
  command.argv = native_server_command(backend.entry(), layout, port, shared);
  command.env = env;
  command.cwd = backend.dir;
  command.stdout_file = layout.server_out;
  command.stderr_file = layout.server_err;
  command.stop_with_parent = true;
  return command;
}

NetworkShareLaunch share_launch_for(const std::optional<std::string>& address, std::uint16_t port,
                                    const std::optional<fs::path>& web_root) {
  NetworkShareLaunch shared;
  // Only public_url depends on the address; the web root is passed whether or not an address was
  // found.
  if (address) shared.public_url = shared_service_url(*address, port);
  shared.web_root = web_root;
  return shared;
}

std::string till_address(const std::string& public_url) { return public_url + "/"; }

ServiceRuntime platform_service_runtime(const fs::path& data_dir) {
  ServiceRuntime runtime;
  runtime.spawn = [](const ChildCommand& command) { return ChildProcess::spawn(command); };
  runtime.answers = [](std::uint16_t port) {
    return probe_port(port, kRestartProbeAttempts, kRestartProbePause);
  };
  runtime.network_addresses = &machine_network_addresses;
  // data_dir is captured by value, so the runtime stays usable after the caller's path is gone.
  runtime.record = [data_dir](bool shared) { return write_network_share(data_dir, shared); };
  return runtime;
}

// The child is killed when terminate fails, and also when the wait fails or reports no exit within
// grace; the results of kill and wait are ignored, and the final wait reaps the child in both
// cases.
bool stop_gently(ChildProcess& child, std::chrono::milliseconds grace) {
  if (child.terminate()) {
    auto ended = child.wait_for(grace);
    if (ended && ended.value()) return true;
  }
  (void)child.kill();
  (void)child.wait();
  return false;
}

LocalService::LocalService(ServiceRecipe recipe, ShareState initial, BackendProcess& slot,
                           ServiceRuntime runtime, Log log)
    : recipe_(std::move(recipe)),
      slot_(slot),
      runtime_(std::move(runtime)),
      log_(std::move(log)),
      state_(std::move(initial)) {
  // The thread starts in the body, after every member is initialised, because serve immediately
  // takes mutex_ and reads pending_.
  worker_ = std::thread([this] { serve(); });
}

LocalService::~LocalService() { shut_down(); }

ShareState LocalService::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void LocalService::set_shared(bool shared, Done done) {
  {
    std::lock_guard lock(mutex_);
    if (!closing_) {
      pending_.emplace_back(shared, std::move(done));
      wake_.notify_one();
      return;
    }
  }
  // When closing, done runs on the caller's thread after the lock is released, because done may
  // call state(), which takes the same non-recursive mutex.
  done(fail("Tobaro se ferme : le partage sur le réseau local n'a pas changé."));
}

void LocalService::shut_down() {
  std::deque<std::pair<bool, Done>> refused;
  {
    std::lock_guard lock(mutex_);
    // A second call after the worker was joined returns at once, so the destructor does nothing
    // more after an explicit shut_down.
    if (closing_ && !worker_.joinable()) return;
    closing_ = true;
    refused.swap(pending_);
    wake_.notify_one();
  }
  // Joining is skipped on the worker itself, for instance when a done callback ends up here,
  // because a thread cannot join itself.
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
  // Refused callbacks run after the join and outside the lock, so each queued request is answered
  // exactly once.
  for (auto& [shared, done] : refused) {
    done(fail("Tobaro se ferme : le partage sur le réseau local n'a pas changé."));
  }
}

void LocalService::serve() {
  for (;;) {
    std::pair<bool, Done> job;
    {
      std::unique_lock lock(mutex_);
      // closing_ takes precedence over queued work: once it is set, serve returns even if requests
      // remain, and shut_down has already moved those out of pending_.
      wake_.wait(lock, [this] { return closing_ || !pending_.empty(); });
      if (closing_) return;
      job = std::move(pending_.front());
      pending_.pop_front();
    }
    // The outcome starts as a failure and is reassigned in both branches; catching keeps an
    // exception from escaping the thread function, which would end the process through
    // std::terminate.
    result<ShareState> outcome = fail("Redémarrage du serveur local interrompu");
    try {
      outcome = restart(job.first);
    } catch (const std::exception& error) {
      outcome = fail(std::string("Redémarrage du serveur local impossible : ") + error.what());
    }
    // The callback runs without mutex_ held, so it may call state() or set_shared.
    job.second(std::move(outcome));
  }
}

result<ShareState> LocalService::restart(bool shared) {
  // The method returns early, without recording, only when the state already matches and the
  // locked slot reports a child; if the slot cannot be locked or is empty, the service is started
  // again with the same setting.
  if (const ShareState now = state(); now.shared == shared) {
    // Nothing to change while the service runs; a service that is gone is started again.
    auto guard = slot_.lock();
    if (guard && guard->slot()) return now;
  }
  // The setting first: a restart that cannot be remembered is not made, so
  // the next start never disagrees with what the owner was shown.
  if (auto recorded = runtime_.record(shared); !recorded) return recorded.error();

  std::optional<NetworkShareLaunch> launch;
  ShareState next{shared, std::nullopt};
  if (shared) {
    // An empty network_addresses function counts as no addresses, so sharing still goes ahead,
    // with next.address left empty.
    const auto address = choose_shop_address(
        runtime_.network_addresses ? runtime_.network_addresses() : std::vector<std::string>{});
    launch = share_launch_for(address, recipe_.port, recipe_.web_root);
    if (launch->public_url) next.address = till_address(*launch->public_url);
  }
  const ChildCommand command = recipe_.server_command(launch);

  {
    auto guard = slot_.lock();
    if (!guard) return fail("Serveur local inaccessible : " + guard.error().message);
    // Held for the whole swap: an exit request meanwhile waits, then stops
    // the new service rather than leaving it behind.
    if (std::optional<ChildProcess> old = guard->take()) {
      log_("Redémarrage du serveur local (PID: " + std::to_string(old->id()) + ")...");
      if (!stop_gently(*old, runtime_.stop_grace)) {
        log_("Avertissement: Le serveur local ne s'est pas arrêté de lui-même ; il a été tué.");
      }
      old->close_streams();
    }
    auto child = runtime_.spawn(command);
    {
      std::lock_guard lock(mutex_);
      state_ = next;
    }
    if (!child) {
      log_("ERREUR: Impossible de relancer le serveur local: " + child.error().message);
      return fail("Le serveur local n'a pas pu redémarrer : " + child.error().message);
    }
    log_("Serveur local redémarré sur " + command.argv.at(3) +
         " (PID: " + std::to_string(child->id()) + ")");
    guard->put(std::move(child.value()), BackendKind::native);
  }

  // The probe runs after the slot lock is released, so an exit request is not held up by these
  // seconds of waiting; on failure the new child stays in the slot and state_ keeps the new value,
  // and only done hears the failure.
  if (!runtime_.answers(recipe_.port)) {
    log_("Avertissement: Le serveur local ne répond pas encore sur le port " +
         std::to_string(recipe_.port) + " après son redémarrage.");
    // Whatever the new server wrote to stderr is logged through utf8_lossy, to show why it does
    // not answer.
    const std::string errors = read_whole(recipe_.layout.server_err);
    if (!is_blank(errors)) log_("Erreurs serveur local:\n" + utf8_lossy(errors));
    return fail("Le serveur local ne répond pas après son redémarrage.");
  }
  if (!shared) {
    log_("Caisse réservée à cette machine : le serveur local n'écoute plus que sur 127.0.0.1.");
  } else if (next.address) {
    log_("Caisse partagée sur le réseau local : les autres caisses ouvrent " + *next.address +
         " dans leur navigateur.");
  } else {
    log_(
        "Avertissement: Caisse partagée sur le réseau local, mais cette machine n'a pas encore "
        "d'adresse sur le réseau.");
  }
  return next;
}

}  // namespace tobaro
