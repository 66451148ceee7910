/*
 * Updates a settings record step by step and hands it back. Revision numbers guard the button swap
 * and the visualizer defaults, so a second run skips both; the other steps test the values
 * themselves. The old server fields are turned into a list entry before ha_active is checked,
 * because that check looks the id up in the finished list.
 */
#include "config/migrate.hpp"

#include <algorithm>

#include "util/random.hpp"
#include "util/text.hpp"

namespace vtl {

namespace {

// BTN_X and BTN_Y were stored swapped before input revision 1.
void swap_x_y(std::string& code) {
  std::string_view t = trim(code);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return;
  std::uint32_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return;
    v = v * 10 + static_cast<std::uint32_t>(c - '0');
    // The bound also keeps v from overflowing: at most 65535 goes into the next round, which gives
    // 655359 or less.
    if (v > 65535) return;
  }
  // The rewrite drops sign and blanks, so " +307 " becomes "308"; other codes keep their text
  // untouched.
  if (v == 307)
    code = "308";
  else if (v == 308)
    code = "307";
}

bool is_colour(std::string_view text, std::string_view want) {
  std::string_view t = trim(text);
  return t.size() == 7 && ascii_eq_ignore_case(t, want);
}

}  // namespace

DeckConfig migrate_deck_config(DeckConfig c) {
  if (c.input_rev == 0) {
    for (Bind& b : c.binds) {
      if (auto* button = b.trigger.get_if<Trigger::Button>()) swap_x_y(button->code);
      if (auto* combo = b.trigger.get_if<Trigger::Combo>())
        for (std::string& code : combo->codes) swap_x_y(code);
    }
    c.input_rev = 1;
  }

  if (auto glyph = resolve_icon(c.clock.icon))
    c.clock.icon = *glyph;
  else if (!is_blank(c.clock.icon))
    c.clock.icon.clear();

  ClockCfg& k = c.clock;
  // All three colours must still match; a single changed one leaves the whole set as it is.
  if (!k.mono && !k.follow_theme && is_colour(k.accent, "#a6c8ff") && is_colour(k.bg_top, "#121820") &&
      is_colour(k.bg_bottom, "#10141b")) {
    k.follow_theme = true;
    k.accent.clear();
    k.bg_top.clear();
    k.bg_bottom.clear();
  }

  VizCfg& v = c.viz;
  if (v.rev < 2) {
    if (v.bars == 14 && v.height == 18 && v.gap == 2 && v.opacity == 100 && v.width == 124 && v.style == "bars" &&
        !v.mirror && v.peak && is_blank(v.color)) {
      v.bars = 16;
      v.height = 22;
      v.width = 148;
      v.gap = 1;
      v.peak = false;
    }
    // The revision moves on even when the values differ, so custom settings are tested once and
    // kept.
    v.rev = 2;
  }

  if (c.ha_instances.empty() && (!is_blank(c.ha_url) || !is_blank(c.ha_token))) {
    HaInstance ha{random_hex(4), "", std::move(c.ha_url), std::move(c.ha_token)};
    c.ha_url.clear();
    c.ha_token.clear();
    // The id has to be copied before ha is moved into the list.
    if (is_blank(c.ha_active)) c.ha_active = ha.id;
    c.ha_instances.push_back(std::move(ha));
  }

  if (!c.ha_active.empty()) {
    bool known = std::any_of(c.ha_instances.begin(), c.ha_instances.end(),
                             [&](const HaInstance& h) { return h.id == c.ha_active; });
    if (!known) c.ha_active = c.ha_instances.empty() ? std::string() : c.ha_instances.front().id;
  }
  return c;
}

}  // namespace vtl
