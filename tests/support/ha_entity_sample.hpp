#pragma once
// A Home Assistant entity as the states reply would give it.
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "api/records.hpp"

namespace vtl::test {

inline HaEntity ha_entity(std::string id, std::string state, nlohmann::json attributes = nlohmann::json::object()) {
  HaEntity e;
  e.entity_id = std::move(id);
  e.state = std::move(state);
  e.attributes = std::move(attributes);
  return e;
}

}  // namespace vtl::test
