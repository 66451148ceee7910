#pragma once
// The decisions of the settings page, free of the toolkit: what each control
// changes and when the settings file is written, and the texts of the
// lines that depend on state. settings.cpp draws them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/clock.hpp"
#include "i18n/tr.hpp"
#include "sys/sys_state.hpp"

namespace vtl {

struct DeckApp;

// When a control's change reaches deck.json.
enum class WriteRule : std::uint8_t {
  AtOnce,       // written in the frame of the change
  Pending,      // once the changes have paused for 0.4 s
  NextSave,     // only with the next write of any kind
  EveryChange,  // in every frame of a change, and again once the changes pause
};
void apply_write_rule(DeckApp& app, WriteRule rule, Instant now);

struct SliderRange {
  float min, max, step;
};

// ---- device ----

// The field's text trimmed; blank does nothing. Otherwise it becomes the
// device name and the pairing form's name, is saved at once, and "name
// saved" follows only a save that was written. True when a name was taken.
bool save_deck_name(DeckApp& app, Instant now);
// "id <client id> · version 0.7.7".
std::string identity_line(const DeckApp& app);

// ---- language and theme ----

inline constexpr UiLang kLanguageChoices[] = {UiLang::Russian, UiLang::English, UiLang::Ukrainian};
// None of the three is selected while a user pack is the language.
bool language_choice_selected(UiLang current, UiLang choice);
// The built-in language, no user pack active, saved at once.
void choose_language(DeckApp& app, UiLang lang, Instant now);
// Saved at once; the frame tick applies the palette.
void set_dark_mode(DeckApp& app, bool dark, Instant now);

// 0.75 to 1.5 on the handheld (or under its compositor), else to 1.7.
SliderRange ui_scale_range(bool handheld);
// The available width less 104 px, at least 240 px.
float ui_scale_row_width(float available);
// "1×": back to 1.0, saved at once.
void reset_ui_scale(DeckApp& app, Instant now);
// "150%" for 1.5: the value times 100, whole.
std::string percent_text(float fraction);

// The gamepad drawing's scale, shown by two sliders on one value.
inline constexpr SliderRange kDeckViewScaleRange{0.6f, 1.4f, 0.01f};
inline constexpr SliderRange kArrowSizeRange{28.0f, 96.0f, 1.0f};
std::string arrow_size_text(float px);

// ---- gamepad and view ----

// Scale 1.0, labels off, glow on, sticks on; saved at once.
void reset_deck_view(DeckApp& app, Instant now);

// ---- input ----

// "config <path of deck.json>".
std::string config_line(UiLang lang);

// ---- notifications ----

// Turning popups off also removes those on screen; saved at once.
void set_smooth_popups(DeckApp& app, bool on, Instant now);

// ---- pc audio ----

// Rounded and kept within 0..100; saved after the pause.
void set_pc_volume(DeckApp& app, float value, Instant now);

// ---- share with the pc ----

inline constexpr std::uint32_t kShareFpsMax = 60;
inline constexpr std::uint32_t kShareQualityMax = 95;
// Stored at most 60 (95); saved after the pause.
void set_share_fps(DeckApp& app, std::uint32_t value, Instant now);
void set_share_quality(DeckApp& app, std::uint32_t value, Instant now);
// The deck-sound message cut to 160 characters; none when there is none.
std::optional<std::string> share_sound_line(const DeckApp& app);
// "240 frames sent · 1280×800"; none before the first frame.
std::optional<std::string> frames_sent_line(const DeckApp& app);

// ---- components ----

std::size_t missing_components(const std::vector<ComponentCheck>& checks);
// "some are missing": only while the list is collapsed.
bool components_missing_line_shown(bool expanded, std::size_t missing);

}  // namespace vtl
