#include <variant>

#include "app/cli.hpp"
#include "app/init_command.hpp"
#include "app/serve_command.hpp"

int main(int argc, char** argv) {
  using namespace tobaro::app;
  const ParsedCommandLine parsed = parse_command_line(argc, argv);
  if (!parsed.command) return parsed.exit_code;
  return std::visit(
      [](const auto& config) {
        if constexpr (std::is_same_v<std::decay_t<decltype(config)>, ServeConfig>) {
          return run_serve(config);
        } else {
          return run_init_standalone(config);
        }
      },
      *parsed.command);
}
