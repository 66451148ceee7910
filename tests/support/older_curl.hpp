#pragma once
// A libcurl that knows every option but one, as one older than 7.85 knows
// no CURLOPT_REDIR_PROTOCOLS_STR: a request's limit setter that refuses
// that option and hands every other limit to the real library.
#include "api/curl_limits.hpp"

namespace vtl::test {

// One refused option per process at a time: the setter is a plain function.
CurlLimitSetter curl_without(CURLoption unknown);

}  // namespace vtl::test
