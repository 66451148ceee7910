#pragma once
// The decisions of the bind editor's two halves: the trigger form, the
// action editor and its application and Home Assistant pickers.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/records.hpp"
#include "app/clock.hpp"
#include "binds/binds_state.hpp"
#include "i18n/tr.hpp"

namespace vtl {

// ---- trigger form --------------------------------------------------------

enum class TriggerKindChoice { Button, Gesture, Combo };
// A tap on the kind row always replaces the trigger: L4, a one-finger tap on
// the screen, or an empty combo with both combo texts emptied.
void choose_trigger_kind(BindEditor& editor, TriggerKindChoice choice);

// The form's copies of a gesture; a missing direction shows as left.
struct GestureCopies {
  GestureKind kind = GestureKind::Tap;
  std::uint8_t fingers = 1;
  GestureDir dir = GestureDir::Left;
};
GestureCopies gesture_copies(const GestureSpec& spec);
// Writes the copies back: a changed kind or count rewrites the gesture (zone
// kept for taps and long presses, direction only for swipes); a swipe whose
// direction differs gets it with no zone; otherwise nothing changes.
void commit_gesture_copies(GestureSpec& spec, const GestureCopies& copies);

enum class ZoneSection { Clear, Grid, Untouched };
// The screen has no zone; a trackpad's taps and long presses show the grid.
ZoneSection zone_section(const GestureSpec& spec);

enum class CellLook { Exact, Inside, Plain };
CellLook zone_cell_look(const std::optional<PadZone>& zone, std::uint8_t col, std::uint8_t row);
// A tap on the chosen cell clears the zone; on any other cell picks it.
std::optional<PadZone> zone_after_cell_tap(const std::optional<PadZone>& zone, std::uint8_t col, std::uint8_t row);

// ---- action editor -------------------------------------------------------

inline constexpr int kActionChoices = 16;
inline constexpr int kShellChoice = 1;
inline constexpr int kLaunchChoice = 2;
inline constexpr int kHaChoice = 12;
inline constexpr int kCoverButtonChoice = 13;

Action default_action_for_choice(int choice);
int action_choice_of(const Action& action);
const char* action_choice_label(int choice, UiLang lang);

// The page ids a page action offers.
const std::vector<std::string>& page_choices();

// Slider write-back: rounded half away from zero; a delta saturates at the
// 32-bit limits (0 for NaN), a percent is held to 0..100.
std::int32_t slider_delta_value(float value);
std::uint8_t slider_percent_value(float value);
// "+5%", "-10%", "+0%" for steps; "50%" for levels.
std::string slider_value_text(float value, bool signed_step);

// The headers map as text, one "name: value" line per entry.
std::string headers_text_of(const std::map<std::string, std::string>& headers);
// Lines trimmed; blank, "#" and colon-less lines and empty names skipped;
// a repeated name keeps its last value.
std::map<std::string, std::string> parse_headers_text(std::string_view text);

// The computer box: the host, or "active" for none or empty.
std::string computer_choice_text(const std::optional<std::string>& host, UiLang lang);

// ---- pickers -------------------------------------------------------------

// The automatic application-list request: online, an empty list, none
// running, and none made yet or the last more than 90 s ago.
bool app_list_wanted(bool online, bool list_empty, bool running, const std::optional<Instant>& last_request,
                     Instant now);
// The entries the picker lists for its search text (trimmed, lower-cased).
std::vector<AppEntry> apps_for_search(const std::vector<AppEntry>& apps, std::string_view search);
bool app_row_chosen(std::string_view target, std::string_view app_id);

// The domains of the loaded entities, the fixed ones and the current one,
// sorted by label, then by domain.
std::vector<std::string> ha_domain_list(const std::vector<HaEntity>& entities, std::string_view current, UiLang lang);
// "{label}  {domain}", or "domain" while none is set.
std::string ha_domain_box_text(std::string_view domain, UiLang lang);
// A picked domain: the service stays when the domain offers it, else the
// domain's first.
void pick_ha_domain(Action::Ha& ha, std::string domain);

struct HaEntityRow {
  std::string entity_id;
  std::string domain;
  std::string text;  // "name  ·  area  ·  id" or "name  ·  id"
};
// The entities of the domain (all when it is empty) whose name, area and
// id contain the search text, in list order.
std::vector<HaEntityRow> ha_entity_rows(const std::vector<HaEntity>& entities, std::string_view domain,
                                        std::string_view search);
// A tapped row: the entity, and its domain when that differs.
void pick_ha_entity(Action::Ha& ha, const HaEntityRow& row);

}  // namespace vtl
