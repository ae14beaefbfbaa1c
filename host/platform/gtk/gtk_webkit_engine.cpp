/*
 * Runs the Engine on GTK 3 and WebKitGTK as one top-level window that holds one web view. Pages
 * load from a custom URI scheme answered by scheme_request. Script messages come in on a reply
 * channel, and each is parked in pending_ under a CallId until resolve_impl or the destructor
 * answers it. Windows that pages open become child windows in children_, and their links are
 * routed like those of the main view. GLib callbacks get the engine as user data and are
 * disconnected before teardown. Work from other threads and print jobs hold a weak reference to
 * alive_, so anything that completes after the engine is gone is dropped.
 */
#include "platform/gtk/gtk_webkit_engine.h"

#include <poppler.h>

#include <algorithm>
#include <string>

#include "lib/bridge/page_scripts.h"
#include "lib/window/platform_engine.h"

namespace tobaro {

namespace {

// Owns a std::function handed through a C callback. A task queued from
// another thread may come due after its engine is gone: it is then dropped.
struct Task {
  // Weak copy of the engine's alive_; it expires when the engine, the only owner of the shared
  // pointer, is destroyed.
  std::weak_ptr<void> engine_alive;
  std::function<void()> fn;
};

// Takes ownership at once, so the Task is freed whether or not fn runs; returning G_SOURCE_REMOVE
// makes the idle source fire only once.
gboolean run_task(gpointer data) {
  std::unique_ptr<Task> task(static_cast<Task*>(data));
  if (!task->engine_alive.expired()) task->fn();
  return G_SOURCE_REMOVE;
}

// Heap box that carries the callback through GIO's user-data pointer; on_eval_done deletes it.
struct PendingEval {
  EvalCallback callback;
};

// Finishes evaluate_impl and calls the callback once on both paths: with a failure carrying
// WebKit's message (or a fixed fallback text when there is none), or with the result as compact
// JSON text.
void on_eval_done(GObject* source, GAsyncResult* res, gpointer data) {
  std::unique_ptr<PendingEval> pending(static_cast<PendingEval*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, &error);
  if (value == nullptr) {
    std::string message = error != nullptr ? error->message : "évaluation impossible";
    if (error != nullptr) g_error_free(error);
    pending->callback(fail(message));
    return;
  }
  char* json = jsc_value_to_json(value, 0);
  // When the value can't be turned into JSON, the callback gets the text null.
  std::string text = json != nullptr ? json : "null";
  g_free(json);
  g_object_unref(value);
  pending->callback(text);
}

// Never returns an empty string. PrintJob::finish reads an empty error as success, so a missing or
// blank GError message must still become a failure.
std::string print_error_text(const GError* error) {
  if (error == nullptr || error->message == nullptr || *error->message == '\0') {
    return "échec de l'impression";
  }
  return error->message;
}

// One PDF on its way to the printer. Lives as long as its print operation.
struct PrintJob {
  // Weak copy of the engine's alive_. Once it expires, finish drops the result.
  std::weak_ptr<void> engine_alive;
  // Receives either printed/not printed or a failure, at most once.
  PrintDone done;
  // Owned reference from print_pdf_impl, released in the destructor.
  PopplerDocument* document = nullptr;
  // The synchronous result of gtk_print_operation_run and the "done" signal can both report, and
  // only the first one reaches done.
  bool finished = false;
  // The engine's reference to the operation while the dialog is open.
  bool holds_operation = false;

  // Runs when the operation's object data is freed, which is when the last reference to the
  // operation goes.
  ~PrintJob() {
    if (document != nullptr) g_object_unref(document);
  }

  // An empty `error` means the print ended: printed or cancelled.
  void finish(bool printed, const std::string& error = {}) {
    if (finished) return;
    finished = true;
    // finished is already set here, so print_pdf_impl still treats the job as over even when its
    // engine is gone.
    if (engine_alive.expired()) return;
    if (error.empty()) {
      done(printed);
    } else {
      done(fail(error));
    }
  }
};

// "draw-page" handler. GTK passes a 0-based page_nr, and a page Poppler can't return is left
// blank.
void on_print_draw_page(GtkPrintOperation*, GtkPrintContext* context, gint page_nr, gpointer data) {
  auto* job = static_cast<PrintJob*>(data);
  PopplerPage* page = poppler_document_get_page(job->document, page_nr);
  if (page == nullptr) return;
  double width = 0, height = 0;
  poppler_page_get_size(page, &width, &height);
  // Shrink a page larger than the paper; never blow a receipt up to A4.
  double scale = 1.0;
  // scale = min(1, paper width / page width, paper height / page height), all in points. A 600×800
  // page on a 500×700 area gives min(1, 0.833, 0.875) = 0.833. A 200×400 receipt stays at 1. A
  // page with a zero size is drawn unscaled.
  if (width > 0 && height > 0) {
    scale = std::min({1.0, gtk_print_context_get_width(context) / width,
                      gtk_print_context_get_height(context) / height});
  }
  cairo_t* cr = gtk_print_context_get_cairo_context(context);
  // Save/restore keeps this page's scale off the shared cairo context for the next pages.
  cairo_save(cr);
  cairo_scale(cr, scale, scale);
  poppler_page_render_for_printing(page, cr);
  cairo_restore(cr);
  g_object_unref(page);
}

// Idle callback that drops the reference the engine kept while the print dialog ran
// asynchronously.
gboolean release_operation(gpointer operation) {
  g_object_unref(operation);
  return G_SOURCE_REMOVE;
}

// "done" handler. An error reports GTK's message, APPLY reports printed = true, and any other
// outcome (a cancel) reports printed = false.
void on_print_done(GtkPrintOperation* operation, GtkPrintOperationResult outcome, gpointer data) {
  auto* job = static_cast<PrintJob*>(data);
  if (outcome == GTK_PRINT_OPERATION_RESULT_ERROR) {
    GError* error = nullptr;
    gtk_print_operation_get_error(operation, &error);
    job->finish(false, print_error_text(error));
    if (error != nullptr) g_error_free(error);
  } else {
    job->finish(outcome == GTK_PRINT_OPERATION_RESULT_APPLY);
  }
  // holds_operation is set only after run returned IN_PROGRESS; otherwise print_pdf_impl has
  // already dropped its reference and this branch is skipped.
  if (job->holds_operation) {
    job->holds_operation = false;
    // Not while the operation is still emitting its own signal.
    g_idle_add(&release_operation, operation);
  }
}

}  // namespace

// The platform's engine factory; on this build it always makes the GTK engine.
result<std::unique_ptr<Engine>> create_platform_engine(const EngineOptions& options) {
  return GtkWebkitEngine::create(options);
}

// Checks that GTK can open a display before anything is built. The engine then exists only once
// build succeeded, and a failed build frees it.
result<std::unique_ptr<Engine>> GtkWebkitEngine::create(const EngineOptions& options) {
  if (!gtk_init_check(nullptr, nullptr)) {
    return fail("Affichage indisponible : la fenêtre ne peut pas être créée");
  }
  std::unique_ptr<GtkWebkitEngine> engine(new GtkWebkitEngine(options));
  if (auto built = engine->build(options); !built) return built.error();
  return std::unique_ptr<Engine>(std::move(engine));
}

// Stores options only; the widgets and WebKit objects are made in build.
GtkWebkitEngine::GtkWebkitEngine(const EngineOptions& options)
    : Engine(options), print_export_file_(options.print_export_file) {}

// Order matters. The scheme is registered on the context before any view uses it, and the message
// handler is registered on content_ before the view is created with it. data and context are
// unreffed once handed to the objects that keep them.
noresult GtkWebkitEngine::build(const EngineOptions& options) {
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", options.data_dir.c_str(),
                                      "base-cache-directory", options.cache_dir.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);

  // No destroy notify is given for `this`, so the context must not outlive the engine.
  webkit_web_context_register_uri_scheme(context, options.scheme.c_str(), &on_scheme_request, this,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Registers the scheme as secure and CORS-enabled, so WebKit treats it like https for mixed
  // content and lets pages make CORS requests to it.
  webkit_security_manager_register_uri_scheme_as_secure(security, options.scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, options.scheme.c_str());

  content_ = webkit_user_content_manager_new();
  // The reply variant hands each message a WebKitScriptMessageReply; on_script_message keeps it
  // until the host answers.
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, kBridgeChannel,
                                                                         nullptr);
  // The signal detail must equal the channel name, or messages on kBridgeChannel never reach
  // on_script_message.
  std::string signal = std::string("script-message-with-reply-received::") + kBridgeChannel;
  g_signal_connect(content_, signal.c_str(), G_CALLBACK(&on_script_message), this);

  // The view starts with a floating reference, which the window takes over in gtk_container_add.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                       "user-content-manager", content_, nullptr));
  g_object_unref(context);

  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, options.developer_extras);
  // The print window of a document opens once the service has rendered it,
  // long after the click: a popup blocker would swallow it.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&on_load_changed), this);
  watch_links(view_);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // Gives the engine its own strong reference to the toplevel, balanced by the g_object_unref in
  // the destructor after gtk_widget_destroy.
  g_object_ref_sink(window_);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // on_delete keeps the window open and only reports the close request.
  g_signal_connect(window_, "delete-event", G_CALLBACK(&on_delete), this);
  return {};
}

// Teardown order: child windows go first; every pending script call is then rejected so page
// promises settle; handlers carrying `this` are disconnected before the window is destroyed, so
// teardown signals can't reach a half-destroyed engine.
GtkWebkitEngine::~GtkWebkitEngine() {
  while (!children_.empty()) destroy_child(children_.back());
  // Each entry holds one reply reference and one context reference taken in on_script_message.
  for (auto& [id, call] : pending_) {
    webkit_script_message_reply_return_error_message(call.reply, "Application fermée");
    webkit_script_message_reply_unref(call.reply);
    g_object_unref(call.context);
  }
  if (window_ != nullptr) {
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(content_, this);
    gtk_widget_destroy(window_);
    g_object_unref(window_);
  }
  // content_ holds its own reference from webkit_user_content_manager_new, apart from the view's.
  if (content_ != nullptr) g_object_unref(content_);
}

void GtkWebkitEngine::navigate_impl(const std::string& url) {
  webkit_web_view_load_uri(view_, url.c_str());
}

void GtkWebkitEngine::set_title_impl(const std::string& title) {
  gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
}

// none sets both the default and the current size. min and max only record a bound. fixed also
// turns off resizing. apply_geometry runs after every case, so the recorded bounds stay in force
// after a plain resize.
void GtkWebkitEngine::set_size_impl(int width, int height, SizeHint hint) {
  switch (hint) {
    case SizeHint::none:
      gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
      gtk_window_resize(GTK_WINDOW(window_), width, height);
      break;
    case SizeHint::min:
      min_width_ = width;
      min_height_ = height;
      break;
    case SizeHint::max:
      max_width_ = width;
      max_height_ = height;
      break;
    case SizeHint::fixed:
      gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
      gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
      gtk_window_resize(GTK_WINDOW(window_), width, height);
      break;
  }
  apply_geometry();
}

// Zero means unset. A min hint passes both recorded minimums, so an unset side is 0. An unset max
// side becomes G_MAXINT16 instead of 0: max 800×0 gives 800×32767. With no bounds, hints is 0 and
// any earlier limits are cleared.
void GtkWebkitEngine::apply_geometry() {
  GdkGeometry geometry{};
  int hints = 0;
  if (min_width_ > 0 || min_height_ > 0) {
    geometry.min_width = min_width_;
    geometry.min_height = min_height_;
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (max_width_ > 0 || max_height_ > 0) {
    geometry.max_width = max_width_ > 0 ? max_width_ : G_MAXINT16;
    geometry.max_height = max_height_ > 0 ? max_height_ : G_MAXINT16;
    hints |= GDK_HINT_MAX_SIZE;
  }
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &geometry,
                                static_cast<GdkWindowHints>(hints));
}

// maximized and fullscreen are applied only when true and never undone here. The user agent
// changes only when one is given.
void GtkWebkitEngine::configure_impl(const WindowConfig& w) {
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_resizable(window, w.resizable);
  gtk_window_set_decorated(window, w.decorations);
  gtk_window_set_deletable(window, w.closable);
  gtk_window_set_position(window, w.centered ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  gtk_window_set_skip_taskbar_hint(window, w.skip_taskbar);
  gtk_window_set_keep_above(window, w.always_on_top);
  gtk_window_set_keep_below(window, w.always_on_bottom);
  gtk_window_set_accept_focus(window, w.focused);
  if (w.maximized) gtk_window_maximize(window);
  if (w.fullscreen) gtk_window_fullscreen(window);

  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  if (w.user_agent) webkit_settings_set_user_agent(settings, w.user_agent->c_str());
}

// show_all also shows the view. Focus goes to the view so keys reach the page.
void GtkWebkitEngine::show_impl() {
  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

// Each script is injected at document start into the top frame of later loads through content_.
// Child views have their own content manager, so they never get these scripts.
void GtkWebkitEngine::init_impl(const std::string& script) {
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, user_script);
  webkit_user_script_unref(user_script);
}

// Result and errors are dropped; evaluate_impl is the variant that reports back.
void GtkWebkitEngine::eval_impl(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

// async_body runs as the body of an async function, and on_eval_done frees the PendingEval once
// the promise settles.
void GtkWebkitEngine::evaluate_impl(const std::string& async_body, EvalCallback callback) {
  webkit_web_view_call_async_javascript_function(view_, async_body.c_str(), -1, nullptr, nullptr,
                                                 nullptr, nullptr, &on_eval_done,
                                                 new PendingEval{std::move(callback)});
}

// An unknown or already answered id is ignored. The entry is copied and erased before replying. On
// success the payload is parsed as JSON in the message's context, and invalid JSON is sent back as
// null. On failure the payload becomes the error message.
void GtkWebkitEngine::resolve_impl(CallId id, bool ok, const std::string& payload) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  PendingCall call = it->second;
  pending_.erase(it);
  if (ok) {
    JSCValue* value = jsc_value_new_from_json(call.context, payload.c_str());
    if (value == nullptr) value = jsc_value_new_null(call.context);
    webkit_script_message_reply_return_value(call.reply, value);
    g_object_unref(value);
  } else {
    webkit_script_message_reply_return_error_message(call.reply, payload.c_str());
  }
  // Drops the two references taken in on_script_message.
  webkit_script_message_reply_unref(call.reply);
  g_object_unref(call.context);
}

// quit_requested_ lets terminate before run keep the loop from starting. loop_running_ keeps
// gtk_main_quit from being called with no loop running.
void GtkWebkitEngine::run_impl() {
  if (quit_requested_) return;
  loop_running_ = true;
  gtk_main();
  loop_running_ = false;
}

void GtkWebkitEngine::terminate_impl() {
  quit_requested_ = true;
  if (loop_running_) gtk_main_quit();
}

// The Task carries a weak copy of alive_, so fn is dropped if the engine is destroyed before the
// idle source fires.
void GtkWebkitEngine::dispatch_impl(std::function<void()> fn) {
  // Always queued: "invoke" would run it at once on the calling thread
  // whenever no loop owns the context yet, i.e. GTK off the main thread.
  g_idle_add_full(G_PRIORITY_DEFAULT, &run_task, new Task{alive_, std::move(fn)}, nullptr);
}

void GtkWebkitEngine::minimize_impl() { gtk_window_iconify(GTK_WINDOW(window_)); }
void GtkWebkitEngine::maximize_impl() { gtk_window_maximize(GTK_WINDOW(window_)); }
void GtkWebkitEngine::unmaximize_impl() { gtk_window_unmaximize(GTK_WINDOW(window_)); }
bool GtkWebkitEngine::is_maximized_impl() { return gtk_window_is_maximized(GTK_WINDOW(window_)); }
// Goes through "delete-event", and so through on_delete, instead of destroying the window.
void GtkWebkitEngine::close_impl() { gtk_window_close(GTK_WINDOW(window_)); }

// An unreadable or empty PDF fails at once through done. Otherwise a PrintJob owned by the
// operation's object data reports the outcome: here for synchronous results, or in on_print_done
// after an asynchronous dialog.
void GtkWebkitEngine::print_pdf_impl(std::string pdf, std::string title, PrintDone done) {
  // g_bytes_new copies the data; the local unref drops only this function's reference.
  GBytes* bytes = g_bytes_new(pdf.data(), pdf.size());
  GError* error = nullptr;
  PopplerDocument* document = poppler_document_new_from_bytes(bytes, nullptr, &error);
  g_bytes_unref(bytes);
  if (document == nullptr) {
    std::string reason = error != nullptr ? error->message : "format inconnu";
    if (error != nullptr) g_error_free(error);
    return done(fail("Document à imprimer illisible : " + reason));
  }
  const int pages = poppler_document_get_n_pages(document);
  if (pages < 1) {
    g_object_unref(document);
    return done(fail("Le document à imprimer n'a aucune page"));
  }

  // The job takes over the document reference, which is released in ~PrintJob.
  auto* job = new PrintJob{alive_, std::move(done), document};
  GtkPrintOperation* operation = gtk_print_operation_new();
  // Ties the job's lifetime to the operation, so the draw-page and done handlers always see a live
  // job.
  g_object_set_data_full(G_OBJECT(operation), "tobaro-print-job", job,
                         [](gpointer data) { delete static_cast<PrintJob*>(data); });
  gtk_print_operation_set_job_name(operation, title.c_str());
  gtk_print_operation_set_n_pages(operation, pages);
  // Points match Poppler's page sizes, which keeps the scale in on_print_draw_page unit-free.
  gtk_print_operation_set_unit(operation, GTK_UNIT_POINTS);
  // The PDF's pages carry their own margins.
  gtk_print_operation_set_use_full_page(operation, TRUE);
  // With async allowed, run may return IN_PROGRESS and report later through "done".
  gtk_print_operation_set_allow_async(operation, TRUE);
  g_signal_connect(operation, "draw-page", G_CALLBACK(&on_print_draw_page), job);
  g_signal_connect(operation, "done", G_CALLBACK(&on_print_done), job);

  GtkPrintOperationAction action = GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG;
  // A configured export file replaces the dialog: the job is written to that file.
  if (!print_export_file_.empty()) {
    gtk_print_operation_set_export_filename(operation, print_export_file_.c_str());
    action = GTK_PRINT_OPERATION_ACTION_EXPORT;
  }
  GtkPrintOperationResult outcome =
      gtk_print_operation_run(operation, action, GTK_WINDOW(window_), &error);
  // Synchronous outcomes are reported here; IN_PROGRESS waits for on_print_done.
  switch (outcome) {
    case GTK_PRINT_OPERATION_RESULT_ERROR:
      job->finish(false, print_error_text(error));
      break;
    case GTK_PRINT_OPERATION_RESULT_APPLY:
    case GTK_PRINT_OPERATION_RESULT_CANCEL:
      job->finish(outcome == GTK_PRINT_OPERATION_RESULT_APPLY);
      break;
    case GTK_PRINT_OPERATION_RESULT_IN_PROGRESS:
      break;
  }
  if (error != nullptr) g_error_free(error);
  // A finished job drops its last reference here, which may free the job, so nothing touches job
  // after this.
  if (job->finished) {
    g_object_unref(operation);
  } else {
    job->holds_operation = true;  // released once "done" has run
  }
}

// A null path is served as "/". The body is handed to WebKit without copying: the GBytes free
// function deletes the SchemeResponse, so the memory lives as long as the stream reads it.
void GtkWebkitEngine::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* engine = static_cast<GtkWebkitEngine*>(self);
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto* answer = new SchemeResponse(engine->scheme_request(path != nullptr ? path : "/"));

  GBytes* bytes = g_bytes_new_with_free_func(
      answer->body.data(), answer->body.size(),
      [](gpointer data) { delete static_cast<SchemeResponse*>(data); }, answer);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer->status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, answer->content_type.c_str());
  // Also as a header, so that fetch() sees it like any HTTP response.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", answer->content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  // After finish the request holds what it needs, so the local references to the response, stream
  // and bytes are dropped.
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Ids come from next_call_, starting at 1, one per message. The reply and its JS context stay
// referenced in pending_ until resolve_impl or the destructor. message_received gets the message
// as JSON (empty if it can't be turned into JSON) and the page's current URI.
gboolean GtkWebkitEngine::on_script_message(WebKitUserContentManager*, JSCValue* value,
                                            WebKitScriptMessageReply* reply, gpointer self) {
  auto* engine = static_cast<GtkWebkitEngine*>(self);
  CallId id = engine->next_call_++;
  engine->pending_[id] = {webkit_script_message_reply_ref(reply),
                          JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))};
  char* json = jsc_value_to_json(value, 0);
  const char* uri = webkit_web_view_get_uri(engine->view_);
  engine->message_received(id, json != nullptr ? json : "", uri != nullptr ? uri : "");
  g_free(json);
  // WebKit 4.1 expects TRUE from a handler that will reply.
  return TRUE;
}

// Returning TRUE stops GTK from destroying the window.
gboolean GtkWebkitEngine::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkWebkitEngine*>(self)->close_requested();
  // The application ends the loop; the window goes with the engine.
  return TRUE;
}

// Only finished loads are reported, with an empty string when the view has no URI.
void GtkWebkitEngine::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  const char* uri = webkit_web_view_get_uri(view);
  static_cast<GtkWebkitEngine*>(self)->load_finished(uri != nullptr ? uri : "");
}

// Both handlers carry `this`, so destroy_child and the destructor can disconnect them by data.
void GtkWebkitEngine::watch_links(WebKitWebView* view) {
  g_signal_connect(view, "create", G_CALLBACK(&on_create), this);
  g_signal_connect(view, "decide-policy", G_CALLBACK(&on_decide_policy), this);
}

// Returning null tells WebKit not to open the window, so only in_app destinations get a view. The
// view's window is built later, on "ready-to-show".
GtkWidget* GtkWebkitEngine::on_create(WebKitWebView* view, WebKitNavigationAction* action,
                                      gpointer self) {
  auto* engine = static_cast<GtkWebkitEngine*>(self);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (engine->link_requested(uri != nullptr ? uri : "") != LinkDestination::in_app) {
    return nullptr;
  }
  // A related view shares the opener's web process, so window.opener,
  // document.write into the new window and its print() all work. It gets a
  // content manager of its own: the bridge to the host stays with the main
  // window.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* child = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", view,
                                             "user-content-manager", content, nullptr));
  // The child keeps its own reference to the manager.
  g_object_unref(content);
  engine->watch_links(child);
  g_signal_connect(child, "ready-to-show", G_CALLBACK(&on_child_ready), self);
  g_signal_connect(child, "close", G_CALLBACK(&on_child_close), self);
  return GTK_WIDGET(child);
}

// The window is tracked in children_ so the engine can destroy it. It takes the size requested by
// window.open when both sides are positive, else 900×700. It stays above the main window and is
// destroyed with it, and it starts with the main window's title.
void GtkWebkitEngine::on_child_ready(WebKitWebView* child, gpointer self) {
  auto* engine = static_cast<GtkWebkitEngine*>(self);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  engine->children_.push_back(window);

  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(child), &geometry);
  int width = 900, height = 700;
  if (geometry.width > 0 && geometry.height > 0) {
    width = geometry.width;
    height = geometry.height;
  }
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(engine->window_));
  gtk_window_set_destroy_with_parent(GTK_WINDOW(window), TRUE);
  const char* parent_title = gtk_window_get_title(GTK_WINDOW(engine->window_));
  gtk_window_set_title(GTK_WINDOW(window), parent_title != nullptr ? parent_title : "");
  // Connected with the engine as data, so destroy_child disconnects it along with the other
  // handlers.
  g_signal_connect(child, "notify::title", G_CALLBACK(&on_child_title), self);

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(child));
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
}

// Empty titles keep the current one. The toplevel check matters because a view not yet in a window
// is its own toplevel.
void GtkWebkitEngine::on_child_title(WebKitWebView* child, GParamSpec*, gpointer) {
  const char* title = webkit_web_view_get_title(child);
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(child));
  if (title != nullptr && *title != '\0' && GTK_IS_WINDOW(window)) {
    gtk_window_set_title(GTK_WINDOW(window), title);
  }
}

// Handles window.close() in a child page.
void GtkWebkitEngine::on_child_close(WebKitWebView* child, gpointer self) {
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(child));
  if (GTK_IS_WINDOW(window)) static_cast<GtkWebkitEngine*>(self)->destroy_child(window);
}

// Unknown windows are ignored. Each call erases its entry, which lets the destructor's loop end.
// The view's handlers are disconnected first so "close" and title changes can't call back during
// destruction.
void GtkWebkitEngine::destroy_child(GtkWidget* window) {
  auto it = std::find(children_.begin(), children_.end(), window);
  if (it == children_.end()) return;
  children_.erase(it);
  if (GtkWidget* view = gtk_bin_get_child(GTK_BIN(window))) {
    g_signal_handlers_disconnect_by_data(view, this);
  }
  gtk_widget_destroy(window);
}

// Returning FALSE leaves the decision to WebKit's default, so in-app navigations go ahead. Any
// other destination is ignored, and TRUE marks the decision as handled.
gboolean GtkWebkitEngine::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type, gpointer self) {
  // New windows are decided in on_create; responses (downloads) are WebKit's.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (static_cast<GtkWebkitEngine*>(self)->link_requested(uri != nullptr ? uri : "") ==
      LinkDestination::in_app) {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace tobaro
