/*
 * Runs one job on a new thread with the given stack size and waits for it to finish, returning the
 * system's error text if the thread could not be set up.
 */
#include "shell/app/context_thread.hpp"

#include <cstring>
#include <pthread.h>

namespace pelkrow {

std::optional<std::string> run_on_big_stack(const std::function<void()>& work,
                                            std::size_t stack_bytes) {
  pthread_attr_t attr;
  if (int rc = pthread_attr_init(&attr)) return std::strerror(rc);
  if (int rc = pthread_attr_setstacksize(&attr, stack_bytes)) {
    pthread_attr_destroy(&attr);
    return std::strerror(rc);
  }
  pthread_t thread;
  auto* job = new std::function<void()>(work);
  int rc = pthread_create(
      &thread, &attr,
      [](void* arg) -> void* {
        auto* fn = static_cast<std::function<void()>*>(arg);
        (*fn)();
        return nullptr;
      },
      job);
  pthread_attr_destroy(&attr);
  if (rc) {
    // No thread was started, so the job is still owned here and there is nothing to join.
    delete job;
    return std::strerror(rc);
  }
  // Must come before the delete, because the thread calls through `job`.
  pthread_join(thread, nullptr);
  delete job;
  return std::nullopt;
}

}  // namespace pelkrow
