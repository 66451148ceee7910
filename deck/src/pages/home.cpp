/*
 * Lays out the dashboard from top to bottom, taking its choices from the home model functions and
 * doing the drawing and the tap handling here. The status frame comes first, then the input
 * warning when there is one. Without a paired computer the page ends with the connect tile;
 * otherwise page cards and addon tiles are joined into one list, cut into rows, and followed by
 * the newest notifications. Card taps are acted on once their row is drawn.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "pages/home.hpp"

#include <algorithm>

#include "binds/run_action.hpp"
#include "link/computer_link.hpp"
#include "notifications/notification_cards.hpp"
#include "pages/computer_cards.hpp"
#include "pages/page_kit.hpp"
#include "theme/style.hpp"
#include "theme/widgets.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

// Gives 0 instead of a negative time when `from` is not yet past, so the appear animation starts
// at its beginning.
double seconds_since(Instant from, Instant now) {
  return now > from ? std::chrono::duration<double>(now - from).count() : 0.0;
}

void status_frame(DeckApp& app, const Palette& p, Instant now) {
  card_frame(plain_card(p), [&](float w) {
    draw_computer_card(app, p, now, w);
    vspace(10);
    // Drawing through the draw list does not move the layout cursor. The Dummy of the same size
    // reserves the line's one pixel, so that the spacing below counts from under it.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddRectFilled(at, at + ImVec2(w, 1), im_colour(p.line));
    ImGui::Dummy(ImVec2(w, 1));
    vspace(10);
    draw_computer_status_tiles(app, p, now, w);
  });
  vspace(14);
}

// `lines` may be empty: the explanation and the command are shown even when there is no status
// line to add.
void input_warning_card(DeckApp& app, const Palette& p, Instant now, const std::vector<std::string>& lines) {
  const UiLang lang = app.lang;
  card_frame(plain_card(p), [&](float) {
    styled_label(caption_text(tr(lang, "нет доступа к контролам", "no controller access"), p.warn));
    vspace(4);
    styled_label(sized_text(tr(lang,
                               "геймпад и экран деки не читаются. добавьте пользователя в группу input и "
                               "перезапустите приложение.",
                               "the deck's controls cannot be read. add your user to the input group and restart "
                               "the app."),
                            13.5f, p.muted),
                 true);
    vspace(8);
    draw_input_group_command(app, p, now);
    for (const std::string& line : lines) styled_label(sized_text(line, 12, p.bad));
  });
  vspace(14);
}

void connect_tile(DeckApp& app, const Palette& p, Instant now) {
  HomeTile t;
  t.title = tr(app.lang, "подключить компьютер", "connect a computer");
  t.subtitle = tr(app.lang, "запустите vtl-daemon на пк и подключитесь по паролю",
                  "run vtl-daemon on the PC and pair with its password");
  append_utf8(t.glyph, 0xE145);
  t.badge_colour = p.accent;
  const Response r = home_tile(Role("connect a computer"), p, t, ImVec2(ImGui::GetContentRegionAvail().x, 220));
  note_control(t.title, r.rect);
  // A tap goes on to the computers page with the pairing form already open and a scan started, so
  // neither needs another tap there.
  if (!r.tapped) return;
  open_page(app, Page::Computers, now);
  app.link.pair_form_open = true;
  start_computer_scan(app, now);
}

}  // namespace

void draw_home_card_row(float gap, std::span<const HomeCard> cards, DeckApp& app, const Palette& p, float card_width,
                        float card_height, Instant now) {
  const bool animations = current_theme().animations;
  const double t = seconds_since(app.nav.page_changed_at, now);
  const HomeCard* tapped = nullptr;
  // The horizontal spacing becomes the gap that SameLine leaves between cards; the vertical one is
  // kept. It must be popped before the function returns, so the loop only remembers the tapped
  // card and the action follows the pop.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(gap, ImGui::GetStyle().ItemSpacing.y));
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const HomeCard& card = cards[i];
    if (i > 0) ImGui::SameLine();
    // Filled by position, so the order must match HomeTile's fields. The 1.0f only holds the place
    // of `appear`, set on the next line.
    HomeTile tile{card.title, card.subtitle, card.glyph, card.badge, card.badge_colour, 1.0f, card.dimmed};
    tile.appear = home_appear_progress(animations, t, card.stagger);
    // Keeps frames coming until the card has fully appeared; without it the animation could stall
    // when no input arrives.
    if (tile.appear < 1.0f) request_repaint();
    ItemScope scope(card.key);
    const Response r = home_tile(Role("tile"), p, tile, ImVec2(card_width, card_height));
    note_control(card.title, r.rect);
    if (r.tapped) tapped = &card;
  }
  ImGui::PopStyleVar();
  if (!tapped) return;
  // The target holds either a Page or an Action. A further alternative would need its own branch,
  // as std::get throws on a mismatch.
  if (const Page* page = std::get_if<Page>(&tapped->target))
    open_page(app, *page, now);
  else
    run_action(app, std::get<Action>(tapped->target), now);
}

void draw_home_info_card(Colour dot, const std::string& app_text, const std::string& summary, std::uint64_t ts_ms,
                         const Palette& p, UiLang lang) {
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(16, 16));
  // Centre of the 16 by 16 space: the mark is a 6 by 6 square covering 5 to 11 on both axes.
  const ImVec2 c = at + ImVec2(8, 8);
  ImGui::GetWindowDrawList()->AddRectFilled(c - ImVec2(3, 3), c + ImVec2(3, 3), im_colour(dot));
  ImGui::SameLine();
  StyledText a = sized_text(app_text, 10.5f, dot);
  a.family = FontFamily::Monospace;
  styled_label(a);
  ImGui::SameLine();
  styled_label(sized_text(one_line_ellipsized(summary, 72), 13.5f, p.strong));
  right_aligned("ago", right, [&] {
    StyledText ago = sized_text(time_ago_text(ts_ms, lang), 10.5f, p.faint);
    ago.family = FontFamily::Monospace;
    styled_label(ago);
  });
}

void draw_home_page(DeckApp& app, const Palette& p, Instant now) {
  status_frame(app, p, now);
  // An empty list still counts as a warning; only nullopt leaves the card out.
  if (auto lines = home_input_warning(app.lang, app.input.feed.input_device_names, app.input.input_status_codes))
    input_warning_card(app, p, now, *lines);
  if (app.config.hosts.empty()) return connect_tile(app, p, now);

  const ThemeCfg theme = current_theme();
  const float width = ImGui::GetContentRegionAvail().x;
  const std::uint32_t columns = home_columns(theme.tile_columns, is_handheld(), width);
  const float card_w = home_card_width(width, columns);
  const float card_h = home_card_height(theme.tile_height);

  std::vector<HomeCard> cards = home_page_cards(app, p);
  const auto listing = list_installed_addons_cached(now);
  for (HomeCard& tile : addon_tile_cards(*listing, app.config.addons, p)) cards.push_back(std::move(tile));

  std::size_t at = 0;
  // The row sizes add up to the number of cards, so `at` stays in range. Eleven cards in four
  // columns give rows of 4, 4 and 3, starting at 0, 4 and 8.
  for (std::size_t n : home_row_sizes(cards.size(), columns)) {
    draw_home_card_row(kHomeGap, std::span<const HomeCard>(cards).subspan(at, n), app, p, card_w, card_h, now);
    vspace(kHomeGap);
    at += n;
  }

  if (app.notes.live.empty()) return;
  vspace(16);
  home_notifications_header(app, p, now);
  vspace(2);
  const std::vector<HomeNoteLine> lines = home_note_lines(app.notes.live, p);
  for (const HomeNoteLine& line : lines) {
    ItemScope scope(line.id);
    draw_home_info_card(line.dot, line.app, line.summary, line.ts, p, app.lang);
  }
}

}  // namespace vtl
