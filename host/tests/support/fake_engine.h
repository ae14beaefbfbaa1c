#pragma once

// A window shell without a window, for unit tests of the application
// wiring. It records what it was asked and lets a test act as the page.

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lib/window/engine.h"

namespace tobaro::testing {

class FakeEngine final : public Engine {
 public:
  explicit FakeEngine(const EngineOptions& options) : Engine(options) {}

  // Acts as the page: sends a bridge message, answers the reply.
  // `wait`: how long a command that answers from another thread may take.
  result<nlohmann::json> call(const std::string& message,
                              const std::string& page_uri = "tobaro://localhost/index.html",
                              std::chrono::milliseconds wait = std::chrono::milliseconds(0)) {
    CallId id = next_id_++;
    message_received(id, message, page_uri);
    std::unique_lock lock(replies_mutex_);
    replies_changed_.wait_for(lock, wait, [&] { return replies_.count(id) != 0; });
    auto it = replies_.find(id);
    if (it == replies_.end()) return fail("pas de réponse");
    auto [ok, payload] = it->second;
    if (!ok) return fail(payload);
    return nlohmann::json::parse(payload);
  }
  void press_close() { close_requested(); }
  void finish_load(const std::string& uri) { load_finished(uri); }
  SchemeResponse request(std::string_view path) { return scheme_request(path); }
  // Acts as the page opening an address (a new window or a navigation).
  LinkDestination open_link(const std::string& url) { return link_requested(url); }

  std::vector<std::string> events;  // in order: "configure", "show", "navigate <url>", ...
  std::vector<std::string> scripts;
  std::string title;
  bool maximized = false;
  int terminations = 0;
  // The documents handed to the printer (bytes, job name), and how the
  // printer answers them.
  std::vector<std::pair<std::string, std::string>> printed;
  result<bool> print_outcome = true;
  // Called from run(): lets a test act while the "loop" runs.
  std::function<void(FakeEngine&)> during_run;

 protected:
  void navigate_impl(const std::string& url) override { events.push_back("navigate " + url); }
  void set_title_impl(const std::string& t) override { title = t; }
  void set_size_impl(int w, int h, SizeHint hint) override {
    events.push_back("size " + std::to_string(w) + "x" + std::to_string(h) + " " +
                     std::to_string(static_cast<int>(hint)));
  }
  void configure_impl(const WindowConfig&) override { events.push_back("configure"); }
  void show_impl() override { events.push_back("show"); }
  void init_impl(const std::string& script) override { scripts.push_back(script); }
  void eval_impl(const std::string&) override {}
  void evaluate_impl(const std::string&, EvalCallback cb) override { cb(std::string("null")); }
  void resolve_impl(CallId id, bool ok, const std::string& payload) override {
    std::lock_guard lock(replies_mutex_);
    replies_[id] = {ok, payload};
    replies_changed_.notify_all();
  }
  void run_impl() override {
    events.push_back("run");
    if (during_run) during_run(*this);
  }
  void terminate_impl() override { ++terminations; }
  void dispatch_impl(std::function<void()> fn) override { fn(); }
  void minimize_impl() override { events.push_back("minimize"); }
  void maximize_impl() override { maximized = true; }
  void unmaximize_impl() override { maximized = false; }
  bool is_maximized_impl() override { return maximized; }
  void close_impl() override { close_requested(); }
  void print_pdf_impl(std::string pdf, std::string job, PrintDone done) override {
    printed.emplace_back(std::move(pdf), std::move(job));
    done(print_outcome);
  }

 private:
  CallId next_id_ = 1;
  std::mutex replies_mutex_;
  std::condition_variable replies_changed_;
  std::map<CallId, std::pair<bool, std::string>> replies_;
};

}  // namespace tobaro::testing
