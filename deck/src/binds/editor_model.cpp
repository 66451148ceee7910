/*
 * Makes the bind editor's decisions on plain values, without drawing anything: what a tap changes,
 * which choice an action belongs to, how numbers and headers turn into text and back, and what the
 * pickers list. Functions either return a new value or edit the editor, gesture or action passed
 * in. The action functions share one numbering of choices, so a new kind of action needs a
 * matching entry in the defaults, the reverse lookup and the labels.
 */
#include "binds/editor_model.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "app/tick.hpp"
#include "binds/bind_capture.hpp"
#include "control/control.hpp"
#include "control/control_model.hpp"
#include "ha/entity.hpp"
#include "ha/service_calls.hpp"
#include "util/text.hpp"
#include "util/unicode_case.hpp"

namespace vtl {

using namespace std::chrono_literals;

// ---- trigger form --------------------------------------------------------

void choose_trigger_kind(BindEditor& editor, TriggerKindChoice choice) {
  switch (choice) {
    case TriggerKindChoice::Button:
      load_trigger_into_editor(editor, Trigger::Button{"steam deck", "704", "L4"});
      break;
    case TriggerKindChoice::Gesture: load_trigger_into_editor(editor, Trigger::Gesture{GestureSpec{}}); break;
    case TriggerKindChoice::Combo:
      // A combo's codes and label are kept as text beside the trigger, so they are emptied
      // together with it.
      editor.codes_text.clear();
      editor.label_text.clear();
      load_trigger_into_editor(editor, Trigger::Combo{});
      break;
  }
}

GestureCopies gesture_copies(const GestureSpec& spec) {
  return GestureCopies{spec.kind, spec.fingers, spec.dir.value_or(GestureDir::Left)};
}

void commit_gesture_copies(GestureSpec& spec, const GestureCopies& c) {
  const bool swipe = c.kind == GestureKind::Swipe;
  if (c.kind == spec.kind && c.fingers == spec.fingers) {
    // A swipe stored without a direction differs from its copy, so it takes left here and loses
    // its zone.
    if (!swipe || spec.dir == c.dir) return;
    spec.dir = c.dir;
    spec.zone.reset();
    return;
  }
  spec.kind = c.kind;
  spec.fingers = c.fingers;
  // Going from one finger to two on a tap, or from a tap to a long press, keeps the zone; turning
  // the tap into a swipe drops it.
  if (c.kind != GestureKind::Tap && c.kind != GestureKind::LongPress) spec.zone.reset();
  spec.dir = swipe ? std::optional<GestureDir>(c.dir) : std::nullopt;
}

ZoneSection zone_section(const GestureSpec& spec) {
  // The screen is tested first, so a tap on it gives Clear and not Grid.
  if (!spec.pad) return ZoneSection::Clear;
  if (spec.kind == GestureKind::Tap || spec.kind == GestureKind::LongPress) return ZoneSection::Grid;
  return ZoneSection::Untouched;
}

// A zone at column 2, row 1 with span 2 covers columns 2 to 3 and rows 1 to 2. Its corner cell (2,
// 1) is still Inside, because Exact is kept for a span of 1.
CellLook zone_cell_look(const std::optional<PadZone>& zone, std::uint8_t col, std::uint8_t row) {
  if (!zone) return CellLook::Plain;
  if (zone->col == col && zone->row == row && zone->span == 1) return CellLook::Exact;
  // Sums held at 255 like the stored 8-bit values.
  const int col_end = std::min(255, zone->col + zone->span), row_end = std::min(255, zone->row + zone->span);
  if (col >= zone->col && col < col_end && row >= zone->row && row < row_end) return CellLook::Inside;
  return CellLook::Plain;
}

// In a zone of span 2 a tap on the corner cell therefore narrows the zone to that cell, and a
// second tap there clears it.
std::optional<PadZone> zone_after_cell_tap(const std::optional<PadZone>& zone, std::uint8_t col, std::uint8_t row) {
  if (zone_cell_look(zone, col, row) == CellLook::Exact) return std::nullopt;
  return PadZone{col, row, 1};
}

// ---- action editor -------------------------------------------------------

Action default_action_for_choice(int choice) {
  // Choices 0 to 11 equal the index of the action's type in the variant, which action_choice_of
  // relies on. Choices 12 and 13 are the same type with different contents, and numbers outside
  // the list give None.
  switch (choice) {
    case 1: return Action::Shell{"notify-send vantilane hello"};
    case 2: return Action::Launch{"steam"};
    case 3: return Action::Volume{5};
    case 4: return Action::VolumeSet{50};
    case 5: return Action::Mute{};
    case 6: return Action::Brightness{5};
    case 7: return Action::BrightnessSet{50};
    case 8: return Action::Media{"play_pause"};
    case 9: return Action::Key{"ctrl+alt+t"};
    case 10: return Action::Page{"home"};
    case 11: return Action::Remote{std::nullopt, "media play_pause"};
    case 12: return Action::Ha{std::nullopt, "light", "toggle", "", nullptr};
    case 13: return Action::Ha{std::nullopt, "cover", "step", "", nullptr};
    case 14: return Action::Url{"https://"};
    case 15: return Action::Http{"GET", "https://", {}, ""};
    default: return Action::None{};
  }
}

// A Home Assistant action counts as the one-button cover choice only with domain "cover" and
// service "step"; a cover with "toggle" is the general choice. Url has index 13 and becomes 14,
// http goes from 14 to 15.
int action_choice_of(const Action& action) {
  const int kind = static_cast<int>(action.v.index());
  if (const auto* ha = action.get_if<Action::Ha>())
    return ha->domain == "cover" && ha->service == "step" ? kCoverButtonChoice : kHaChoice;
  if (kind <= 11) return kind;
  return kind + 1;  // url and http follow the two Home Assistant choices
}

const char* action_choice_label(int choice, UiLang lang) {
  switch (choice) {
    case 1: return tr(lang, "команда на деке", "shell command on the deck");
    case 2: return tr(lang, "приложение на компьютере", "app on the computer");
    case 3: return tr(lang, "громкость ±", "volume ±");
    case 4: return tr(lang, "громкость", "volume");
    case 5: return tr(lang, "выкл. звук", "mute");
    case 6: return tr(lang, "яркость ±", "brightness ±");
    case 7: return tr(lang, "яркость", "brightness");
    case 8: return tr(lang, "медиа", "media");
    case 9: return tr(lang, "клавиши", "keys");
    case 10: return tr(lang, "страница", "page");
    case 11: return tr(lang, "компьютер", "computer");
    case 12: return tr(lang, "home assistant", "home assistant");
    case 13: return tr(lang, "шторы одной кнопкой", "covers, one button");
    case 14: return tr(lang, "url", "url");
    case 15: return tr(lang, "http-запрос", "http request");
    default: return tr(lang, "ничего", "nothing");
  }
}

const std::vector<std::string>& page_choices() {
  // Built on the first call and kept, so the returned reference stays valid between frames.
  static const std::vector<std::string> pages = {"home", "computers", "gamepad", "screen",
                                                 "notifications", "ha", "binds", "settings"};
  return pages;
}

std::int32_t slider_delta_value(float value) {
  if (std::isnan(value)) return 0;
  // The limits are compared as doubles, which hold both exactly; a float would round 2147483647 up
  // to 2147483648. Casting a value beyond them would be undefined. 2.5 gives 3 and -2.5 gives -3.
  const double r = std::round(static_cast<double>(value));
  if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}

std::uint8_t slider_percent_value(float value) {
  // std::clamp lets NaN through, and casting NaN to an integer is undefined, so it is caught
  // first.
  if (std::isnan(value)) return 0;
  return static_cast<std::uint8_t>(std::round(std::clamp(value, 0.0f, 100.0f)));
}

// to_chars writes the shortest form, so 5.0 reads "5" and 2.5 reads "2.5". Negative numbers bring
// their own sign.
std::string slider_value_text(float value, bool signed_step) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  std::string digits(buf, res.ptr);
  if (signed_step && !std::signbit(value)) digits.insert(0, "+");
  // Negative zero prints as "-0" and gets no plus above, so both zeros are set to "+0" here.
  if (signed_step && value == 0.0f) digits = "+0";
  return digits + "%";
}

// The map yields its entries in name order, which may not be the order they were typed in. There
// is no newline after the last one.
std::string headers_text_of(const std::map<std::string, std::string>& headers) {
  std::string out;
  for (const auto& [name, value] : headers) {
    if (!out.empty()) out += '\n';
    out += name + ": " + value;
  }
  return out;
}

std::map<std::string, std::string> parse_headers_text(std::string_view text) {
  std::map<std::string, std::string> out;
  std::size_t start = 0;
  // The test includes start == size, so empty text or a final newline gives one more empty line,
  // which is skipped. The last line sets start to size + 1, and that ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim(line);
    start = end + 1;
    if (line.empty() || line.front() == '#') continue;
    // The first colon splits the line, so "Time: 10:30" gives "Time" and "10:30". A line like
    // "Accept:" is kept with an empty value.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = trim(line.substr(0, colon));
    if (name.empty()) continue;
    out[std::string(name)] = std::string(trim(line.substr(colon + 1)));
  }
  return out;
}

std::string computer_choice_text(const std::optional<std::string>& host, UiLang lang) {
  if (host && !host->empty()) return *host;
  return tr(lang, "активный", "active");
}

// ---- pickers -------------------------------------------------------------

bool app_list_wanted(bool online, bool list_empty, bool running, const std::optional<Instant>& last_request,
                     Instant now) {
  return list_empty && !running && app_list_due(online, last_request, now);
}

std::vector<AppEntry> apps_for_search(const std::vector<AppEntry>& apps, std::string_view search) {
  const std::string query = unicode_lower(trim(search));
  std::vector<AppEntry> out;
  // The loop ends when next_app_matching_search finds nothing more, so that function has to move
  // the position past each hit.
  std::size_t position = 0;
  while (auto entry = next_app_matching_search(apps, position, query)) out.push_back(std::move(*entry));
  return out;
}

// Only the target is trimmed, so " steam " still marks the row "steam"; letter case has to match.
bool app_row_chosen(std::string_view target, std::string_view app_id) { return trim(target) == app_id; }

// The current domain is added too, so one that is neither loaded nor fixed still appears in the
// list. The helper drops empty names and repeats.
std::vector<std::string> ha_domain_list(const std::vector<HaEntity>& entities, std::string_view current, UiLang lang) {
  std::vector<std::string> out;
  auto add = [&](std::string domain) {
    if (!domain.empty() && std::find(out.begin(), out.end(), domain) == out.end()) out.push_back(std::move(domain));
  };
  for (const HaEntity& e : entities) add(ha_entity_domain(e.entity_id));
  for (const char* fixed : {"light", "switch", "scene", "script", "media_player", "climate", "cover", "fan", "lock",
                            "button", "vacuum", "number", "select"})
    add(fixed);
  add(std::string(current));
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(out.size());
  // std::move is just a cast here; the name is taken inside emplace_back, after the label has been
  // built from it.
  for (std::string& d : out) keyed.emplace_back(ha_domain_label(d, lang), std::move(d));
  // Pairs compare by label first and by domain when labels are equal.
  std::stable_sort(keyed.begin(), keyed.end());
  out.clear();
  for (auto& [label, domain] : keyed) out.push_back(std::move(domain));
  return out;
}

std::string ha_domain_box_text(std::string_view domain, UiLang lang) {
  if (domain.empty()) return tr(lang, "домен", "domain");
  return ha_domain_label(domain, lang) + "  " + std::string(domain);
}

void pick_ha_domain(Action::Ha& ha, std::string domain) {
  ha.domain = std::move(domain);
  const std::vector<std::string> services = bind_ha_services(ha.domain);
  // front() needs at least one element, so bind_ha_services must offer a service for whatever
  // domain is passed here.
  if (std::find(services.begin(), services.end(), ha.service) == services.end()) ha.service = services.front();
}

std::vector<HaEntityRow> ha_entity_rows(const std::vector<HaEntity>& entities, std::string_view domain,
                                        std::string_view search) {
  const std::string query = unicode_lower(trim(search));
  std::vector<HaEntityRow> out;
  for (const HaEntity& e : entities) {
    std::string entity_domain = ha_entity_domain(e.entity_id);
    if (!domain.empty() && entity_domain != domain) continue;
    const std::string name = ha_entity_name(e);
    if (!query.empty()) {
      // The three fields are joined with spaces, so a search can run across them: "lamp kitchen"
      // finds the name "Desk lamp" in the area "Kitchen".
      const std::string hay = unicode_lower(name) + " " + unicode_lower(e.area) + " " + unicode_lower(e.entity_id);
      if (hay.find(query) == std::string::npos) continue;
    }
    std::string text = e.area.empty() ? name + "  ·  " + e.entity_id : name + "  ·  " + e.area + "  ·  " + e.entity_id;
    out.push_back(HaEntityRow{e.entity_id, std::move(entity_domain), std::move(text)});
  }
  return out;
}

void pick_ha_entity(Action::Ha& ha, const HaEntityRow& row) {
  ha.entity = row.entity_id;
  // For rows listed under this action's own domain the two differ only when that domain was empty,
  // since the filter then lets every entity through.
  if (row.domain != ha.domain) ha.domain = row.domain;
}

}  // namespace vtl
