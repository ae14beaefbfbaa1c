/*
 * App owns the context, paths, launch inputs and engine. run connects the bridge bindings and
 * window callbacks, shows the window, navigates, runs the setup hook and then blocks in the engine
 * loop. The ready event comes just before the loop and the exit event after it. AppBuilder
 * collects optional parts, and build derives the engine options and paths from them.
 */
#include "lib/app/app.h"

#include <algorithm>

#include "lib/assets/asset_server.h"
#include "lib/base/process_clock.h"
#include "lib/bridge/page_scripts.h"
#include "lib/bridge/print_request.h"
#include "lib/window/system_opener.h"

namespace tobaro {

namespace fs = std::filesystem;

// Each App starts with its own logger.
App::App(AppContext context, AppPaths paths, LaunchInputs launch, std::unique_ptr<Engine> engine,
         SetupHook setup, UpdateSource update_source)
    : context_(std::move(context)),
      paths_(std::move(paths)),
      launch_(std::move(launch)),
      update_source_(std::move(update_source)),
      engine_(std::move(engine)),
      setup_(std::move(setup)),
      logger_(std::make_shared<Logger>()) {}

// The plugin is kept only when its setup succeeds; on failure it is discarded and the error is
// prefixed with its name.
noresult App::plugin(std::unique_ptr<Plugin> plugin) {
  if (auto ready = plugin->setup(*this); !ready) {
    return fail("Extension " + std::string(plugin->name()) + " : " + ready.error().message);
  }
  plugins_.push_back(std::move(plugin));
  return {};
}

bool App::has_plugin(std::string_view name) const {
  return std::any_of(plugins_.begin(), plugins_.end(),
                     [&](const auto& p) { return p->name() == name; });
}

// The code is stored before terminate so run returns it once the loop ends.
void App::request_exit(int code) {
  exit_code_ = code;
  emit(RunEvent::exit_requested);
  engine_->terminate();
}

void App::emit(RunEvent event) {
  if (on_event_) on_event_(*this, event);
}

// Runs before navigate in run, so the bridge and global API scripts are registered before the
// first page loads.
void App::wire_window() {
  const WindowConfig& window = config().window;
  Engine& engine = *engine_;

  engine.configure(window);
  engine.serve([this](std::string_view path) { return serve_asset(context_.assets, path); });
  engine.init(bridge_script());
  if (config().security.global_api_object) {
    for (const auto& script : global_api_scripts()) engine.init(script);
  }

  engine.set_permissions(context_.permissions);
  // Turns a no-argument Engine member into a binding that answers null at once.
  auto window_op = [&engine](void (Engine::*op)()) {
    return answer_now([&engine, op](const nlohmann::json&) -> result<nlohmann::json> {
      (engine.*op)();
      return nlohmann::json(nullptr);
    });
  };
  engine.bind("window.minimize", window_op(&Engine::minimize));
  engine.bind("window.maximize", window_op(&Engine::maximize));
  engine.bind("window.unmaximize", window_op(&Engine::unmaximize));
  engine.bind("window.close", window_op(&Engine::close));
  engine.bind("window.is_maximized",
              answer_now([&engine](const nlohmann::json&) -> result<nlohmann::json> {
                return nlohmann::json(engine.is_maximized());
              }));
  engine.bind("app.name", answer_now([this](const nlohmann::json&) -> result<nlohmann::json> {
                return nlohmann::json(config().product_name);
              }));
  engine.bind("app.version", answer_now([this](const nlohmann::json&) -> result<nlohmann::json> {
                return nlohmann::json(config().version);
              }));

  // The webview's own PDF viewer neither signals the end of loading nor
  // prints, so the page hands us the document and we print it ourselves.
  engine.bind("document.print_pdf", [this, &engine](const nlohmann::json& args, Reply reply) {
    // Invalid requests are logged as warnings and answered with the parse error. reply is copied
    // into the print callback, which answers once with {"printed": bool} or the print failure.
    auto request = parse_print_request(args);
    if (!request) {
      logger().log(LogLevel::warn, kAppLogTarget,
                   "Impression refusée : " + request.error().message);
      return reply(request.error());
    }
    engine.print_pdf(
        std::move(request->pdf), std::move(request->title), [this, reply](result<bool> printed) {
          if (!printed) {
            logger().error(kAppLogTarget, "Impression impossible : " + printed.error().message);
            return reply(printed.error());
          }
          reply(nlohmann::json{{"printed", printed.value()}});
        });
  });

  // Web sites, mail and telephone links belong to the desktop, never to
  // a window of ours.
  engine.on_link_leaving([this](const std::string& url, LinkDestination destination) {
    // Refused links are only logged; all others go to the system browser.
    if (destination == LinkDestination::refused) {
      logger().log(LogLevel::warn, kAppLogTarget, "Lien refusé : " + url);
      return;
    }
    if (auto opened = open_in_system_browser(url); !opened) {
      logger().error(kAppLogTarget,
                     "Ouverture impossible de " + url + " : " + opened.error().message);
      return;
    }
    logger().info(kAppLogTarget, "Lien ouvert dans le navigateur du système : " + url);
  });

  // Closing the one window is the application's exit request.
  engine.on_close_requested([this] { request_exit(0); });
  // Only the first finished load is logged, with the time since process start.
  engine.on_load_finished([this](const std::string&) {
    if (page_loaded_once_) return;
    page_loaded_once_ = true;
    logger().info(kAppLogTarget, "Page chargée en " +
                                     std::to_string(elapsed_since_process_start().count()) + " ms");
  });
}

// on_event_ is set before wire_window so every emit sees it. A failing setup hook returns its
// error before the loop and before the ready event.
result<int> App::run(RunEventHandler on_event) {
  on_event_ = std::move(on_event);
  wire_window();
  if (config().window.visible) engine_->show();
  engine_->navigate(app_url(config().window.start_page));

  if (setup_) {
    if (auto ready = setup_(*this); !ready) return ready.error();
  }
  emit(RunEvent::ready);
  engine_->run();
  emit(RunEvent::exit);
  return exit_code_;
}

AppBuilder& AppBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

AppBuilder& AppBuilder::engine_factory(EngineFactory factory) {
  factory_ = std::move(factory);
  return *this;
}

AppBuilder& AppBuilder::paths(AppPaths paths) {
  paths_ = std::move(paths);
  return *this;
}

AppBuilder& AppBuilder::launch_inputs(LaunchInputs inputs) {
  launch_ = std::move(inputs);
  return *this;
}

AppBuilder& AppBuilder::update_source(UpdateSource source) {
  update_source_ = std::move(source);
  return *this;
}

AppBuilder& AppBuilder::developer_extras(bool enabled) {
  developer_extras_ = enabled;
  return *this;
}

result<std::unique_ptr<App>> AppBuilder::build(AppContext context) {
  if (!factory_) return fail("Aucune plateforme de fenêtre fournie");
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  AppPaths paths = paths_ ? *paths_
                          : resolve_app_paths(current_os(), process_environment(),
                                              context.config.identifier, temp);
  EngineOptions options;
  options.scheme = std::string(kAppScheme);
  options.trusted_origin = std::string(kAppOrigin);
  options.links.app_origin = std::string(kAppOrigin);
  options.data_dir = paths.webview_data_dir;
  options.cache_dir = paths.webview_cache_dir;
  options.developer_extras = developer_extras_;

  LaunchInputs launch = launch_ ? *launch_ : default_launch_inputs(context.config.identifier, temp);
  // The local service's own files (its PDFs) are ours; the cloud edition has none.
  if (context.config.identifier != kCloudIdentifier) {
    options.links.service_origins.push_back("http://127.0.0.1:" + std::to_string(launch.port));
  }

  auto engine = factory_(options);
  if (!engine) return engine.error();
  return std::make_unique<App>(std::move(context), std::move(paths), std::move(launch),
                               std::move(engine.value()), setup_,
                               update_source_ ? *update_source_ : built_update_source());
}

}  // namespace tobaro
