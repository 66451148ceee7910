#pragma once
// A home of 45 entities of every domain the tiles know (lights of each
// colour-mode kind, covers with and without a position, climates, players
// on and off, locks, fans, selects, numbers, runnable ones, switches,
// sensors with units, durations and timestamps, unavailable and unknown
// ones), and the areas some of them sit in (one area without a name).
#include <filesystem>
#include <string>
#include <vector>

#include "api/records.hpp"
#include "ha/ha_client.hpp"
#include "support/fake_home_assistant.hpp"
#include "support/temp_env.hpp"

namespace vtl::test {

inline std::string ha_home_states_json() {
  return read_file(std::filesystem::path(VTL_TEST_SOURCE_DIR) / "data" / "ha_home_states.json");
}

inline std::vector<FakeHaArea> ha_home_areas() {
  return {{"kitchen", "Kitchen", {"light.desk", "switch.kettle", "sensor.power", "lock.back"}},
          {"living", "Living room", {"light.strip", "media_player.tv", "climate.living", "sensor.temp"}},
          {"loft", "", {"climate.attic"}}};
}

// The entities as a states reply gives them, with their areas.
inline std::vector<HaEntity> ha_home_entities() {
  auto parsed = parse_ha_state_list(ha_home_states_json());
  std::vector<HaEntity> entities = parsed.ok() ? parsed.value() : std::vector<HaEntity>{};
  for (const FakeHaArea& area : ha_home_areas())
    for (HaEntity& e : entities)
      for (const std::string& id : area.entities)
        if (e.entity_id == id) e.area = area.name.empty() ? area.id : area.name;
  return entities;
}

}  // namespace vtl::test
