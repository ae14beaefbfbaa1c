/*
 * Runs a callable on a dedicated pthread whose stack size the caller chooses, and blocks until
 * that callable returns.
 */
#include "lib/base/large_stack_thread.h"

#include <pthread.h>

#include <cstring>
#include <string>

namespace tobaro {

namespace {

void* thread_main(void* arg) {
  (*static_cast<std::function<void()>*>(arg))();
  return nullptr;
}

}  // namespace

// The thread receives the address of the local fn, which stays valid because pthread_join holds
// this frame until the thread ends. A stack size that pthread_attr_setstacksize rejects is
// reported as a thread-creation failure.
noresult run_with_stack(std::size_t stack_bytes, std::function<void()> fn) {
  pthread_attr_t attr;
  if (int rc = pthread_attr_init(&attr); rc != 0) {
    return fail(std::string("pthread_attr_init : ") + std::strerror(rc));
  }
  int rc = pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_t thread{};
  if (rc == 0) rc = pthread_create(&thread, &attr, &thread_main, &fn);
  pthread_attr_destroy(&attr);
  if (rc != 0) return fail(std::string("création du fil impossible : ") + std::strerror(rc));
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace tobaro
