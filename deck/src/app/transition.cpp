/*
 * Moves between pages: the slide that follows a finger or a turn, the short run-out of the page
 * just left, and the windows the pages are drawn in. PageMotion holds the offset, drag and running
 * slide, while NavState holds the current page and its ghost. A drag sets the offset,
 * decide_release judges it when the finger lifts, start_page_transition sets up a slide, and
 * advance_page_slide moves it each frame until finish_slide_now changes the page.
 * compose_page_area turns that state into positions without changing it, and draw_page_area_panel
 * draws them.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "app/transition.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/deck_app.hpp"
#include "app/field_follow.hpp"
#include "app/top_bar.hpp"
#include "pages/page_body.hpp"
#include "theme/palette.hpp"
#include "theme/style.hpp"
#include "theme/toolkit_window.hpp"
#include "theme/widgets.hpp"

namespace vtl {
namespace {

double seconds_since(TimePoint from, TimePoint now) {
  // A clock that reads earlier than the start counts as no time passed.
  if (now < from) return 0.0;
  return std::chrono::duration<double>(now - from).count();
}

// slide_quiet is up only while `go` runs, so code called from there can tell a switch that ends a
// slide from a plain one.
void switch_quietly(NavState& nav, Page target, const PageSwitchFn& go) {
  nav.slide_quiet = true;
  go(target);
  nav.slide_quiet = false;
}

}  // namespace

// std::clamp is undefined when the bounds are crossed, so the middle is returned then: bounds 10
// and 4 give 7.
float clamp_or_centre(float v, float lo, float hi) {
  if (lo > hi) return (lo + hi) / 2.0f;
  return std::clamp(v, lo, hi);
}

// An arrow of 48 takes 48 + 16 = 64 on each side; without arrows the margin is 34.
float pager_margin_per_side(bool arrows, float arrow_size) {
  if (!arrows) return 34.0f;
  return std::max(std::clamp(arrow_size, 28.0f, 96.0f) + 16.0f, 34.0f);
}

// A screen 1280 wide with arrows of 48 leaves 1280 - 128 = 1152. The result is never below 1,
// however narrow the screen.
float content_width(float screen_width, bool arrows, float arrow_size) {
  return std::max(screen_width - 2.0f * pager_margin_per_side(arrows, arrow_size), 1.0f);
}

float slide_duration(float distance, float width) {
  float frac = std::min(distance / std::max(width, 1.0f), 1.0f);
  return std::max(0.05f, (frac * 0.5f + 0.5f) * 0.2f);
}

// A cubic from 0 to 1 that starts with slope `velocity` and ends with slope 0. Velocity 0 gives a
// soft start and 2 a plain slowing down, which is 0.75 at half time. Above 3 the curve would run
// past 1 and come back, hence the bound.
float slide_curve(float velocity, float t) {
  float v = std::clamp(velocity, 0.0f, 3.0f);
  return (v - 2.0f) * t * t * t + (3.0f - 2.0f * v) * t * t + v * t;
}

// Fast at first, then slowing: at half time 1 - 0.5 * 0.5 * 0.5 = 0.875 of the way is done.
float ghost_ease(float t) {
  float u = 1.0f - std::clamp(t, 0.0f, 1.0f);
  return 1.0f - u * u * u;
}

void start_page_transition(PageMotion& m, NavState& nav, std::optional<Page> target, float to, float width,
                           float velocity, const MotionEnv& env, const PageSwitchFn& go) {
  // Without animations the page changes at once through a plain `go`, with slide_quiet left alone.
  if (!env.animations) {
    m.page_offset = 0;
    if (target) go(*target);
    return;
  }
  float d = std::fabs(to - m.page_offset);
  // Less than a pixel of movement would not be seen, so the page changes now. This also keeps the
  // distance that divides the velocity below away from zero.
  if (d < 1.0f) {
    m.page_offset = 0;
    if (target) switch_quietly(nav, *target, go);
    return;
  }
  // A slide still running is replaced, and its target is dropped without `go` being called.
  PageSlide& s = m.slide;
  s.from = m.page_offset;
  s.to = to;
  s.started_at = env.now;
  s.duration = slide_duration(d, width);
  // Turns pixels per second into progress per slide. From -200 back to 0 at width 1000 the slide
  // takes 0.12 s, so a finger still moving at -900 gives -900 * 0.12 / 200 = -0.54, which becomes
  // 0: speed away from the goal is ignored.
  s.velocity = std::clamp(velocity * s.duration / (s.to - s.from), 0.0f, 3.0f);
  s.target = target;
  s.running = true;
}

// Returns true while the slide needs more frames. The call that reaches the end also changes the
// page and returns false.
bool advance_page_slide(PageMotion& m, NavState& nav, TimePoint now, const PageSwitchFn& go) {
  PageSlide& s = m.slide;
  if (!s.running) return false;
  float t = static_cast<float>(std::min(seconds_since(s.started_at, now) / std::max(s.duration, 0.01f), 1.0));
  m.page_offset = s.from + (s.to - s.from) * slide_curve(s.velocity, t);
  if (t < 1.0f) return true;
  finish_slide_now(m, nav, go);
  return false;
}

void finish_slide_now(PageMotion& m, NavState& nav, const PageSwitchFn& go) {
  PageSlide& s = m.slide;
  if (!s.running) return;
  // All slide state is cleared before `go` is called, so a switch that starts a slide or comes
  // back here meets no half-finished one. The target is copied out first for the same reason.
  s.running = false;
  m.page_offset = 0;
  s.from = s.to = 0;
  s.velocity = 2.0f;
  std::optional<Page> target = s.target;
  s.target.reset();
  if (target) switch_quietly(nav, *target, go);
}

void drag_page(PageMotion& m, float dx, float dy, float width, bool animations) {
  if (!animations) {
    m.page_offset = 0;
    return;
  }
  // A drag begins only after 18 px of clearly sideways movement, which leaves vertical scrolling
  // alone. The distance at that moment is kept and subtracted later so the page does not jump:
  // begun at dx 20, it sits at 50 when dx is 70.
  if (!m.page_drag.active && std::fabs(dx) > 18.0f && std::fabs(dx) > 1.6f * std::fabs(dy))
    m.page_drag = PageDrag{true, dx};
  if (m.page_drag.active) {
    // Once begun, the drag accepts steeper movement than at its start. Beyond that the page stays
    // where it was and does not fall back.
    if (std::fabs(dx) > 1.2f * std::fabs(dy)) m.page_offset = clamp_or_centre(dx - m.page_drag.start_dx, -width, width);
    return;
  }
  m.page_offset = 0;
}

float release_velocity(const SwipeRelease& r) {
  // An unknown or very short press counts as 0.05 s, which bounds the speed: 20 px in 0.01 s gives
  // 400 px/s, not 2000.
  double dt = r.press_secs ? std::max(*r.press_secs, 0.05) : 0.05;
  return static_cast<float>(r.dx / dt);
}

ReleaseOutcome decide_release(const PageMotion& m, const SwipeRelease& r, bool animations) {
  const float o = m.page_offset;
  const float v = release_velocity(r);
  const double dt = r.press_secs ? std::max(*r.press_secs, 0.05) : 0.05;
  const bool far = std::fabs(o) > 0.1f * r.width;
  bool success = false;
  // A gesture already taken, or one that never became a page drag, cannot turn the page.
  if (m.page_drag.active && !r.taken) {
    bool flick = dt < 0.35 && std::fabs(v) > 200.0f;
    success = flick ? (far || (o != 0 && v != 0 && (o < 0) == (v < 0))) : far;
  }
  if (success) return o < 0 ? ReleaseOutcome::TurnForward : ReleaseOutcome::TurnBackward;
  if (o == 0) return ReleaseOutcome::None;
  // From one pixel up the way back is animated; a smaller rest is simply snapped to zero.
  if (animations && std::fabs(o) >= 1.0f) return ReleaseOutcome::SpringBack;
  return ReleaseOutcome::Snap;
}

PageAreaLayout compose_page_area(const NavState& nav, const PageMotion& m, const std::vector<Page>& order,
                                 const PageAreaInputs& in) {
  PageAreaLayout out;
  out.current_x = m.page_offset;
  if (nav.page_ghost) {
    double age = seconds_since(nav.page_ghost->at, in.now);
    if (age < kGhostSeconds) {
      float e = ghost_ease(static_cast<float>(age / kGhostSeconds));
      float dir = nav.page_ghost->dir;
      out.ghost = true;
      out.ghost_x = -dir * in.width * e;
      // The two pages stay one width apart throughout. With dir 1, width 1000 and half the time
      // gone, the ghost is at -875 and the new page at 125.
      out.current_x = dir * (1.0f - e) * in.width + m.page_offset;
      out.repaint = true;
    } else {
      // The layout only asks for the ghost to be dropped; the caller, which owns the state, does
      // it.
      out.drop_ghost = true;
    }
  }
  if (std::fabs(m.page_offset) > 1.0f && order.size() >= 2 && !in.bind_editor_open) {
    // A page pushed left uncovers the next one on its right, and a page pushed right the previous
    // one.
    int step = m.page_offset < 0 ? 1 : -1;
    std::optional<Page> n = adjacent_in_order(order, nav.page, step);
    if (!n) {
      // A page outside the order shows the page one step from the order's start.
      long len = static_cast<long>(order.size());
      // The remainder keeps its sign in C++, so the length is added: with five pages, step -1
      // gives (-1 + 5) % 5 = 4, the last page.
      n = order[static_cast<std::size_t>(((step % len) + len) % len)];
    }
    out.neighbour = n;
    out.neighbour_step = step;
    // Keeps the neighbour exactly one area width from the current page: width 1000 and offset -200
    // put the next page at 800.
    out.neighbour_x = static_cast<float>(step) * in.area_width + out.current_x;
  }
  return out;
}

GlobalSwipe global_swipe_action(bool global_gestures, bool touchscreen, bool is_swipe, int fingers, SwipeDir dir) {
  if (!global_gestures || !touchscreen || !is_swipe) return GlobalSwipe::None;
  if (fingers != 3 && fingers != 4) return GlobalSwipe::None;
  const bool three = fingers == 3;
  switch (dir) {
    // A swipe without a clear direction counts as one to the left.
    case SwipeDir::Left:
    case SwipeDir::None: return three ? GlobalSwipe::NextPage : GlobalSwipe::NextComputer;
    case SwipeDir::Right: return three ? GlobalSwipe::PreviousPage : GlobalSwipe::PreviousComputer;
    case SwipeDir::Up: return GlobalSwipe::Home;
    case SwipeDir::Down: return GlobalSwipe::Notifications;
  }
  return GlobalSwipe::None;
}

namespace {

void draw_grid(const ImRect& area, const ThemeCfg& theme, bool dark) {
  if (!theme.grid) return;
  // The lower bound keeps the loops below short: at 8 px a width of 1280 takes 161 lines.
  const float step = std::clamp(theme.grid_step, 8.0f, 160.0f);
  // Rounded to a whole step, so a setting of 0.4 becomes 0 and no grid is drawn.
  const auto alpha = static_cast<std::uint8_t>(std::lround(std::clamp(theme.grid_alpha, 0.0f, 60.0f)));
  const Colour c = dark ? colour_from_rgba(128, 158, 197, alpha) : colour_from_rgba(52, 68, 88, alpha);
  if (c.a == 0) return;
  const ImU32 col = im_colour(c);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  for (float x = area.Min.x; x <= area.Max.x; x += step) dl->AddLine(ImVec2(x, area.Min.y), ImVec2(x, area.Max.y), col);
  for (float y = area.Min.y; y <= area.Max.y; y += step) dl->AddLine(ImVec2(area.Min.x, y), ImVec2(area.Max.x, y), col);
}

// The toolkit keeps every window and table it has seen, so the page area
// draws into a fixed set of slots (serial modulo this) and memory stays flat
// however often the page changes. The outgoing page is drawn in the slot it
// was shown in, so it keeps its scroll position and never shares a window
// with the incoming page.
constexpr std::uint64_t kScrollSlots = 3;

// One page inside its own vertical scroll area.
void page_scroll_host(DeckApp& app, const std::string& key, ImVec2 size, bool interactive, bool fresh,
                      TimePoint now) {
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground;
  if (std::fabs(app.motion.page_offset) > 1.0f) flags |= ImGuiWindowFlags_NoScrollbar;
  if (!interactive) flags |= ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoScrollbar;
  // A slot's window remembers the scroll position of the page it held before, so a newly shown
  // page starts at the top.
  if (fresh) ImGui::SetNextWindowScroll(ImVec2(0, 0));
  ImGui::SetNextWindowContentSize(ImVec2(0, 0));
  ImGui::BeginChild(key.c_str(), ImVec2(std::max(size.x, 64.0f), std::max(size.y, 64.0f)), false, flags);
  if (interactive) {
    // Only the live page records its window and scroll position; a ghost or neighbour drawn in the
    // same frame must not overwrite them.
    app.motion.page_scroll_id = current_window_id();
    // A finger or a held pointer dragged over empty space scrolls the page.
    const ImGuiIO& io = ImGui::GetIO();
    if (hand_is_free() && ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
        ImGui::IsMouseDragging(ImGuiMouseButton_Left) && std::fabs(io.MouseDelta.y) > 0)
      ImGui::SetScrollY(ImGui::GetScrollY() - io.MouseDelta.y);
  }
  draw_page_body(app, palette_for_mode(app.dark), now);
  if (interactive) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    // Empty space after the content lets its end be scrolled clear of the on-screen keyboard.
    if (const float room = keyboard_room(app.keyboard, vp->Pos.y + vp->Size.y); room > 0) ImGui::Dummy(ImVec2(0, room));
    app.motion.page_scroll_y = std::max(ImGui::GetScrollY(), 0.0f);
  }
  ImGui::EndChild();
}

void page_child(DeckApp& app, const ImRect& area, float x, const std::string& ui_key, const std::string& scroll_key,
                bool interactive, bool fresh, TimePoint now) {
  // Each page is placed by absolute position, so several can be drawn in one frame without pushing
  // each other down. The outer child carries the sideways offset and never scrolls; the inner one
  // scrolls.
  ImGui::SetCursorScreenPos(ImVec2(area.Min.x + x, area.Min.y));
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                           ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
  if (!interactive) flags |= ImGuiWindowFlags_NoInputs;
  ImGui::BeginChild(ui_key.c_str(), area.GetSize(), false, flags);
  page_scroll_host(app, scroll_key, area.GetSize(), interactive, fresh, now);
  ImGui::EndChild();
}

std::string keyed(const char* name, std::uint64_t n) { return std::string(name) + "/" + std::to_string(n); }

}  // namespace

void draw_page_area_panel(DeckApp& app, TimePoint now) {
  const ThemeCfg& theme = app.config.style;
  const Palette p = palette_for_mode(app.dark);
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const float top = top_bar_height(top_bar_scale(theme.nav_scale));
  const float margin = std::floor(pager_margin_per_side(theme.arrows, theme.arrow_size));
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x, vp->Pos.y + top));
  ImGui::SetNextWindowSize(ImVec2(vp->Size.x, std::max(vp->Size.y - top, 1.0f)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(margin, 4));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, im_colour_vec(p.bg));
  ImGui::Begin("##deck-page-area", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse);
  // Begin has already read the padding and border, and popping them here keeps them from the
  // pages' own windows. The background colour stays pushed until after End.
  ImGui::PopStyleVar(2);
  const ImRect area = window_work_rect();
  if (area.GetWidth() >= 1 && area.GetHeight() >= 1) {
    const float W = content_width(vp->Size.x, theme.arrows, theme.arrow_size);
    const PageAreaLayout l =
        compose_page_area(app.nav, app.motion, nav_order(app), {now, W, area.GetWidth(), app.binds.bind_editor.has_value()});
    if (l.drop_ghost) app.nav.page_ghost.reset();
    if (l.repaint) request_repaint();
    draw_grid(area, theme, p.dark);
    const Page current = app.nav.page;
    if (l.ghost && app.nav.page_ghost) {
      const PageGhost ghost = *app.nav.page_ghost;
      // draw_page_body takes no page, so the current page is swapped for the drawing and must be
      // put back before anything else reads it. The neighbour below is drawn the same way.
      app.nav.page = ghost.page;
      // Several quick changes can bring the current page round to the ghost's
      // slot; the ghost then has a window of its own.
      const std::uint64_t slot = ghost.serial % kScrollSlots;
      // Serials 7 and 4 both fall in slot 1, for example.
      if (slot != app.nav.page_serial % kScrollSlots)
        page_child(app, area, l.ghost_x, keyed("deck-page-ui", slot), keyed("deck-page", slot), false, false, now);
      else
        page_child(app, area, l.ghost_x, "deck-ghost-ui", "deck-page", false, true, now);
      app.nav.page = current;
    }
    if (l.neighbour) {
      const std::string id(page_id(*l.neighbour));
      app.nav.page = *l.neighbour;
      // Named by page id, so these windows can never outnumber the pages.
      page_child(app, area, l.neighbour_x, "deck-neighbour-ui/" + id, id, false, false, now);
      app.nav.page = current;
    }
    // The serial differs from the last one shown only after a page change, so the scroll position
    // is reset once and then left to the user.
    const bool fresh = app.motion.shown_serial != app.nav.page_serial;
    app.motion.shown_serial = app.nav.page_serial;
    const std::uint64_t slot = app.nav.page_serial % kScrollSlots;
    page_child(app, area, l.current_x, keyed("deck-page-ui", slot), keyed("deck-page", slot), true, fresh, now);
  }
  ImGui::End();
  ImGui::PopStyleColor();
}

void draw_pager_arrows(DeckApp& app, TimePoint now) {
  const ThemeCfg& theme = app.config.style;
  if (!theme.arrows) return;
  const Palette p = palette_for_mode(app.dark);
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const float cy = vp->Pos.y + vp->Size.y * 0.5f;
  bool left = false, right = false;
  auto arrow = [&](const char* name, float x, float pivot, char32_t glyph, const char* ru, const char* en) {
    // The pivot pins the window's outer edge 4 px from the side of the screen, whatever width the
    // button gives it.
    ImGui::SetNextWindowPos(ImVec2(x, cy), ImGuiCond_Always, ImVec2(pivot, 0.5f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin(name, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    // The English word serves as the role in every language, so the button's identity does not
    // change with the interface language.
    const Response r = nav_arrow_button(Role(en), p, glyph_utf8(glyph), true);
    if (r.hovered) ImGui::SetTooltip("%s", tr(app.lang, ru, en));
    const bool tapped = r.tapped;
    ImGui::End();
    ImGui::PopStyleVar();
    return tapped;
  };
  left = arrow("##deck-arrow-prev", vp->Pos.x + 4, 0.0f, 0xE5CB, "назад", "previous");
  right = arrow("##deck-arrow-next", vp->Pos.x + vp->Size.x - 4, 1.0f, 0xE5CC, "далее", "next");
  // While the bind editor is open the right arrow does nothing, and the left one closes the editor
  // and ends capture instead of turning the page.
  if (right) {
    if (!app.binds.bind_editor)
      if (auto page = adjacent_page(app, +1)) open_page(app, *page, now);
  } else if (left) {
    if (app.binds.bind_editor) {
      app.binds.bind_editor.reset();
      app.binds.capture_mode = false;
    } else if (auto page = adjacent_page(app, -1)) {
      open_page(app, *page, now);
    }
  }
}

}  // namespace vtl
