/*
 * Engine's public methods forward to platform-specific *_impl hooks, while the logic shared by
 * every platform lives here. That covers the order of window configuration, routing page messages
 * through the permission-checked router, and sending each call's outcome back to the page through
 * dispatch. Handlers set by on_close_requested, on_load_finished, on_link_leaving and serve are
 * stored and run when the platform reports the matching event. Without a handler, a close request
 * terminates, a scheme request gets a 404, and the other events do nothing.
 */
#include "lib/window/engine.h"

#include "lib/window/origin.h"

namespace tobaro {

Engine::Engine(const EngineOptions& options)
    : trusted_origin_(options.trusted_origin),
      router_(PermissionSet({}, "")),
      links_(options.links) {}

void Engine::navigate(const std::string& url) { navigate_impl(url); }
void Engine::set_title(const std::string& title) { set_title_impl(title); }
void Engine::set_size(int width, int height, SizeHint hint) { set_size_impl(width, height, hint); }

void Engine::configure(const WindowConfig& window) {
  // Title and size are set first, then the bounds, then the platform's own configure_impl. The
  // minimum is set only when one of its sides is positive, and the maximum when either side is
  // given, with an absent side passed as 0.
  set_title(window.title);
  set_size(window.width, window.height, SizeHint::none);
  if (window.min_width > 0 || window.min_height > 0) {
    set_size(window.min_width, window.min_height, SizeHint::min);
  }
  if (window.max_width || window.max_height) {
    set_size(window.max_width.value_or(0), window.max_height.value_or(0), SizeHint::max);
  }
  configure_impl(window);
}

void Engine::show() { show_impl(); }
void Engine::init(const std::string& script) { init_impl(script); }
void Engine::eval(const std::string& script) { eval_impl(script); }
void Engine::evaluate(const std::string& async_body, EvalCallback callback) {
  evaluate_impl(async_body, std::move(callback));
}

void Engine::bind(const std::string& command, CommandHandler handler) {
  router_.add(command, std::move(handler));
}

void Engine::set_permissions(PermissionSet permissions) {
  router_.set_permissions(std::move(permissions));
}

void Engine::resolve(CallId id, result<nlohmann::json> outcome) {
  bool ok = outcome.ok();
  // A success is sent as compact JSON, with invalid UTF-8 replaced instead of throwing; a failure
  // is sent as its message text. The payload is built here, so the dispatched task owns its own
  // copy through the capture.
  std::string payload =
      ok ? outcome.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
         : outcome.error().message;
  // The reply goes through dispatch, so resolve_impl runs wherever the platform's dispatch_impl
  // runs its tasks.
  dispatch([this, id, ok, payload = std::move(payload)] { resolve_impl(id, ok, payload); });
}

void Engine::serve(SchemeHandler handler) { scheme_handler_ = std::move(handler); }

void Engine::run() { run_impl(); }
void Engine::terminate() { terminate_impl(); }
void Engine::dispatch(std::function<void()> fn) { dispatch_impl(std::move(fn)); }

void Engine::minimize() { minimize_impl(); }
void Engine::maximize() { maximize_impl(); }
void Engine::unmaximize() { unmaximize_impl(); }
bool Engine::is_maximized() { return is_maximized_impl(); }
void Engine::close() { close_impl(); }

void Engine::print_pdf(std::string pdf, std::string title, PrintDone done) {
  print_pdf_impl(std::move(pdf), std::move(title), std::move(done));
}

// This is the default for platforms without printing: the callback is called at once with a
// failure.
void Engine::print_pdf_impl(std::string, std::string, PrintDone done) {
  done(fail("Impression indisponible sur cette plateforme"));
}

void Engine::on_close_requested(std::function<void()> handler) {
  close_handler_ = std::move(handler);
}

void Engine::on_load_finished(std::function<void(const std::string&)> handler) {
  load_handler_ = std::move(handler);
}

void Engine::on_link_leaving(LinkHandler handler) { link_handler_ = std::move(handler); }

void Engine::message_received(CallId id, std::string_view message, std::string_view page_uri) {
  // A page from elsewhere (a link followed out of the application) gets no
  // access to the host, whatever it asks.
  if (!is_under_origin(page_uri, trusted_origin_)) {
    resolve(id, fail("Origine non autorisée"));
    return;
  }
  // Every outcome, success or failure, reaches the page through resolve with this message's call
  // id.
  router_.dispatch(message,
                   [this, id](result<nlohmann::json> outcome) { resolve(id, std::move(outcome)); });
}

void Engine::close_requested() {
  // Without a registered handler, a close request falls back to terminate().
  if (close_handler_) {
    close_handler_();
  } else {
    terminate();
  }
}

void Engine::load_finished(const std::string& uri) {
  if (load_handler_) load_handler_(uri);
}

LinkDestination Engine::link_requested(const std::string& url) {
  LinkDestination destination = route_link(url, links_);
  // The handler hears only about links that leave the application, but the destination is returned
  // to the platform in every case.
  if (destination != LinkDestination::in_app && link_handler_) link_handler_(url, destination);
  return destination;
}

SchemeResponse Engine::scheme_request(std::string_view path) {
  // Without a handler set by serve, every resource request gets a plain-text 404.
  if (!scheme_handler_) return {404, "text/plain; charset=utf-8", "Ressource introuvable"};
  return scheme_handler_(path);
}

}  // namespace tobaro
