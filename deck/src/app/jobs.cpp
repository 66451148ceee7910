#include "app/jobs.hpp"

#include <pthread.h>

#include <string>
#include <system_error>
#include <thread>

namespace vtl {

namespace {
bool start_detached(std::string name, std::function<void()> body) {
  try {
    std::thread t([name = std::move(name), body = std::move(body)] {
      // The kernel keeps at most 15 characters of a thread name.
      if (!name.empty()) pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
      body();
    });
    t.detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}
}  // namespace

bool spawn_job(std::function<void()> body) { return start_detached({}, std::move(body)); }

bool spawn_named(const char* name, std::function<void()> body) {
  return start_detached(name ? name : "", std::move(body));
}

}  // namespace vtl
