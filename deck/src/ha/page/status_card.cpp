// The status card: connected or not, the source line, the one-button
// cover switch and the error line.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <imgui_internal.h>

#include <chrono>

#include "app/config_save.hpp"
#include "ha/entity.hpp"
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

// Connected is tested first, then configured, so "configured, offline" appears only for a source
// that is set up but not connected. The coloured mark follows the connection alone.
void draw_ha_status_row(DeckApp& app, const Palette& p, const HaStatusLine& s, float inner, Instant now) {
  const UiLang lang = app.lang;
  const float right = ImGui::GetCursorScreenPos().x + inner;
  selection_mark(s.connected ? p.good : p.bad, 44);
  if (s.connected)
    inline_label(strong_text(tr(lang, "подключено", "connected"), 16, p.good));
  else if (s.configured)
    inline_label(strong_text(tr(lang, "настроено, нет связи", "configured, offline"), 16, p.strong));
  else
    inline_label(strong_text(tr(lang, "не настроено", "not configured"), 16, p.strong));
  // Laid out from the right edge: "servers" (or "done") outermost.
  right_aligned("ha-status", right, [&] {
    // Without a configured source there is nothing to refresh, so the button is left out.
    if (s.configured) {
      if (plain_button(Role("refresh"), tr(lang, "обновить", "refresh"), p))
        app.ha.requested_at = now - std::chrono::seconds(60);
      ImGui::SameLine();
    }
    // Both labels share one role, so the button remains the same control while its text changes.
    // The branch is picked before the tap is known, so the new label appears on the next frame.
    if (app.ha.servers_open) {
      if (plain_button(Role("servers"), tr(lang, "готово", "done"), p)) app.ha.servers_open = false;
    } else if (plain_button(Role("servers"), tr(lang, "серверы", "servers"), p)) {
      app.ha.servers_open = true;
    }
  });
}

// The switch is handed the config field itself, so what is left to do on a change is to mark the
// save as due.
void draw_cover_one_button_toggle(DeckApp& app, const Palette& p, Instant now) {
  FlowRow row;
  if (switch_item(Role("covers with one button"), row, p, app.config.cover_one_button, tr(app.lang, "шторы одной кнопкой", "covers with one button"),
                  0))
    mark_save_due(app, now);
  // ImGui ties the tooltip to the item drawn last, so this has to follow the switch with no other
  // item between them.
  ImGui::SetItemTooltip("%s", tr(app.lang,
                                  "нажатие открывает закрытую штору, останавливает движущуюся и закрывает открытую — как ворота",
                                  "a press opens a closed cover, stops a moving one and closes an open one — like a gate"));
}

}  // namespace

void draw_ha_status_card(DeckApp& app, const Palette& p, const HaStatusLine& s, Instant now) {
  page_card(p, [&](float inner) {
    draw_ha_status_row(app, p, s, inner, now);
    if (s.configured) styled_label(sized_text(ha_source_line(app, s), 10.5f, p.muted));
    // The switch is offered only when the entity index has a cover, as it would have nothing to
    // act on otherwise.
    if (s.configured && app.ha.entities.index().any_cover) {
      gap(6);
      draw_cover_one_button_toggle(app, p, now);
    }
    if (auto error = ha_status_error_line(s)) styled_label(sized_text(*error, 11.5f, p.bad), true);
  });
}

}  // namespace vtl
