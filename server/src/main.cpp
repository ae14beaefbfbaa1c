/*
 * Parses the command line and runs the single subcommand held by the parsed variant, returning its
 * result as the process exit code. When parsing yields no command, the parser's own exit code is
 * returned.
 */
#include <iostream>
#include <variant>

#include "app/account_commands.hpp"
#include "app/cli.hpp"
#include "app/init_command.hpp"
#include "app/restore_command.hpp"
#include "app/serve_command.hpp"
#include "app/verify_journal_command.hpp"

namespace {

// Merges the lambdas into one visitor; a variant alternative without a matching lambda fails to
// compile.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace tobaro::app;
  const ParsedCommandLine parsed = parse_command_line(argc, argv);
  if (!parsed.command) return parsed.exit_code;
  // The owner and user creation commands read their input from standard input.
  return std::visit(
      Overloaded{
          [](const ServeConfig& config) { return run_serve(config); },
          [](const InitConfig& config) { return run_init_standalone(config); },
          [](const CreateOwnerConfig& config) { return run_create_owner(config, std::cin); },
          [](const CreateShopConfig& config) { return run_create_shop(config); },
          [](const CreateUserConfig& config) { return run_create_user(config, std::cin); },
          [](const NatureUpdateConfig& config) { return run_nature_update(config); },
          [](const RestoreConfig& config) { return run_restore(config); },
          [](const VerifyJournalConfig& config) { return run_verify_journal(config); },
      },
      *parsed.command);
}
