/*
 * Draws the list of binds with Dear ImGui and applies what the user taps. While the rows are drawn
 * they change nothing: a tap is noted in a BindRowRequests, and draw_binds_page passes that to
 * apply_bind_row_requests after the loop. The toolbar works at once instead, so a default set
 * added there is listed in the same frame. Opening an editor means putting a BindEditor into
 * app.binds, while changes to the config are written through sync_and_save_config.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "binds/binds_page.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <misc/cpp/imgui_stdlib.h>

#include <string>

#include "app/config_save.hpp"
#include "app/deck_app.hpp"
#include "binds/bind_capture.hpp"
#include "binds/binds_draw.hpp"
#include "binds/labels.hpp"
#include "pages/page_kit.hpp"
#include "theme/toolkit_items.hpp"
#include "util/random.hpp"

namespace vtl {

using namespace binds_ui;

// The request is cleared before the lookup, so an id that matches no bind is tried once and leaves
// an open editor as it was.
void take_pending_bind(DeckApp& app) {
  BindState& b = app.binds;
  if (!b.bind_to_open) return;
  const std::string id = std::move(*b.bind_to_open);
  b.bind_to_open.reset();
  std::optional<BindEditor> editor = editor_for_requested_bind(app.config.binds, id, b.bind_to_open_shell);
  if (!editor) return;
  b.bind_editor = std::move(editor);
  // A capture still running would go on over the loaded bind and end in the timeout toast of
  // expire_bind_capture.
  b.capture_mode = false;
  b.capture_started_at.reset();
  forget_touch_gesture(app.hook);
}

void start_new_bind(DeckApp& app, Instant now) {
  app.binds.bind_editor = new_bind_editor();
  start_bind_capture(app, now);
}

void open_bind_editor(DeckApp& app, const Bind& bind) { app.binds.bind_editor = editor_for_bind(bind); }

// Positions refer to the list as it was drawn, so the delete has to come last. With delete 1 and
// edit 2 in one frame, erasing first would make the edit open the bind that had been at 3.
void apply_bind_row_requests(DeckApp& app, const BindRowRequests& r, Instant now) {
  std::vector<Bind>& binds = app.config.binds;
  if (r.toggle) {
    if (r.toggle->first < binds.size()) binds[r.toggle->first].enabled = r.toggle->second;
    sync_and_save_config(app, now);
  }
  if (r.edit && *r.edit < binds.size()) open_bind_editor(app, binds[*r.edit]);
  if (r.remove && *r.remove < binds.size()) {
    // Copied before the erase, which destroys this element or moves the next one over it, because
    // the toast still needs the name.
    const std::string name = binds[*r.remove].name;
    binds.erase(binds.begin() + static_cast<std::ptrdiff_t>(*r.remove));
    // Said only once deck.json holds it; a failed save keeps its own toast.
    if (sync_and_save_config(app, now))
      show_toast_text(app, std::string(tr(app.lang, "бинт удалён", "bind deleted")) + ": " + name, ToastKind::Info, now);
  }
}

void add_default_binds(DeckApp& app, Instant now) {
  const std::size_t added = merge_default_binds(app.config.binds, app.lang, [] { return random_hex(8); });
  // The save runs even when the merge added nothing. If it fails, neither toast below is shown, so
  // no count is announced for a set that was not stored.
  if (!sync_and_save_config(app, now)) return;
  if (added > 0)
    show_toast_text(app, std::string(tr(app.lang, "добавлено биндов", "binds added")) + ": " + std::to_string(added),
                    ToastKind::Info, now);
  else
    show_toast(app, tr(app.lang, "набор уже добавлен", "the set is already there"), ToastKind::Info, now);
}

namespace {

void draw_heading(const DeckApp& app, const Palette& p) {
  label(tr(app.lang, "бинды", "binds"), 26.0f, p.strong);
  const std::string sub = tr(app.lang, "кнопки и жесты, которые что-то делают. работают поверх любой игры.",
                             "buttons and gestures that do something. they work over any game.");
  if (!sub.empty()) label(sub, 13.5f, p.muted, true);
  space(2);
}

void draw_binds_toolbar(DeckApp& app, const Palette& p, Instant now) {
  // Measured before the first button, while the cursor is still at the left edge and the whole
  // width is available.
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  ImGui::BeginGroup();
  if (filled(Role("new bind"), p, tr(app.lang, "+ новый бинд", "+ new bind"))) start_new_bind(app, now);
  ImGui::SameLine();
  if (themed(Role("default set"), p, tr(app.lang, "набор по умолчанию", "default set"))) add_default_binds(app, now);
  // The switch works on a copy. Comparing it with the config after the group tells whether it was
  // flipped, so the config is not saved on every frame.
  bool swipes = app.config.global_gestures;
  // The last item here is the default set button; its top is the line the switch and its label are
  // placed from.
  const float top = ImGui::GetItemRectMin().y;
  right_aligned("binds-swipes", right, [&] {
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, top));
    row_label(tr(app.lang, "свайпы страниц", "page swipes"), 13.5f, p.muted, 44.0f);
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, top + 8.0f));
    const Response r = toggle_switch(Role("page swipes"), swipes, p);
    note_control("switch:page-swipes", r.rect);
  });
  ImGui::EndGroup();
  if (swipes != app.config.global_gestures) {
    app.config.global_gestures = swipes;
    sync_and_save_config(app, now);
  }
  space(6);
}

// The search box writes straight into app.binds, and the rows are chosen later in the same frame,
// so typing filters at once. The count beside it is of the whole list, whatever the search hides.
void draw_binds_header(DeckApp& app, const Palette& p) {
  ImGui::SetNextItemWidth(280);
  input_text_with_hint("##binds-search", tr(app.lang, "поиск", "search"), &app.binds.binds_search);
  ImGui::SameLine();
  row_label(std::to_string(app.config.binds.size()) + " " + tr(app.lang, "биндов", "binds"), 12.0f, p.faint,
            ImGui::GetFrameHeight());
  ImGui::NewLine();
  space(4);
}

void draw_binds_empty_state(UiLang lang, Colour strong, Colour muted) {
  label(tr(lang, "пока нет ни одного бинда", "there are no binds yet"), 17.0f, strong, true);
  label(tr(lang, "нажмите «новый бинд», затем нажмите кнопку на деке — она запишется сама.",
           "press “new bind”, then press a button on the deck — it is recorded automatically."),
        14.0f, muted, true);
}

// The right-hand group can be measured only after it is drawn, so its width comes from the
// previous frame through ImGui's storage. The position is the bind's place in the full list, not
// among the shown rows, and goes into the requests as it is.
void draw_bind_row(const Bind& bind, UiLang lang, const Palette& p, std::size_t position, BindRowRequests& requests) {
  const std::string pos = std::to_string(position);
  const float full = ImGui::GetContentRegionAvail().x;
  const float x0 = ImGui::GetCursorScreenPos().x;
  ImGuiStorage* st = ImGui::GetStateStorage();
  const ImGuiID group_key = ImGui::GetID("row-right");
  const float right_w = st->GetFloat(group_key, 0.0f);
  // With 800 available and a group 300 wide the left column gets 488. On a row's first frame the
  // stored width is 0 and the column takes 788; the next frame has the real width.
  const float left_w = std::max(80.0f, full - right_w - 12.0f);

  column(left_w, [&] {
    label(bind_title(bind, lang), 16.5f, bind.enabled ? p.strong : p.muted, true);
    StyledText trig = sized_text(trigger_label(bind.trigger, lang), 12.0f, p.accent);
    trig.family = FontFamily::Monospace;
    styled_label(trig);
  });
  const float left_h = ImGui::GetItemRectSize().y;
  const float top = ImGui::GetItemRectMin().y;

  // The right-hand group, centred on the row.
  ImGui::SameLine();
  // When the row is narrow the cursor after the left column wins. At 300 available and a group of
  // 260 the column is held at 80, and x0 + 40 would put the group on top of it.
  ImGui::SetCursorScreenPos(ImVec2(std::max(x0 + full - right_w, ImGui::GetCursorScreenPos().x),
                                   top + std::max(0.0f, (left_h - 44.0f) * 0.5f)));
  ImGui::BeginGroup();
  const std::string action = action_label(bind.action, lang);
  const float text_h = styled_text_size(sized_text(action, 13.5f, p.muted)).y;
  // Each item sets its height from this y, so the offset that centres one is not passed on to the
  // next.
  const float y = ImGui::GetCursorPosY();
  ImGui::SetCursorPosY(y + (44.0f - text_h) * 0.5f);
  label(action, 13.5f, p.muted);
  ImGui::SameLine();
  ImGui::SetCursorPosY(y + 8.0f);
  bool enabled = bind.enabled;
  const Response sw = toggle_switch(Role("enabled"), enabled, p);
  note_control("switch:" + pos, sw.rect);
  if (sw.changed) requests.toggle = std::make_pair(position, enabled);
  ImGui::SameLine();
  ImGui::SetCursorPosY(y);
  if (danger_button(Role("delete"), p, tr(lang, "удалить", "delete"), "delete:" + pos)) requests.remove = position;
  ImGui::SameLine();
  ImGui::SetCursorPosY(y);
  if (themed(Role("edit"), p, tr(lang, "изменить", "edit"), "edit:" + pos)) requests.edit = position;
  ImGui::EndGroup();
  // EndGroup makes the whole group the last item, so this is its full width, ready for the next
  // frame.
  st->SetFloat(group_key, ImGui::GetItemRectSize().x);
}

}  // namespace

void draw_binds_page(DeckApp& app, const Palette& p, Instant now) {
  take_pending_bind(app);
  draw_heading(app, p);
  draw_binds_toolbar(app, p, now);
  draw_binds_header(app, p);

  if (app.config.binds.empty()) {
    CardLook look = plain_card(p);
    look.radius = 0;
    look.margin = ImVec4(22, 22, 22, 22);
    card_frame(look, [&](float) { draw_binds_empty_state(app.lang, p.strong, p.muted); });
    return;
  }

  // Keys, positions and rows all index this one copy, so they agree with each other throughout the
  // loop.
  const std::vector<Bind> binds = app.config.binds;
  const std::vector<std::string> keys = bind_row_keys(binds);
  BindRowRequests requests;
  ImGuiStorage* st = ImGui::GetStateStorage();
  for (std::size_t i : shown_bind_positions(binds, app.binds.binds_search, app.lang)) {
    // A row is its bind's, wherever the list puts it.
    const ItemScope row(keys[i]);
    // A row out of view keeps the height it had when last drawn.
    const ImGuiID height_key = ImGui::GetID("row-height");
    // Zero means the row has not been measured yet, so it is drawn once even when out of view.
    const float height = st->GetFloat(height_key, 0.0f);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    if (height > 0.0f && !ImGui::IsRectVisible(at, at + ImVec2(width, height))) {
      // The placeholder takes the same space as the card, which keeps the scroll length and the
      // rows below where they were.
      ImGui::Dummy(ImVec2(width, height));
    } else {
      CardLook look = plain_card(p);
      look.radius = 0;
      look.margin = ImVec4(18, 14, 18, 14);
      if (!binds[i].enabled) look.border = at_strength(p.line, 0.4f);
      const ImRect card = card_frame(look, [&](float) { draw_bind_row(binds[i], app.lang, p, i, requests); });
      st->SetFloat(height_key, card.GetHeight());
    }
    space(6);
  }
  apply_bind_row_requests(app, requests, now);
}

}  // namespace vtl
