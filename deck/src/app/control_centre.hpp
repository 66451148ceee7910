#pragma once
// The control centre: a panel that slides down from the top edge with the
// deck's volume, mute and brightness, the screen-sharing switch and the
// unread notifications. State, open/close slides and level pacing are plain
// functions; the level programs run on the UI thread with a short limit.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/pages.hpp"
#include "sys/levels.hpp"

namespace vtl {

struct DeckApp;

// Before the first drawing the panel's height is a guess; it starts hidden.
inline constexpr float kCcInitialHeight = 420.0f;

struct ControlCentreState {
  bool open = false;           // also during the closing slide
  float pull = 0;              // a pull-down from the top while closed, px
  float hidden = kCcInitialHeight;  // 0 fully shown, height fully hidden
  float height = kCcInitialHeight;  // drawn height of the last frame + 6
  bool animating = false;
  bool opening = false;
  float anim_from = 0, anim_to = 0;
  TimePoint anim_at{};
  bool just_opened = false;
  float card_height = 64.0f;
  float card_height_seen = 0;
  bool took_tap = false;  // cleared at the start of every frame
};

// h = max(height, 1) and the shown fraction f = 1 − hidden / h in 0..1.
float cc_extent(const ControlCentreState& cc);
float cc_shown_fraction(const ControlCentreState& cc);

void set_control_centre_open(ControlCentreState& cc, bool open, bool animations, TimePoint now);
// After an upward drag too short to close it.
void cc_return_to_shown(ControlCentreState& cc, bool animations, TimePoint now);
// After a pull-down too short to open it.
void cc_slide_back_up(ControlCentreState& cc, bool animations, TimePoint now);
// One frame of the slide; true while it runs (repaint wanted).
bool advance_cc_slide(ControlCentreState& cc, TimePoint now);
// 0.18 s for a tiny slide up to 0.30 s for the whole height.
float cc_slide_duration(float from, float to, float h);

// The levels reading while the centre is open: at opening, then more than
// 2 s apart, never while one runs. True when the caller must start the job
// (the flag and the time are already set).
bool take_levels_request(ControlCentreState& cc, std::optional<TimePoint>& requested_at, bool& in_flight,
                         TimePoint now);

// Geometry and colours of the panel.
float cc_panel_width(float screen_width);
int cc_backdrop_alpha(float f);  // black behind the panel, of 255
int cc_fill_alpha(float f);      // the panel's own fill, of 255
float cc_handle_bar_width(float pull);
int cc_card_count(float space, float card_height);
// The volume slider's value text: "mute" while muted, also while dragged.
std::string cc_volume_text(UiLang lang, bool muted, int value);
// "read all" is offered only while something is unread.
bool cc_shows_read_all(std::uint32_t unread);

// ---- on the application state ----

// The open and close operations with the theme's animations.
void set_control_centre_open(DeckApp& app, bool open, TimePoint now);
// While the centre is open: starts the deck-levels reading when one is due
// and none runs.
void read_levels_when_due(DeckApp& app, TimePoint now);
// The per-frame handling: levels, the handle, the panel and its requests.
// Returns how soon the next frame is wanted, in ms, when the centre needs one.
std::optional<int> run_control_centre(DeckApp& app, TimePoint now);

}  // namespace vtl
