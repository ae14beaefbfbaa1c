/*
 * Tests CommandRouter. It parses a JSON IPC message, checks the command and the window label
 * against the permissions default_permissions builds for the "main" window, and calls the handler
 * registered with add. dispatch answers through the callback it is given, with either a handler's
 * value or an error message, and refusals happen before any handler runs. Handlers receive the
 * args and a Reply, and answer_now adapts a function returning result<json> to that form.
 */
#include "lib/bridge/command_router.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tobaro {
namespace {

using nlohmann::json;

struct Case {
  const char* message;
  // One message paired with the exact error text expected, or nullptr when a handler must run.
  const char* expect_error;  // nullptr: the call must reach its handler
};

class CommandRouterTest : public ::testing::Test {
 protected:
  CommandRouterTest() : router_(default_permissions("main")) {
    // Every command the page might name has a handler, so any refusal below
    // comes from the allow-list and not from a missing handler.
    for (const char* name :
         {"window.minimize", "window.maximize", "window.unmaximize", "window.is_maximized",
          "window.close", "app.version", "app.name", "process.exit", "process.restart", "log.log",
          "updater.check", "updater.download", "updater.install", "updater.download_and_install",
          "shell.open", "document.print_pdf"}) {
      // Each handler records its name in called_ and echoes it back, so a test can see which
      // handler ran and how often.
      router_.add(name, answer_now([this, name](const json&) -> result<json> {
                    called_.push_back(name);
                    return json(name);
                  }));
    }
  }

  // Wraps dispatch for handlers that answer at once. It counts the replies and expects exactly
  // one; with no reply it returns a local failure, so the caller's assertions still have a value.
  result<json> send(const std::string& message) {
    std::optional<result<json>> answer;
    int replies = 0;
    router_.dispatch(message, [&](result<json> r) {
      ++replies;
      answer.emplace(std::move(r));
    });
    EXPECT_EQ(replies, 1) << message;
    return answer ? std::move(*answer) : result<json>(fail("no reply"));
  }

  CommandRouter router_;
  std::vector<std::string> called_;
};

TEST_F(CommandRouterTest, AllowListTable) {
  // Window commands need args.label to equal the allowed window, and a missing or non-string label
  // counts as unspecified. Process, log and shell commands are refused even though they have
  // handlers, while app, updater and document.print_pdf commands pass. Input that is not a JSON
  // object, has no non-empty command, or has non-object args fails before the allow-list; "args":
  // null is treated as absent.
  const Case cases[] = {
      {R"({"command":"window.minimize","args":{"label":"main"}})", nullptr},
      {R"({"command":"window.maximize","args":{"label":"main"}})", nullptr},
      {R"({"command":"window.unmaximize","args":{"label":"main"}})", nullptr},
      {R"({"command":"window.is_maximized","args":{"label":"main"}})", nullptr},
      {R"({"command":"window.close","args":{"label":"main"}})", nullptr},
      {R"({"command":"app.version"})", nullptr},
      {R"({"command":"app.name","args":null})", nullptr},
      {R"({"command":"document.print_pdf","args":{"data":"JVBERi0="}})", nullptr},
      {R"({"command":"process.exit","args":{"code":0}})", "Commande non autorisée : process.exit"},
      {R"({"command":"process.restart","args":{}})", "Commande non autorisée : process.restart"},
      {R"({"command":"log.log","args":{"level":"info","message":"x"}})",
       "Commande non autorisée : log.log"},
      {R"({"command":"updater.check"})", nullptr},
      {R"({"command":"updater.download","args":{"rid":1}})", nullptr},
      {R"({"command":"updater.install","args":{"rid":1}})", nullptr},
      {R"({"command":"updater.download_and_install","args":{"rid":1}})", nullptr},
      {R"({"command":"shell.open","args":{"path":"/bin/sh"}})",
       "Commande non autorisée : shell.open"},
      {R"({"command":"window.close","args":{"label":"other"}})", "Fenêtre non autorisée : other"},
      {R"({"command":"window.minimize"})", "Fenêtre non précisée pour la commande window.minimize"},
      {R"({"command":"window.minimize","args":{"label":7}})",
       "Fenêtre non précisée pour la commande window.minimize"},
      {R"(not json)", "Message IPC invalide"},
      {R"([1,2])", "Message IPC invalide"},
      {R"({"args":{}})", "Message IPC invalide : commande absente"},
      {R"({"command":""})", "Message IPC invalide : commande absente"},
      {R"({"command":"app.name","args":[1]})",
       "Message IPC invalide : arguments attendus en objet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    called_.clear();
    auto answer = send(c.message);
    if (c.expect_error == nullptr) {
      ASSERT_TRUE(answer.ok()) << answer.error().message;
      EXPECT_EQ(called_.size(), 1u);
    } else {
      ASSERT_FALSE(answer.ok());
      EXPECT_EQ(answer.error().message, c.expect_error);
      // A refused command must not reach its handler.
      EXPECT_TRUE(called_.empty()) << "a refused command reached its handler";
    }
  }
}

TEST_F(CommandRouterTest, AllowedCommandWithoutHandlerIsReportedNotCrashed) {
  // No handlers are added, so an allowed command is answered with an error instead of being
  // dropped.
  CommandRouter bare(default_permissions("main"));
  std::optional<result<json>> answer;
  bare.dispatch(R"({"command":"app.name"})", [&](result<json> r) { answer.emplace(r); });
  ASSERT_TRUE(answer.has_value());
  ASSERT_FALSE(answer->ok());
  EXPECT_EQ(answer->error().message, "Commande non prise en charge : app.name");
}

TEST_F(CommandRouterTest, AFailingHandlerAnswersTheCallExactlyOnce) {
  // This add replaces the fixture's handler for app.name; otherwise the reply would be "app.name".
  router_.add("app.name", [](const json&, Reply reply) {
    reply(json("first"));
    reply(json("second"));
  });
  // An exception that escapes the handler becomes an error reply naming the command and carrying
  // the exception text.
  router_.add("app.version", [](const json&, Reply) -> void { throw std::runtime_error("panne"); });
  auto twice = send(R"({"command":"app.name"})");
  ASSERT_TRUE(twice.ok());
  // Only the first reply reaches the caller; send's reply count confirms the second is ignored.
  EXPECT_EQ(twice.value(), "first");

  auto thrown = send(R"({"command":"app.version"})");
  ASSERT_FALSE(thrown.ok());
  EXPECT_EQ(thrown.error().message, "Erreur de la commande app.version : panne");
}

TEST_F(CommandRouterTest, SlowHandlersAnswerLater) {
  Reply pending;
  // The Reply is stored and can be called after dispatch returns.
  router_.add("app.name", [&](const json&, Reply reply) { pending = std::move(reply); });
  std::optional<result<json>> answer;
  router_.dispatch(R"({"command":"app.name"})", [&](result<json> r) { answer.emplace(r); });
  // Nothing answers until the stored Reply is called.
  EXPECT_FALSE(answer.has_value());
  pending(json("Tobaro Cloud"));
  ASSERT_TRUE(answer.has_value() && answer->ok());
  EXPECT_EQ(answer->value(), "Tobaro Cloud");
}

}  // namespace
}  // namespace tobaro
