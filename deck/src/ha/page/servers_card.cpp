// The servers card: the computer and each own server as a source, with
// their change and delete buttons, and the connection form below.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <imgui_internal.h>

#include "ha/entity.hpp"
#include "ha/page/servers.hpp"
#include "util/text.hpp"
#include "app/deck_app.hpp"
#include "ha/page/page_cards.hpp"
#include "ha/page/page_parts.hpp"
#include "pages/page_kit.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets.hpp"
#include "theme/widgets_internal.hpp"

namespace vtl {

using namespace ha_page;

namespace {

// The computer is current when ha_active is blank after trimming. Until a computer status has
// arrived there is no pointer to read, and the row says the same as for a computer without home
// assistant.
void draw_ha_computer_row(const DeckApp& app, const Palette& p, HaServerRequests& r) {
  const bool current = trim(app.config.ha_active).empty();
  const HaStatus* s = app.link.computer_status ? &app.link.computer_status->ha : nullptr;
  selection_mark(current ? p.good : p.faint, 42);
  ImGui::SameLine(0, 8);
  if (choice_button(Role("the computer"), p, tr(app.lang, "компьютер", "the computer"), current)) r.choose = "";
  const std::string detail = s && s->configured ? ellipsize(s->url, 46)
                                                : tr(app.lang, "home assistant на компьютере не настроен",
                                                     "no home assistant on the computer");
  inline_label(detail, 10.5f, p.faint);
}

// Only records the tapped button's server id in the requests; the config stays untouched while the
// rows are drawn. The right edge comes from the card, so that the buttons line up across rows
// whatever the length of the label.
void draw_ha_server_row(const DeckApp& app, const Palette& p, const HaInstance& server, float right,
                        HaServerRequests& r) {
  const bool current = app.config.ha_active == server.id;
  selection_mark(current ? p.good : p.faint, 42);
  ImGui::SameLine(0, 8);
  if (choice_button(Role("choose"), p, ha_instance_label(server), current)) r.choose = server.id;
  inline_label(ellipsize(server.url, 40), 10.5f, p.faint);
  right_aligned("server-buttons", right, [&] {
    if (plain_button(Role("change"), tr(app.lang, "изменить", "change"), p)) r.change = server.id;
    ImGui::SameLine();
    if (plain_button(Role("delete"), tr(app.lang, "удалить", "delete"), p)) r.remove = server.id;
  });
}

}  // namespace

// Draws first and applies afterwards: the rows fill the requests, and the config changes once the
// card is finished.
void draw_ha_servers_card(DeckApp& app, const Palette& p, Instant now) {
  HaServerRequests r;
  page_card(p, [&](float inner) {
    const float right = ImGui::GetCursorScreenPos().x + inner;
    if (panel_header(p, inner, tr(app.lang, "серверы", "servers"),
                     tr(app.lang, "компьютер или свои серверы; выбранный кормит страницу.",
                        "the computer or your own servers; the chosen one feeds the page."),
                     Role("add a server"), tr(app.lang, "добавить сервер", "add a server"), !app.ha.form_open))
      open_new_ha_server_form(app.ha);
    gap(6);
    draw_ha_computer_row(app, p, r);
    ItemKeys keys;
    for (const HaInstance& server : app.config.ha_instances) {
      // Every row has the same buttons, so the server's id is put in scope to keep their
      // identities apart.
      const ItemScope scope(keys.next("server " + server.id));
      draw_ha_server_row(app, p, server, right, r);
    }
    gap(6);
    divider_line(p.line, 0);
    gap(4);
    // Shown without being opened when there is no own server yet. It comes after the loop because
    // "connect" may add to ha_instances, which would invalidate the loop's iterators.
    if (app.ha.form_open || app.config.ha_instances.empty()) draw_ha_connection_form(app, p, inner, now);
  });
  // Deleting erases from ha_instances, so this has to wait until the loop over that list is over.
  apply_ha_server_requests(app, r, now);
}

}  // namespace vtl
