/*
 * Lays out and paints controls through Dear ImGui, and hands back what the pointer did to them
 * this frame. A form that takes a Role or a label works out an id and passes it to its `_under`
 * twin, which does the work. The painted controls reserve a rectangle, read the interaction
 * through the kit and only then draw, so the picture shows this frame's state. The sliders all run
 * through touch_slider, whose grab offset, direction lock and live value survive between frames
 * only in the hand's record. That record has to be read before kit::interact, which updates it,
 * and written back after.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
// The controls the kit paints itself: sliders, tiles, square buttons,
// progress, status marks, dividers and the colour field.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "config/deck_config.hpp"
#include "theme/hand.hpp"
#include "theme/style.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets_internal.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

// Lower bound for divisors, so an empty range or a zero step does not divide by zero. It is also
// the smallest difference that counts as a change of value.
constexpr float kEps = FLT_EPSILON;

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3.
float round_half_away(float v) { return std::round(v); }

// Seeds the hash with the control's own id, so its hover and press states have separate keys and
// do not mix with those of another control.
ImGuiID derived(ImGuiID id, const char* what) { return ImHashStr(what, 0, id); }

// The nearest window around the current one that scrolls takes a vertical
// movement of the pointer, as a drag on the page scrolls it.
void scroll_with_pointer(float dy) {
  for (ImGuiWindow* w = ImGui::GetCurrentWindow(); w && dy != 0.0f; w = w->ParentWindow) {
    if (w->ScrollMax.y > 0.0f && !(w->Flags & ImGuiWindowFlags_NoScrollWithMouse)) {
      // Content follows the finger: with the scroll at 100, a pointer that moved down by 4 asks
      // for 96.
      ImGui::SetScrollY(w, w->Scroll.y - dy);
      return;
    }
    // Only child windows pass the movement up. The walk ends at the first window that is not a
    // child, so a popup does not scroll the page it stands over.
    if (!(w->Flags & ImGuiWindowFlags_ChildWindow)) return;
  }
}

}  // namespace

// The forms under an identity of their own.
SliderOutcome float_slider_under(ImGuiID id, const Palette& p, float& value, float w, float h, float min, float max,
                                 float step);
SliderOutcome float_slider_row_under(ImGuiID id, const Palette& p, std::string_view label, float& value, float min,
                                     float max, float step, const std::function<std::string(float)>& value_text,
                                     float given_width);
SliderOutcome int_slider_row_under(ImGuiID id, const Palette& p, std::string_view label, std::uint32_t& value,
                                   std::int32_t min, std::int32_t max, float width);
Response home_tile_under(ImGuiID id, const Palette& p, const HomeTile& tile, ImVec2 size);
Response square_icon_button_under(ImGuiID id, std::string_view glyph, const Palette& p, bool selected, float s);
Response nav_arrow_button_under(ImGuiID id, const Palette& p, std::string_view glyph, bool enabled);
void hex_colour_button_under(ImGuiID id, std::string& text, Colour fallback, bool opacity);

SliderOutcome touch_slider(ImGuiID id, float& value, float left, float right, float top, float bottom, float min,
                           float max, float step) {
  const ImGuiIO& io = ImGui::GetIO();
  // While held the slider keeps its own value, as the toolkit's sliders write
  // through their pointer: many callers rebuild theirs every frame from a
  // device or server that has not heard of the drag yet.
  const Hand before = held_by_hand();
  // This relies on the copy taken before kit::interact. On the release frame the record still says
  // held here, and that is how the release is recognised further down. The ActiveId test drops a
  // record whose control the toolkit has since let go.
  const bool held =
      before.owner == HandOwner::Control && before.control == id && before.held && GImGui->ActiveId == id;
  if (held && before.live) value = *before.live;
  float offset = held ? before.grab_offset : 0.0f;
  SlideLock lock = held ? before.lock : SlideLock::Undecided;

  // With max equal to min the range becomes kEps and the division below stays finite.
  float range = std::max(max - min, kEps);
  // A value outside the range puts the knob at the nearer end.
  float t0 = std::clamp((value - min) / range, 0.0f, 1.0f);
  float kx = left + t0 * (right - left);
  // Only the surroundings of the knob take the press, not the whole track: 20 either side, cut off
  // 10 beyond the track's ends. On a track from 100 to 300, a knob at 200 is caught from 180 to
  // 220, and a knob at 100 from 90 to 120.
  ImRect area(std::max(left - 10.0f, kx - 20.0f), top, std::min(right + 10.0f, kx + 20.0f), bottom);
  Response r = kit::interact(area, id, kit::Sense::ClickDrag);

  bool known = ImGui::IsMousePosValid();
  ImVec2 p = io.MousePos;
  // The distance from knob to pointer is kept, so the knob does not jump to the pointer when
  // grabbed. For a tap it is taken afresh, which cancels the pointer's position below: the tap
  // only snaps the present value to the step. A value of 0.37 with min 0 and step 0.25 becomes
  // 0.25.
  if ((r.drag_started || r.tapped) && known) {
    offset = p.x - kx;
    lock = SlideLock::Undecided;
  }

  // The release frame may carry the last movement too: the value is where
  // the finger lifted.
  const bool released = held && r.drag_stopped;
  // On the release frame r.dragged is already false, so the second case is what lets the last
  // movement through. A tap is left out because its small movement must not shift the value.
  const bool moving = known && (r.dragged || (released && !r.tapped));
  // The drag's way is decided by the movement since the press went down, not
  // by one frame's: a slow finger moves a point or two a frame, the less the
  // faster the screen refreshes.
  bool gave_up = false;
  ImVec2 since_press{};
  if (moving && lock == SlideLock::Undecided) {
    // Read again after kit::interact, because a press claimed in this frame is not yet in the copy
    // taken before it.
    const ImVec2 at = held_by_hand().at;
    since_press = ImVec2(p.x - at.x, p.y - at.y);
    const ImVec2 d = since_press;
    // Nothing is decided below 3 points of travel. A movement of 3 across and 2 down is 3.6 long,
    // and 3 exceeds 2.4, so it goes to the value; 3 across and 3 down fails against 3.6 and goes
    // to the page. The choice then holds for the rest of the press, as the lock is stored with the
    // hand.
    if (std::sqrt(d.x * d.x + d.y * d.y) >= 3.0f) {
      lock = std::fabs(d.x) > 1.2f * std::fabs(d.y) ? SlideLock::Value : SlideLock::Page;
      gave_up = lock == SlideLock::Page;
    }
  }

  SliderOutcome out;
  out.track = ImRect(left, top, right, bottom);
  const bool update = (moving && lock == SlideLock::Value) || (r.tapped && known);
  // A zero-width track maps no pointer position to a value.
  if (update && right - left > 0.0f) {
    // The sign of the step is dropped, and a zero step becomes kEps.
    float s = std::max(std::fabs(step), kEps);
    // On a track from 100 to 300 with a range of 0 to 10 and step 0.5, a pointer at 167 after the
    // offset gives t 0.335 and a raw value of 3.35. That is 6.7 steps, rounded to 7, so 3.5.
    float t = std::clamp((p.x - offset - left) / (right - left), 0.0f, 1.0f);
    float v = min + t * range;
    // Steps are counted from min, not from zero, so the reachable values are min, min + s and so
    // on.
    v = round_half_away((v - min) / s) * s + min;
    // Four decimals remove the float residue of the multiplication; a step finer than 0.0001 is
    // lost here.
    v = round_half_away(v * 10000.0f) / 10000.0f;
    // Rounding can pass the end: from 0 to 10 in steps of 4, the far right rounds to 12 and is
    // brought back to 10. std::clamp requires that min is not above max.
    v = std::clamp(v, min, max);
    // Movement within the same step leaves the value alone and reports no change.
    if (std::fabs(v - value) > kEps) {
      value = v;
      out.changed = true;
    }
  }
  // The first frame of a drag counts too, although `held` is still false then. A release or a
  // surrender to the page stores nothing more.
  const bool holding = (held || r.drag_started) && !released && !gave_up;
  // Has to follow the update, so that the live value stored is the one the next frame starts from.
  if (holding) kit::hold_slider(id, offset, lock, value);
  if (gave_up && r.dragged) {
    // The drag belongs to the page: the pointer is let go, so the page's
    // drag scrolling takes the following movement; the movement so far is
    // handed on.
    kit::let_go(id);
    // The whole way since the press is passed on, not just this frame's part, so the page catches
    // up with the points spent on deciding the direction.
    scroll_with_pointer(since_press.y);
  }
  if (gave_up) {
    out.active = r.hovered;
    return out;
  }
  // The pointer holds the knob but the direction is still open: callers already see `dragging`,
  // with neither a change nor a commit.
  if (r.dragged && lock != SlideLock::Value) {
    out.active = r.hovered;
    out.dragging = true;
    return out;
  }
  // Only a drag that moved the knob ends in a commit; a press released
  // without moving is a tap, which commits a change.
  out.committed = (released && !r.tapped && lock == SlideLock::Value) || (out.changed && !r.dragged);
  out.active = r.hovered || r.dragged;
  // False on the release frame, so the commit of a drag arrives together with the end of
  // `dragging`.
  out.dragging = r.dragged;
  return out;
}

SliderOutcome touch_slider(Role role, float& value, float left, float right, float top, float bottom, float min,
                           float max, float step) {
  return touch_slider(role.id(), value, left, right, top, bottom, min, max, step);
}

void paint_slider_track(const Palette& p, const ImRect& R, bool active, float f) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  float rb = corner_rule_b(p.radius);
  kit::fill_rect(dl, R, p.well, rb);
  kit::outline_inside(dl, R, active ? p.line_strong : p.line, 1.0f, rb);
  ImU32 tick = im_colour(p.line);
  for (float q : {0.25f, 0.5f, 0.75f}) {
    // The half pixel centres a one-pixel line on a pixel column: with the track at 100 and a width
    // of 201, the first tick falls at 150.5.
    float x = std::floor(R.Min.x + q * R.GetWidth()) + 0.5f;
    dl->AddLine(ImVec2(x, R.Min.y + 1.0f), ImVec2(x, R.Max.y - 1.0f), tick, 1.0f);
  }
  // A NaN would pass through std::clamp, so it is turned into 0 first and the knob rests at the
  // left.
  float xf = R.Min.x + std::clamp(std::isnan(f) ? 0.0f : f, 0.0f, 1.0f) * R.GetWidth();
  if (xf > R.Min.x + 1.0f) kit::fill_rect(dl, ImRect(R.Min, ImVec2(xf, R.Max.y)), at_strength(p.accent, 0.55f), rb);
  float cy = R.GetCenter().y;
  // The knob is 12 wide and 26 high whatever the track's height, and at either end half of it
  // stands outside the track.
  ImRect knob(xf - 6.0f, cy - 13.0f, xf + 6.0f, cy + 13.0f);
  kit::fill_rect(dl, knob, p.accent, rb);
  kit::outline_inside(dl, knob, active ? p.strong : p.line_strong, 1.5f, rb);
}

SliderOutcome float_slider(Role role, const Palette& p, float& value, float w, float h, float min, float max,
                           float step) {
  return float_slider_under(role.id(), p, value, w, h, min, max, step);
}

SliderOutcome float_slider_under(ImGuiID id, const Palette& p, float& value, float w, float h, float min, float max,
                                 float step) {
  // The box is never smaller than 90 by 24, even when the caller asks for less.
  ImRect bb = kit::reserve(ImVec2(std::max(w, 90.0f), std::max(h, 24.0f)));
  // The whole box is added as an area without an id that only hovers; the part that can be dragged
  // is added by touch_slider around the knob.
  kit::interact(bb, 0, kit::Sense::Hover);
  SliderOutcome o = touch_slider(id, value, bb.Min.x, bb.Max.x, bb.Min.y, bb.Max.y, min, max, step);
  float cy = bb.GetCenter().y;
  paint_slider_track(p, ImRect(bb.Min.x, cy - 5.0f, bb.Max.x, cy + 5.0f), o.active,
                     (value - min) / std::max(max - min, kEps));
  // Must come before the next line, which clears the flag this test reads.
  if (o.active) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  o.active = false;  // the form reports changed, committed and dragging only
  return o;
}

SliderOutcome float_slider_row(const Palette& p, std::string_view label, float& value, float min, float max,
                               float step, const std::function<std::string(float)>& value_text, float given_width) {
  ImGui::PushID("slider");
  // The label is hashed inside the "slider" scope, so it does not clash with another kind of
  // control of the same name. Two rows with one label in the same scope would share an id, and
  // with it a drag; the Role form avoids that.
  const ImGuiID id = ImGui::GetID(label.data(), label.data() + label.size());
  ImGui::PopID();
  return float_slider_row_under(id, p, label, value, min, max, step, value_text, given_width);
}

SliderOutcome float_slider_row(Role role, const Palette& p, std::string_view label, float& value, float min, float max,
                               float step, const std::function<std::string(float)>& value_text, float given_width) {
  return float_slider_row_under(role.id(), p, label, value, min, max, step, value_text, given_width);
}

SliderOutcome float_slider_row_under(ImGuiID id, const Palette& p, std::string_view label, float& value, float min,
                                     float max, float step, const std::function<std::string(float)>& value_text,
                                     float given_width) {
  // A width of zero or less means the space available, but at least 160.
  float width = given_width > 0.0f ? given_width : std::max(ImGui::GetContentRegionAvail().x, 160.0f);
  ImRect bb = kit::reserve(ImVec2(width, 40.0f));
  kit::interact(bb, 0, kit::Sense::Hover);
  float cy = bb.GetCenter().y;
  // The label takes about a third: 136 of a 400 wide row, leaving a track from 136 to 334 before
  // the 66 kept for the number. A given width has to exceed 130, the 64 of the smallest label plus
  // those 66, for the track to have any length.
  float lw = std::clamp(0.34f * width, 64.0f, 200.0f);
  ImRect track(bb.Min.x + lw, cy - 5.0f, bb.Max.x - 66.0f, cy + 5.0f);
  // The full 40 of the row's height takes the press, although the painted track is only 10 high.
  SliderOutcome o = touch_slider(id, value, track.Min.x, track.Max.x, bb.Min.y, bb.Max.y, min, max, step);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  draw_styled_text_at(dl, sized_text(std::string(label), 12.5f, p.muted), ImVec2(bb.Min.x, cy), ImVec2(0, 0.5f));
  paint_slider_track(p, track, o.active, (value - min) / std::max(max - min, kEps));
  // Called after touch_slider, so the text shows this frame's value. The function must not be
  // empty, as calling an empty std::function throws.
  StyledText t = sized_text(value_text(value), 12.5f, o.active ? p.strong : p.muted);
  t.family = FontFamily::Monospace;
  draw_styled_text_at(dl, t, ImVec2(bb.Max.x, cy), ImVec2(1.0f, 0.5f));
  if (o.active) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  return o;
}

SliderOutcome int_slider_row(const Palette& p, std::string_view label, std::uint32_t& value, std::int32_t min,
                             std::int32_t max, float width) {
  ImGui::PushID("slider");
  // Same scheme as the float row, so an int row and a float row with one label in the same scope
  // would also share an id.
  const ImGuiID id = ImGui::GetID(label.data(), label.data() + label.size());
  ImGui::PopID();
  return int_slider_row_under(id, p, label, value, min, max, width);
}

SliderOutcome int_slider_row(Role role, const Palette& p, std::string_view label, std::uint32_t& value,
                             std::int32_t min, std::int32_t max, float width) {
  return int_slider_row_under(role.id(), p, label, value, min, max, width);
}

SliderOutcome int_slider_row_under(ImGuiID id, const Palette& p, std::string_view label, std::uint32_t& value,
                                   std::int32_t min, std::int32_t max, float width) {
  // A float holds whole numbers exactly only up to 16777216; above that the slider works on the
  // nearest one it can hold.
  float vf = static_cast<float>(value);
  SliderOutcome o = float_slider_row_under(
      id, p, label, vf, static_cast<float>(min), static_cast<float>(max), 1.0f,
      [](float v) {
        char num[32];
        std::snprintf(num, sizeof num, "%.0f", static_cast<double>(v));
        return std::string(num);
      },
      width);
  // Written back only on a change, so a number outside the range, or one the float cannot hold,
  // stays as the caller gave it until the user moves the knob.
  if (o.changed) {
    float r = std::round(vf);
    // Converting a float outside the target's range is undefined, so both ends are caught first.
    // The upper literal itself rounds to 4294967296 as a float, and the comparison therefore stops
    // everything from there on.
    value = r <= 0.0f ? 0u : r >= 4294967295.0f ? 4294967295u : static_cast<std::uint32_t>(r);
  }
  return o;
}

// The drawn rectangle of a tile in its layout area. At appear 0 a 200 by 100 area gives 193 by
// 96.5, 14 lower; at appear 1 it has full size. Hover lifts it by 2 and a press takes those 2
// back.
ImRect home_tile_rect(const ImRect& area, float appear, float hover, float press) {
  float a = std::clamp(appear, 0.0f, 1.0f);
  float k = 0.965f + 0.035f * a;
  ImVec2 c = area.GetCenter();
  ImVec2 half = area.GetSize() * (0.5f * k);
  float dy = 14.0f * (1.0f - a) - 2.0f * hover + 2.0f * press;
  return ImRect(c.x - half.x, c.y - half.y + dy, c.x + half.x, c.y + half.y + dy);
}

Response home_tile(Role role, const Palette& p, const HomeTile& tile, ImVec2 size) {
  return home_tile_under(role.id(), p, tile, size);
}

Response home_tile_under(ImGuiID id, const Palette& p, const HomeTile& tile, ImVec2 size) {
  Response r = kit::allocate(size, kit::Sense::Click, id);
  float rb = corner_rule_b(p.radius);
  float h = eased_flag(derived(r.id, "hover"), r.hovered);
  float pr = eased_flag(derived(r.id, "press"), r.pressed);
  // Only the painting moves; the area that takes the pointer stays r.rect, so a tile lifting under
  // the pointer's edge does not lose its hover.
  ImRect D = home_tile_rect(r.rect, tile.appear, h, pr);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  kit::fill_rect(dl, D, p.card, rb);
  kit::outline_inside(dl, D, h > 0.5f ? p.accent : p.line, 1.0f, 0);
  Colour bar = tile.dimmed ? p.faint : p.accent;
  // A dimmed tile shows the bar only once it is more than half hovered, and then in the faint
  // colour.
  if (!tile.dimmed || h > 0.5f) kit::fill_rect(dl, ImRect(D.Min, ImVec2(D.Max.x, D.Min.y + 2.0f)), bar, rb);
  if (current_theme().glyphs) {
    StyledText g = sized_text(tile.glyph, 20.0f, bar);
    g.family = glyph_font_family(tile.glyph);
    draw_styled_text(dl, g, ImVec2(D.Min.x + 18.0f, D.Min.y + 15.0f));
  }
  // Title and subtitle are placed from the bottom edge, so extra height goes between the glyph and
  // the title.
  draw_styled_text_at(dl, sized_text(tile.title, 19.0f, tile.dimmed ? p.muted : p.strong),
                      ImVec2(D.Min.x + 18.0f, D.Max.y - 54.0f), ImVec2(0, 1));
  draw_styled_text_at(dl, sized_text(tile.subtitle, 12.0f, p.muted), ImVec2(D.Min.x + 18.0f, D.Max.y - 20.0f),
                      ImVec2(0, 1));
  if (tile.badge) {
    // The badge knows two colours: faint stays faint, and any other becomes the accent.
    StyledText b = sized_text(*tile.badge, 10.5f, tile.badge_colour == p.faint ? p.faint : p.accent);
    b.family = FontFamily::Monospace;
    draw_styled_text_at(dl, b, ImVec2(D.Max.x - 18.0f, D.Min.y + 18.0f), ImVec2(1, 0));
  }
  return r;
}

Response square_icon_button(Role role, std::string_view glyph, const Palette& p, bool selected, float s) {
  return square_icon_button_under(role.id(), glyph, p, selected, s);
}

Response square_icon_button_under(ImGuiID id, std::string_view glyph, const Palette& p, bool selected, float s) {
  Response r = kit::allocate(ImVec2(s, s), kit::Sense::Click, id);
  float rb = corner_rule_b(p.radius);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Hover goes before selection in the fill; a selected button still shows by its outline and
  // glyph.
  Colour fill = r.hovered ? p.well : selected ? at_strength(p.accent, 0.22f) : p.card;
  kit::fill_rect(dl, r.rect, fill, rb);
  kit::outline_inside(dl, r.rect, selected ? p.accent : p.line, 1.0f, rb);
  StyledText g = sized_text(std::string(glyph), 0.5f * s, selected ? p.accent : p.muted);
  g.family = glyph_font_family(glyph);
  draw_styled_text_at(dl, g, r.rect.GetCenter(), ImVec2(0.5f, 0.5f));
  return r;
}

Response nav_arrow_button(Role role, const Palette& p, std::string_view glyph, bool enabled) {
  return nav_arrow_button_under(role.id(), p, glyph, enabled);
}

// `enabled` changes only the colours. The response reports a tap either way, so what a tap on a
// dimmed arrow does is the caller's decision.
Response nav_arrow_button_under(ImGuiID id, const Palette& p, std::string_view glyph, bool enabled) {
  float s = std::clamp(current_theme().arrow_size, 28.0f, 96.0f);
  Response r = kit::allocate(ImVec2(s, s), kit::Sense::Click, id);
  float h = eased_flag(derived(r.id, "hover"), r.hovered);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  Colour fill = p.dark ? Colour{16, 20, 27, 220} : Colour{255, 255, 255, 235};
  kit::fill_rect(dl, r.rect, fill, corner_rule_b(p.radius));
  kit::outline_inside(dl, r.rect, enabled ? at_strength(p.accent, 0.55f + 0.45f * h) : p.line_strong,
                      h > 0.5f ? 1.6f : 1.0f, 0);
  StyledText g = sized_text(std::string(glyph), 0.54f * s, enabled ? at_strength(p.accent, 0.85f + 0.15f * h) : p.faint);
  g.family = glyph_font_family(glyph);
  draw_styled_text_at(dl, g, r.rect.GetCenter(), ImVec2(0.5f, 0.5f));
  return r;
}

std::pair<float, float> progress_segment(float left, float right, double t) {
  // The phase is worked out in double, since a float would lose the fraction as the running time
  // grows.
  double T = t * 0.55;
  float phi = static_cast<float>(T - std::floor(T));
  float seg = 0.28f * (right - left);
  float x = phi * right + (1.0f - phi) * (left - seg);
  float start = std::max(x, left);
  float end = start + std::min(seg, right - start);
  return {start, end};
}

Response progress_bar(const Palette& p, std::uint64_t value, std::uint64_t total, std::string_view caption) {
  float w = std::clamp(ImGui::GetContentRegionAvail().x, 140.0f, 460.0f);
  Response r = kit::allocate(ImVec2(w, 10.0f), kit::Sense::Hover, ImGuiID{0});
  float rb = corner_rule_b(p.radius);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImRect& bb = r.rect;
  kit::fill_rect(dl, bb, p.well, rb);
  // A total of zero means the amount is unknown: `value` is ignored and the moving piece is shown.
  if (total > 0) {
    // A value beyond the total fills the bar and no more.
    double q = std::min(static_cast<double>(value) / static_cast<double>(total), 1.0);
    float x = bb.Min.x + bb.GetWidth() * static_cast<float>(q);
    if (x > bb.Min.x) kit::fill_rect(dl, ImRect(bb.Min, ImVec2(x, bb.Max.y)), p.accent, rb);
  } else {
    auto [a, b] = progress_segment(bb.Min.x, bb.Max.x, ImGui::GetTime());
    if (b > a) kit::fill_rect(dl, ImRect(a, bb.Min.y, b, bb.Max.y), at_strength(p.accent, 0.7f), rb);
    // The piece moves with the clock and not with input, so each frame that shows it asks for
    // another.
    request_repaint();
  }
  kit::outline_inside(dl, bb, p.line_strong, 1.0f, 0);
  if (!caption.empty()) {
    ImGui::Dummy(ImVec2(0, 6));
    StyledText t = sized_text(std::string(caption), 10.5f, p.muted);
    t.family = FontFamily::Monospace;
    styled_label(t, true);
  }
  return r;
}

void status_square(Colour colour, bool filled, float s) {
  Response r = kit::allocate(ImVec2(s, s), kit::Sense::Hover, ImGuiID{0});
  // The mark is smaller than the space it takes: a size of 16 reserves 16 by 16 and paints a 6 by
  // 6 square in the middle.
  float q = 0.375f * s;
  ImVec2 c = r.rect.GetCenter();
  ImRect sq(c.x - q / 2, c.y - q / 2, c.x + q / 2, c.y + q / 2);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (filled) {
    kit::fill_rect(dl, sq, colour, 0);
  } else {
    kit::outline_inside(dl, sq, colour, 1.0f, 0);
  }
}

void divider_line(Colour colour, float radius) {
  ImGui::Dummy(ImVec2(0, 6));
  Response r = kit::allocate(ImVec2(ImGui::GetContentRegionAvail().x, 1.0f), kit::Sense::Hover, ImGuiID{0});
  kit::fill_rect(ImGui::GetWindowDrawList(), r.rect, colour, corner_rule_b(radius));
  ImGui::Dummy(ImVec2(0, 6));
}

std::string straight_hex(const ImVec4& c) {
  // Clamping first keeps each channel to two hex digits, so the text with its terminator exactly
  // fills the 8 bytes. A channel of 0.5 gives 127.5, rounded to 128, written as 80.
  auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(c.x), byte(c.y), byte(c.z));
  return buf;
}

void hex_colour_button(Role role, std::string& text, Colour fallback) {
  hex_colour_button_under(role.id(), text, fallback, true);
}

void opaque_colour_button(Role role, std::string& text, Colour fallback) {
  hex_colour_button_under(role.id(), text, fallback, false);
}

void hex_colour_button_under(ImGuiID id, std::string& text, Colour fallback, bool opacity) {
  // Text that is not a colour shows the fallback, but is itself left as it stands until the user
  // picks something.
  Colour c = parse_css_colour(trim(text)).value_or(fallback);
  ImVec4 col = im_colour_vec(c);
  // The picker's label is the same for every button, so this id is what keeps their popups and
  // state apart.
  ImGui::PushOverrideID(id);
  // The picker works on straight colours: a translucent pick keeps its own
  // red, green and blue, not the ones darkened by its alpha.
  const ImGuiColorEditFlags alpha =
      opacity ? ImGuiColorEditFlags_AlphaBar | ImGuiColorEditFlags_AlphaPreviewHalf : ImGuiColorEditFlags_NoAlpha;
  if (colour_edit4("##colour", &col.x, ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoLabel | alpha))
    text = straight_hex(col);
  ImGui::PopID();
}

}  // namespace vtl
