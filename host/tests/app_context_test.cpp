/*
 * Checks that the application context is built off the main thread on a large stack, that an asset
 * table without a start page fails, and that a failed build exits with status 101 and one error
 * line. Also runs the large-stack runner on its own.
 */
#include "lib/app/app_context.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>

#include "lib/base/large_stack_thread.h"

namespace tobaro::generated {
AssetTable tobaro_fixture_assets();
}

namespace tobaro {
namespace {

// Reads the calling thread's stack size through the GNU pthread_getattr_np; it returns 0 when the
// attributes cannot be read, which makes the size check fail.
std::size_t current_stack_size() {
  pthread_attr_t attr;
  std::size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstacksize(&attr, &size);
    pthread_attr_destroy(&attr);
  }
  return size;
}

TEST(AppContext, IsBuiltOnAThreadWithAnEightMebibyteStack) {
  std::size_t stack = 0;
  bool on_main_thread = true;
  pthread_t main_thread = pthread_self();
  AppContext context = build_context_or_exit([&] {
    stack = current_stack_size();
    on_main_thread = pthread_equal(main_thread, pthread_self()) != 0;
    return build_app_context(Edition::cloud, generated::tobaro_fixture_assets());
  });
  EXPECT_FALSE(on_main_thread);
  EXPECT_GE(stack, kContextStackBytes);
  EXPECT_EQ(context.config.identifier, "com.tobaro.cloud");
  EXPECT_TRUE(context.permissions.allows("window.close"));
  EXPECT_NE(context.assets.find("/index.html"), nullptr);
}

TEST(AppContext, ATableWithoutStartPageFailsTheBuild) {
  const std::uint8_t blob[1] = {};
  // A single asset, and not the start page, so building the context must fail.
  const AssetEntry entries[] = {{"/main.js", 0, 1, 1}};
  auto context = build_app_context(Edition::standalone, AssetTable(entries, blob));
  ASSERT_FALSE(context.ok());
  EXPECT_NE(context.error().message.find("page de démarrage"), std::string::npos);
}

using AppContextDeathTest = ::testing::Test;

TEST_F(AppContextDeathTest, AFailedBuildExitsWithStatus101AndOneErrorLine) {
  // The threadsafe style re-runs the test binary for each death check, because the code under test
  // starts a thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(build_context_or_exit([] { return result<AppContext>(fail("table abîmée")); }),
              ::testing::ExitedWithCode(101),
              "Erreur : contexte de l'application invalide : table abîmée");
  EXPECT_EXIT(build_context_or_exit(
                  []() -> result<AppContext> { throw std::runtime_error("plus de mémoire"); }),
              ::testing::ExitedWithCode(101), "plus de mémoire");
}

TEST(LargeStackThread, RunsTheWorkAndWaitsForIt) {
  int value = 0;
  ASSERT_TRUE(run_with_stack(kContextStackBytes, [&] {
                // Uses most of a stack that a default 8 MiB main thread might not spare.
                volatile char big[6 * 1024 * 1024];
                big[0] = 1;
                // Writing both ends makes the whole 6 MiB array sit on this stack, volatile keeps
                // the writes, and 1 + 2 gives the expected 3.
                big[sizeof big - 1] = 2;
                value = big[0] + big[sizeof big - 1];
              }).ok());
  EXPECT_EQ(value, 3);
  EXPECT_FALSE(run_with_stack(1, [] {}).ok()) << "a stack below the minimum must be refused";
}

}  // namespace
}  // namespace tobaro
