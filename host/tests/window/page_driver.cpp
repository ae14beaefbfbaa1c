// tobaro_page_driver: the desktop application as shipped (same library, same
// interface, same setup and exit handling), plus a script run in its page.
// For end-to-end window tests only; never installed.
//
//   tobaro_page_driver --resources DIR --script FILE [--script FILE...] [--limit SECONDS]
//                      [--screenshot FILE] [--print-to FILE]
//                      [--update-manifest URL --update-key KEY]
//
// DIR plays the installation directory (the local service is found in
// DIR/backend). The FILEs, joined in order, are the body of an async function, evaluated again
// after each answer until it answers an object with `done` (exit 0) or `failed` (exit 1), or the
// limit passes (exit 1); other answers, and errors from a page that reloaded under it, are retried.
// The last answer goes to standard output. The window is closed at the end, which stops the local
// service. With --print-to, whatever the application prints is written to FILE (a PDF) instead of
// going through the print dialog. --update-manifest and --update-key replace the build's release
// service (KEY: the minisign public key file or its Base64).

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lib/app/app.h"
#include "lib/app/app_context.h"
#include "lib/app/app_setup.h"
#include "lib/base/child_process.h"
#include "lib/window/platform_engine.h"
#include "support/live_app.h"
#include "support/temp_dir.h"

namespace tobaro::generated {
AssetTable tobaro_web_assets();
}

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

struct Options {
  std::filesystem::path resources;
  std::vector<std::filesystem::path> scripts;  // run as one, in order
  std::filesystem::path screenshot;
  std::filesystem::path print_to;
  int limit_seconds = 45;
  std::optional<tobaro::UpdateSource> updates;
};

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string name = argv[i];
    std::string value = argv[i + 1];
    if (name == "--resources")
      options.resources = value;
    else if (name == "--script")
      options.scripts.push_back(value);
    else if (name == "--screenshot")
      options.screenshot = value;
    else if (name == "--print-to")
      options.print_to = value;
    else if (name == "--update-manifest")
      (options.updates ? *options.updates : options.updates.emplace()).manifest_url = value;
    else if (name == "--update-key")
      (options.updates ? *options.updates : options.updates.emplace()).public_key = value;
    else if (name == "--limit")
      options.limit_seconds = std::stoi(value);
    else
      return false;
  }
  return argc % 2 == 1 && !options.resources.empty() && !options.scripts.empty();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tobaro;
  Options options;
  if (!parse(argc, argv, options)) {
    std::cerr << "usage: tobaro_page_driver --resources DIR --script FILE... [--limit SECONDS] "
                 "[--screenshot FILE] [--print-to FILE]\n";
    return 2;
  }
  std::string script;
  for (const auto& file : options.scripts) {
    const std::string part = testing::read_text(file);
    if (part.empty()) {
      std::cerr << "empty or missing script: " << file << "\n";
      return 2;
    }
    script += part + "\n";
  }

  auto context = build_app_context(built_edition(), generated::tobaro_web_assets());
  if (!context) {
    std::cerr << context.error().message << "\n";
    return 2;
  }
  std::error_code ec;
  auto temp = std::filesystem::temp_directory_path(ec);
  LaunchInputs launch = default_launch_inputs(context.value().config.identifier, temp);
  // The service is started from its own directory: a relative path would not hold.
  const auto resources = std::filesystem::absolute(options.resources, ec);
  launch.executable = resources / "tobaro";
  launch.resource_dir = resources;

  AppBuilder builder;
  // Without --update-manifest there is no release service: a test never
  // reaches past the machine, whatever the build was configured with.
  builder.update_source(options.updates.value_or(UpdateSource{}));
  auto app = builder.setup(&setup_application)
                 .engine_factory([&options](const EngineOptions& engine_options) {
                   EngineOptions printing = engine_options;
                   if (!options.print_to.empty()) {
                     printing.print_export_file = std::filesystem::absolute(options.print_to);
                   }
                   return create_platform_engine(printing);
                 })
                 .launch_inputs(launch)
                 .build(std::move(context.value()));
  if (!app) {
    std::cerr << app.error().message << "\n";
    return 2;
  }

  json last;
  bool done = false;
  auto status = testing::run_live(*app.value(), [&](testing::LiveApp& live) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(options.limit_seconds);
    while (std::chrono::steady_clock::now() < end) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      auto answer = live.eval(script, left);
      if (!answer) {
        last = {{"retry", answer.error().message}};
      } else {
        last = answer.value();
        if (last.is_object() && last.value("done", false)) {
          done = true;
          return;
        }
        if (last.is_object() && last.contains("failed")) break;
      }
      std::cerr << "page: " << last.dump() << "\n";
      std::this_thread::sleep_for(200ms);
    }
    if (!options.screenshot.empty()) {
      (void)run_captured(ChildCommand{{"import", "-window", "root", options.screenshot.string()}});
    }
  });
  std::cout << last.dump(2) << std::endl;
  if (!status) {
    std::cerr << status.error().message << "\n";
    return 1;
  }
  return done && status.value() == 0 ? 0 : 1;
}
