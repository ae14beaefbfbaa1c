#include "lib/app/plugins.h"

namespace tobaro {

noresult LoggingPlugin::setup(App& app) {
  auto file = RotatingFileSink::open(app.paths().log_dir, app.config().product_name + ".log",
                                     kLogFileMaxBytes);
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
        app.request_exit(code != args.end() && code->is_number_integer() ? code->get<int>() : 0);
        return nlohmann::json(nullptr);
      }));
  return {};
}

}  // namespace tobaro
