/*
 * Hands a table of request limits to libcurl one by one and stops at the first refusal.
 */
#include "api/curl_limits.hpp"

namespace vtl {

int set_curl_limit(void* curl, const CurlLimit& limit) {
  // The option's number says which type libcurl reads for it.
  if (limit.text) return curl_easy_setopt(curl, limit.option, limit.text);
  if (limit.option >= CURLOPTTYPE_OFF_T) return curl_easy_setopt(curl, limit.option, limit.number);
  // curl_easy_setopt is variadic and converts nothing itself, so the argument must already be a
  // long.
  return curl_easy_setopt(curl, limit.option, static_cast<long>(limit.number));
}

CURLcode apply_curl_limits(CURL* curl, std::span<const CurlLimit> limits, CurlLimitSetter set) {
  if (!set) set = set_curl_limit;
  for (const CurlLimit& limit : limits)
    if (const int rc = set(curl, limit); rc != CURLE_OK) return static_cast<CURLcode>(rc);
  return CURLE_OK;
}

}  // namespace vtl
