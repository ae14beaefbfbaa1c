/*
 * Declares the GTK/WebKitGTK engine. Instances exist only through create, which runs build after
 * the private constructor. Static callbacks receive the engine as their gpointer. Each GTK or
 * WebKit pointer field holds a reference owned by the engine and released in its destructor.
 */
#pragma once

// The window shell on GTK 3 with WebKitGTK (API 4.1).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "lib/window/engine.h"

namespace tobaro {

class GtkWebkitEngine final : public Engine {
 public:
  // Fails when GTK can't open a display or build fails.
  static result<std::unique_ptr<Engine>> create(const EngineOptions& options);
  ~GtkWebkitEngine() override;

 protected:
  void navigate_impl(const std::string& url) override;
  void set_title_impl(const std::string& title) override;
  void set_size_impl(int width, int height, SizeHint hint) override;
  void configure_impl(const WindowConfig& window) override;
  void show_impl() override;
  void init_impl(const std::string& script) override;
  void eval_impl(const std::string& script) override;
  void evaluate_impl(const std::string& async_body, EvalCallback callback) override;
  void resolve_impl(CallId id, bool ok, const std::string& payload) override;
  void run_impl() override;
  void terminate_impl() override;
  void dispatch_impl(std::function<void()> fn) override;
  void minimize_impl() override;
  void maximize_impl() override;
  void unmaximize_impl() override;
  bool is_maximized_impl() override;
  void close_impl() override;
  void print_pdf_impl(std::string pdf, std::string title, PrintDone done) override;

 private:
  explicit GtkWebkitEngine(const EngineOptions& options);
  noresult build(const EngineOptions& options);
  void apply_geometry();

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_script_message(WebKitUserContentManager* manager, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_child_ready(WebKitWebView* child, gpointer self);
  static void on_child_close(WebKitWebView* child, gpointer self);
  static void on_child_title(WebKitWebView* child, GParamSpec*, gpointer self);

  // Routes new windows and navigations of `view` (the main view or a child).
  void watch_links(WebKitWebView* view);
  void destroy_child(GtkWidget* window);

  // Each pointer holds one reference until the call is answered.
  struct PendingCall {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
  };

  // When non-empty, print jobs are exported to this file instead of opening the print dialog.
  std::filesystem::path print_export_file_;
  // Strong reference taken with g_object_ref_sink in build.
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  // Windows our pages opened (print windows, documents): the top-level
  // widget of each, destroyed with the engine at the latest.
  std::vector<GtkWidget*> children_;
  // Script calls waiting for resolve_impl, keyed by the id they were given.
  std::unordered_map<CallId, PendingCall> pending_;
  CallId next_call_ = 1;
  // Only weak copies leave the engine, and they all expire when it is destroyed.
  std::shared_ptr<void> alive_ = std::make_shared<int>(0);  // see dispatch_impl
  bool quit_requested_ = false;
  bool loop_running_ = false;
  // Zero means no bound; apply_geometry turns these into window hints.
  int min_width_ = 0, min_height_ = 0, max_width_ = 0, max_height_ = 0;
};

}  // namespace tobaro
