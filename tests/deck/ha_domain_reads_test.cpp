// Whatever a card, its calls, its listing and its pending changes read of
// an entity's attributes is kept for the entity's domain when a states
// list is stored: a body that reads an attribute its domain's row does not
// name would see it as missing on every real server.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ha/cards/card_calls.hpp"
#include "ha/domains.hpp"
#include "ha/entity.hpp"
#include "ha/entity_list.hpp"
#include "ha/page/ha_page.hpp"
#include "ha/pending.hpp"
#include "ha/service_calls.hpp"
#include "pages/page_kit.hpp"
#include "support/ha_entity_sample.hpp"
#include "support/page_frames.hpp"

namespace vtl {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Every attribute a row names, with values that open every row of every
// body (colours, a temperature range, a position, a volume, options ...).
json every_attribute() {
  return {{"friendly_name", "Thing"},
          {"unit_of_measurement", "W"},
          {"device_class", "power"},
          {"brightness", 128},
          {"color_mode", "hs"},
          {"color_temp_kelvin", 3000},
          {"min_color_temp_kelvin", 2000},
          {"max_color_temp_kelvin", 6500},
          {"supported_color_modes", {"color_temp", "hs"}},
          {"rgb_color", {255, 100, 50}},
          {"hs_color", {10.0, 50.0}},
          {"xy_color", {0.5, 0.4}},
          {"rgbw_color", {1, 2, 3, 4}},
          {"rgbww_color", {1, 2, 3, 4, 5}},
          {"media_title", "A title"},
          {"media_artist", "Someone"},
          {"app_name", "An app"},
          {"volume_level", 0.3},
          {"current_position", 40},
          {"percentage", 50},
          {"temperature", 21.5},
          {"current_temperature", 20.0},
          {"min", 0},
          {"max", 10},
          {"options", {"a", "b"}},
          {"latest_version", "2.0"}};
}

// An active state of the domain, as its card shows most with.
const char* busy_state(std::string_view domain) {
  if (domain == "media_player") return "playing";
  if (domain == "cover") return "open";
  if (domain == "climate" || domain == "water_heater") return "heat";
  if (domain == "lock") return "locked";
  if (domain == "number" || domain == "input_number" || domain == "sensor") return "3";
  if (domain == "select" || domain == "input_select") return "a";
  return "on";
}

TEST(HaDomainReads, EveryAttributeTheDeckReadsIsKeptForItsDomain) {
  std::vector<HaEntity> home;
  for (const HaDomain& d : ha_domains())
    if (!d.name.empty())
      home.push_back(test::ha_entity(std::string(d.name) + ".x", busy_state(d.name), every_attribute()));
  home.push_back(test::ha_entity("sun.x", "above_horizon", every_attribute()));  // the last row's

  HaAttributeWatch::Reads reads;
  {
    HaAttributeWatch watch(reads);
    test::PageFrames page(draw_ha_page, ImVec2(1640, 12000));
    page.f.app.nav.page = Page::Ha;
    page.f.app.config.ha_instances = {HaInstance{"s1", "home", "http://127.0.0.1:9", "tok"}};
    page.f.app.config.ha_active = "s1";
    page.f.app.ha.loaded = page.f.app.ha.connected = true;
    page.f.app.ha.show_unavailable = true;
    page.f.app.ha.entities = home;
    page.frames(3);
    for (const char* select : {"select.x select", "input_select.x select"}) {
      page.tap(select);
      page.frames(2);
      EXPECT_TRUE(page.shows("b")) << select << ": its options are drawn";
      page.tap_at(ImVec2(1630, 11990));  // away: the list closes
    }

    // The calls that read the entity (a light's preset and temperature),
    // the listing, and the pending changes laid over and expired.
    PendingHaChange pending;
    const HaInstant now{};
    const HaEntity& light = home.front();
    for (HaControl control : {HaControl::Preset, HaControl::ColourTemp, HaControl::Brightness})
      record_pending_change(pending, ha_card_call(light, control, {.value = 50, .preset = &kLightPresets[1]}), 1, now);
    for (const HaEntity& e : home) {
      (void)ha_entity_facts(e);
      pending.states[e.entity_id] = {"on", now};
      pending.levels[e.entity_id] = {5, now};
      HaEntity shown = e;
      overlay_pending(shown, pending, now);
    }
    (void)snapshot_active_lights(home);
    expire_pending_ha_states(pending.states, home, now);
    expire_pending_ha_brightness(pending.brightness, home, now);
    expire_pending_ha_levels(pending.levels, home, now);
  }

  std::set<std::string> seen_domains;
  for (const auto& [id, key] : reads) {
    seen_domains.insert(ha_entity_domain(id));
    EXPECT_TRUE(ha_attribute_kept(id, key)) << id << " reads \"" << key << "\", which its domain's row does not keep";
  }
  for (const char* d : {"light", "media_player", "cover", "fan", "climate", "number", "select", "update", "sensor"})
    EXPECT_TRUE(seen_domains.count(d)) << d << "'s card was read";
}

}  // namespace
}  // namespace vtl
