/*
 * Turns a rectangle into the geometry of the drawn deck and paints its controls with ImGui. A
 * caller gets a DeckLayout from layout_deck, hands its rectangles and centres to the painters, and
 * uses deck_control_rect with control_hit for taps, so picture and tap areas come from the same
 * numbers. The painters append to the current window's draw list, where later shapes cover earlier
 * ones. Animated values are kept between frames in that window's ImGui state storage, under an id
 * made from a kind and a name.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "gamepad/deck_drawing.hpp"

#include <algorithm>
#include <cmath>

#include "theme/style.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets.hpp"
#include "theme/widgets_internal.hpp"

namespace vtl {

namespace {

ImRect centred(ImVec2 c, float w, float h) { return ImRect(c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2); }

}  // namespace

// Positions are fractions of the area from its top left corner: in an area of 1048 by 400 at the
// origin, pt(0.5, 0.535) is (524, 214). Some sizes follow the width and others the height, so the
// parts fit together only near the 2.62 to 1 ratio that deck_drawing_size gives.
DeckLayout layout_deck(const ImRect& area) {
  const float x = area.Min.x, y = area.Min.y, w = area.GetWidth(), h = area.GetHeight();
  auto pt = [&](float a, float b) { return ImVec2(x + a * w, y + b * h); };
  auto box = [&](float a, float b, float c, float d) { return centred(pt(a, b), c * w, d * h); };
  auto span = [&](float a0, float b0, float a1, float b1) { return ImRect(pt(a0, b0), pt(a1, b1)); };
  auto square = [&](float a, float b, float side) { return centred(pt(a, b), side * w, side * w); };
  DeckLayout l;
  // The numbers are the deck_control indices of L4, L5, R4 and R5. deck_control_rect picks these
  // entries by position and the page pairs them with key codes by position, so the order must
  // stay.
  l.back = {{{17, box(0.045f, 0.9f, 0.028f, 0.038f)},
             {18, box(0.088f, 0.905f, 0.028f, 0.038f)},
             {19, box(0.955f, 0.9f, 0.028f, 0.038f)},
             {20, box(0.912f, 0.905f, 0.028f, 0.038f)}}};
  l.body = span(0.01f, 0.085f, 0.99f, 0.985f);
  // Both sides come from the width, which keeps the screen near 1.6 to 1 whatever the height of
  // the area.
  l.screen = centred(pt(0.5f, 0.535f), 0.55f * w, 0.344f * w);
  l.left_trigger = span(0.105f, 0.008f, 0.185f, 0.058f);
  l.right_trigger = span(0.815f, 0.008f, 0.895f, 0.058f);
  l.left_bumper = span(0.1f, 0.06f, 0.19f, 0.084f);
  l.right_bumper = span(0.81f, 0.06f, 0.9f, 0.084f);
  l.left_stick = pt(0.165f, 0.275f);
  l.right_stick = pt(0.835f, 0.275f);
  l.stick_radius = 0.0295f * w;
  l.dpad = pt(0.078f, 0.235f);
  l.dpad_dx = 0.0245f * w;
  l.dpad_dy = 0.062f * h;
  l.dpad_key = ImVec2(0.0265f * w, 0.066f * h);
  l.face = pt(0.935f, 0.235f);
  l.face_dx = 0.031f * w;
  l.face_dy = 0.066f * h;
  l.face_radius = 0.0215f * w;
  l.left_pad = square(0.125f, 0.575f, 0.11f);
  l.right_pad = square(0.875f, 0.575f, 0.11f);
  l.view = pt(0.135f, 0.12f);
  l.menu = pt(0.865f, 0.12f);
  l.view_radius = 0.024f * h;
  l.steam = box(0.15f, 0.79f, 0.095f, 0.05f);
  l.quick_access = box(0.85f, 0.79f, 0.095f, 0.05f);
  return l;
}

ImRect dpad_key_rect(const DeckLayout& l, std::uint8_t index) {
  ImVec2 c = l.dpad;
  switch (index) {
    case deck_control::DpadUp: c.y -= l.dpad_dy; break;
    case deck_control::DpadDown: c.y += l.dpad_dy; break;
    case deck_control::DpadLeft: c.x -= l.dpad_dx; break;
    default: c.x += l.dpad_dx; break;
  }
  return centred(c, l.dpad_key.x, l.dpad_key.y);
}

ImVec2 face_centre(const DeckLayout& l, std::uint8_t index) {
  switch (index) {
    case deck_control::Y: return ImVec2(l.face.x, l.face.y - l.face_dy);
    case deck_control::A: return ImVec2(l.face.x, l.face.y + l.face_dy);
    case deck_control::X: return ImVec2(l.face.x - l.face_dx, l.face.y);
    default: return ImVec2(l.face.x + l.face_dx, l.face.y);
  }
}

ImRect deck_control_rect(const DeckLayout& l, std::uint8_t c) {
  using namespace deck_control;
  const float sr = l.stick_radius, fr = l.face_radius, vr = l.view_radius;
  switch (c) {
    case A:
    case B:
    case X:
    case Y: return centred(face_centre(l, c), 2 * fr, 2 * fr);
    case DpadUp:
    case DpadDown:
    case DpadLeft:
    case DpadRight: return dpad_key_rect(l, c);
    case LB: return l.left_bumper;
    case RB: return l.right_bumper;
    case LT: return l.left_trigger;
    case RT: return l.right_trigger;
    case View: return centred(l.view, 2 * vr, 2 * vr);
    case Menu: return centred(l.menu, 2 * vr, 2 * vr);
    case Steam: return l.steam;
    case L3:
    case LeftStick: return centred(l.left_stick, 2 * sr, 2 * sr);
    case R3:
    case RightStick: return centred(l.right_stick, 2 * sr, 2 * sr);
    case L4: return l.back[0].rect;
    case L5: return l.back[1].rect;
    case R4: return l.back[2].rect;
    case R5: return l.back[3].rect;
    case LeftTrackpad: return l.left_pad;
    case RightTrackpad: return l.right_pad;
    // Touchscreen ends here, and so does an index outside the table; callers that care check
    // is_deck_control first.
    default: return l.screen;
  }
}

Colour mix_colour(Colour a, Colour b, float t) {
  auto m = [t](std::uint8_t x, std::uint8_t y) {
    // Adding 0.5 before truncating rounds to the nearest: 42 and 85 at t = 0.5 make 63.5, and 64
    // is stored. The clamp comes before the cast because converting a float far outside 0..255 to
    // uint8_t is undefined, which matters when t leaves 0..1.
    const float v = std::trunc((1.0f - t) * static_cast<float>(x) + t * static_cast<float>(y) + 0.5f);
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
  };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// Values are given by position in the order of DeckColours' fields, so a field added or moved
// there must be matched in both returns. The sheen is written as premultiplied channels: 6, 6, 6,
// 6 is white at alpha 6 of 255.
DeckColours deck_colours(bool dark) {
  const Colour screen = rgb(4, 4, 10);
  if (dark)
    return {rgb(26, 26, 35), rgb(51, 51, 65), colour_from_rgba(0, 0, 0, 120), Colour{6, 6, 6, 6}, rgb(42, 42, 54),
            colour_from_rgba(0, 0, 0, 80), colour_from_rgba(0, 0, 0, 70), rgb(58, 58, 74), screen};
  return {rgb(219, 217, 228), rgb(182, 179, 196), colour_from_rgba(0, 0, 0, 36), Colour{40, 40, 40, 40},
          rgb(241, 240, 246), colour_from_rgba(0, 0, 0, 20), colour_from_rgba(0, 0, 0, 18), rgb(201, 198, 214), screen};
}

Colour face_press_colour(std::uint8_t control) {
  switch (control) {
    case deck_control::A: return rgb(84, 214, 143);
    case deck_control::B: return rgb(255, 118, 118);
    case deck_control::X: return rgb(98, 169, 255);
    default: return rgb(255, 196, 92);
  }
}

std::string trigger_text(std::string_view label, float value) {
  const float scaled = value * 100.0f;
  // The value is neither smoothed nor clamped, so 1.2 reads as 120. The check is on the product
  // because lround has no specified result for NaN or infinity, and a huge finite value can
  // overflow in the multiplication.
  const long n = std::isfinite(scaled) ? std::lround(scaled) : 0;
  return std::string(label) + " " + std::to_string(n);
}

// ---- animation and painting helpers ----

namespace {

// GetID mixes in the window's id stack, so a value is found again only if the painter runs under
// the same stack as in the last frame. The kind keeps equal names of different painters apart. The
// id must not be empty, since ImHashStr reads a size of 0 as a zero-terminated string.
ImGuiID anim_id(std::string_view kind, std::string_view id) {
  return ImGui::GetID(kind.data(), kind.data() + kind.size()) ^ ImHashStr(id.data(), id.size());
}

// A value moving linearly towards `target` so that the whole `range` takes
// `secs`; a new identity starts at its target.
float approach(ImGuiID id, float target, float secs, float range) {
  ImGuiStorage* st = ImGui::GetStateStorage();
  // NAN marks an entry seen for the first time, which a stored 0 could not. The pointer holds only
  // until another entry is added.
  float* v = st->GetFloatRef(id, NAN);
  if (std::isnan(*v)) {
    *v = target;
  } else if (*v != target) {
    // At 60 frames a second a press (0.07 s, range 1) moves by about 0.24 a frame and arrives on
    // the fifth.
    const float step = ImGui::GetIO().DeltaTime * range / secs;
    *v = *v < target ? std::min(target, *v + step) : std::max(target, *v - step);
    // Another frame is asked for only while the value is still under way, so a settled control
    // causes no redraws.
    if (*v != target) request_repaint();
  }
  return *v;
}

ImDrawList* dl() { return ImGui::GetWindowDrawList(); }
ImU32 col(Colour c) { return im_colour(c); }

void fill(const ImRect& r, Colour c, float rounding = 0) { dl()->AddRectFilled(r.Min, r.Max, col(c), rounding); }
void outline_in(const ImRect& r, Colour c, float width = 1.0f) { kit::outline_inside(dl(), r, c, width, 0); }
// An outline lying outside the rectangle.
void outline_out(const ImRect& r, Colour c, float width = 1.0f) {
  const float h = width / 2;
  dl()->AddRect(r.Min - ImVec2(h, h), r.Max + ImVec2(h, h), col(c), 0, 0, width);
}
ImRect grown(const ImRect& r, float by) { return ImRect(r.Min - ImVec2(by, by), r.Max + ImVec2(by, by)); }

void text_at(std::string_view text, float size, Colour c, ImVec2 pos, ImVec2 anchor = {0.5f, 0.5f}) {
  StyledText t = sized_text(std::string(text), size, c);
  t.family = glyph_font_family(text);
  draw_styled_text_at(dl(), t, pos, anchor);
}

}  // namespace

// The result runs from 0 for released to 1 for pressed and serves as a blend factor. A call
// advances the value by one frame's time, so a second call in the same frame for the same kind and
// id would double the speed.
float press_animation(std::string_view kind, std::string_view id, bool on) {
  return approach(anim_id(kind, id), on ? 1.0f : 0.0f, 0.07f, 1.0f);
}

// Fill and size follow the animated t, while the ring, the halo and the label colour switch at
// once with the flag. The square returned uses the full radius: a key of radius 20 is drawn at
// 18.8 when fully pressed and still returns 40 by 40.
ImRect draw_key_button(const Palette& p, std::string_view label, bool pressed, ImVec2 centre, float radius,
                       Colour press, Colour key, bool glow, std::string_view id) {
  const float t = press_animation("key", id, pressed);
  const float r = radius * (1.0f - 0.06f * t);
  const DeckColours dc = deck_colours(p.dark);
  dl()->AddCircleFilled(centre + ImVec2(0, 2), r, col(dc.key_shadow));
  dl()->AddCircleFilled(centre, r, col(mix_colour(key, press, t)));
  if (pressed) {
    dl()->AddCircle(centre, r, col(press), 0, 1.2f);
    if (glow) {
      dl()->AddCircle(centre, r + 3, col(at_strength(press, 0.22f)));
      dl()->AddCircle(centre, r + 6, col(at_strength(press, 0.16f)));
      dl()->AddCircle(centre, r + 9, col(at_strength(press, 0.1f)));
    }
  } else {
    dl()->AddCircle(centre, r, col(p.line_strong), 0, 1.2f);
  }
  text_at(label, 0.95f * r, pressed ? kWhite : p.ink, centre);
  return centred(centre, 2 * radius, 2 * radius);
}

void draw_trigger(const Palette& p, const ImRect& r, std::string_view label, Colour accent, std::string_view id,
                  float value, bool glow) {
  // NaN would pass through std::clamp and end up in the stored animation, so it becomes 0 first.
  const float target = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
  const float v = approach(anim_id("trigger", id), target, 0.06f, 1.0f);
  fill(r, p.well);
  fill(ImRect(r.Min, ImVec2(r.Min.x + r.GetWidth() * std::max(v, 0.02f), r.Max.y)), at_strength(accent, 0.75f));
  if (glow && v > 0.05f) outline_out(grown(r, 2), at_strength(accent, 0.5f * v));
  outline_in(r, p.line);
  text_at(trigger_text(label, value), 0.38f * r.GetHeight(), p.ink, r.GetCenter());
}

void draw_stick(const Palette& p, bool pressed, Colour key, std::string_view id, bool glow, ImVec2 centre, float radius,
                float x, float y, Colour knob, Colour shadow) {
  // The range of 2 is the whole way from -1 to 1 in 0.08 s, so springing back from the edge to the
  // middle takes 0.04 s.
  const float ax = approach(anim_id("stick-x", id), std::clamp(x, -1.0f, 1.0f), 0.08f, 2.0f);
  const float ay = approach(anim_id("stick-y", id), std::clamp(y, -1.0f, 1.0f), 0.08f, 2.0f);
  dl()->AddCircleFilled(centre, radius + 6, col(shadow));
  dl()->AddCircleFilled(centre, radius, col(key));
  dl()->AddCircle(centre, radius, col(p.line));
  dl()->AddCircle(centre, 0.55f * radius, col(at_strength(p.line, 0.7f)));
  // Stick axes are up-positive; the screen's y grows downwards.
  const ImVec2 k = centre + ImVec2(ax, -ay) * (0.55f * radius);
  // At full tilt along one axis the knob's edge reaches 0.55 + 0.38 = 0.93 of the radius, still
  // inside the disc.
  dl()->AddCircleFilled(k, 0.38f * radius, col(knob));
  dl()->AddCircle(k, 0.38f * radius, col(p.line_strong));
  dl()->AddCircleFilled(k, 0.1f * radius, col(at_strength(p.accent, 0.9f)));
  if (pressed) dl()->AddCircle(centre, radius + 2, col(p.accent), 0, 2.0f);
  // This tests the smoothed position, so the halo outlasts a release by the few frames the knob
  // needs to get back under 0.2.
  if (glow && (std::fabs(ax) > 0.2f || std::fabs(ay) > 0.2f))
    dl()->AddCircle(centre, radius + 4, col(at_strength(p.accent, 0.25f)));
}

void draw_bumper(Colour line, Colour accent, const ImRect& r, std::string_view label, bool pressed, Colour key,
                 Colour text, std::string_view id) {
  const float t = press_animation("bumper", id, pressed);
  fill(r, mix_colour(key, accent, t));
  outline_in(r, pressed ? accent : line);
  if (pressed) outline_out(grown(r, 3), at_strength(accent, 0.4f));
  text_at(label, 0.42f * r.GetHeight(), pressed ? kWhite : text, r.GetCenter());
}

void draw_trackpad(const Palette& p, const ImRect& r, std::string_view letter, bool clicked, Colour key,
                   std::string_view id, bool glow, const PadTouch& touch) {
  const float t = press_animation("pad", id, clicked);
  fill(r, mix_colour(key, p.accent, 0.7f * t));
  outline_in(r, clicked ? p.accent : p.line);
  const float m = 0.12f * r.GetWidth();
  const ImRect in(r.Min + ImVec2(m, m), r.Max - ImVec2(m, m));
  for (int i = 1; i <= 7; ++i) {
    const Colour c = i == 4 ? at_strength(p.line, touch.recent ? 0.75f : 0.28f) : at_strength(p.line, 0.12f);
    const float gx = in.Min.x + in.GetWidth() * static_cast<float>(i) / 8;
    const float gy = in.Min.y + in.GetHeight() * static_cast<float>(i) / 8;
    dl()->AddLine(ImVec2(gx, in.Min.y), ImVec2(gx, in.Max.y), col(c));
    dl()->AddLine(ImVec2(in.Min.x, gy), ImVec2(in.Max.x, gy), col(c));
  }
  if (touch.recent) {
    const float cw = in.GetWidth() / 8, ch = in.GetHeight() / 8;
    // Rows from the top, as the zones of the binds count them.
    const ImVec2 cell(in.Min.x + cw * touch_cell(touch.x), in.Min.y + ch * touch_cell(touch.y_down));
    fill(ImRect(cell, cell + ImVec2(cw, ch)), at_strength(p.accent, 0.55f));
  }
  text_at(letter, 0.22f * r.GetHeight(), clicked ? kWhite : p.faint, r.GetCenter());
  if (touch.recent) {
    // Maps -1..1 onto the inner grid, so x = 0.5 falls at three quarters of its width. The clamp
    // keeps the point on the grid when a reading overshoots.
    const ImVec2 pt(in.Min.x + in.GetWidth() * (std::clamp(touch.x, -1.0f, 1.0f) + 1) / 2,
                    in.Min.y + in.GetHeight() * (std::clamp(touch.y_down, -1.0f, 1.0f) + 1) / 2);
    const ImU32 cross = col(at_strength(p.accent, 0.45f));
    dl()->AddLine(ImVec2(pt.x, r.Min.y + 6), ImVec2(pt.x, r.Max.y - 6), cross);
    dl()->AddLine(ImVec2(r.Min.x + 6, pt.y), ImVec2(r.Max.x - 6, pt.y), cross);
    fill(centred(pt, 0.045f * r.GetWidth(), 0.045f * r.GetWidth()), p.accent);
    const ImRect ring = centred(pt, 0.099f * r.GetWidth(), 0.099f * r.GetWidth());
    dl()->AddRect(ring.Min, ring.Max, col(at_strength(p.accent, 0.5f)));
  }
  if (glow && (touch.recent || clicked)) outline_out(grown(r, 4), at_strength(p.accent, 0.35f));
}

void draw_deck_backdrop(const Palette& p, const DeckLayout& l, const DeckColours& c, float h) {
  // The width is worked back from the height, so 2.62 must match the ratio in deck_drawing_size.
  const float w = h * 2.62f;
  fill(ImRect(l.body.Min + ImVec2(0, 0.025f * h), l.body.Max + ImVec2(0, 0.025f * h)), c.body_shadow);
  // The grips are discs centred just above the body's bottom edge: at h = 400 the radius is 80 and
  // the centre 8 pixels up, so 72 pixels hang below. The body is filled after them in the same
  // colour and covers the part inside it.
  dl()->AddCircleFilled(ImVec2(l.body.Min.x + 0.035f * w, l.body.Max.y - 0.02f * h), 0.2f * h, col(c.body));
  dl()->AddCircleFilled(ImVec2(l.body.Max.x - 0.035f * w, l.body.Max.y - 0.02f * h), 0.2f * h, col(c.body));
  fill(l.body, c.body);
  outline_in(l.body, c.body_outline, 1.5f);
  // Corner radii 58 top-left and 2 top-right: the toolkit rounds all chosen
  // corners alike, so the larger one is drawn and the other stays square.
  const ImRect sheen(l.body.Min, ImVec2(l.body.GetCenter().x, l.body.Min.y + 0.02f * h));
  dl()->AddRectFilled(sheen.Min, sheen.Max, col(c.sheen), std::min(58.0f, sheen.GetHeight()),
                      ImDrawFlags_RoundCornersTopLeft);
  fill(grown(l.screen, 3), c.body_outline);
  fill(l.screen, c.screen);
  const float sw = l.screen.GetWidth(), sh = l.screen.GetHeight();
  dl()->AddCircleFilled(ImVec2(l.screen.Max.x - 0.18f * sw, l.screen.Min.y + 0.1f * sh), 0.32f * sw,
                        col(at_strength(p.accent, 0.1f)));
  dl()->AddCircleFilled(ImVec2(l.screen.Min.x + 0.12f * sw, l.screen.Max.y - 0.1f * sh), 0.26f * sw,
                        col(at_strength(p.accent, 0.06f)));
}

void control_hit(std::uint8_t control, const ImRect& r, std::uint8_t& selection) {
  if (!is_deck_control(control)) return;
  const char* label = kDeckControlTable[control].label;
  const ItemScope scope("deck-control");
  const Response hit = kit::interact(r, Role(label).id(), kit::Sense::Click);
  // The selection is left alone without a tap, so one variable can pass through many calls; if two
  // areas report a tap in one frame, the later call wins.
  if (hit.tapped) selection = control;
  // Russian only by design.
  if (hit.hovered) ImGui::SetTooltip("%s · нажмите, чтобы назначить бинд", label);
}

}  // namespace vtl
