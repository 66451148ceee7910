/*
 * Holds one table of facts about Home Assistant domains and answers lookups from it. kRows ties a
 * domain to its label, glyph, card section, services and attributes, mostly through the arrays
 * above it. ha_domain finds the row through a map built on first use, and the small functions
 * after it read single fields of that row. An unknown domain gets the nameless last row, so
 * callers receive a valid reference and need no check for a miss. A new domain therefore needs a
 * row, placed before that last one.
 */
#include "ha/domains.hpp"

#include <string>
#include <unordered_map>

namespace vtl {

namespace {

// Glyphs of the icon font.
constexpr const char* kGlyphLight = "\xee\xa4\x8f";    // U+E90F
// The escapes are the UTF-8 bytes of the code point at the side: U+F8C7 has the bits 1111 100011
// 000111, which fill EF, A3 and 87. Change both together.
constexpr const char* kGlyphPower = "\xef\xa3\x87";    // U+F8C7
constexpr const char* kGlyphCover = "\xee\x8a\x86";    // U+E286
constexpr const char* kGlyphClimate = "\xef\x81\xb6";  // U+F076
constexpr const char* kGlyphMedia = "\xee\x80\xb7";    // U+E037
constexpr const char* kGlyphLock = "\xee\xa2\x99";     // U+E899
constexpr const char* kGlyphFan = "\xee\x8c\xad";      // U+E32D
constexpr const char* kGlyphScene = "\xee\x99\x9f";    // U+E65F
// Shared by script, automation and event, so a new glyph here changes all three.
constexpr const char* kGlyphScript = "\xee\xa1\xaf";   // U+E86F
// The humidifier and water_heater rows use this one too.
constexpr const char* kGlyphSensor = "\xee\x94\x9e";   // U+E51E
constexpr const char* kGlyphBinary = "\xee\x99\xa8";   // U+E668
constexpr const char* kGlyphImage = "\xee\x90\x92";    // U+E412
constexpr const char* kGlyphPerson = "\xef\x83\x93";   // U+F0D3
// Serves number, input_number, select and input_select.
constexpr const char* kGlyphNumber = "\xee\x90\xa9";   // U+E429
constexpr const char* kGlyphUpdate = "\xee\xa1\xbb";   // U+E87B
// ha_domain_glyph gives this for rows without a glyph, such as button, vacuum and weather, and for
// unknown domains.
constexpr const char* kGlyphOther = "\xee\x86\xbd";    // U+E1BD

// Service lists.
constexpr std::string_view kOnOffToggle[] = {"turn_on", "turn_off", "toggle"};
constexpr std::string_view kFanServices[] = {"turn_on", "turn_off", "toggle", "set_percentage", "increase_speed",
                                             "decrease_speed"};
// trigger runs the automation's actions at once, while turn_on and turn_off enable or disable it.
// Its row therefore has trigger as .switch_on but turn_on as .turn_on.
constexpr std::string_view kAutomationServices[] = {"trigger", "turn_on", "turn_off", "toggle"};
// The lock row uses this for .services and .bind_offered alike, so an edit changes both.
constexpr std::string_view kLockServices[] = {"lock", "unlock", "open"};
// step is the deck's own word, not a Home Assistant service: resolve_cover_step turns it into
// open_cover, close_cover, stop_cover or toggle.
constexpr std::string_view kCoverServices[] = {"open_cover", "close_cover", "stop_cover", "toggle",
                                               "set_cover_position", "step"};
constexpr std::string_view kValveServices[] = {"open_valve", "close_valve", "stop_valve"};
// A scene can be activated but not switched off, so one entry is enough, and the scene row names
// turn_on for .switch_off as well.
constexpr std::string_view kTurnOn[] = {"turn_on"};
constexpr std::string_view kPress[] = {"press"};
// Shared by number and input_number, both as their services and as their bind list.
constexpr std::string_view kSetValue[] = {"set_value"};
constexpr std::string_view kSelectOption[] = {"select_option"};
constexpr std::string_view kVacuumServices[] = {"start", "stop", "return_to_base", "pause"};
constexpr std::string_view kInstall[] = {"install"};
// The set_ services need a value with the call; turn_on and turn_off do not.
constexpr std::string_view kClimateServices[] = {"set_temperature", "set_hvac_mode", "set_fan_mode", "turn_on",
                                                 "turn_off"};
constexpr std::string_view kWaterHeaterServices[] = {"turn_on", "turn_off", "set_temperature"};
constexpr std::string_view kMediaServices[] = {"media_play",  "media_pause", "media_play_pause", "media_next_track",
                                               "media_previous_track", "media_stop", "volume_set", "volume_up",
                                               "volume_down"};

// What the bind editor offers, where it is not the generic trio.
constexpr std::string_view kBindScene[] = {"turn_on", "apply"};
constexpr std::string_view kBindCover[] = {"open_cover", "close_cover", "stop_cover", "toggle", "set_position",
                                           "step"};
constexpr std::string_view kBindOnOffToggle[] = {"turn_on", "turn_off", "toggle"};
constexpr std::string_view kBindScript[] = {"turn_on", "turn_off", "reload"};
// Separate from kVacuumServices: locate stands in this list alone, and a service added to one does
// not show up in the other.
constexpr std::string_view kBindVacuum[] = {"start", "stop", "pause", "return_to_base", "locate"};
// select_next and select_previous move through the options from the current one, so unlike
// select_option they need no option named.
constexpr std::string_view kBindSelect[] = {"select_option", "select_next", "select_previous"};
// The notify row has this bind list but no .services, .section or .listing.
constexpr std::string_view kBindNotify[] = {"send_message"};
constexpr std::string_view kBindClimate[] = {"turn_on", "turn_off", "set_temperature", "set_hvac_mode",
                                             "set_fan_mode"};
// volume_set and volume_mute take a value with the call; the other entries work without one.
constexpr std::string_view kBindMedia[] = {"media_play_pause", "media_play", "media_pause", "media_next_track",
                                           "media_previous_track", "volume_up", "volume_down", "volume_set",
                                           "volume_mute", "turn_on", "turn_off"};

// Attributes per body (with what its calls and the scenarios' capture read).
constexpr std::string_view kLightReads[] = {"brightness",  "color_mode", "color_temp_kelvin", "min_color_temp_kelvin",
                                            "max_color_temp_kelvin", "supported_color_modes", "rgb_color",
                                            "hs_color",    "xy_color",   "rgbw_color",        "rgbww_color"};
// Home Assistant gives volume_level as a fraction from 0 to 1, unlike the 0 to 100 of a cover
// position or fan percentage.
constexpr std::string_view kMediaReads[] = {"media_title", "media_artist", "app_name", "volume_level"};
// 0 is fully closed and 100 fully open.
constexpr std::string_view kCoverReads[] = {"current_position"};
constexpr std::string_view kFanReads[] = {"percentage"};
// temperature is the target that set_temperature changes; current_temperature is what the device
// measures.
constexpr std::string_view kClimateReads[] = {"temperature", "current_temperature"};
// These give the range and the step size; the number itself is the entity's state and so is not
// listed as an attribute.
constexpr std::string_view kNumberReads[] = {"min", "max", "step"};
// The texts that select_option accepts for this entity.
constexpr std::string_view kSelectReads[] = {"options"};
constexpr std::string_view kUpdateReads[] = {"latest_version"};

// Attributes that are not tied to one domain; kHaCommonReads makes them visible outside the
// unnamed namespace.
constexpr std::string_view kCommon[] = {"friendly_name", "unit_of_measurement", "device_class"};
using S = HaCardSection;
using L = HaListing;
using V = HaLevel;

// Designated initializers must follow the order of HaDomain's members, and a field left out keeps
// its default from there. Names must be unique, as the lookup map keeps the first of two equal
// ones. .turn_on need not be the word turn_on: for lock it is unlock. Where a domain has no real
// off, as with scene, script and button, .switch_off repeats .switch_on, so either direction runs
// it. Ranks may repeat: scene, script, button and automation share 7. The nameless row has to stay
// last, because fallback() picks it by position.
const HaDomain kRows[] = {
    {.name = "light", .rank = 0, .label_ru = "Свет", .label_en = "Lights", .glyph = kGlyphLight, .section = S::Light,
     .listing = L::Always, .controllable = true, .turn_on = "turn_on", .services = kOnOffToggle, .reads = kLightReads},
    {.name = "cover", .rank = 1, .label_ru = "Шторы", .label_en = "Covers", .glyph = kGlyphCover, .section = S::Cover,
     .listing = L::Always, .controllable = true, .services = kCoverServices, .bind_offered = kBindCover,
     .reads = kCoverReads, .level = V::CoverPosition},
    {.name = "climate", .rank = 2, .label_ru = "Климат", .label_en = "Climate", .glyph = kGlyphClimate,
     .section = S::Climate, .listing = L::Always, .controllable = true, .state_is_mode = true,
     .services = kClimateServices, .bind_offered = kBindClimate, .reads = kClimateReads},
    {.name = "media_player", .rank = 3, .label_ru = "Медиа", .label_en = "Media", .glyph = kGlyphMedia,
     .section = S::Media, .listing = L::ActiveOrTitled, .controllable = true, .services = kMediaServices,
     .bind_offered = kBindMedia, .reads = kMediaReads, .level = V::Volume},
    {.name = "lock", .rank = 4, .glyph = kGlyphLock, .section = S::Lock, .listing = L::Always, .controllable = true,
     .turn_on = "unlock", .services = kLockServices, .bind_offered = kLockServices},
    {.name = "switch", .rank = 5, .label_ru = "Выключатели", .label_en = "Switches", .glyph = kGlyphPower,
     .section = S::Toggle, .listing = L::Always, .controllable = true, .turn_on = "turn_on", .services = kOnOffToggle},
    {.name = "input_boolean", .rank = 5, .glyph = kGlyphPower, .section = S::Toggle, .listing = L::Always,
     .controllable = true, .turn_on = "turn_on", .services = kOnOffToggle},
    {.name = "fan", .rank = 6, .label_ru = "Вентиляторы", .label_en = "Fans", .glyph = kGlyphFan, .section = S::Fan,
     .listing = L::Always, .controllable = true, .turn_on = "turn_on", .services = kFanServices, .reads = kFanReads,
     .level = V::FanSpeed},
    {.name = "scene", .rank = 7, .label_ru = "Сцены", .label_en = "Scenes", .glyph = kGlyphScene, .section = S::Run,
     .listing = L::Always, .controllable = true, .switch_on = "turn_on", .switch_off = "turn_on",
     .turn_on = "turn_on", .services = kTurnOn, .bind_offered = kBindScene},
    {.name = "script", .rank = 7, .label_ru = "Скрипты", .label_en = "Scripts", .glyph = kGlyphScript,
     .section = S::Run, .listing = L::Always, .controllable = true, .switch_on = "turn_on", .switch_off = "turn_on",
     .turn_on = "turn_on", .services = kOnOffToggle, .bind_offered = kBindScript},
    {.name = "button", .rank = 7, .label_ru = "Кнопки", .label_en = "Buttons", .section = S::Run,
     .listing = L::Always, .controllable = true, .switch_on = "press", .switch_off = "press", .services = kPress,
     .bind_offered = kPress},
    {.name = "automation", .rank = 7, .label_ru = "Автоматизации", .label_en = "Automations", .glyph = kGlyphScript,
     .section = S::Run, .listing = L::Always, .controllable = true, .switch_on = "trigger", .switch_off = "turn_off",
     .turn_on = "turn_on", .services = kAutomationServices},
    {.name = "siren", .glyph = kGlyphPower, .section = S::Toggle, .listing = L::Always, .controllable = true,
     .turn_on = "turn_on", .services = kOnOffToggle},
    {.name = "humidifier", .glyph = kGlyphSensor, .section = S::Toggle, .listing = L::Always, .controllable = true,
     .turn_on = "turn_on", .services = kOnOffToggle, .bind_offered = kBindOnOffToggle},
    {.name = "water_heater", .glyph = kGlyphSensor, .section = S::Toggle, .listing = L::Always, .controllable = true,
     .state_is_mode = true, .services = kWaterHeaterServices, .bind_offered = kBindOnOffToggle},
    {.name = "valve", .glyph = kGlyphCover, .section = S::Valve, .listing = L::Always, .controllable = true,
     .services = kValveServices, .bind_offered = kBindOnOffToggle},
    {.name = "vacuum", .section = S::Vacuum, .listing = L::Always, .controllable = true, .services = kVacuumServices,
     .bind_offered = kBindVacuum},
    {.name = "update", .glyph = kGlyphUpdate, .section = S::Update, .listing = L::UpdateAvailable,
     .controllable = true, .services = kInstall, .reads = kUpdateReads},
    {.name = "number", .glyph = kGlyphNumber, .section = S::Number, .listing = L::Always, .controllable = true,
     .services = kSetValue, .bind_offered = kSetValue, .reads = kNumberReads, .level = V::Number},
    {.name = "input_number", .glyph = kGlyphNumber, .section = S::Number, .listing = L::Always, .controllable = true,
     .services = kSetValue, .bind_offered = kSetValue, .reads = kNumberReads, .level = V::Number},
    {.name = "select", .glyph = kGlyphNumber, .section = S::Select, .listing = L::Always, .controllable = true,
     .services = kSelectOption, .bind_offered = kBindSelect, .reads = kSelectReads},
    {.name = "input_select", .glyph = kGlyphNumber, .section = S::Select, .listing = L::Always, .controllable = true,
     .services = kSelectOption, .bind_offered = kBindSelect, .reads = kSelectReads},
    {.name = "sensor", .rank = 20, .label_ru = "Датчики", .label_en = "Sensors", .glyph = kGlyphSensor,
     .section = S::Value, .listing = L::Measured},
    {.name = "binary_sensor", .rank = 20, .label_ru = "Датчики", .label_en = "Sensors", .glyph = kGlyphBinary,
     .section = S::Value, .listing = L::NotUpdateClass},
    {.name = "person", .rank = 20, .glyph = kGlyphPerson, .section = S::Value, .listing = L::Shown},
    {.name = "weather", .rank = 20, .section = S::Value, .listing = L::Shown},
    {.name = "device_tracker", .rank = 20, .glyph = kGlyphPerson, .section = S::Value},
    {.name = "event", .glyph = kGlyphScript, .section = S::Value, .listing = L::AllOnly},
    {.name = "image", .glyph = kGlyphImage, .listing = L::Shown},
    {.name = "camera", .glyph = kGlyphImage},
    // Not a domain of entities: the generic services that switch any of them.
    {.name = "homeassistant", .turn_on = "turn_on", .services = kOnOffToggle},
    {.name = "notify", .bind_offered = kBindNotify},
    // Any other domain (sun, zone, ...).
    {.name = ""},
};

// Found by position, not by name: a row added after the nameless one would become the answer for
// unknown domains.
const HaDomain& fallback() { return kRows[std::size(kRows) - 1]; }

}  // namespace

const std::span<const std::string_view> kHaCommonReads = kCommon;

// Someone walking the span also meets homeassistant, which is no entity domain, and the last row,
// whose name is empty.
std::span<const HaDomain> ha_domains() { return kRows; }

// The map is filled once, on the first call, and the language makes that initialization
// thread-safe. Keys are views of the names in kRows and values point at its rows; both live as
// long as the program, so the returned reference may be kept.
const HaDomain& ha_domain(std::string_view domain) {
  static const std::unordered_map<std::string_view, const HaDomain*> rows = [] {
    std::unordered_map<std::string_view, const HaDomain*> map;
    // The nameless row stays out of the map; an empty domain misses and reaches it through
    // fallback().
    for (const HaDomain& d : kRows)
      if (!d.name.empty()) map.emplace(d.name, &d);
    return map;
  }();
  // The match is exact and case-sensitive: "light" finds its row, "Light" gets the fallback.
  const auto it = rows.find(domain);
  return it == rows.end() ? fallback() : *it->second;
}

// For "light.kitchen" find gives 5, so the domain is "light". Without a dot find gives npos and
// the whole text is taken as the domain, so a bare "light" works too.
const HaDomain& ha_domain_of(std::string_view entity_id) { return ha_domain(entity_id.substr(0, entity_id.find('.'))); }

// Equal ranks are possible, as with switch and input_boolean at 5, so a rank does not identify a
// domain.
std::uint8_t ha_domain_rank(std::string_view domain) { return ha_domain(domain).rank; }

std::string ha_domain_label(std::string_view domain, UiLang lang) {
  const HaDomain& d = ha_domain(domain);
  // label_ru alone decides, so a row must set both labels or neither. Rows without them, such as
  // lock and siren, read "Other", just like unknown domains.
  if (!d.label_ru) return tr(lang, "Другое", "Other");
  return tr(lang, d.label_ru, d.label_en);
}

// The result is not null and points to a string literal, so the caller neither checks nor frees
// it.
const char* ha_domain_glyph(std::string_view domain) {
  const char* glyph = ha_domain(domain).glyph;
  return glyph ? glyph : kGlyphOther;
}

// A row without .section, such as camera or the fallback, gives the default set in HaDomain.
HaCardSection ha_card_section(std::string_view domain) { return ha_domain(domain).section; }

// True for climate and water_heater, whose state is a mode such as "heat" where a switch would
// report "on".
bool ha_domain_state_is_mode(std::string_view domain) { return ha_domain(domain).state_is_mode; }

}  // namespace vtl
