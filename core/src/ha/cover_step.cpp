/*
 * Picks the service for a one-button cover by comparing its reported state with the last command
 * remembered for it. resolve_cover_step finds the entity, asks the server for its state and lets
 * decide choose under the mutex. The Undo handed out carries a decision number, so take_back
 * restores the old entry unless a newer press on that cover has been decided.
 */
#include "ha/cover_step.hpp"

namespace vtl {

namespace {
constexpr auto kMemoryLife = std::chrono::seconds(90);
}

std::string CoverStepMemory::decide(std::string_view base, std::string_view entity_id,
                                    std::string_view state, Instant now, Undo* undo) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [now](const auto& kv) {
    // The first test leaves alone an entry stamped later than now, as when a press with an older
    // time gets the lock last.
    return now >= kv.second.at &&
           std::chrono::duration_cast<std::chrono::seconds>(now - kv.second.at) >= kMemoryLife;
  });
  std::string key = std::string(base) + "|" + std::string(entity_id);
  // extract takes the entry out, and a stop below stores no new one, so the press after a stop
  // starts afresh.
  auto found = entries_.extract(key);
  latest_[key] = ++decisions_;
  if (undo) {
    undo->key = key;
    undo->decision = decisions_;
    undo->before = found ? std::optional<Entry>(found.mapped()) : std::nullopt;
  }
  if (state == "opening" || state == "closing") return "stop_cover";
  // Press one on "open" stores target "closed" and closes; press two, still reading "open", stops;
  // press three finds no entry and closes again.
  if (found && found.mapped().state == state && found.mapped().target != state) return "stop_cover";
  if (state == "open") {
    entries_[std::move(key)] = Entry{"open", "closed", now};
    return "close_cover";
  }
  // States other than open, opening and closing end up here, so an unfamiliar one opens the cover
  // too.
  entries_[std::move(key)] = Entry{std::string(state), "open", now};
  return "open_cover";
}

void CoverStepMemory::take_back(const Undo& undo) {
  std::lock_guard lock(mutex_);
  const auto latest = latest_.find(undo.key);
  if (latest == latest_.end() || latest->second != undo.decision) return;
  if (undo.before)
    entries_.insert_or_assign(undo.key, *undo.before);
  else
    entries_.erase(undo.key);
}

std::map<std::string, CoverStepMemory::Entry> CoverStepMemory::snapshot() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

CoverStepMemory& CoverStepMemory::process() {
  static CoverStepMemory memory;
  return memory;
}

std::optional<std::string> cover_step_entity(const nlohmann::json& target) {
  if (!target.is_object()) return std::nullopt;
  auto it = target.find("entity_id");
  if (it == target.end()) return std::nullopt;
  const nlohmann::json* id = &*it;
  if (id->is_array()) {
    if (id->empty()) return std::nullopt;
    id = &(*id)[0];
  }
  if (!id->is_string() || id->get_ref<const std::string&>().empty()) return std::nullopt;
  return id->get<std::string>();
}

Result<std::string> resolve_cover_step(const HaClient& client, const nlohmann::json& target,
                                       CoverStepMemory& memory, CoverStepMemory::Instant now,
                                       std::optional<CoverStepMemory::Undo>* undo) {
  auto entity = cover_step_entity(target);
  if (!entity) return err(kCoverStepNoEntity);
  auto state = client.get_state(*entity);
  if (!state || state->empty()) return std::string("toggle");
  CoverStepMemory::Undo taken;
  std::string service = memory.decide(client.base(), *entity, *state, now, &taken);
  if (undo) *undo = std::move(taken);
  return service;
}

}  // namespace vtl
