/*
 * Draws the notifications page and carries out what is tapped on it. The toolbar runs first and
 * may switch the tab or change the lists; the groups are then looked up for the tab as it now
 * stands, and the cards are drawn from them. Groups are cached and point into the live list or the
 * history, so the lists must stay untouched while cards are drawn. The cards therefore return
 * their open and dismiss requests, which run after the loop. Measured heights are kept per
 * notification so that cards out of view cost only a lookup.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "notifications/notifications_page.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <misc/cpp/imgui_stdlib.h>

#include <algorithm>

#include "app/deck_app.hpp"
#include "notifications/notification_views.hpp"
#include "notifications/notifications.hpp"
#include "pages/page_kit.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/widgets_internal.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

void mirror_chip(const Palette& p, UiLang lang, MirrorState state) {
  switch (state) {
    case MirrorState::Listening: tinted_chip(tr(lang, "слушаю", "listening"), p.good); break;
    case MirrorState::NoDaemon: tinted_chip(tr(lang, "нет демона", "no daemon"), p.warn); break;
    case MirrorState::Disabled: tinted_chip(tr(lang, "выключено", "disabled"), p.warn); break;
  }
}

// The kit's themed button under `role`, noted under its text; true when
// tapped.
bool toolbar_button(Role role, std::string_view text, const Palette& p) {
  const Response r = themed_button(role, text, p);
  note_control(text, r.rect);
  return r.tapped;
}

void history_search(DeckApp& app, const Palette& p) {
  NotificationState& n = app.notes;
  ImGui::SetNextItemWidth(320);
  // Edits history_query in place; the groups are looked up later in the same frame, so typing
  // filters at once.
  input_text_with_hint("##notif-history-search", tr(app.lang, "поиск по истории", "search the history"),
                       &n.history_query);
  if (!n.log_error.empty()) styled_label(sized_text(ellipsize(n.log_error, 200), 12, p.warn), true);
  vspace(4);
}

// The groups of the shown tab, made again only when what they are made of
// changed.
const std::vector<NotificationGroup>& shown_groups(NotificationState& n) {
  const std::vector<Notification>& list = n.show_history ? n.log : n.live;
  PageGroups& c = n.page_groups;
  // The live tab counts as an empty query, so a search left in the history neither filters it nor
  // makes its groups again.
  const std::string_view query = n.show_history ? std::string_view(n.history_query) : std::string_view();
  // The groups point into the list, so a buffer that has moved counts as a change even with the
  // same ids. std::equal is given both ends of both ranges and so also fails when the lengths
  // differ.
  const bool same = c.valid && c.history == n.show_history && c.query == query && c.list == list.data() &&
                    std::equal(c.ids.begin(), c.ids.end(), list.begin(), list.end(),
                               [](std::uint64_t id, const Notification& x) { return id == x.id; });
  if (same) return c.groups;
  c.groups = notification_page_groups(n.live, n.log, n.show_history, query);
  c.valid = true;
  c.history = n.show_history;
  c.query = query;
  c.list = list.data();
  c.ids.clear();
  for (const Notification& x : list) c.ids.push_back(x.id);
  return c.groups;
}

}  // namespace

void draw_notifications_page(DeckApp& app, const Palette& p, Instant now) {
  NotificationState& n = app.notes;
  // Worked out once before the buttons run: a read-all or clear tapped in this row changes its
  // counts and its optional buttons only in the next frame.
  const NotificationToolbar bar =
      notification_toolbar(n.live.size(), n.log.size(), n.unread_count, app.link.computer_status);
  std::uint8_t tab = n.show_history ? 1 : 0;
  tab_chip_button(tab, p, 0, tr(app.lang, "сейчас", "live"), bar.live_count);
  ImGui::SameLine();
  tab_chip_button(tab, p, 1, tr(app.lang, "история", "history"), bar.history_count);
  // Both chips work on the local tab; show_history is set only after the second, so the two are
  // drawn in one consistent row and the code after the toolbar sees the new tab.
  n.show_history = tab == 1;
  ImGui::SameLine(0, ImGui::GetStyle().ItemSpacing.x + 8);
  if (toolbar_button(Role("refresh"), tr(app.lang, "обновить", "refresh"), p)) refresh_notifications(app, now);
  ImGui::SameLine();
  if (toolbar_button(Role("test"), tr(app.lang, "проверить", "test"), p)) send_test_notification(app);
  if (bar.read_all) {
    ImGui::SameLine();
    if (toolbar_button(Role("read all"), tr(app.lang, "прочитать все", "read all"), p))
      mark_all_notifications_read(app, now);
  }
  if (bar.clear) {
    ImGui::SameLine();
    if (toolbar_button(Role("clear"), tr(app.lang, "очистить", "clear"), p)) clear_notifications(app);
  }
  if (bar.mirror) {
    // Centred on the buttons' line.
    const float line_h = ImGui::GetItemRectSize().y;
    ImGui::SameLine();
    const float chip_h = styled_text_size(sized_text("M", 12, p.good)).y + 6;
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + std::max(0.0f, (line_h - chip_h) / 2));
    mirror_chip(p, app.lang, *bar.mirror);
  }
}

void draw_notification_history_empty(const DeckApp& app, const Palette& p) {
  const bool history = app.notes.show_history;
  card_frame(plain_card(p), [&](float) {
    styled_label(sized_text(history ? tr(app.lang, "история пуста", "the history is empty")
                                    : tr(app.lang, "пока тихо", "all quiet"),
                            17, p.strong));
    styled_label(sized_text(history ? tr(app.lang,
                                         "компьютер пока ничего не запомнил — уведомления накапливаются, пока "
                                         "включено зеркалирование.",
                                         "the computer has not kept anything yet — notifications pile up while "
                                         "mirroring is on.")
                                    : tr(app.lang,
                                         "включите зеркалирование в vtl-daemon на пк: notifications → mirror to deck.",
                                         "enable mirroring in vtl-daemon on the PC: notifications → mirror to deck."),
                            13, p.muted),
                 true);
  });
}

namespace {

// The card's height as last measured, measured now when it never was at this
// width and with these fonts.
float known_card_height(NotificationState& n, const Notification& note, float width) {
  // try_emplace finds or adds the entry in one lookup. The stored lengths stand in for the texts,
  // so no copy is kept: a body that goes from 40 to 55 bytes is measured again.
  auto [it, fresh] = n.card_heights.try_emplace(note.id);
  CardHeight& h = it->second;
  if (fresh || h.summary != note.summary.size() || h.body != note.body.size())
    h = {notification_card_height(note, width), note.summary.size(), note.body.size()};
  return h.height;
}

}  // namespace

// Draws the groups from top to bottom and collects taps in the result instead of acting on them,
// since a dismissal would change the list the groups point into while the loop still reads it.
NotificationRequests draw_notification_centre(DeckApp& app, const Palette& p, Instant now,
                                              const std::vector<NotificationGroup>& groups) {
  NotificationRequests out;
  NotificationState& n = app.notes;
  const bool history = n.show_history;
  const int frame = ImGui::GetFrameCount();
  const float width = ImGui::GetContentRegionAvail().x;
  // Text wraps by width and font, so a change of either makes every stored height stale at once.
  if (width != n.card_width || font_bakes() != n.card_fonts) {
    n.card_heights.clear();
    n.card_width = width;
    n.card_fonts = font_bakes();
  }
  for (const NotificationGroup& g : groups) {
    const Notification& note = *g.note;
    const float height = known_card_height(n, note, width);
    // A card out of view only keeps its place: the same steps as a drawn one.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    if (!ImGui::IsRectVisible(at, ImVec2(at.x + width, at.y + height))) {
      // Reserving the measured height keeps the scroll range and the cards below where they would
      // be. The rest of the loop is skipped, so no picture is asked for on behalf of a card out of
      // view.
      kit::reserve(ImVec2(width, height));
      vspace(4);
      continue;
    }
    const SlotMotion motion = notification_slot_motion(app, note.id, now);
    const CardReadLook read = card_read_look(history, n.read_ids.count(note.id) != 0);
    NotificationCardLook look;
    look.count = g.count;
    look.picture = notification_art_texture(app, note.id, note.image, frame);
    look.dot = read.dot;
    look.offset = motion.offset;
    // The two multiply, so a read card stays fainter while it moves: 0.5 from the motion and 0.8
    // from the read look give 0.4.
    look.opacity = motion.opacity * read.opacity;
    // A card on its way out or back takes no taps, so it cannot ask to be opened or dismissed
    // again meanwhile.
    look.interactive = !notification_flying_out(app, note.id);
    // The control centre's rows take the swipes while it is open.
    look.swipeable = !app.cc.open;
    // The height really drawn replaces the measured one, so the place kept once the card scrolls
    // away matches it. The entry exists already, and its text lengths stay as they were.
    n.card_heights[note.id].height = notification_card_body(app, p, note, look, out);
    vspace(4);
  }
  // Blank room at the end lets the last card be scrolled up from the bottom edge.
  vspace(96);
  return out;
}

void notifications_page(DeckApp& app, const Palette& p, Instant now) {
  NotificationState& n = app.notes;
  page_header(p.strong, p.muted, tr(app.lang, "уведомления", "notifications"),
              tr(app.lang, "всё, что всплывает на компьютере, появляется и здесь.",
                 "everything that pops up on the PC shows up here too."));
  // After a failed fetch the error stays until refresh asks again, rather
  // than a new request every frame wiping it.
  if (n.show_history && !n.log_loaded && !n.log_in_flight && n.log_error.empty()) fetch_notification_log(app);
  draw_notifications_page(app, p, now);
  vspace(4);
  if (n.show_history) history_search(app, p);
  const std::vector<NotificationGroup>& groups = shown_groups(n);
  if (groups.empty()) return draw_notification_history_empty(app, p);
  const NotificationRequests req = draw_notification_centre(app, p, now, groups);
  // The loop is over, so the lists may change now; req holds ids rather than pointers into them.
  // The open runs before the dismiss when a frame brings both.
  if (req.open) open_notification_on_computer(app, *req.open, now);
  if (req.dismiss) dismiss_notification(app, *req.dismiss, now);
}

}  // namespace vtl
