/*
 * Answers one option, held in a process-wide atomic, with CURLE_UNKNOWN_OPTION and forwards other
 * limits to set_curl_limit.
 */
#include "support/older_curl.hpp"

#include <atomic>

namespace vtl::test {
namespace {

// CURLOPT_LASTENTRY marks the end of curl's option list, so no real option is refused before
// curl_without() runs.
std::atomic<CURLoption> g_unknown{CURLOPT_LASTENTRY};

int older_curl(void* curl, const CurlLimit& limit) {
  return limit.option == g_unknown.load() ? CURLE_UNKNOWN_OPTION : set_curl_limit(curl, limit);
}

}  // namespace

CurlLimitSetter curl_without(CURLoption unknown) {
  // Setters handed out earlier change too, as they are the same function.
  g_unknown.store(unknown);
  return older_curl;
}

}  // namespace vtl::test
