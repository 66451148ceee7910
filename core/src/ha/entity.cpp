/*
 * Reads an entity's state string and JSON attributes into typed values, slider ranges and display
 * words in Russian or English. The typed readers look attributes up through ha_attribute, which
 * also notes the lookup for the watch active on this thread, the one piece of mutable state shared
 * here. ha_keep_read_attributes thins an entity to the keys named by the common list and its
 * domain's row, so a reader that asks for a new key finds it afterwards only if one of them names
 * it too. A slider gets its track from ha_number_range, and ha_number_sent snaps its position back
 * onto the same grid.
 */
#include "ha/entity.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "util/text.hpp"

namespace vtl {

namespace {

// The set of the innermost live watch on this thread, null when there is none. Being per thread,
// it needs no lock, and a watch sees no lookups made on other threads.
thread_local HaAttributeWatch::Reads* g_attribute_watch = nullptr;

// Gives nothing for a missing, negative, fractional or non-numeric value, so the min and max
// readers can put their defaults in its place.
std::optional<std::uint32_t> kelvin_attribute(const HaEntity& e, std::string_view key) {
  const nlohmann::json* v = ha_attribute(e, key);
  if (!v) return std::nullopt;
  auto n = json_unsigned(*v);
  if (!n) return std::nullopt;
  return static_cast<std::uint32_t>(*n);  // the low 32 bits
}

struct Pair {
  const char* ru;
  const char* en;
};

// The match is exact and case-sensitive. "on" and "off" are left out because their words depend on
// the domain and device class, which ha_state_text looks at after this table.
std::optional<Pair> fixed_state(std::string_view s) {
  static const std::pair<std::string_view, Pair> table[] = {
      {"unavailable", {"недоступно", "unavailable"}}, {"unknown", {"неизвестно", "unknown"}},
      {"open", {"открыто", "open"}},                  {"closed", {"закрыто", "closed"}},
      {"opening", {"открывается", "opening"}},        {"closing", {"закрывается", "closing"}},
      {"playing", {"играет", "playing"}},             {"paused", {"пауза", "paused"}},
      {"idle", {"ожидание", "idle"}},                 {"home", {"дома", "home"}},
      {"not_home", {"не дома", "away"}},
      // Lock and climate states that are otherwise shown as Home Assistant
      // sends them.
      {"locked", {"заперто", "locked"}},              {"unlocked", {"отперто", "unlocked"}},
      {"locking", {"запирается", "locking"}},         {"unlocking", {"отпирается", "unlocking"}},
      {"jammed", {"заклинило", "jammed"}},            {"heat", {"нагрев", "heat"}},
      {"cool", {"охлаждение", "cool"}},               {"heat_cool", {"нагрев и охлаждение", "heat and cool"}},
      {"auto", {"авто", "auto"}},                     {"dry", {"осушение", "dry"}},
      {"fan_only", {"вентиляция", "fan only"}},
  };
  for (const auto& [state, pair] : table)
    if (state == s) return pair;
  return std::nullopt;
}

// (on, off) words of a binary sensor's device class.
std::optional<std::pair<Pair, Pair>> device_class_words(std::string_view cls) {
  // An initializer_list only refers to its array. The lists are written in place in a static
  // table, so the arrays live as long as the table does; a Row filled from a temporary list would
  // dangle.
  struct Row {
    std::initializer_list<std::string_view> classes;
    Pair on, off;
  };
  static const Row rows[] = {
      {{"door", "window", "opening", "garage_door"}, {"открыто", "open"}, {"закрыто", "closed"}},
      {{"gas", "smoke", "heat", "carbon_monoxide"}, {"тревога", "alert"}, {"спокойно", "clear"}},
      {{"water", "moisture"}, {"протечка", "wet"}, {"сухо", "dry"}},
      {{"motion", "moving"}, {"движение", "motion"}, {"тихо", "clear"}},
      {{"presence", "occupancy"}, {"есть", "present"}, {"нет", "away"}},
      {{"connectivity", "plug"}, {"онлайн", "online"}, {"офлайн", "offline"}},
      {{"power"}, {"есть", "on"}, {"нет", "off"}},
      {{"battery", "battery_charging"}, {"да", "yes"}, {"нет", "no"}},
      {{"problem"}, {"проблема", "problem"}, {"ок", "ok"}},
      {{"update"}, {"есть обновление", "update available"}, {"актуально", "up to date"}},
  };
  for (const Row& row : rows)
    for (std::string_view c : row.classes)
      if (c == cls) return std::pair{row.on, row.off};
  return std::nullopt;
}

std::string grouped(std::int64_t n) {
  const bool negative = n < 0;
  // Negated as unsigned, because the lowest int64 has no positive counterpart and negating it as
  // signed would overflow.
  std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  std::string digits = std::to_string(u);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A space goes in wherever the digits still to come are a multiple of three: for 1234567 that
    // is before i = 1 (six left) and i = 4 (three left), giving "1 234 567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

std::string number_text(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  if (x == 0) return "0";
  const double a = std::fabs(x);
  if (a >= 1000) {
    const double r = std::round(x);
    // Both limits are checked before the cast, since converting a double outside the int64 range
    // is undefined. The literal itself rounds up to 2^63, hence >= and not >.
    if (r >= 9223372036854775807.0) return grouped(std::numeric_limits<std::int64_t>::max());
    if (r <= -9223372036854775808.0) return grouped(std::numeric_limits<std::int64_t>::min());
    return grouped(static_cast<std::int64_t>(r));
  }
  // Smaller numbers keep more places: 0.1234 gives "0.123", 21.456 gives "21.46" and 456.78 gives
  // "456.8". At least one place is printed, so a dot is there to stop the zero trimming below:
  // "100.0" becomes "100." and then "100", never "1".
  const int decimals = a < 1 ? 3 : a < 100 ? 2 : 1;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
  std::string out(buf);
  while (out.ends_with('0')) out.pop_back();
  if (out.ends_with('.')) out.pop_back();
  return out;
}

std::optional<std::string> date_time_text(std::string_view s) {
  const auto t = s.find('T');
  // The test for T at index 10 comes first: it proves at least 11 characters, so the fixed indexes
  // are in range and size() - 11 cannot wrap. Only the separators are checked, not the digits.
  if (t != 10 || s[4] != '-' || s[7] != '-' || s.size() - 11 < 5) return std::nullopt;
  std::string out = std::string(s.substr(8, 2)) + "." + std::string(s.substr(5, 2)) + " " +
                    std::string(s.substr(11, 5));
  // The time is not converted. "2024-05-03T14:07:00+00:00" gives "03.05 14:07 UTC", while any
  // other offset is dropped without a mark.
  if (s.ends_with('Z') || (s.ends_with("+00:00") && s.size() - 11 >= 6)) out += " UTC";
  return out;
}

// `v` at `decimals` places, without the binary tail of the sum.
double on_decimals(double v, int decimals) {
  // For example 0.1 * 3 is slightly above 0.3 in binary; at one place it scales to about 3, rounds
  // to 3 and divides back to the double nearest 0.3.
  const double scale = std::pow(10.0, decimals);
  return std::round(v * scale) / scale;
}

}  // namespace

const nlohmann::json* ha_attribute(const HaEntity& e, std::string_view key) {
  // Noted before the checks below, so a lookup of an absent attribute counts as a read too.
  if (g_attribute_watch) g_attribute_watch->emplace(e.entity_id, key);
  if (!e.attributes.is_object()) return nullptr;
  const auto it = e.attributes.find(key);
  // The pointer leads into the entity's own attributes and is good only until they are changed or
  // replaced.
  return it == e.attributes.end() ? nullptr : &*it;
}

std::optional<std::string> ha_string_attribute(const HaEntity& e, std::string_view key) {
  const nlohmann::json* v = ha_attribute(e, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

// The previous set is saved before it is replaced, so watches nest: lookups go to the inner one
// alone while it lives. `reads` must outlive the watch.
HaAttributeWatch::HaAttributeWatch(Reads& reads) : outer_(g_attribute_watch) { g_attribute_watch = &reads; }
// Puts the outer set back, which holds only if watches end in reverse order and on the thread that
// made them.
HaAttributeWatch::~HaAttributeWatch() { g_attribute_watch = outer_; }

std::optional<double> ha_read_float(std::string_view s) {
  std::string_view t = s;
  // from_chars takes no leading plus, so one is removed here. In "+-5" it stays, and the text is
  // refused rather than read as -5.
  if (t.starts_with('+') && !t.substr(1).starts_with('-')) t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  double x = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), x);
  // The whole text must be used up: "21.5 C" stops early and gives nothing, as does a number out
  // of a double's range.
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return x;
}

std::optional<std::uint64_t> json_unsigned(const nlohmann::json& value) {
  // Parsed text gives unsigned numbers; values built in code are signed.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  // The sign is tested before the cast, which would turn -1 into a huge number. A float such as
  // 50.0 is not an integer here and gives nothing.
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(value.get<std::int64_t>());
  return std::nullopt;
}

// Must consult the same two lists as ha_keep_read_attributes, or its answer would no longer match
// what is kept.
bool ha_attribute_kept(std::string_view entity_id, std::string_view key) {
  const auto among = [key](HaNames names) { return std::find(names.begin(), names.end(), key) != names.end(); };
  return among(kHaCommonReads) || among(ha_domain_of(entity_id).reads);
}

void ha_keep_read_attributes(HaEntity& entity) {
  if (!entity.attributes.is_object()) return;
  // Moved into a new object: its few nodes lie together, not between the
  // dropped ones.
  nlohmann::json kept = nlohmann::json::object();
  // A key named by both lists keeps its value: the first pass moves it, and emplace does not
  // replace an existing key with the emptied one.
  for (HaNames names : {kHaCommonReads, ha_domain_of(entity.entity_id).reads})
    for (std::string_view key : names)
      if (auto it = entity.attributes.find(key); it != entity.attributes.end())
        kept.emplace(std::string(key), std::move(*it));
  // Pointers obtained earlier from ha_attribute for this entity dangle from here on.
  entity.attributes = std::move(kept);
}

std::string ha_entity_domain(std::string_view entity_id) {
  return std::string(entity_id.substr(0, entity_id.find('.')));
}

std::string ha_entity_name(const HaEntity& entity) {
  if (auto name = ha_string_attribute(entity, "friendly_name")) return *name;
  const auto dot = entity.entity_id.find('.');
  return dot == std::string::npos ? std::string() : entity.entity_id.substr(dot + 1);
}

// Case-sensitive. Covers under way count as active in both directions, while "paused", "idle" and
// "locked" do not.
bool ha_state_is_active(std::string_view state) {
  for (std::string_view s : {"on", "home", "open", "playing", "opening", "closing", "unlocked"})
    if (state == s) return true;
  return false;
}

bool ha_entity_is_active(std::string_view entity_id, std::string_view state) {
  if (!ha_domain_of(entity_id).state_is_mode) return ha_state_is_active(state);
  return state != "off" && state != "unavailable" && state != "unknown";
}

// Ignores case, unlike ha_state_is_active, which takes only the lower-case spelling.
bool is_playing_state(std::string_view state) { return state.size() == 7 && ascii_eq_ignore_case(state, "playing"); }

std::optional<std::uint8_t> ha_brightness_pct(const HaEntity& entity) {
  const nlohmann::json* v = ha_attribute(entity, "brightness");
  if (!v) return std::nullopt;
  auto b = json_unsigned(*v);
  if (!b) return std::nullopt;
  // Scales 0..255 to a percent: 128 gives 50, 1 rounds down to 0, and anything above 255 is capped
  // first and gives 100.
  const double pct = std::round(static_cast<double>(std::min<std::uint64_t>(*b, 255)) / 255.0 * 100.0);
  return static_cast<std::uint8_t>(std::clamp(pct, 0.0, 100.0));
}

std::optional<std::uint32_t> ha_color_temp_kelvin(const HaEntity& entity) {
  return kelvin_attribute(entity, "color_temp_kelvin");
}
std::uint32_t ha_min_color_temp_kelvin(const HaEntity& entity) {
  return kelvin_attribute(entity, "min_color_temp_kelvin").value_or(2000);
}
std::uint32_t ha_max_color_temp_kelvin(const HaEntity& entity) {
  return kelvin_attribute(entity, "max_color_temp_kelvin").value_or(6500);
}

bool ha_supports_color_temp(const HaEntity& entity) {
  if (!entity.attributes.is_object()) return false;
  const nlohmann::json* modes = ha_attribute(entity, "supported_color_modes");
  if (modes && modes->is_array()) {
    for (const auto& m : *modes)
      if (m.is_string() && m.get_ref<const std::string&>() == "color_temp") return true;
    // A list of modes settles the question, even an empty one; the attribute below is asked only
    // when there is no such list.
    return false;
  }
  // Presence is enough: a key whose value is JSON null still counts.
  return ha_attribute(entity, "color_temp_kelvin") != nullptr;
}

std::optional<std::array<std::uint8_t, 3>> ha_rgb_color(const HaEntity& entity) {
  const nlohmann::json* v = ha_attribute(entity, "rgb_color");
  if (!v || !v->is_array() || v->size() < 3) return std::nullopt;
  std::array<std::uint8_t, 3> rgb{};
  // A channel that is no non-negative integer becomes 0 and a larger one is capped, so [300, 12.5,
  // 40] gives 255, 0, 40. Entries past the third are ignored.
  for (std::size_t i = 0; i < 3; ++i)
    rgb[i] = static_cast<std::uint8_t>(std::min<std::uint64_t>(json_unsigned((*v)[i]).value_or(0), 255));
  return rgb;
}

std::optional<std::string> ha_media_title(const HaEntity& entity) { return ha_string_attribute(entity, "media_title"); }

std::optional<double> ha_number_attribute(const HaEntity& e, std::string_view key) {
  const nlohmann::json* v = ha_attribute(e, key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

std::optional<std::uint32_t> ha_cover_position(const HaEntity& cover) {
  const nlohmann::json* v = ha_attribute(cover, "current_position");
  if (!v) return std::nullopt;
  const auto p = json_unsigned(*v);
  if (!p) return std::nullopt;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(*p, 100));
}

std::optional<std::uint32_t> ha_fan_percentage(const HaEntity& fan) {
  const auto p = ha_number_attribute(fan, "percentage");
  if (!p) return std::nullopt;
  return static_cast<std::uint32_t>(std::clamp(std::round(*p), 0.0, 100.0));
}

std::optional<std::uint32_t> ha_volume_start(const HaEntity& player) {
  const auto v = ha_number_attribute(player, "volume_level");
  if (!v) return std::nullopt;
  return static_cast<std::uint32_t>(std::clamp(std::round(*v * 100.0), 0.0, 100.0));
}

std::optional<float> ha_number_state(const HaEntity& e) {
  // stof throws both for text that is no number and for one out of a float's range; either way the
  // state does not read.
  try {
    std::size_t used = 0;
    const float parsed = std::stof(e.state, &used);
    // `used` refuses trailing text such as "21 C", and isfinite refuses the "nan" and "inf"
    // spellings that stof accepts.
    if (used == e.state.size() && std::isfinite(parsed)) return parsed;
  } catch (...) {
  }
  return std::nullopt;
}

int ha_written_decimals(double x) {
  double scaled = std::fabs(x);
  int d = 0;
  // 0.25 is tried as 0.25, 2.5 and 25, which gives 2. The tolerance absorbs the error that
  // repeated multiplying by ten brings; a value like 1/3 never settles and ends at 6.
  for (; d < 6; ++d, scaled *= 10)
    if (std::fabs(scaled - std::round(scaled)) <= 1e-9 * std::max(1.0, scaled)) break;
  return d;
}

HaNumberRange ha_number_range(const HaEntity& e) {
  HaNumberRange r;
  const double min = ha_number_attribute(e, "min").value_or(0.0);
  const double max = ha_number_attribute(e, "max").value_or(100.0);
  r.min = static_cast<float>(min);
  r.max = static_cast<float>(max);
  // Keeps the upper bound from falling below the lower one, which std::clamp needs further down.
  if (r.max < r.min + 0.001f) r.max = r.min + 0.001f;
  const float range = r.max - r.min;
  // A fallback by span: 0..100 moves by 1, 5..15 by 0.1, 0..1 by 0.01 and 0..0.2 by 0.001.
  r.step = range >= 20 ? 1.0f : range >= 3 ? 0.1f : range >= 0.3f ? 0.01f : 0.001f;
  // Taken before the grid can shorten r.max, so on 0..11 by 4 a state of 10 still reads as 10
  // though the track ends at 8.
  const float bound = r.max;
  // The server keeps values on the entity's own step; the span's step would
  // send values off it, or miss the half steps of a 0.5 one.
  const auto step = ha_number_attribute(e, "step");
  if (step && std::isfinite(*step) && *step > 0 && std::isfinite(min) && std::isfinite(max)) {
    // The finer of the two sets the places, since min 1.3 with step 0.25 takes values like 1.55.
    // `last` is only a placeholder until it is worked out below.
    HaNumberGrid g{min, min, *step, std::max(ha_written_decimals(*step), ha_written_decimals(min))};
    // The track ends on the grid's last value: a max off the grid is no
    // value of the entity's own (0..11 by 4 ends at 8). A hair below a
    // whole count of steps is that count, so 1.3..21.3 by 2.5 keeps 21.3.
    const double steps = std::max(max - min, 0.0) / g.step;
    const double count = std::floor(steps + 1e-9 * std::max(1.0, steps));
    g.last = std::clamp(on_decimals(min + count * g.step, g.decimals), min, std::max(max, min));
    r.grid = g;
    r.step = static_cast<float>(*step);
    // When min is the grid's only value, the track still gets a small length.
    r.max = std::max(static_cast<float>(g.last), r.min + 0.001f);
  }
  // A state past the track's end, which the server takes from any client,
  // still reads as it is.
  r.value = std::clamp(ha_number_state(e).value_or(r.min), r.min, bound);
  return r;
}

double ha_number_sent(const HaNumberRange& r, float value) {
  if (!r.grid || !std::isfinite(value)) return value;
  const HaNumberGrid& g = *r.grid;
  // Counts steps from min, not from zero: on 0..11 by 4, a slider at 6.5 is 1.625 steps along,
  // rounds to 2 and sends 8.
  const double k = std::round((static_cast<double>(value) - g.min) / g.step);
  return std::clamp(on_decimals(g.min + k * g.step, g.decimals), g.min, g.last);
}

// The order of the tests decides the wording: fixed words, then on/off, then numbers, then dates,
// and last the trimmed state as it came. Only numbers and that last case get the unit.
std::string ha_state_text(const HaEntity& entity, UiLang lang) {
  const std::string_view s = trim(entity.state);
  if (s.empty()) return "—";
  if (auto fixed = fixed_state(s)) return tr(lang, fixed->ru, fixed->en);
  if (s == "on" || s == "off") {
    const bool on = s == "on";
    const std::string domain = ha_entity_domain(entity.entity_id);
    // The default pair, which also stays for a binary sensor whose device class is missing or not
    // in the table.
    std::pair<Pair, Pair> words{{"вкл", "on"}, {"выкл", "off"}};
    if (domain == "binary_sensor") {
      if (auto cls = ha_string_attribute(entity, "device_class"))
        if (auto found = device_class_words(*cls)) words = *found;
    } else if (domain == "update") {
      words = {{"есть обновление", "update available"}, {"актуально", "up to date"}};
    }
    const Pair& p = on ? words.first : words.second;
    return tr(lang, p.ru, p.en);
  }
  const auto unit = ha_string_attribute(entity, "unit_of_measurement");
  auto with_unit = [&unit](std::string text) {
    if (unit && !unit->empty()) return text + " " + *unit;
    return text;
  };
  if (auto x = ha_read_float(s)) {
    // From a minute up, seconds read as a duration: "5400" gives "1 h 30 min", while "45" stays
    // "45 s".
    if (unit && *unit == "s" && std::fabs(*x) >= 60) return ha_duration_text(lang, *x);
    return with_unit(number_text(*x));
  }
  if (auto dt = date_time_text(s)) return *dt;
  return with_unit(std::string(s));
}

std::string ha_instance_label(const HaInstance& server) {
  const std::string_view name = trim(server.name);
  if (!name.empty()) return std::string(name);
  std::string_view url = trim(server.url);
  while (url.starts_with("https://")) url.remove_prefix(8);
  while (url.starts_with("http://")) url.remove_prefix(7);
  // The scheme had to go first, since its own colon would end the cut early. What remains up to
  // the first slash or colon is the host, without path or port.
  url = url.substr(0, url.find('/'));
  url = url.substr(0, url.find(':'));
  return url.empty() ? "home assistant" : std::string(url);
}

std::string ha_duration_text(UiLang lang, double seconds) {
  // The sign is dropped, and NaN counts as zero.
  const double r = std::isnan(seconds) ? 0.0 : std::round(std::fabs(seconds));
  // Infinity and values from 2^64 up are held at the maximum, because casting them would be
  // undefined.
  const std::uint64_t s = r >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max()
                                                        : static_cast<std::uint64_t>(r);
  auto part = [lang](std::uint64_t n, const char* ru, const char* en) {
    return std::to_string(n) + " " + tr(lang, ru, en);
  };
  // Anything under a minute, zero included, reads as "1 min"; further up, started minutes are cut
  // off, so 3599 gives "59 min".
  if (s < 3600) return part(std::max<std::uint64_t>(s / 60, 1), "мин", "min");
  if (s < 86400) {
    const std::uint64_t h = s / 3600, m = (s % 3600) / 60;
    // Minutes show only below ten hours: 9000 gives "2 h 30 min", but 37800 gives "10 h".
    if (m >= 1 && s < 36000) return part(h, "ч", "h") + " " + part(m, "мин", "min");
    return part(h, "ч", "h");
  }
  // From a day up only days and whole hours remain: 90000 gives "1 d 1 h" and 86400 just "1 d".
  const std::uint64_t d = s / 86400, h = (s % 86400) / 3600;
  if (h == 0) return part(d, "д", "d");
  return part(d, "д", "d") + " " + part(h, "ч", "h");
}

}  // namespace vtl
