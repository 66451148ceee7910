/*
 * Slides a panel down from the top edge, draws its controls and carries out what was tapped. The
 * slide is one number, `hidden`, the pixels still above the screen; the open, close and return
 * functions set its target and advance_cc_slide moves it. run_control_centre ties this to the
 * frame: it asks for fresh levels, draws the handle or the panel, and lets the drawing helpers
 * collect requests in a CcRequests that it acts on once the panel's window has ended. The height
 * measured in one frame sets the slide distance of the next.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "app/control_centre.hpp"

#include <imgui.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "app/deck_app.hpp"
#include "viz/viz_painter.hpp"
#include "app/input/hook_state.hpp"
#include "app/toast.hpp"
#include "app/top_bar.hpp"
#include "theme/toolkit_window.hpp"
#include "theme/palette.hpp"
#include "theme/style.hpp"
#include "theme/tap.hpp"
#include "theme/widgets_internal.hpp"
#include "util/process.hpp"
#include "util/text.hpp"
#include "notifications/notification_cards.hpp"
#include "notifications/notifications.hpp"
#include "pages/page_kit.hpp"

namespace vtl {
namespace {

std::string percent_text(int value) { return std::to_string(value) + "%"; }

constexpr float kPi = 3.14159265358979f;

// Gives 0 instead of a negative time when `from` lies after `now`, so a slide cannot run backwards
// past its start.
double seconds_since(TimePoint from, TimePoint now) {
  if (now < from) return 0.0;
  return std::chrono::duration<double>(now - from).count();
}

// The slide starts from the present offset, not from an end position, so reversing a half-finished
// slide or letting go of a drag does not make the panel jump.
void start_slide(ControlCentreState& cc, float to, bool opening, TimePoint now) {
  cc.anim_from = cc.hidden;
  cc.anim_to = to;
  cc.anim_at = now;
  cc.animating = true;
  cc.opening = opening;
}

// The one place where `open` becomes false. The row height measured while the panel was shown is
// taken over only now; a seen height of 0 means no row was measured, and the old estimate stays.
void end_closing(ControlCentreState& cc) {
  cc.animating = false;
  cc.hidden = cc_extent(cc);
  cc.open = false;
  cc.just_opened = false;
  if (cc.card_height_seen > 0) cc.card_height = cc.card_height_seen;
}

}  // namespace

// The lower bound of 1 keeps the divisions by the height defined, even for a panel that measured
// nothing.
float cc_extent(const ControlCentreState& cc) { return std::max(cc.height, 1.0f); }

float cc_shown_fraction(const ControlCentreState& cc) {
  return std::clamp(1.0f - cc.hidden / cc_extent(cc), 0.0f, 1.0f);
}

// With animations, closing only starts the slide and `open` stays true until end_closing. Closing
// a centre that is not open just clears the pull, so a partly pulled-down panel needs
// cc_slide_back_up instead.
void set_control_centre_open(ControlCentreState& cc, bool open, bool animations, TimePoint now) {
  cc.pull = 0;
  if (open) {
    cc.open = true;
    cc.just_opened = true;
    if (animations)
      start_slide(cc, 0, true, now);
    else
      cc.hidden = 0;
    return;
  }
  if (!cc.open) return;
  if (animations)
    start_slide(cc, cc_extent(cc), false, now);
  else
    end_closing(cc);
}

// Unlike a fresh opening, this leaves just_opened alone, so the return does not ask for a new
// levels reading ahead of time.
void cc_return_to_shown(ControlCentreState& cc, bool animations, TimePoint now) {
  if (animations) {
    start_slide(cc, 0, true, now);
  } else {
    cc.hidden = 0;
    cc.open = true;
  }
}

// Does not test `open`, because after a short pull the panel can be partly visible while the
// centre still counts as closed.
void cc_slide_back_up(ControlCentreState& cc, bool animations, TimePoint now) {
  if (animations)
    start_slide(cc, cc_extent(cc), false, now);
  else
    end_closing(cc);
}

// The time grows with the distance relative to the height: with h = 420, a slide from 210 to 0
// covers half of it and takes 0.18 + 0.12 * 0.5 = 0.24 s.
float cc_slide_duration(float from, float to, float h) {
  return 0.18f + 0.12f * std::min(std::fabs(to - from) / std::max(h, 1.0f), 1.0f);
}

bool advance_cc_slide(ControlCentreState& cc, TimePoint now) {
  if (!cc.animating) return false;
  const float h = cc_extent(cc);
  const float d = cc_slide_duration(cc.anim_from, cc.anim_to, h);
  const float t = static_cast<float>(std::min(seconds_since(cc.anim_at, now) / d, 1.0));
  // The sine makes the slide quick at first and slow at the end. Opening from 420 to 0, half the
  // time gives sin(45°) = 0.71, so about 123 px are still hidden.
  cc.hidden = cc.anim_from + (cc.anim_to - cc.anim_from) * std::sin(t * kPi / 2.0f);
  if (t < 1.0f) return true;
  cc.animating = false;
  // The end position is set outright rather than left to the sine's rounding. A closing slide ends
  // at the present height, which may differ from anim_to if the panel's content changed on the
  // way.
  if (cc.opening) {
    cc.hidden = 0;
    cc.open = true;
  } else {
    end_closing(cc);
  }
  return false;
}

bool take_levels_request(ControlCentreState& cc, std::optional<TimePoint>& requested_at, bool& in_flight,
                         TimePoint now) {
  if (!cc.open) return false;
  // Opening forgets the last reading's time, so the next one is due at once.
  if (cc.just_opened) requested_at.reset();
  const bool due = !requested_at || (now > *requested_at && seconds_since(*requested_at, now) > 2.0);
  if (!due) return false;
  // Cleared even if a reading still runs. requested_at then stays empty, so a request remains due
  // and succeeds on the first call after in_flight drops.
  cc.just_opened = false;
  if (in_flight) return false;
  in_flight = true;
  requested_at = now;
  return true;
}

// Leaves 12 px on each side within the limits: a screen 800 wide gives 776, one 1280 wide gives
// 980.
float cc_panel_width(float screen_width) { return std::clamp(screen_width - 24.0f, 320.0f, 980.0f); }

int cc_backdrop_alpha(float f) { return static_cast<int>(std::lround(96.0f * std::clamp(f, 0.0f, 1.0f))); }

int cc_fill_alpha(float f) { return static_cast<int>(252.0f * std::clamp(f, 0.0f, 1.0f)); }

// The bar grows with the pull as feedback: a pull of 20 widens it from 46 to 72, and beyond 60 it
// stops growing.
float cc_handle_bar_width(float pull) { return 46.0f + 1.3f * std::min(pull, 60.0f); }

std::string cc_volume_text(UiLang lang, bool muted, int value) {
  return muted ? std::string(tr(lang, "выкл", "mute")) : percent_text(value);
}

bool cc_shows_read_all(std::uint32_t unread) { return unread > 0; }

// Counts whole rows only and stays within 1 to 4: 150 px of space at 64 px a row gives 2, and no
// space at all still gives 1. Limiting the row height first also keeps the divisor away from zero.
int cc_card_count(float space, float card_height) {
  float per = std::clamp(card_height, 48.0f, 240.0f);
  float n = std::floor(std::max(space, 0.0f) / per);
  return static_cast<int>(std::clamp(n, 1.0f, 4.0f));
}

namespace {

void start_levels_job(DeckApp& app) {
  Sender<JobMsg> tx = app.job_tx;
  // take_levels_request has already set the flag. A job that never started sends no message, so
  // the flag is dropped here; otherwise it would block later readings.
  if (!spawn_job([tx] { tx.send(JobMsg{deck_levels_job("/")}); })) app.sys.levels_in_flight = false;
}

void start_mute_toggle(DeckApp& app) {
  Sender<JobMsg> tx = app.job_tx;
  // The text is translated before the job starts, because the job captures only the sender and
  // this string, not the application state.
  std::string no_tool = tr(app.lang, "Нет wpctl или pactl", "no wpctl or pactl");
  spawn_job([tx, no_tool = std::move(no_tool)] { tx.send(JobMsg{mute_toggle_job(no_tool)}); });
}

LevelRefs level_refs(DeckApp& app) { return LevelRefs{app.sys.volume, app.sys.muted, app.sys.brightness}; }

// A missing tool gets the caller's translated text; other failures show the error text as the
// level call returned it.
void report_level_failure(DeckApp& app, const LevelOutcome& r, const char* ru, const char* en, TimePoint now) {
  if (r.ok()) return;
  show_toast(app, r.failure == LevelFailure::NoTool ? std::string(tr(app.lang, ru, en)) : r.error, ToastKind::Error,
             now);
}

// What the panel asks of the frame after drawing.
struct CcRequests {
  bool close = false;
  bool notifications_page = false;
  std::optional<std::uint64_t> dismiss;
  std::optional<std::uint64_t> open_on_computer;
};

// `dragging` is also true for a change without a drag, so callers can take over `value` whenever
// it is set. `committed` is the moment to apply the level to the device.
struct SliderRow {
  bool dragging = false;
  bool committed = false;
  int value = 0;
};

// `value_text` gives the text beside the track for the value shown, which
// follows the finger while it drags.
SliderRow slider_row(const Palette& p, const char* id, std::string_view label, float value, float min, float max,
                     float fraction, const std::function<std::string(int)>& value_text) {
  const float w = std::max(ImGui::GetContentRegionAvail().x, 160.0f);
  const ImRect strip = kit::reserve(ImVec2(w, 40));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  draw_styled_text_at(dl, sized_text(std::string(label), 12.5f, p.muted), ImVec2(strip.Min.x, strip.GetCenter().y),
                      ImVec2(0, 0.5f));
  // The label column takes 34 % of the row within 64 to 200 px, so a row 500 wide starts its track
  // at 170. The 66 px kept free on the right hold the value text.
  const float left = strip.Min.x + std::clamp(0.34f * w, 64.0f, 200.0f);
  const float right = std::max(strip.Max.x - 66.0f, left);
  const ImRect track(left, strip.GetCenter().y - 5, right, strip.GetCenter().y + 5);
  // A working copy for the slider; the stored level changes only when the caller acts on the
  // returned row.
  float v = value;
  const SliderOutcome o = touch_slider(Role(id), v, left, right, strip.Min.y, strip.Max.y, min, max, 1.0f);
  note_control(id, o.track);
  // While the finger moves, the fill is computed from the working value; at rest the caller's own
  // fraction is used. The divisor is at least 1, so an empty range does not divide by zero.
  const float shown_fraction = o.dragging || o.changed ? std::clamp((v - min) / std::max(max - min, 1.0f), 0.0f, 1.0f)
                                                       : fraction;
  paint_slider_track(p, track, o.active || o.dragging, shown_fraction);
  const std::string text = value_text(static_cast<int>(std::lround(o.dragging || o.changed ? v : value)));
  draw_styled_text_at(dl, sized_text(text, 12.5f, o.dragging ? p.strong : p.muted),
                      ImVec2(strip.Max.x, strip.GetCenter().y), ImVec2(1, 0.5f));
  return SliderRow{o.dragging || o.changed, o.committed, static_cast<int>(std::lround(v))};
}

// The buttons are placed from the right edge inwards, with x as the edge still free, and the hint
// ends at whatever x is left. Taps are only noted in `req`.
void draw_control_centre_header(const Palette& p, UiLang lang, CcRequests& req) {
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  styled_label(caption_text(tr(lang, "центр управления", "control center"), p.faint));
  const float line_h = std::max(26.0f, ImGui::GetItemRectSize().y);
  const float cy = start.y + line_h / 2;
  float x = start.x + width;
  ImGui::SetCursorScreenPos(ImVec2(x - 26, cy - 13));
  if (square_icon_button(Role("close"), glyph_utf8(0xE5CD), p, false, 26).tapped) req.close = true;
  x -= 26 + ImGui::GetStyle().ItemSpacing.x;
  ImGui::SetCursorScreenPos(ImVec2(x - 26, cy - 13));
  if (square_icon_button(Role("notifications"), glyph_utf8(0xE7F5), p, false, 26).tapped)
    req.notifications_page = true;
  x -= 26 + ImGui::GetStyle().ItemSpacing.x;
  draw_styled_text_at(ImGui::GetWindowDrawList(),
                      sized_text(tr(lang, "стяните вниз сверху экрана", "drag down from the top"), 11, p.faint),
                      ImVec2(x, cy), ImVec2(1, 0.5f));
  // The buttons moved the cursor to absolute positions, so it is put back to the left edge below
  // the header before the next row is laid out.
  ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + line_h));
  ImGui::Dummy(ImVec2(0, 4));
}

void draw_viz_strip(const DeckApp& app, const Palette& p) {
  const VizCfg& viz = app.config.viz;
  if (!viz.enabled || !viz.shade) return;
  const float avail = ImGui::GetContentRegionAvail().x;
  const float w = clamp_or_centre(std::clamp(float(viz.width), 40.0f, 1000.0f), 8.0f, std::min(avail, 420.0f));
  // The second limit wins inside the panel: a configured height of 240 is drawn 60 high, while 6
  // stays 6.
  const float h = std::min(std::clamp(float(viz.height), 6.0f, 240.0f), 60.0f);
  const ImRect r = kit::reserve(ImVec2(w, h));
  paint_visualizer(app, p.line, p.accent, r);
  ImGui::Dummy(ImVec2(0, 6));
}

// Without a volume reading a message takes the slider's place; without a brightness reading that
// row is left out. During a drag only the shown state follows the finger, and the device is set on
// commit, so a long drag does not call the level functions each frame.
void draw_level_rows(DeckApp& app, const Palette& p, TimePoint now) {
  SystemState& s = app.sys;
  if (!s.volume) {
    small_label(tr(app.lang, "на деке не найден звуковой сервер (wpctl или pactl).",
                   "no sound server was found on the deck (wpctl or pactl)."),
                p.muted);
  } else {
    const int vol = *s.volume;
    const auto text = [&](int v) { return cc_volume_text(app.lang, s.muted, v); };
    const SliderRow row = slider_row(p, "deck-volume", tr(app.lang, "громкость деки", "deck volume"), float(vol), 0,
                                     100, vol / 100.0f, text);
    if (row.dragging) s.volume = static_cast<std::uint8_t>(std::clamp(row.value, 0, 100));
    if (row.committed)
      report_level_failure(app, set_deck_volume(level_refs(app), static_cast<std::uint8_t>(std::clamp(row.value, 0, 100))),
                           "Нет wpctl или pactl", "no wpctl or pactl", now);
  }
  if (s.brightness) {
    const int b = *s.brightness;
    // The scale starts at 1, so a reading of 0 is shown as 1 with an empty track. The fraction
    // runs over 99 steps: a brightness of 50 fills 49 / 99, just under half.
    const SliderRow row = slider_row(p, "deck-brightness", tr(app.lang, "яркость", "brightness"), float(std::max(b, 1)),
                                     1, 100, (std::max(b, 1) - 1) / 99.0f, percent_text);
    if (row.dragging) s.brightness = static_cast<std::uint8_t>(std::clamp(row.value, 1, 100));
    if (row.committed)
      report_level_failure(app, set_deck_brightness(level_refs(app), row.value), "нет доступа к подсветке",
                           "no access to the backlight", now);
  }
}

void draw_share_screen_toggle(DeckApp& app, const Palette& p, TimePoint now) {
  // The switch works on a copy, so the comparison below saves the settings only when the value
  // really changed, not on each frame.
  bool on = app.config.mirror_deck;
  const Response r = toggle_switch(Role("share screen"), on, p);
  ImGui::SameLine();
  const StyledText label = sized_text(tr(app.lang, "трансляция экрана на пк", "share this screen with the pc"), 13, p.muted);
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x,
                                   r.rect.GetCenter().y - styled_text_size(label).y / 2));
  styled_label(label);
  if (r.changed && on != app.config.mirror_deck) {
    app.config.mirror_deck = on;
    sync_and_save_config(app, now);
    // Turning sharing off also resets the deck frame flags and share_sound; turning it on only
    // stores the setting.
    if (!on) {
      app.share.deck_frame_in_flight = false;
      app.share.deck_wanted = false;
      app.sound.share_sound.reset();
    }
  }
  ImGui::Dummy(ImVec2(0, 4));
}

void draw_volume_buttons(DeckApp& app, const Palette& p, TimePoint now) {
  const bool muted = app.sys.muted;
  if (square_icon_button(Role("mute"), glyph_utf8(muted ? 0xE04F : 0xE050), p, muted, 28).tapped)
    start_mute_toggle(app);
  ImGui::SameLine();
  // Both buttons share one target, so a frame sets the volume at most once, and not at all while
  // the target is empty. Unlike the mute toggle, this runs within the frame and can report its
  // failure at once.
  std::optional<std::uint8_t> target;
  if (themed_button(Role("quieter"), tr(app.lang, "тише", "quieter"), p).tapped)
    target = quieter_volume(app.sys.volume);
  ImGui::SameLine();
  if (themed_button(Role("louder"), tr(app.lang, "громче", "louder"), p).tapped)
    target = louder_volume(app.sys.volume);
  if (target)
    report_level_failure(app, set_deck_volume(level_refs(app), *target), "Нет wpctl или pactl", "no wpctl or pactl",
                         now);
  ImGui::Dummy(ImVec2(0, 6));
}

void draw_notification_actions(DeckApp& app, const Palette& p, CcRequests& req, TimePoint now) {
  // SameLine belongs to this branch: without the first button, the second one starts the row
  // itself instead of joining the line above.
  if (cc_shows_read_all(app.notes.unread_count)) {
    const Response r = themed_button(Role("read all"), tr(app.lang, "прочитать все", "read all"), p);
    note_control("cc:read all", r.rect);
    if (r.tapped) mark_all_notifications_read(app, now);
    ImGui::SameLine();
  }
  const Response all =
      themed_button(Role("all notifications"), tr(app.lang, "все уведомления", "all notifications"), p);
  note_control("cc:all notifications", all.rect);
  if (all.tapped) req.notifications_page = true;
  ImGui::Dummy(ImVec2(0, 2));
}

// The rows of the newest unread notifications, as many as fit below.
void draw_notification_rows(DeckApp& app, const Palette& p, CcRequests& req, TimePoint now) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  // The room from the cursor down to 20 px above the bottom of the screen.
  const float space = vp->Pos.y + vp->Size.y - 20.0f - ImGui::GetCursorScreenPos().y;
  NotificationRequests rows;
  const float seen = draw_control_centre_notifications(app, p, now, cc_card_count(space, app.cc.card_height), rows);
  // Kept apart from card_height until the panel closes, so a new measurement does not change the
  // number of rows while they are on show.
  if (seen > 0) app.cc.card_height_seen = seen;
  req.dismiss = rows.dismiss;
  req.open_on_computer = rows.open;
}

void draw_handle(DeckApp& app, const Palette& p, TimePoint now) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const ImVec2 pos(vp->Pos.x + vp->Size.x * 0.5f - 55.0f, vp->Pos.y + 1.0f);
  ImGui::SetNextWindowPos(pos);
  ImGui::SetNextWindowSize(ImVec2(110, 12));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  // ImGui's default minimum window size is larger than 12 px and would stretch this strip over the
  // page below it.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  ImGui::Begin("##deck-cc-handle", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove);
  bring_window_to_front();
  const ImRect area(pos, pos + ImVec2(110, 12));
  Response r = kit::interact(area, Role("handle").id(), kit::Sense::Click);
  const float bw = cc_handle_bar_width(app.cc.pull);
  const ImVec2 c = area.GetCenter();
  kit::fill_rect(ImGui::GetWindowDrawList(), ImRect(c.x - bw / 2, c.y - 1.5f, c.x + bw / 2, c.y + 1.5f),
                 app.cc.pull > 4 ? p.accent : p.line_strong, 1.5f);
  ImGui::End();
  ImGui::PopStyleVar(2);
  if (r.tapped) {
    app.cc.took_tap = true;
    set_control_centre_open(app, true, now);
  }
}

}  // namespace

void set_control_centre_open(DeckApp& app, bool open, TimePoint now) {
  // Opening forgets the last reading's time so the levels are read at once.
  if (open) app.sys.levels_requested_at.reset();
  set_control_centre_open(app.cc, open, app.config.style.animations, now);
}

void read_levels_when_due(DeckApp& app, TimePoint now) {
  if (take_levels_request(app.cc, app.sys.levels_requested_at, app.sys.levels_in_flight, now)) start_levels_job(app);
}

// The return value follows the state after this frame's taps: 0 while a slide runs, 250 while the
// centre is open or being pulled, and none when it is at rest and closed.
std::optional<int> run_control_centre(DeckApp& app, TimePoint now) {
  ControlCentreState& cc = app.cc;
  if (app.share.screen_full_view || app.binds.capture_mode) {
    set_control_centre_open(app, false, now);
    return std::nullopt;
  }
  read_levels_when_due(app, now);
  const Palette p = palette_for_mode(app.dark);
  // Comes before the panel test on purpose: a tap on the handle sets `open`, and the panel is then
  // drawn in this same frame.
  if (!cc.open) draw_handle(app, p, now);
  const float h = cc_extent(cc);
  // A closed centre is drawn too while a pull shows part of it. The half pixel keeps rounding from
  // drawing a panel that is fully hidden.
  if (cc.open || cc.hidden < h - 0.5f) {
    const float f = cc_shown_fraction(cc);
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    // The dimmed screen behind the panel lets taps through to nothing new: it
    // only darkens.
    ImGui::SetNextWindowPos(vp->Pos);
    ImGui::SetNextWindowSize(vp->Size);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, im_colour_vec(Colour{0, 0, 0, static_cast<std::uint8_t>(cc_backdrop_alpha(f))}));
    ImGui::Begin("##deck-cc-backdrop", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    // Above the pages, the arrows and the navigation bar, whichever had the focus.
    bring_window_to_front();
    ImGui::End();
    ImGui::PopStyleColor();

    const float width = cc_panel_width(vp->Size.x);
    // The stored height includes the 6 px gap, so full hiding puts the lower edge exactly at the
    // screen's top: a panel of 400 has h = 406, and 6 - 406 places its top at -400.
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + 6.0f - cc.hidden), ImGuiCond_Always,
                            ImVec2(0.5f, 0.0f));
    // A height of 0 leaves that axis to ImGui, which fits it to the content; only the width is
    // fixed.
    ImGui::SetNextWindowSize(ImVec2(width, 0));
    const Colour fill = p.dark ? colour_from_rgba(0x12, 0x18, 0x20, static_cast<std::uint8_t>(cc_fill_alpha(f)))
                               : colour_from_rgba(0xF7, 0xF9, 0xFC, static_cast<std::uint8_t>(cc_fill_alpha(f)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(18, 12));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, im_colour_vec(fill));
    ImGui::PushStyleColor(ImGuiCol_Border, im_colour_vec(at_strength(p.line_strong, std::max(f, 0.15f))));
    ImGui::Begin("##deck-control-centre", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove);
    // Must follow the backdrop's own call, or the dimming would lie over the panel.
    bring_window_to_front();
    CcRequests req;
    draw_control_centre_header(p, app.lang, req);
    draw_viz_strip(app, p);
    draw_level_rows(app, p, now);
    draw_share_screen_toggle(app, p, now);
    draw_volume_buttons(app, p, now);
    draw_notification_actions(app, p, req, now);
    draw_notification_rows(app, p, req, now);
    // Measured before End, while the panel is still the current window.
    const ImRect panel(ImGui::GetWindowPos(), ImGui::GetWindowPos() + ImGui::GetWindowSize());
    // The panel itself is no control: its tap is one no control took (a
    // card's fling took its own).
    const bool background_tap = !ImGui::IsAnyItemHovered() && tapped_here(panel, 0);
    ImGui::End();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(2);

    // Adds back the 6 px above the panel, so that next frame's slide distance moves it out of view
    // completely.
    cc.height = panel.GetHeight() + 6.0f;
    const ImGuiIO& io = ImGui::GetIO();
    bool any_release = false;
    for (int b = 0; b < 3; ++b) any_release = any_release || io.MouseReleased[b];
    // A release of one of the first three mouse buttons inside the panel counts as used, even if a
    // control handled it; only a background tap closes the panel.
    if (background_tap || (any_release && panel.Contains(io.MousePos))) cc.took_tap = true;
    if (background_tap) req.close = true;
    if (req.dismiss) dismiss_notification(app, *req.dismiss, now);
    // One of these three is carried out, the most specific first, so opening a notification on the
    // computer wins over a page or close request from the same frame. A dismissal is handled apart
    // from them.
    if (req.open_on_computer) {
      open_notification_on_computer(app, *req.open_on_computer, now);
      set_control_centre_open(app, false, now);
    } else if (req.notifications_page) {
      set_control_centre_open(app, false, now);
      open_page(app, Page::Notifications, now);
    } else if (req.close) {
      set_control_centre_open(app, false, now);
    }
  }
  // Checked after the requests, so a slide that one of them has just started gets its next frame
  // without delay.
  if (cc.animating) {
    request_repaint();
    return 0;
  }
  if (cc.open || cc.pull > 0) return 250;
  return std::nullopt;
}

}  // namespace vtl
