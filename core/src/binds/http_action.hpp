#pragma once
// The http action: one request from the deck to any server, on a worker
// thread, with an agent of its own.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "api/http_agent.hpp"
#include "binds/action.hpp"
#include "util/result.hpp"

namespace vtl {

inline constexpr std::chrono::milliseconds kHttpActionLimit{20000};
inline constexpr std::size_t kHttpActionReplyCap = 1024 * 1024;

// The outcome as the user sees it. No status: the client's failure, shown
// with the method and address; a status with an error: the body could not
// be read, shown alone; 2xx: the trimmed body (at most 400 characters);
// anything else "{method} {url}: HTTP {status}: {body}" (240 characters).
Result<std::string> http_result_text(std::string_view method, std::string_view url, const HttpReply& outcome);

// The whole worker: checks the address and method, sends the request within
// `limit` and words the outcome; an empty success reads "{method} ok" with
// the method as stored.
Result<std::string> run_http_action(const Action::Http& action,
                                    std::chrono::milliseconds limit = kHttpActionLimit);

}  // namespace vtl
