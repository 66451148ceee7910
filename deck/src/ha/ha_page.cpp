/*
 * Draws the Home Assistant page anew each frame from the state in app.ha and app.config. The
 * status card comes first and can open the servers card; below them stands the connection form, a
 * spinner or hint, or the editors with the tiles. The servers card and both editors don't change
 * their lists while walking them: taps are noted in a request struct, which an apply function gets
 * once the card is closed. The macro has to stand before the ImGui headers, since it switches on
 * the ImVec2 operators used here.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "ha/ha_page.hpp"

#include <imgui_internal.h>
#include <misc/cpp/imgui_stdlib.h>

#include <string>

#include "app/config_save.hpp"
#include "ha/entity.hpp"
#include "ha/phone_page.hpp"
#include "pages/page_kit.hpp"
#include "theme/style.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets.hpp"
#include "theme/widgets_internal.hpp"
#include "util/qr_code.hpp"
#include "util/text.hpp"

namespace vtl {

namespace {

// Icon font glyphs.
constexpr const char* kGlyphLeft = "\xee\x97\x84";      // U+E5C4
constexpr const char* kGlyphRight = "\xee\x97\x88";     // U+E5C8
constexpr const char* kGlyphDelete = "\xee\x97\x8d";    // U+E5CD
constexpr const char* kGlyphUp = "\xee\x97\x98";        // U+E5D8
constexpr const char* kGlyphDown = "\xee\x97\x9b";      // U+E5DB
constexpr const char* kGlyphRecapture = "\xee\x99\xa8";  // U+E668

// The style's vertical item spacing comes on top of `h`, as for any ImGui item.
void gap(float h) { ImGui::Dummy(ImVec2(0, h)); }

StyledText strong_text(std::string text, float size, Colour c) {
  StyledText t = sized_text(std::move(text), size, c);
  t.strong = true;
  return t;
}

// Every card of the page: 8 px above it, the plain card look.
void ha_card(const Palette& p, const std::function<void(float)>& body) {
  gap(8);
  card_frame(plain_card(p), body);
}

// The 16 px wide cell with a 6 px square that starts a status or source
// row, centred on the row's `height`.
void selection_mark(Colour c, float height) {
  // The cursor is read before Dummy moves it on. With a height of 44 the centre lies at (8, 22),
  // so the square covers 5 to 11 across and 19 to 25 down.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(16, height));
  const ImVec2 centre = at + ImVec2(8, height * 0.5f);
  kit::fill_rect(ImGui::GetWindowDrawList(), ImRect(centre - ImVec2(3, 3), centre + ImVec2(3, 3)), c, 0);
}

// A text field whose place a scripted run can find.
bool noted_field(const char* id, const char* hint, std::string& text, float width, ImGuiInputTextFlags flags = 0) {
  // The width holds for the next item only. The field must also stay the last ImGui item when this
  // returns: note_control gets its rectangle from there, and the editors ask
  // IsItemDeactivatedAfterEdit about it right after the call.
  ImGui::SetNextItemWidth(width);
  const bool edited = input_text_with_hint(id, hint, &text, flags);
  note_control(id, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
  return edited;
}

bool delete_glyph_button(const Palette& p, std::string_view hover) {
  kit::ButtonLook look;
  look.text = glyph_text(kGlyphDelete, p.bad, 16.0f);
  look.fill = p.well;
  look.outline = p.line;
  look.min = {30, 30};
  look.tooltip = hover;
  return was_tapped(kit::framed_button(look));
}

// A panel's title and note with a button at the right end; true when tapped.
bool panel_header(const Palette& p, float inner, const char* title, const char* note,
                  const char* button, bool show_button) {
  // Taken while the cursor is still at the card's left inner edge; once the title is drawn, the
  // sum would no longer give the right edge.
  const float right = ImGui::GetCursorScreenPos().x + inner;
  ImGui::BeginGroup();
  styled_label(strong_text(title, 16, p.strong));
  styled_label(sized_text(note, 12, p.muted), true);
  ImGui::EndGroup();
  bool tapped = false;
  // The tap comes out through a captured local, which relies on right_aligned running the callback
  // before it returns.
  if (show_button) right_aligned(title, right, [&] { tapped = plain_button(button, p); });
  return tapped;
}

// ---- status card ----------------------------------------------------------------

void draw_ha_status_row(DeckApp& app, const Palette& p, const HaStatusLine& s, float inner, Instant now) {
  // Connected wins over configured, so the offline wording appears only when a server is set up
  // but not reached. The refresh button needs a configured server, while the servers button is
  // there in all three states, as it leads to the setup.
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
    if (s.configured) {
      // No request is sent on this line. The tap only dates the last request 60 s before this
      // frame, so at 12:05:00 it becomes 12:04:00.
      if (plain_button(tr(lang, "обновить", "refresh"), p)) app.ha.requested_at = now - std::chrono::seconds(60);
      ImGui::SameLine();
    }
    // draw_ha_page tests servers_open after the status card, so the servers card appears or goes
    // in the same frame as the tap.
    if (app.ha.servers_open) {
      if (plain_button(tr(lang, "готово", "done"), p)) app.ha.servers_open = false;
    } else if (plain_button(tr(lang, "серверы", "servers"), p)) {
      app.ha.servers_open = true;
    }
  });
}

// The switch works directly on the config value, and a flip marks the config as due for saving.
// The tooltip belongs to the last item drawn, so nothing may come between it and the switch.
void draw_cover_one_button_toggle(DeckApp& app, const Palette& p, Instant now) {
  FlowRow row;
  if (switch_item(row, p, app.config.cover_one_button, tr(app.lang, "шторы одной кнопкой", "covers with one button"),
                  0))
    mark_save_due(app, now);
  ImGui::SetItemTooltip("%s", tr(app.lang,
                                  "нажатие открывает закрытую штору, останавливает движущуюся и закрывает открытую — как ворота",
                                  "a press opens a closed cover, stops a moving one and closes an open one — like a gate"));
}

void draw_status_card(DeckApp& app, const Palette& p, const HaStatusLine& s, Instant now) {
  ha_card(p, [&](float inner) {
    draw_ha_status_row(app, p, s, inner, now);
    if (s.configured) styled_label(sized_text(ha_source_line(app, s), 10.5f, p.muted));
    // The toggle needs a configured server and at least one cover in the index. The error line
    // below is tested on its own and can appear without either.
    if (s.configured && app.ha.entities.index().any_cover) {
      gap(6);
      draw_cover_one_button_toggle(app, p, now);
    }
    if (auto error = ha_status_error_line(s)) styled_label(sized_text(*error, 11.5f, p.bad), true);
  });
}

// ---- phone page panel -------------------------------------------------------------

void draw_phone_waiting_row(const DeckApp& app, const Palette& p) {
  spinner(p.accent, 18);
  inline_label(tr(app.lang, "ждём токен", "waiting for the token"), 12.5f, p.muted);
}

// Needs app.ha.phone to be set; draw_ha_connection_form calls it only in that case. The address is
// copied into a local, so the QR code and the printed link show the same text.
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
  const Response cancel = themed_button(tr(app.lang, "отмена", "cancel"), p);
  note_control("##phone-cancel", cancel.rect);
  ImGui::EndGroup();
  gap(6);
  draw_phone_waiting_row(app, p);
  // Handled after the last item, so the phone link isn't stopped while its own panel is still
  // being drawn.
  if (was_tapped(cancel)) stop_phone_link(app);
}

// ---- connection form -----------------------------------------------------------------

void draw_ha_server_dialog_header(DeckApp& app, const Palette& p, float inner) {
  HaState& ha = app.ha;
  const float right = ImGui::GetCursorScreenPos().x + inner;
  styled_label(sized_text(ha_form_title(app.lang, ha.editing_id.has_value(), app.config.ha_instances.size()), 18,
                          p.strong));
  if (!ha_form_cancel_shown(ha)) return;
  bool cancel = false;
  right_aligned("ha-form-cancel", right, [&] { cancel = plain_button(tr(app.lang, "отмена", "cancel"), p); });
  // Runs outside the callback, but the caller goes on drawing the form in this frame with the
  // state the cancel leaves. That is why the caller looks at ha.phone only after this header.
  if (cancel) cancel_ha_form(app);
}

void draw_ha_form_name_row(DeckApp& app, const Palette& p) {
  noted_field("##ha_name", tr(app.lang, "имя, например «дом»", "a name, e.g. “home”"), app.ha.form_name, 240);
  inline_label(tr(app.lang, "необязательно", "optional"), 11, p.faint);
}

void draw_ha_form_token_row(DeckApp& app, const Palette& p) {
  HaState& ha = app.ha;
  // The switch is drawn after the field, so a flip masks or uncovers the token from the next frame
  // on.
  noted_field("##ha_token", tr(app.lang, "токен", "token"), ha.form_token, 380,
              ha.token_shown ? 0 : ImGuiInputTextFlags_Password);
  ImGui::SameLine();
  toggle_switch(ha.token_shown, p);
  inline_label(tr(app.lang, "показать", "show"), 13, p.muted);
}

// Has two faces: with a phone link running it shows only the explanation and the link panel,
// otherwise the fields to type into. The typed values live in app.ha, because locals would be lost
// between frames.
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
  // Has to come before the address field, so the field shows the refilled text in this same frame.
  // The default address passed to the field is just a hint and never becomes its value.
  refill_ha_form_address(ha);
  noted_field("##ha_url", kHaDefaultAddress, ha.form_url, inner);
  draw_ha_form_token_row(app, p);
  if (!ha.form_message.empty()) styled_label(sized_text(ha.form_message, 12.5f, p.bad), true);
  const bool connect = primary_button(tr(lang, "подключить", "connect"), p);
  ImGui::SameLine();
  const bool phone = plain_button(tr(lang, "ввести с телефона", "enter from a phone"), p);
  // Both taps are acted on after the form is complete, so one frame never mixes two states. The
  // phone panel, or a message left by the connect, therefore shows up in the next frame at the
  // earliest.
  if (phone) start_phone_link(app, now);
  if (connect) connect_ha_form(app, now);
}

// ---- servers card ----------------------------------------------------------------------

void draw_ha_computer_row(const DeckApp& app, const Palette& p, HaServerRequests& r) {
  // A blank active id stands for the computer; because of the trim, one made of spaces alone
  // counts as blank too.
  const bool current = trim(app.config.ha_active).empty();
  // Borrowed from app.link for this row only and null while there is no computer status. The text
  // below treats null like a status that isn't configured.
  const HaStatus* s = app.link.computer_status ? &app.link.computer_status->ha : nullptr;
  selection_mark(current ? p.good : p.faint, 42);
  ImGui::SameLine(0, 8);
  if (choice_button(p, tr(app.lang, "компьютер", "the computer"), current)) r.choose = "";
  const std::string detail = s && s->configured ? ellipsize(s->url, 46)
                                                : tr(app.lang, "home assistant на компьютере не настроен",
                                                     "no home assistant on the computer");
  inline_label(detail, 10.5f, p.faint);
}

// Requests name the server by its id rather than its row, so they don't depend on the position in
// the list. The row only writes into `r`; draw_servers_card hands it on.
void draw_ha_server_row(const DeckApp& app, const Palette& p, const HaInstance& server, float right,
                        HaServerRequests& r) {
  const bool current = app.config.ha_active == server.id;
  selection_mark(current ? p.good : p.faint, 42);
  ImGui::SameLine(0, 8);
  if (choice_button(p, ha_instance_label(server), current)) r.choose = server.id;
  inline_label(ellipsize(server.url, 40), 10.5f, p.faint);
  right_aligned("server-buttons", right, [&] {
    if (plain_button(tr(app.lang, "изменить", "change"), p)) r.change = server.id;
    ImGui::SameLine();
    if (plain_button(tr(app.lang, "удалить", "delete"), p)) r.remove = server.id;
  });
}

void draw_servers_card(DeckApp& app, const Palette& p, Instant now) {
  // Filled by all rows and applied after the card. Removing a server inside the loop would shift
  // ha_instances under the row that is being drawn.
  HaServerRequests r;
  ha_card(p, [&](float inner) {
    const float right = ImGui::GetCursorScreenPos().x + inner;
    if (panel_header(p, inner, tr(app.lang, "серверы", "servers"),
                     tr(app.lang, "компьютер или свои серверы; выбранный кормит страницу.",
                        "the computer or your own servers; the chosen one feeds the page."),
                     tr(app.lang, "добавить сервер", "add a server"), !app.ha.form_open))
      open_new_ha_server_form(app.ha);
    gap(6);
    draw_ha_computer_row(app, p, r);
    for (std::size_t i = 0; i < app.config.ha_instances.size(); ++i) {
      // Every server row has buttons with the same labels, so the row number keeps their ImGui ids
      // apart.
      ImGui::PushID(static_cast<int>(i));
      draw_ha_server_row(app, p, app.config.ha_instances[i], right, r);
      ImGui::PopID();
    }
    gap(6);
    divider_line(p.line, 0);
    gap(4);
    // Without a saved server the form is shown even if nobody opened it. It comes after the loop,
    // so connecting from it can't disturb the walk over ha_instances.
    if (app.ha.form_open || app.config.ha_instances.empty()) draw_ha_connection_form(app, p, inner, now);
  });
  apply_ha_server_requests(app, r, now);
}

// ---- editors ------------------------------------------------------------------------------

void draw_categories_editor(DeckApp& app, const Palette& p, Instant now) {
  HaState& ha = app.ha;
  const UiLang lang = app.lang;
  // Made afresh each frame, so a rename or an added category lasts only through what
  // apply_ha_category_requests takes over from it at the end.
  std::vector<HaCategory> copy = ha.categories;
  HaCategoryRequests r;
  ha_card(p, [&](float inner) {
    if (panel_header(p, inner, tr(lang, "категории", "categories"),
                     tr(lang, "порядок вкладок и порядок плиток внутри них.", "tab order and tile order inside each one."),
                     tr(lang, "готово", "done"), true))
      ha.categories_open = false;
    gap(6);
    const std::size_t count = copy.size();
    for (std::size_t i = 0; i < count; ++i) {
      ImGui::PushID(static_cast<int>(i));
      // `renamed` is set in each frame that edits the text, `name_left` once when a changed field
      // loses focus. Both are gathered with |= so that later rows don't wipe out what an earlier
      // one reported.
      r.renamed |= noted_field("##category", "", copy[i].name, 220);
      r.name_left |= ImGui::IsItemDeactivatedAfterEdit();
      inline_label(std::to_string(copy[i].entities.size()), 11, p.faint);
      ImGui::SameLine();
      // The last argument turns the arrow off at the ends, which keeps the unsigned i - 1 from
      // wrapping at row 0. With three categories, row 1 may ask for {1, 0} or {1, 2}, while row 2
      // has no right arrow because 2 + 1 < 3 is false.
      if (mini_icon_button(p, kGlyphLeft, tr(lang, "левее", "move left"), i > 0)) r.swap = {i, i - 1};
      ImGui::SameLine();
      if (mini_icon_button(p, kGlyphRight, tr(lang, "правее", "move right"), i + 1 < count)) r.swap = {i, i + 1};
      ImGui::SameLine();
      // Only the index is noted, so `copy` keeps its size and `count` holds for the rest of the
      // loop.
      if (delete_glyph_button(p, "")) r.remove = i;
      ImGui::PopID();
    }
    noted_field("##new-category", tr(lang, "новая категория", "new category"), ha.new_category, 240);
    ImGui::SameLine();
    // The new category goes into the copy after the loop, so it has no row of its own in this
    // frame.
    if (plain_button(tr(lang, "добавить", "add"), p)) r.added = add_ha_category(copy, ha.new_category);
  });
  apply_ha_category_requests(app, std::move(copy), r, now);
}

// The label joins the name and the number of actions: a preset named “evening” with three actions
// reads “evening · 3”. The same text is the name given to note_control, so it changes with a
// rename or when the number of actions does.
bool scenario_run_button(const Palette& p, const HaPreset& preset, UiLang lang) {
  kit::ButtonLook look;
  look.text = sized_text(preset.name + " · " + std::to_string(preset.actions.size()), 14, p.ink);
  look.fill = p.well;
  look.outline = p.line_strong;
  look.rounding = corner_rule_a(p.radius);
  look.min = {0, 42};
  look.tooltip = tr(lang, "запустить сценарий", "run scenario");
  const Response r = kit::framed_button(look);
  note_control(look.text.text, r.rect);
  return was_tapped(r);
}

// Outside edit mode the run button is all there is. In edit mode the name field writes into
// `copy`, and every other tap is left in `r` as a row index that stays valid because the list
// isn't changed during the loop.
void draw_scenario_row(const Palette& p, UiLang lang, std::vector<HaPreset>& copy, std::size_t i, bool edit_mode,
                       HaScenarioRequests& r) {
  const std::size_t count = copy.size();
  if (scenario_run_button(p, copy[i], lang)) r.run = i;
  if (!edit_mode) return;
  ImGui::SameLine();
  r.renamed |= noted_field("##scenario", "", copy[i].name, 180);
  r.name_left |= ImGui::IsItemDeactivatedAfterEdit();
  ImGui::SameLine();
  if (mini_icon_button(p, kGlyphUp, tr(lang, "выше", "move up"), i > 0)) r.swap = {i, i - 1};
  ImGui::SameLine();
  if (mini_icon_button(p, kGlyphDown, tr(lang, "ниже", "move down"), i + 1 < count)) r.swap = {i, i + 1};
  ImGui::SameLine();
  if (mini_icon_button(p, kGlyphRecapture, tr(lang, "переснять с текущего света", "re-capture current lights"), true))
    r.recapture = i;
  ImGui::SameLine();
  if (delete_glyph_button(p, tr(lang, "удалить сценарий", "delete scenario"))) r.remove = i;
}

void draw_scenarios_editor(DeckApp& app, const Palette& p, Instant now) {
  HaState& ha = app.ha;
  const UiLang lang = app.lang;
  // Works like the copy in the categories editor: rows edit it, and apply_ha_scenario_requests
  // gets it together with the requests after the card.
  std::vector<HaPreset> copy = ha.presets;
  HaScenarioRequests r;
  ha_card(p, [&](float inner) {
    if (panel_header(p, inner, tr(lang, "сценарии", "scenarios"),
                     tr(lang, "свет, шторы и сцены Home Assistant одним нажатием.",
                        "lights, covers and Home Assistant scenes in one tap."),
                     tr(lang, "готово", "done"), true))
      ha.scenarios_open = false;
    gap(6);
    noted_field("##new-scenario", tr(lang, "имя нового сценария", "new scenario name"), ha.new_scenario, 260);
    ImGui::SameLine();
    // The name is not looked at here. It stays in ha.new_scenario, where it also outlives the
    // frame while being typed.
    r.capture = plain_button(tr(lang, "сохранить текущий свет", "capture current lights"), p);
    ImGui::SetItemTooltip("%s", tr(lang, "снимок яркости и цвета всех включённых ламп",
                                   "snapshot of brightness and colour of every lamp that is on"));
    if (copy.empty()) {
      styled_label(sized_text(tr(lang, "пока нет сценариев. включите лампы, введите имя и нажмите «сохранить текущий свет».",
                                 "no scenarios yet. turn lamps on, type a name and hit “capture current lights”."),
                              12, p.muted),
                   true);
    }
    for (std::size_t i = 0; i < copy.size(); ++i) {
      gap(4);
      ImGui::PushID(static_cast<int>(i));
      // The edit controls depend on categories_open, so a scenario can be renamed, moved or
      // deleted only while the categories editor is open as well. That editor is drawn first, so
      // closing it takes the controls away in the same frame.
      draw_scenario_row(p, lang, copy, i, ha.categories_open, r);
      ImGui::PopID();
    }
  });
  apply_ha_scenario_requests(app, std::move(copy), r, now);
}

}  // namespace

void draw_qr_square(const std::string& text) {
  // Encoded once per address, not every frame.
  static std::string encoded_for;
  static std::optional<QrGrid> grid;
  // There is one cached grid for the whole program, so two different texts drawn in turn would be
  // encoded again at every call. A failed encoding is kept as well and not retried until the text
  // changes.
  if (text != encoded_for) {
    grid = qr_encode(text);
    encoded_for = text;
  }
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(kQrSide, kQrSide));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // White whatever the theme is, since scanners need dark modules on a light ground with a clear
  // margin around them.
  dl->AddRectFilled(at, at + ImVec2(kQrSide, kQrSide), IM_COL32_WHITE);
  // Without a grid the white square stays empty but keeps its place in the layout. The size test
  // also guards the division below.
  if (!grid || grid->size <= 0) return;
  // The modules share 168 - 2 * 8 = 152 px. A grid of 25 gives cells of 6.08 px, and the last one
  // starts at 8 + 24 * 6.08 = 153.92 and ends at 160, just inside the margin.
  const float cell = (kQrSide - 2 * kQrMargin) / static_cast<float>(grid->size);
  for (int y = 0; y < grid->size; ++y)
    for (int x = 0; x < grid->size; ++x)
      if (grid->at(x, y)) {
        const ImVec2 min = at + ImVec2(kQrMargin + x * cell, kQrMargin + y * cell);
        dl->AddRectFilled(min, min + ImVec2(cell, cell), IM_COL32_BLACK);
      }
}

void draw_ha_page(DeckApp& app, const Palette& p, Instant now) {
  const UiLang lang = app.lang;
  // Worked out once before anything is drawn, so all parts of the page agree on it; a server
  // change made further down shows in the status from the next frame.
  const HaStatusLine status = ha_status_line(app);
  // Copied before the editors run, because the categories editor can change app.ha.categories
  // before the tiles are drawn.
  const std::vector<HaCategory> menu_categories = app.ha.categories;
  page_header(p.strong, p.muted, tr(lang, "home assistant", "home assistant"),
              tr(lang, "комнаты, свет, шторы и климат — плитками, без браузера.",
                 "rooms, lights, covers and climate — as tiles, no browser."));
  draw_status_card(app, p, status, now);
  if (app.ha.servers_open) draw_servers_card(app, p, now);
  if (!status.configured) {
    // Left out while the servers card is open, since that card can hold the same form and two of
    // them would share their field ids.
    if (!app.ha.servers_open) ha_card(p, [&](float inner) { draw_ha_connection_form(app, p, inner, now); });
  } else if (app.ha.entities.empty()) {
    ha_card(p, [&](float) {
      // An empty list means either that a fetch is still running or that it brought nothing, and
      // only the second case gets the hint. The editors are out of reach in both, as they need at
      // least one entity.
      if (app.ha.in_flight)
        spinner(p.accent, 22);
      else
        styled_label(sized_text(tr(lang, "нет сущностей. проверьте токен и адрес.",
                                   "no entities. check the token and the address."),
                                13.5f, p.muted),
                     true);
    });
  } else {
    if (app.ha.categories_open) draw_categories_editor(app, p, now);
    if (app.ha.scenarios_open) draw_scenarios_editor(app, p, now);
    draw_ha_views_and_tiles(app, p, status, menu_categories, now);
  }
}

}  // namespace vtl
