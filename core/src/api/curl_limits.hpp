#pragma once
// The options that narrow what a request may do (protocols, redirects,
// certificates, sizes, times) go to libcurl as one table, each answer
// checked: a library that refuses one (an older curl without
// CURLOPT_REDIR_PROTOCOLS_STR) fails the request before it is sent,
// never sends it without the limit.
#include <curl/curl.h>

#include <span>

#include "api/http_agent.hpp"

namespace vtl {

struct CurlLimit {
  CURLoption option;
  curl_off_t number = 0;        // long options, and the curl_off_t ones
  const char* text = nullptr;   // text options: set instead of `number`
};

// libcurl's own setter.
int set_curl_limit(void* curl, const CurlLimit& limit);

// Sets every limit in order with `set` (null: libcurl's own); CURLE_OK,
// else the first refusal's code, after which nothing more is set.
CURLcode apply_curl_limits(CURL* curl, std::span<const CurlLimit> limits, CurlLimitSetter set = nullptr);

}  // namespace vtl
