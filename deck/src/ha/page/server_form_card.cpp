// The connection form: its header with "cancel", the name, address and
// token fields, "connect", and the phone page with its QR code while one
// runs.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <imgui_internal.h>

#include <optional>

#include "ha/page/phone_session.hpp"
#include "ha/page/server_form.hpp"
#include "ha/phone_page.hpp"
#include "theme/style.hpp"
#include "util/qr_code.hpp"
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

// Shares its line with the label; it only shows that the page is waiting and reads nothing from
// the session.
void draw_phone_waiting_row(const DeckApp& app, const Palette& p) {
  spinner(p.accent, 18);
  inline_label(tr(app.lang, "ждём токен", "waiting for the token"), 12.5f, p.muted);
}

// Expects app.ha.phone to be set, as draw_ha_connection_form checks first. The QR square stands on
// the left, with the address and the cancel button grouped beside it.
void draw_phone_link_panel(DeckApp& app, const Palette& p) {
  const std::string address = app.ha.phone->page_address();
  draw_qr_square(address);
  ImGui::SameLine(0, 14);
  ImGui::BeginGroup();
  styled_label(caption_text(tr(app.lang, "адрес", "address"), p.faint));
  StyledText link = sized_text(address, 13, p.strong);
  link.family = FontFamily::Monospace;
  styled_label(link);
  gap(6);
  const Response cancel = themed_button(Role("stop the phone page"), tr(app.lang, "отмена", "cancel"), p);
  note_control("##phone-cancel", cancel.rect);
  ImGui::EndGroup();
  gap(6);
  draw_phone_waiting_row(app, p);
  // Acted on after the last widget, so that the whole panel is drawn from one state before the
  // session is stopped.
  if (cancel.tapped) stop_phone_link(app);
}

// The right edge is measured before the title is drawn, since drawing moves the cursor that the
// measurement starts from.
void draw_ha_server_dialog_header(DeckApp& app, const Palette& p, float inner) {
  HaState& ha = app.ha;
  const float right = ImGui::GetCursorScreenPos().x + inner;
  styled_label(sized_text(ha_form_title(app.lang, ha.editing_id.has_value(), app.config.ha_instances.size()), 18,
                          p.strong));
  if (!ha_form_cancel_shown(ha)) return;
  bool cancel = false;
  right_aligned("ha-form-cancel", right,
                [&] { cancel = plain_button(Role("cancel"), tr(app.lang, "отмена", "cancel"), p); });
  if (cancel) cancel_ha_form(app);
}

void draw_ha_form_name_row(DeckApp& app, const Palette& p) {
  noted_field("##ha_name", tr(app.lang, "имя, например «дом»", "a name, e.g. “home”"), app.ha.form_name, 240);
  inline_label(tr(app.lang, "необязательно", "optional"), 11, p.faint);
}

// The field reads token_shown before the switch below it is drawn, so a flip shows or masks the
// text from the next frame on.
void draw_ha_form_token_row(DeckApp& app, const Palette& p) {
  HaState& ha = app.ha;
  noted_field("##ha_token", tr(app.lang, "токен", "token"), ha.form_token, 380,
              ha.token_shown ? 0 : ImGuiInputTextFlags_Password);
  ImGui::SameLine();
  toggle_switch(Role("show the token"), ha.token_shown, p);
  inline_label(tr(app.lang, "показать", "show"), 13, p.muted);
}

}  // namespace

// Draws one of two bodies under the same header: the phone panel while a phone session exists,
// otherwise the fields with their buttons. The session is looked at after the header, because the
// header's "cancel" may just have stopped it.
void draw_ha_connection_form(DeckApp& app, const Palette& p, float inner, Instant now) {
  HaState& ha = app.ha;
  const UiLang lang = app.lang;
  draw_ha_server_dialog_header(app, p, inner);
  if (ha.phone) {
    styled_label(sized_text(tr(lang, "откройте страницу на телефоне или компьютере и вставьте токен — дека подхватит его сама.",
                               "open the page on your phone or computer and paste the token — the deck takes it from there."),
                            13, p.muted),
                 true);
    gap(8);
    draw_phone_link_panel(app, p);
    return;
  }
  styled_label(sized_text(tr(lang, "адрес и долгоживущий токен из профиля home assistant.",
                             "the address and a long-lived token from your home assistant profile."),
                          13, p.muted),
               true);
  draw_ha_form_name_row(app, p);
  // Runs every frame before the field is drawn, so a field the user has emptied gets the usual
  // address back on the next frame. Text of spaces alone is not empty: it stays, and
  // store_ha_server refuses it after trimming.
  refill_ha_form_address(ha);
  noted_field("##ha_url", kHaDefaultAddress, ha.form_url, inner);
  draw_ha_form_token_row(app, p);
  if (!ha.form_message.empty()) styled_label(sized_text(ha.form_message, 12.5f, p.bad), true);
  const bool connect = primary_button(Role("connect"), tr(lang, "подключить", "connect"), p);
  ImGui::SameLine();
  const bool phone = plain_button(Role("phone page"), tr(lang, "ввести с телефона", "enter from a phone"), p);
  // Both buttons are drawn before either acts, since connecting empties the fields and the phone
  // page replaces them.
  if (phone) start_phone_link(app, now);
  if (connect) connect_ha_form(app, now);
}

// Draws black cells over a white square. The cache holds a single text, so two addresses drawn in
// turn would be encoded anew each time. It is static and unguarded, which fits drawing from one
// thread only.
void draw_qr_square(const std::string& text) {
  // Encoded once per address, not every frame.
  static std::string encoded_for;
  static std::optional<QrGrid> grid;
  if (text != encoded_for) {
    grid = qr_encode(text);
    // Remembered whatever the encoder returned, so a text without a usable grid is not tried again
    // each frame.
    encoded_for = text;
  }
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // Drawing through the draw list does not move the cursor; the dummy item reserves the space for
  // the layout.
  ImGui::Dummy(ImVec2(kQrSide, kQrSide));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(at, at + ImVec2(kQrSide, kQrSide), IM_COL32_WHITE);
  // Without a grid the white square stays, so the layout keeps its size; the check also keeps the
  // division below from a zero size.
  if (!grid || grid->size <= 0) return;
  // The margin is taken off both sides first and the rest shared out: a grid of 25 gives cells of
  // one twenty-fifth of the inner width. The cell size may be a fraction.
  const float cell = (kQrSide - 2 * kQrMargin) / static_cast<float>(grid->size);
  for (int y = 0; y < grid->size; ++y)
    for (int x = 0; x < grid->size; ++x)
      if (grid->at(x, y)) {
        const ImVec2 min = at + ImVec2(kQrMargin + x * cell, kQrMargin + y * cell);
        dl->AddRectFilled(min, min + ImVec2(cell, cell), IM_COL32_BLACK);
      }
}

}  // namespace vtl
