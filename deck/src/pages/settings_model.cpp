/*
 * Carries out what the settings page's controls ask for and builds the lines that depend on state.
 * A setter first puts the value into DeckApp, trimmed, rounded or capped where needed, and then
 * either saves at once or marks a save as due, so the save already finds the new value. Volume and
 * sharing values, which change in many frames of a drag, take the delayed way. The text functions
 * only read the state, and the optional ones return nothing when there is no line to show.
 */
#include "pages/settings_model.hpp"

#include <algorithm>

#include "app/cli.hpp"
#include "app/deck_app.hpp"
#include "app/toast.hpp"
#include "i18n/packs.hpp"
#include "pages/look_model.hpp"
#include "util/paths.hpp"
#include "util/text.hpp"

namespace vtl {

void apply_write_rule(DeckApp& app, WriteRule rule, Instant now) {
  switch (rule) {
    case WriteRule::AtOnce: sync_and_save_config(app, now); return;
    case WriteRule::Pending: mark_save_due(app, now); return;
    case WriteRule::NextSave: return;
    // An arrow size dragged through ten changing frames is written ten times, then once more after
    // the pause.
    case WriteRule::EveryChange:
      sync_and_save_config(app, now);
      mark_save_due(app, now);
      return;
  }
}

bool save_deck_name(DeckApp& app, Instant now) {
  // Trims a copy; the field on the page keeps the text as typed.
  const std::string name(trim(app.settings.deck_name_input));
  if (name.empty()) return false;
  app.config.device_name = name;
  app.link.pair_name = name;
  // A failed write only withholds the toast: the new name stays in memory and the result is still
  // true.
  if (sync_and_save_config(app, now)) show_toast(app, tr(app.lang, "имя сохранено", "name saved"), ToastKind::Info, now);
  return true;
}

std::string identity_line(const DeckApp& app) {
  return std::string(tr(app.lang, "id", "id")) + " " + app.config.client_id + " · " + tr(app.lang, "версия", "version") +
         " " + kVersion;
}

// The first test matters when both are Pack: equal, yet not selected.
bool language_choice_selected(UiLang current, UiLang choice) { return current != UiLang::Pack && current == choice; }

void choose_language(DeckApp& app, UiLang lang, Instant now) {
  app.lang = lang;
  // Dropped before the save, so that the save runs with both the language and the pack settled.
  select_lang_pack(std::nullopt);
  sync_and_save_config(app, now);
}

void set_dark_mode(DeckApp& app, bool dark, Instant now) {
  app.dark = dark;
  sync_and_save_config(app, now);
}

SliderRange ui_scale_range(bool handheld) {
  const float max = ui_scale_max(handheld);
  return {0.75f, max, slider_step_for_range(0.75f, max)};
}

// 800 px give 696. Below 344 px the minimum of 240 takes over, and the row no longer leaves the
// 104 px free.
float ui_scale_row_width(float available) { return std::max(available - 104.0f, 240.0f); }

void reset_ui_scale(DeckApp& app, Instant now) {
  app.config.ui_scale = 1.0f;
  sync_and_save_config(app, now);
}

std::string percent_text(float fraction) { return slider_value_text(SliderText::Percent, fraction); }

std::string arrow_size_text(float px) { return slider_value_text(SliderText::WholePx, px); }

void reset_deck_view(DeckApp& app, Instant now) {
  // Replaces the whole struct, so a field not named here would return to its default too.
  app.deck_view = DeckViewCfg{.scale = 1.0f, .labels = false, .glow = true, .sticks = true};
  sync_and_save_config(app, now);
}

std::string config_line(UiLang lang) {
  return std::string(tr(lang, "конфиг", "config")) + " " + (config_dir() / "deck.json").string();
}

void set_smooth_popups(DeckApp& app, bool on, Instant now) {
  app.config.notify_popup = on;
  if (!on) app.notes.popups.clear();
  sync_and_save_config(app, now);
}

void set_pc_volume(DeckApp& app, float value, Instant now) {
  app.config.audio.volume = rounded_percent(value);
  mark_save_due(app, now);
}

void set_share_fps(DeckApp& app, std::uint32_t value, Instant now) {
  // Only the top is capped, 75 becoming 60; the lower bound of 1 comes from the slider.
  app.config.mirror_fps = std::min(value, kShareFpsMax);
  mark_save_due(app, now);
}

void set_share_quality(DeckApp& app, std::uint32_t value, Instant now) {
  // Capped before it is narrowed: 300 becomes 95, while narrowing first would wrap it to 44.
  app.config.mirror_quality = static_cast<std::uint8_t>(std::min(value, kShareQualityMax));
  mark_save_due(app, now);
}

std::optional<std::string> share_sound_line(const DeckApp& app) {
  if (app.sound.share_sound_error.empty()) return std::nullopt;
  return ellipsize(app.sound.share_sound_error, 160);
}

std::optional<std::string> frames_sent_line(const DeckApp& app) {
  const ShareState& s = app.share;
  // Without a sent frame there is no size worth showing either.
  if (s.share_frames_sent == 0) return std::nullopt;
  return std::to_string(s.share_frames_sent) + " " + tr(app.lang, "кадров отправлено", "frames sent") + " · " +
         std::to_string(s.share_last_size.first) + "×" + std::to_string(s.share_last_size.second);
}

std::size_t missing_components(const std::vector<ComponentCheck>& checks) {
  return static_cast<std::size_t>(
      std::count_if(checks.begin(), checks.end(), [](const ComponentCheck& c) { return !c.present; }));
}

bool components_missing_line_shown(bool expanded, std::size_t missing) { return !expanded && missing > 0; }

}  // namespace vtl
