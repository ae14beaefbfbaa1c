#pragma once

// Drives a real application window from a test thread: the event loop runs
// on the calling thread, the test's steps on another, and each step may run
// script in the page (awaited) or look at the X display between scripts.

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "lib/app/app.h"
#include "lib/app/app_setup.h"
#include "lib/base/child_process.h"

namespace tobaro::testing {

class LiveApp {
 public:
  explicit LiveApp(App& app) : app_(app) {}

  // Runs `async_body` in the main window's page once the start page is
  // there, and answers its value; an error value carries the script's error
  // or "délai dépassé".
  result<nlohmann::json> eval(const std::string& async_body,
                              std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const std::string body = R"JS(
      if (!location.href.startsWith("tobaro://localhost/")) return { __pending: true };
    )JS" + async_body;
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      auto answer = std::make_shared<std::promise<result<std::string>>>();
      auto future = answer->get_future();
      app_.engine().dispatch([this, body, answer] {
        app_.engine().evaluate(
            body, [answer](result<std::string> value) { answer->set_value(std::move(value)); });
      });
      if (future.wait_until(end) != std::future_status::ready) break;
      auto value = future.get();
      if (!value) return value.error();
      auto page = nlohmann::json::parse(value.value(), nullptr, false);
      if (page.is_discarded()) return fail("réponse illisible : " + value.value());
      if (page.is_object() && page.value("__pending", false)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      return page;
    }
    return fail("délai dépassé");
  }

  // Closes the main window as the window manager would.
  void close() {
    app_.engine().dispatch([this] { app_.engine().close(); });
  }

  App& app() { return app_; }

 private:
  App& app_;
};

// Runs the application's loop on this thread and `steps` on another; the
// window is closed when the steps end, and the application is made to exit
// with status 1 if it has not closed `limit` after that.
inline result<int> run_live(App& app, const std::function<void(LiveApp&)>& steps,
                            std::chrono::seconds limit = std::chrono::seconds(10)) {
  LiveApp live(app);
  std::promise<void> stopped;
  auto loop_ended = stopped.get_future();
  std::thread driver([&] {
    steps(live);
    live.close();
    if (loop_ended.wait_for(limit) != std::future_status::ready) {
      std::fprintf(stderr, "the window did not close: forcing the exit\n");
      app.engine().dispatch([&] { app.request_exit(1); });
    }
  });
  auto status = app.run(&on_run_event);
  stopped.set_value();
  driver.join();
  return status;
}

// The windows the window manager lists: id and title.
struct XWindow {
  std::string id;
  std::string title;
};

inline std::vector<XWindow> x_windows() {
  std::vector<XWindow> out;
  auto listed = run_captured(ChildCommand{{"wmctrl", "-l"}});
  if (!listed) return out;
  static const std::regex line(R"(^(0x[0-9a-f]+)\s+\S+\s+\S+\s?(.*)$)");
  std::size_t start = 0;
  const std::string& text = listed->out;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string row = text.substr(start, end - start);
    std::smatch match;
    if (std::regex_match(row, match, line)) out.push_back({match[1], match[2]});
    start = end + 1;
  }
  return out;
}

// Waits for a window whose title matches `title`.
inline std::optional<XWindow> wait_for_window(const std::regex& title,
                                              std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  do {
    for (const auto& w : x_windows()) {
      if (std::regex_match(w.title, title)) return w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < end);
  return std::nullopt;
}

inline bool wait_for_no_window(const std::regex& title, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  do {
    bool seen = false;
    for (const auto& w : x_windows()) seen = seen || std::regex_match(w.title, title);
    if (!seen) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

}  // namespace tobaro::testing
