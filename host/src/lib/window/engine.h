#pragma once

// The window shell: one native window with a webview. The public operations
// are implemented once here; each platform backend overrides the protected
// *_impl functions (platform/gtk today). Nothing in this header depends on a
// platform library.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "lib/base/result.h"
#include "lib/bridge/command_router.h"
#include "lib/config/app_config.h"
#include "lib/window/link_routing.h"
#include "lib/window/scheme_response.h"

namespace tobaro {

enum class SizeHint { none, min, max, fixed };

using CallId = std::uint64_t;
using SchemeHandler = std::function<SchemeResponse(std::string_view path)>;
// Receives the value of an evaluated script as JSON, or the script's error.
using EvalCallback = std::function<void(result<std::string>)>;
// Told of each address that does not stay in the application: handed to the
// system browser, or refused.
using LinkHandler = std::function<void(const std::string& url, LinkDestination destination)>;
// Told once how a print ended: true when the pages went to the printer,
// false when the user cancelled the dialog.
using PrintDone = std::function<void(result<bool>)>;

struct EngineOptions {
  std::string scheme;              // the application's own URL scheme, served by serve()
  std::filesystem::path data_dir;  // persistent web storage
  std::filesystem::path cache_dir;
  // Only pages of this origin may call the host.
  std::string trusted_origin;
  // Which addresses open inside the application (new windows, navigations).
  LinkPolicy links;
  bool developer_extras = false;
  // When set, a print writes its pages to this PDF file instead of asking
  // the user through the print dialog. Only test programs set it.
  std::filesystem::path print_export_file;
};

class Engine {
 public:
  virtual ~Engine() = default;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  void navigate(const std::string& url);
  void set_title(const std::string& title);
  void set_size(int width, int height, SizeHint hint);
  // Title, sizes and window flags of the configuration.
  void configure(const WindowConfig& window);
  void show();

  // Runs `script` at document start of every top-level page.
  void init(const std::string& script);
  void eval(const std::string& script);
  // Runs `async_body` as the body of an async function and answers the
  // awaited value as JSON.
  void evaluate(const std::string& async_body, EvalCallback callback);

  // Commands the page may call through the bridge, gated by `permissions`.
  void bind(const std::string& command, CommandHandler handler);
  void set_permissions(PermissionSet permissions);
  // Answers a pending page call; safe from any thread.
  void resolve(CallId id, result<nlohmann::json> outcome);

  void serve(SchemeHandler handler);

  void run();
  void terminate();
  // Runs `fn` on the event-loop thread.
  void dispatch(std::function<void()> fn);

  void minimize();
  void maximize();
  void unmaximize();
  bool is_maximized();
  // Asks the window to close, as the window manager would.
  void close();

  // Prints a PDF file (its bytes) through the system's print dialog, over the
  // window. `done` runs on the event-loop thread.
  void print_pdf(std::string pdf, std::string title, PrintDone done);

  void on_close_requested(std::function<void()> handler);
  void on_load_finished(std::function<void(const std::string& uri)> handler);
  void on_link_leaving(LinkHandler handler);

 protected:
  explicit Engine(const EngineOptions& options);

  // For the backend: a message from the page's bridge (JSON text), the URI
  // of the page that sent it.
  void message_received(CallId id, std::string_view message, std::string_view page_uri);
  void close_requested();
  void load_finished(const std::string& uri);
  SchemeResponse scheme_request(std::string_view path);
  // A page asks to open `url` (a new window or a navigation of a window):
  // in_app lets it load in the application; otherwise the address has been
  // handed on and the backend must not load it.
  LinkDestination link_requested(const std::string& url);

  virtual void navigate_impl(const std::string& url) = 0;
  virtual void set_title_impl(const std::string& title) = 0;
  virtual void set_size_impl(int width, int height, SizeHint hint) = 0;
  virtual void configure_impl(const WindowConfig& window) = 0;
  virtual void show_impl() = 0;
  virtual void init_impl(const std::string& script) = 0;
  virtual void eval_impl(const std::string& script) = 0;
  virtual void evaluate_impl(const std::string& async_body, EvalCallback callback) = 0;
  virtual void resolve_impl(CallId id, bool ok, const std::string& payload) = 0;
  virtual void run_impl() = 0;
  virtual void terminate_impl() = 0;
  virtual void dispatch_impl(std::function<void()> fn) = 0;
  virtual void minimize_impl() = 0;
  virtual void maximize_impl() = 0;
  virtual void unmaximize_impl() = 0;
  virtual bool is_maximized_impl() = 0;
  virtual void close_impl() = 0;
  // Platforms without printing refuse it.
  virtual void print_pdf_impl(std::string pdf, std::string title, PrintDone done);

 private:
  std::string trusted_origin_;
  CommandRouter router_;
  SchemeHandler scheme_handler_;
  std::function<void()> close_handler_;
  std::function<void(const std::string&)> load_handler_;
  LinkPolicy links_;
  LinkHandler link_handler_;
};

using EngineFactory = std::function<result<std::unique_ptr<Engine>>(const EngineOptions&)>;

}  // namespace tobaro
