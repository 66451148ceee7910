#pragma once
// One-button covers: "step" becomes open, stop or close from the cover's
// state and from what the deck last commanded it (a second press within
// 90 s on a cover that still reports its old state stops it).
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ha/ha_client.hpp"
#include "util/result.hpp"

namespace vtl {

inline constexpr const char* kCoverStepNoEntity =
    "cover step: no entity chosen — pick the cover this button drives";

class CoverStepMemory {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  struct Entry {
    std::string state;   // what the cover reported when commanded
    std::string target;  // "open" or "closed"
    Instant at;
    bool operator==(const Entry&) const = default;
  };
  // What one decision changed of a cover's memory.
  struct Undo {
    std::string key;
    std::uint64_t decision = 0;
    std::optional<Entry> before;  // the live entry the decision took away
  };

  // One indivisible decision: expiry, lookup, removal, insertion.
  // Gives "open_cover", "close_cover" or "stop_cover"; `undo`, when given,
  // gets what it takes to take the decision back.
  std::string decide(std::string_view base, std::string_view entity_id, std::string_view state, Instant now,
                     Undo* undo = nullptr);
  // A command the server refused moved nothing: the cover's memory goes
  // back to what it was before that decision, unless a later press on the
  // cover has decided meanwhile.
  void take_back(const Undo& undo);
  std::map<std::string, Entry> snapshot() const;

  // The one memory of the process.
  static CoverStepMemory& process();

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;  // "{base}|{entity_id}"
  // The number of each cover's latest decision.
  std::map<std::string, std::uint64_t> latest_;
  std::uint64_t decisions_ = 0;
};

// The entity of a step call's target: "entity_id" as a non-empty string or
// an array whose first element is one.
std::optional<std::string> cover_step_entity(const nlohmann::json& target);

// The service to send for cover.step, or kCoverStepNoEntity (nothing sent).
// A state that cannot be read, or is empty, gives "toggle" and leaves the
// memory and `undo` alone.
Result<std::string> resolve_cover_step(const HaClient& client, const nlohmann::json& target,
                                       CoverStepMemory& memory, CoverStepMemory::Instant now,
                                       std::optional<CoverStepMemory::Undo>* undo = nullptr);

}  // namespace vtl
