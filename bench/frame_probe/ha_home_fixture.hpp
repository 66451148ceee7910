/*
 * Generates the entity list and the matching area text from nothing but a count and a flag, with
 * each value worked out from the entity's index by remainders. ha_home_entities() builds the JSON
 * objects; ha_home_fixture() calls it, dumps the list as the states body and then writes the area
 * lines, taking entity ids from that same list. The room of an entity is computed separately in
 * both functions, so the two formulas have to stay equal. No clock, random source or changing
 * shared state is involved.
 */
#pragma once
// A made-up Home Assistant home of any size, shaped like real "/api/states"
// dumps: lights with colour attributes, switches, sensors with units, device
// and state classes, binary sensors, covers, climate, media players,
// automations, updates and buttons, long friendly names (some Cyrillic),
// contexts and time stamps; about 520 bytes of JSON per entity. Rooms come
// as the areas template prints them. The same count always gives the same
// home; `light_on` flips the first light, so that a poll carries a change.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace vtl::bench {

namespace ha_fixture_detail {

// Homes of fewer than 60 entities use just the first six rooms, so the order matters: the Cyrillic
// names appear in larger homes only.
inline const char* const kRooms[] = {"Living Room", "Kitchen",  "Bedroom",  "Kids Room",    "Bathroom",
                                     "Hallway",     "Office",   "Garage",   "Garden",       "Attic",
                                     "Basement",    "Laundry",  "Гостиная", "Кухня",        "Спальня",
                                     "Balcony",     "Terrace",  "Pantry",   "Guest Room",   "Workshop"};
inline const char* const kThings[] = {"Ceiling", "Desk",    "Floor",  "Window", "Corner",  "Wall",
                                      "Shelf",   "Bedside", "Mirror", "Door",   "Cabinet", "Stairs"};
inline const char* const kThingsRu[] = {"Потолок", "Стол", "Пол", "Окно", "Угол", "Стена"};

// Remainders keep every field in range: days run from 1 to 24, hours from 0 to 23. For i = 100
// that gives day 05, 04:40:40 and the fraction 791900. Stamps do not grow with i, since the day
// starts again at 1 every 24 steps. The text takes 32 characters, which fits the buffer.
inline std::string stamp(std::size_t i) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "2026-12-%02zuT%02zu:%02zu:%02zu.%06zu+00:00", 1 + i % 24, i % 24, i % 60,
                (i * 7) % 60, (i * 7919) % 1000000);
  return buf;
}

inline std::string context_id(std::size_t i) {
  static const char* const kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
  std::string id = "01JG";
  // Seeds an unsigned 64-bit sequence, where overflow wraps by definition. The alphabet has
  // exactly 32 characters, so x % 32 is a valid index; i = 0 starts at 12345, remainder 25, which
  // is 'S'.
  std::uint64_t x = i * 2654435761u + 12345;
  while (id.size() < 26) {
    id += kAlphabet[x % 32];
    x = x * 6364136223846793005ull + 1442695040888963407ull;
  }
  return id;
}

// Lowercases ASCII letters and turns each run of other ASCII characters into one underscore: "Kids
// Room" becomes "kids_room". Bytes of non-ASCII letters are dropped without leaving an underscore.
inline std::string slug(std::string text) {
  std::string out;
  for (char c : text) {
    // Plain char may be signed, which would make UTF-8 bytes negative and let them pass the u <
    // 0x80 test below.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z') out += static_cast<char>(u - 'A' + 'a');
    else if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) out += c;
    else if (u < 0x80 && (out.empty() || out.back() != '_')) out += '_';
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  // A wholly Cyrillic name leaves nothing, and "x" keeps that part of the entity id from being
  // empty.
  return out.empty() ? "x" : out;
}

}  // namespace ha_fixture_detail

struct HaHomeFixture {
  std::string states;                                             // the body of GET /api/states
  std::string areas;                                              // the areas template's rendering
};

// The home's entities as JSON values, in the order a server lists them.
inline nlohmann::json ha_home_entities(std::size_t count, bool light_on = true) {
  using namespace ha_fixture_detail;
  using nlohmann::json;
  // An explicit array, so that a count of 0 dumps as "[]" and not as "null".
  json list = json::array();
  for (std::size_t i = 0; i < count; ++i) {
    // Three neighbours share a room, so 60 entities are the fewest that reach all twenty. Entity
    // 20 gives 20 / 3 = 6: room 0 in a small home, room 6 in a large one.
    const std::string room = kRooms[(i / 3) % (count < 60 ? 6 : std::size(kRooms))];
    // As 20 is a multiple of 5, these are always kinds 3, 8, 13 and 18: a switch, an energy
    // sensor, a motion sensor and an update.
    const bool russian = i % 5 == 3;
    const std::string thing = russian ? kThingsRu[i % std::size(kThingsRu)] : kThings[i % std::size(kThings)];
    const std::string number = std::to_string(i);
    // The pattern repeats every 20 entities: 3 lights, 2 switches, 8 sensors, 2 binary sensors and
    // one each of the five remaining branches.
    const std::size_t kind = i % 20;
    json e;
    json a = json::object();
    std::string domain, state, name;
    if (kind < 3) {  // lights
      domain = "light";
      // Only entity 0 obeys light_on. Its brightness and colour values turn null along with the
      // state, while its time stamps stay the same.
      const bool on = i == 0 ? light_on : i % 3 != 1;
      state = on ? "on" : "off";
      name = room + " " + thing + " Hue Ambiance Light " + number;
      // Braces build a JSON array even around one string; the parentheses used below build a
      // single value.
      a["supported_color_modes"] = kind == 0 ? json{"color_temp", "xy"} : json{"brightness"};
      a["color_mode"] = on ? json(kind == 0 ? "color_temp" : "brightness") : json(nullptr);
      a["brightness"] = on ? json(40 + i % 200) : json(nullptr);
      if (kind == 0) {
        // Ranges from 2700 to 4199, inside the limits given below.
        a["color_temp_kelvin"] = on ? json(2700 + i % 1500) : json(nullptr);
        a["hs_color"] = on ? json{28.4, 64.8} : json(nullptr);
        a["rgb_color"] = on ? json{255, 166, 87} : json(nullptr);
        a["xy_color"] = on ? json{0.526, 0.387} : json(nullptr);
        a["min_color_temp_kelvin"] = 2202;
        a["max_color_temp_kelvin"] = 6535;
      }
      a["effect_list"] = json{"none", "colorloop"};
      a["supported_features"] = 44;
    } else if (kind < 5) {
      domain = "switch";
      state = i % 2 ? "on" : "off";
      name = room + " " + thing + " Nous Smart Plug " + number;
      a["device_class"] = "outlet";
      a["icon"] = "mdi:power-socket-eu";
    } else if (kind < 13) {
      domain = "sensor";
      // Columns are name, unit, device class and state, and kind - 5 picks the row. The last row
      // has no unit and no fixed state: the unit is left out and the state becomes a time stamp.
      static const char* const kSensors[][4] = {
          {"Temperature", "°C", "temperature", "21.4"}, {"Humidity", "%", "humidity", "48"},
          {"Power", "W", "power", "113.7"},             {"Energy", "kWh", "energy", "4821.113"},
          {"Battery", "%", "battery", "87"},            {"Illuminance", "lx", "illuminance", "312"},
          {"Signal Strength", "dBm", "signal_strength", "-67"}, {"Last Seen", "", "timestamp", ""}};
      const auto& s = kSensors[kind - 5];
      name = room + " " + thing + " Aqara Multisensor " + s[0] + " " + number;
      state = std::string(s[3]).empty() ? stamp(i) : s[3];
      // Replaces the reading of a few sensors: entity 5 first, then 190, because 42, 79, 116 and
      // 153 are not sensors.
      if (i % 37 == 5) state = "unavailable";
      a["state_class"] = "measurement";
      if (*s[1]) a["unit_of_measurement"] = s[1];
      a["device_class"] = s[2];
    } else if (kind < 15) {
      domain = "binary_sensor";
      static const char* const kClasses[] = {"motion", "door"};
      name = room + " " + thing + (kind == 13 ? " Aqara Motion Sensor " : " Aqara Door Contact Sensor ") + number;
      state = i % 4 ? "off" : "on";
      a["device_class"] = kClasses[kind - 13];
    } else if (kind == 15) {
      domain = "cover";
      state = i % 2 ? "open" : "closed";
      name = room + " " + thing + " Somfy Roller Blind " + number;
      a["current_position"] = i % 2 ? 100 : 0;
      a["device_class"] = "shade";
      a["supported_features"] = 15;
    } else if (kind == 16) {
      // Kind 16 alternates: entity 16 is a thermostat, 36 a media player, 56 a thermostat again.
      domain = i % 40 == 16 ? "climate" : "media_player";
      if (domain == "climate") {
        state = "heat";
        name = room + " Tado Smart Thermostat " + number;
        a["hvac_modes"] = json{"off", "heat", "auto"};
        a["min_temp"] = 7;
        a["max_temp"] = 35;
        a["current_temperature"] = 20.5;
        a["temperature"] = 21.5;
        a["supported_features"] = 385;
      } else {
        state = i % 3 ? "playing" : "idle";
        name = room + " Sonos One Speaker " + number;
        a["volume_level"] = 0.35;
        a["is_volume_muted"] = false;
        a["media_content_type"] = "music";
        a["media_title"] = "A Rather Long Track Title " + number;
        a["media_artist"] = "Some Artist";
        a["app_name"] = "Spotify";
        a["supported_features"] = 152461;
      }
    } else if (kind == 17) {
      domain = "automation";
      state = "on";
      name = room + " Lights Follow Motion " + number;
      a["id"] = "1700000000" + number;
      a["last_triggered"] = stamp(i + 1);
      a["mode"] = "single";
      a["current"] = 0;
    } else if (kind == 18) {
      domain = "update";
      state = i % 7 == 0 ? "on" : "off";
      name = room + " " + thing + " Zigbee Firmware Update " + number;
      a["installed_version"] = "1.2.3";
      // Same condition as the state, so an update that is "on" also shows a newer version; entity
      // 98 is the first.
      a["latest_version"] = i % 7 == 0 ? "1.3.0" : "1.2.3";
      a["release_url"] = "https://example.com/releases/" + number;
      a["device_class"] = "firmware";
    } else {
      domain = "button";
      state = stamp(i + 2);
      name = room + " " + thing + " Identify Button " + number;
      a["device_class"] = "identify";
    }
    static const char* const kIcons[] = {"mdi:lightbulb-group", "mdi:power-socket-eu", "mdi:thermometer-lines",
                                         "mdi:motion-sensor", "mdi:window-shutter", "mdi:speaker-wireless",
                                         "mdi:robot-happy-outline", "mdi:package-up", "mdi:gesture-tap-button"};
    // Switches keep the icon set above; the others take one by index, whatever their domain.
    if (!a.contains("icon")) a["icon"] = kIcons[i % std::size(kIcons)];
    a["friendly_name"] = name;
    // The index at the end keeps ids unique even where slugs coincide. Entity 0 is
    // "light.living_room_ceiling_0", and entity 3, with a Cyrillic thing, "switch.kitchen_x_3".
    e["entity_id"] = domain + "." + slug(room) + "_" + slug(thing) + "_" + number;
    e["state"] = state;
    // Moves the attributes out, so anything added to `a` has to come before this.
    e["attributes"] = std::move(a);
    e["last_changed"] = stamp(i);
    e["last_reported"] = stamp(i + 3);
    e["last_updated"] = stamp(i);
    e["context"] = {{"id", context_id(i)},
                    {"parent_id", nullptr},
                    {"user_id", i % 3 ? json(nullptr) : json("9f1c2e7a5b3d4c8e9a0b1c2d3e4f5a6b")}};
    list.push_back(std::move(e));
  }
  return list;
}

// The states body and the rooms of every entity but each fourth (which
// has none).
inline HaHomeFixture ha_home_fixture(std::size_t count, bool light_on = true) {
  using namespace ha_fixture_detail;
  const nlohmann::json list = ha_home_entities(count, light_on);
  HaHomeFixture out;
  out.states = list.dump();
  // Has to match the room choice in ha_home_entities(), or an entity would be listed under a room
  // other than the one in its id.
  const std::size_t rooms = count < 60 ? 6 : std::size(kRooms);
  // Area lines come first and carry slug and name; the entity lines below carry the room's name,
  // not its slug. All rooms in use are listed, even when the count is 0.
  for (std::size_t r = 0; r < rooms; ++r) out.areas += "~A~" + slug(kRooms[r]) + "\t" + kRooms[r] + "\n";
  for (std::size_t i = 0; i < count; ++i)
    if (i % 4 != 3)
      out.areas += "~E~" + list[i]["entity_id"].get<std::string>() + "\t" + kRooms[(i / 3) % rooms] + "\n";
  return out;
}

}  // namespace vtl::bench
