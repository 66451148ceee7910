#pragma once
// Long notification histories for tests, benchmarks and the frame fakes.
#include <cstddef>
#include <string>
#include <vector>

#include "api/records.hpp"

namespace vtl::test {

// Ids 1..count, each with the same small picture and the summary
// notification_sample_summary(id); cards of three heights (a body that
// wraps, a short one, none) and of the three urgencies.
std::vector<Notification> sample_notification_history(std::size_t count);
std::string notification_sample_summary(std::uint64_t id);

}  // namespace vtl::test
