/*
 * Draws notifications as page cards and control centre rows, and the header of the home page's
 * strip. The text is wrapped first, because its height decides how much room to reserve, and the
 * shape is then drawn at its swipe offset over that room. Taps go into NotificationRequests and
 * swipeable rectangles into app.hook, so the notification lists do not change while they are being
 * drawn. The math operators macro has to come before the first ImGui include to take effect.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "notifications/notification_cards.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/deck_app.hpp"
#include "app/top_bar.hpp"
#include "notifications/notification_views.hpp"
#include "notifications/notifications.hpp"
#include "pages/page_kit.hpp"
#include "theme/toolkit_window.hpp"
#include "theme/palette.hpp"
#include "theme/style.hpp"
#include "theme/widgets.hpp"
#include "theme/widgets_internal.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

constexpr char32_t kCloseGlyph = 0xE5CD;

// Goes through a pointer-sized integer so that the cast to the handle type does not change width.
ImTextureID as_texture(std::uint64_t id) { return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(id)); }

// A text wrapped once to a width, then measured and drawn.
class Wrapped {
 public:
  // The text must carry a size, since it is dereferenced here. Lines are kept as own strings, not
  // views, so a Wrapped can be moved or copied freely. Empty text still gets one line and thus a
  // height, and the line height is measured on a space so that it does not depend on the content.
  Wrapped(StyledText t, float width) : text_(std::move(t)) {
    for (std::string_view line : wrap_styled_text(text_, width)) lines_.emplace_back(line);
    if (lines_.empty()) lines_.emplace_back();
    line_h_ = styled_text_size(sized_text(" ", *text_.size, Colour{})).y;
  }
  float height() const { return line_h_ * static_cast<float>(lines_.size()); }
  // Each line is drawn with a copy of the whole style, only the text replaced; `at` is by value,
  // so the caller's position stays.
  void draw(ImDrawList* dl, ImVec2 at) const {
    StyledText part = text_;
    for (const std::string& line : lines_) {
      part.text = line;
      draw_styled_text(dl, part, at);
      at.y += line_h_;
    }
  }

 private:
  StyledText text_;
  std::vector<std::string> lines_;
  float line_h_ = 0;
};

// Places `t` at x, centred on the line at cy; returns the x after it.
float inline_text(ImDrawList* dl, const StyledText& t, float x, float cy, float gap = 6) {
  // Empty text takes no gap either, so the next piece starts where this one would have.
  if (t.text.empty()) return x;
  draw_styled_text_at(dl, t, ImVec2(x, cy), ImVec2(0, 0.5f));
  return x + styled_text_size(t).x + gap;
}

// An accent dot centred in an 11 × 11 cell starting at x.
float unread_dot(ImDrawList* dl, Colour c, float x, float cy) {
  // The cell's middle is 5.5 from x; with the gap of 6 the next piece starts 17 further on.
  dl->AddCircleFilled(ImVec2(x + 5.5f, cy), 2.0f, im_colour(c));
  return x + 11 + 6;
}

// True once a drag has been recognised as horizontal; the hand cursor is then left off.
bool locked_swipe(const DeckApp& app) { return app.hook.card_drag && app.hook.card_drag->horizontal; }

// Registers a swipeable rectangle, cut to what the window shows so that a
// card scrolled away under the bars cannot be grabbed there.
void register_slot(DeckApp& app, std::uint64_t id, const ImRect& rect) {
  ImRect shown = rect;
  // The full clip clamps both corners, so a card wholly outside collapses to zero size instead of
  // turning inside out, and the next test drops it.
  shown.ClipWithFull(window_clip_rect());
  if (shown.GetWidth() <= 0 || shown.GetHeight() <= 0) return;
  app.hook.swipe_cards.push_back(SwipeCard{id, ScreenRect{shown.Min, shown.Max}});
}

// The click area of a card or row: open, or dismiss when the tap lies on its
// close button. A tap that ends a swipe is none. The card pressed takes the
// release even when a new one above moved it.
void card_click_area(DeckApp& app, const ImRect& area, const ImRect& close, std::uint64_t id, bool taps_allowed, NotificationRequests& out) {
  // One control covers the whole card, the close button included. Where the pointer is at the tap
  // decides between open and dismiss, so the two can never both fire.
  const Response r = kit::interact(area, Role("open or dismiss").id(), kit::Sense::Click);
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  if (r.hovered) {
    if (!locked_swipe(app)) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    ImGui::SetTooltip("%s", close.Contains(pointer)
                                ? tr(app.lang, "скрыть", "dismiss")
                                : tr(app.lang, "нажмите, чтобы открыть на компьютере", "tap to open it on the computer"));
  }
  if (taps_allowed && r.tapped) out.take(id, close.Contains(pointer));
}

// The id scope of one notification in one of its shapes (a page card, a
// control centre row).
class SlotScope {
 public:
  // The shape is pushed first and the id inside it, and the members are destroyed in reverse,
  // which keeps ImGui's id stack balanced. Without the shape, a notification shown as a card and
  // as a row in one frame could share control ids.
  SlotScope(std::string_view shape, std::uint64_t id) : shape_(shape), item_(id) {}

 private:
  ItemScope shape_;
  ItemScope item_;
};

}  // namespace

std::string notification_source_text(std::string_view app, std::size_t max) {
  return one_line_ellipsized(app.empty() ? std::string_view("system") : app, max);
}

namespace {

constexpr float kCardHeaderH = 20;

// The summary and body of a page card wrapped to its text column.
struct CardTexts {
  // The text column is the header, a gap of 2, the summary and, if present, another 2 and the
  // body. The 34 px picture sets the minimum. With a summary of 17 and a body of 15 the column is
  // 20 + 2 + 17 + 2 + 15 = 56 and the card 70 high.
  Wrapped summary;
  std::optional<Wrapped> body;
  float height() const {
    const float column_h = kCardHeaderH + 2 + summary.height() + (body ? 2 + body->height() : 0);
    return 7 + std::max(34.0f, column_h) + 7;
  }
};

// Measuring and drawing both wrap through here, so a height computed ahead matches the card drawn
// later. The column loses 20 for the side margins, 46 for the picture and its gap, and 26 for the
// close button: a width of 400 leaves 308. Very narrow cards keep 120.
CardTexts card_texts(const Notification& n, float width, Colour summary, Colour body) {
  const float column = std::max(width - 20 - 46 - 26, 120.0f);
  return {Wrapped(sized_text(ellipsize(n.summary, 120), 14, summary), column),
          n.body.empty() ? std::nullopt
                         : std::optional<Wrapped>(Wrapped(sized_text(ellipsize(n.body, 220), 12, body), column))};
}

}  // namespace

// Colours do not affect wrapping, so empty ones do for measuring.
float notification_card_height(const Notification& n, float width) {
  return card_texts(n, width, Colour{}, Colour{}).height();
}

float notification_card_body(DeckApp& app, const Palette& p, const Notification& n, const NotificationCardLook& look, NotificationRequests& out) {
  const float k = look.opacity;
  auto fade = [k](Colour c) { return at_strength(c, k); };
  const Colour tint = fade(urgency_colour(p, n.urgency));
  const float width = ImGui::GetContentRegionAvail().x;
  const CardTexts texts = card_texts(n, width, fade(p.strong), fade(p.muted));
  const Wrapped& summary = texts.summary;
  const std::optional<Wrapped>& body = texts.body;
  constexpr float kHeaderH = kCardHeaderH;
  const float height = texts.height();

  const SlotScope scope("card", n.id);
  const ImRect slot = kit::reserve(ImVec2(width, height));
  // The place below the reserved slot, kept because the urgent chip moves the layout cursor.
  const ImVec2 after = ImGui::GetCursorScreenPos();
  // Only the drawn card moves with the swipe. The slot stays put, so the cards around it do not
  // shift.
  const ImRect card(slot.Min + ImVec2(look.offset, 0), slot.Max + ImVec2(look.offset, 0));
  // A card scrolled out of view only keeps its place.
  if (!ImGui::IsRectVisible(card.Min, card.Max)) return height;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float radius = corner_rule_a(p.radius);
  kit::fill_rect(dl, card, fade(p.card), radius);
  kit::outline_inside(dl, card, fade(p.line), 1, radius);

  // 34 × 34, inset by the card's padding of 10 and 7.
  const ImRect square(card.Min + ImVec2(10, 7), card.Min + ImVec2(44, 41));
  if (look.picture)
    dl->AddImage(as_texture(look.picture), square.Min, square.Max, ImVec2(0, 0), ImVec2(1, 1),
                 IM_COL32(255, 255, 255, static_cast<int>(255 * k)));
  else
    draw_styled_text_at(dl, glyph_text(glyph_utf8(app_glyph(n.app, n.icon)), tint, 17), square.GetCenter(),
                        ImVec2(0.5f, 0.5f));

  // Text starts 56 from the card's left edge: margin 10, picture 34, gap 12. The header pieces
  // then run along cy, each starting at the x the one before returned.
  const float x0 = card.Min.x + 10 + 34 + 12;
  const float y0 = card.Min.y + 7;
  const float cy = y0 + kHeaderH / 2;
  float x = inline_text(dl, sized_text(notification_source_text(n.app, 48), 10.5f, tint), x0, cy);
  if (look.dot) x = unread_dot(dl, fade(p.accent), x, cy);
  x = inline_text(dl, sized_text(time_ago_text(n.ts, app.lang), 10, fade(p.faint)), x, cy);
  if (n.urgency >= 2) {
    // The chip is a laid-out item, not a direct draw, so the cursor is put in place first and its
    // right edge is read back from the last item.
    ImGui::SetCursorScreenPos(ImVec2(x, y0));
    tinted_chip(tr(app.lang, "важно", "urgent"), fade(p.bad));
    x = ImGui::GetItemRectMax().x + 6;
  }
  if (look.count >= 2) inline_text(dl, sized_text("×" + std::to_string(look.count), 10, fade(p.warn)), x, cy);
  summary.draw(dl, ImVec2(x0, y0 + kHeaderH + 2));
  if (body) body->draw(dl, ImVec2(x0, y0 + kHeaderH + 2 + summary.height() + 2));

  // A 26 × 26 button, 10 from the right edge; card_texts leaves the same 26 out of the text column
  // so that text does not run under it.
  const ImRect close(card.Max.x - 36, card.Min.y + 5, card.Max.x - 10, card.Min.y + 31);
  if (look.interactive && close.Contains(ImGui::GetIO().MousePos) && ImGui::IsWindowHovered())
    kit::fill_rect(dl, close, fade(p.well), corner_rule_a(p.radius));
  draw_styled_text_at(dl, glyph_text(glyph_utf8(kCloseGlyph), fade(p.muted), 15), close.GetCenter(), ImVec2(0.5f, 0.5f));

  // While a card flies out it is only painted: no swipe rectangle and no click area, so it cannot
  // be dismissed a second time.
  if (look.interactive) {
    note_control(n.summary, card);
    if (look.swipeable) register_slot(app, n.id, card);
    // The control centre lies over the page: its taps are its own.
    card_click_area(app, card, close, n.id, !app.cc.open, out);
  }
  // Undoes the chip's cursor move, so the next item follows the slot and not the chip.
  ImGui::SetCursorScreenPos(after);
  return height;
}

namespace {

// Draws one control centre row and returns its height without the spacing below. The row takes its
// offset and opacity from the swipe state itself, where a page card is handed them in its look.
float quick_row(DeckApp& app, const Palette& p, const Notification& n, Instant now,
                NotificationRequests& out) {
  const SlotMotion motion = notification_slot_motion(app, n.id, now);
  const float k = motion.opacity;
  auto fade = [k](Colour c) { return at_strength(c, k); };
  const Colour urgency = urgency_colour(p, n.urgency);
  const Colour tint = fade(urgency);
  const float width = ImGui::GetContentRegionAvail().x;
  const StyledText glyph = glyph_text(glyph_utf8(app_glyph(n.app, n.icon)), tint, 20);
  const float glyph_w = styled_text_size(glyph).x;
  // What is left beside the 14 px margins, the glyph and its gap of 3: a width of 300 with a 20 px
  // glyph gives 249. It does not go below 60.
  const float column = std::max(width - 28 - glyph_w - 3, 60.0f);
  // A notification without a summary shows its app name here, so the row is not left without a
  // title.
  const Wrapped summary(sized_text(n.summary.empty() ? n.app : n.summary, 15, fade(p.strong)), column);
  const std::optional<Wrapped> body =
      n.body.empty() ? std::nullopt : std::optional<Wrapped>(Wrapped(sized_text(ellipsize(n.body, 160), 12, fade(p.muted)), column));
  constexpr float kHeaderH = 24;
  // Padding of 11 above and below, the header, and the texts with gaps of 2. A summary of 18 and a
  // body of 15 make 11 + 24 + 2 + 18 + 2 + 15 + 11 = 83.
  const float height = 11 + kHeaderH + 2 + summary.height() + (body ? 2 + body->height() : 0) + 11;

  const SlotScope scope("row", n.id);
  const ImRect slot = kit::reserve(ImVec2(width, height));
  const ImRect row(slot.Min + ImVec2(motion.offset, 0), slot.Max + ImVec2(motion.offset, 0));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float radius = corner_rule_a(p.radius);
  kit::fill_rect(dl, row, fade(p.card), radius);
  // The unfaded urgency colour is weakened to 0.35 and then faded once; starting from tint would
  // apply the opacity twice.
  kit::outline_inside(dl, row, fade(at_strength(urgency, 0.35f)), 1, radius);
  draw_styled_text(dl, glyph, row.Min + ImVec2(14, 11));

  const float x0 = row.Min.x + 14 + glyph_w + 3;
  const float y0 = row.Min.y + 11;
  const float cy = y0 + kHeaderH / 2;
  const std::string source =
      n.app.empty() ? std::string(tr(app.lang, "уведомление", "notification")) : one_line_ellipsized(n.app, 48);
  const float x = inline_text(dl, sized_text(source, 10.5f, tint), x0, cy);
  unread_dot(dl, fade(p.accent), x, cy);
  // The close button and the time sit at the right end.
  const ImRect close(row.Max.x - 14 - 22, cy - 11, row.Max.x - 14, cy + 11);
  kit::fill_rect(dl, close, fade(p.well), corner_rule_a(p.radius));
  draw_styled_text_at(dl, glyph_text(glyph_utf8(kCloseGlyph), fade(p.muted), 14), close.GetCenter(), ImVec2(0.5f, 0.5f));
  draw_styled_text_at(dl, sized_text(time_ago_text(n.ts, app.lang), 10, fade(p.faint)), ImVec2(close.Min.x - 8, cy),
                      ImVec2(1, 0.5f));
  summary.draw(dl, ImVec2(x0, y0 + kHeaderH + 2));
  if (body) body->draw(dl, ImVec2(x0, y0 + kHeaderH + 2 + summary.height() + 2));

  register_slot(app, n.id, row);
  card_click_area(app, row, close, n.id, true, out);
  return height;
}

}  // namespace

// The caption is chosen first, and both cases without unread notifications return 0 before any row
// is laid out. Only the unread caption goes on to the rows.
float draw_control_centre_notifications(DeckApp& app, const Palette& p, Instant now, int max_rows,
                                        NotificationRequests& out) {
  const NotificationState& n = app.notes;
  switch (quick_caption(n.live.size(), n.unread_count)) {
    case QuickCaption::NoNotifications:
      styled_label(sized_text(tr(app.lang, "уведомлений нет", "no notifications"), 13, p.muted));
      return 0;
    case QuickCaption::AllRead:
      styled_label(sized_text(tr(app.lang, "все уведомления прочитаны", "all notifications read"), 13, p.muted));
      return 0;
    case QuickCaption::Unread:
      styled_label(caption_text(std::string(tr(app.lang, "уведомления", "notifications")) + " · " +
                                    std::to_string(n.unread_count),
                                p.faint));
      break;
  }
  // At least one row is asked for, even when the caller worked out that none fits; this also keeps
  // a negative number from wrapping round in the cast to size_t.
  const auto rows = quick_rows(n.live, n.read_ids, static_cast<std::size_t>(std::max(max_rows, 1)));
  float total = 0;
  // Each row counts with the spacing below it, and the result is the average: rows of 80 and 100
  // with a spacing of 8 give (88 + 108) / 2 = 98. The empty check below avoids dividing by zero.
  for (const Notification* row : rows)
    total += quick_row(app, p, *row, now, out) + ImGui::GetStyle().ItemSpacing.y;
  return rows.empty() ? 0 : total / static_cast<float>(rows.size());
}

void home_notifications_header(DeckApp& app, const Palette& p, Instant now) {
  // Read before the label is placed, since the label moves the cursor that this edge is computed
  // from.
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  styled_label(caption_text(tr(app.lang, "последние уведомления", "latest notifications"), p.faint));
  // The tap is only noted inside the callback; the page is opened once the header has been drawn.
  bool all = false;
  right_aligned("all", right, [&] {
    const char* text = tr(app.lang, "все", "all");
    const Response r = themed_button(Role("all"), text, p);
    note_control(text, r.rect);
    all = r.tapped;
  });
  if (all) open_page(app, Page::Notifications, now);
}

}  // namespace vtl
