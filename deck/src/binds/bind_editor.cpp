/*
 * Draws the bind editor for one frame and carries out what the user chose in it. draw_bind_editor
 * takes the editor out of the app state, lets the header, columns and footer change that local
 * copy and an outcome, and passes both to apply_bind_editor_outcome. That call either puts the
 * editor back for the next frame or ends it by closing, saving or deleting. The config is changed
 * and written only for a save or a delete.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "app/config_save.hpp"
#include "app/deck_app.hpp"
#include "binds/binds_draw.hpp"
#include "binds/binds_page.hpp"
#include "pages/page_kit.hpp"
#include "util/random.hpp"

namespace vtl {

using namespace binds_ui;

void apply_bind_editor_outcome(DeckApp& app, BindEditor editor, bool capturing, BindEditorOutcome outcome,
                               Instant now) {
  BindState& b = app.binds;
  switch (outcome) {
    // The usual frame: the edited copy and the capture flag go back into the state, and without
    // this the editor would vanish after one drawing.
    case BindEditorOutcome::Keep:
      b.bind_editor = std::move(editor);
      b.capture_mode = capturing;
      return;
    case BindEditorOutcome::Close:
      // Closing drops the edits; the stored bind was never touched, as drawing works on the editor
      // alone.
      b.capture_mode = false;
      b.bind_editor.reset();
      return;
    case BindEditorOutcome::Save: {
      // Worked out while editor is still whole, because the failure branch below moves it away.
      std::optional<Trigger> trigger = trigger_to_store(editor);
      b.capture_mode = false;
      // A combo text such as "704" leaves one code and so no trigger. The editor then stays open
      // with its texts, so the user can add a code, but a running capture has ended.
      if (!trigger) {
        b.bind_editor = std::move(editor);
        show_toast(app, tr(app.lang, "для комбо нужно минимум две кнопки", "a combo needs at least two buttons"),
                   ToastKind::Error, now);
        return;
      }
      // An edited bind keeps its id, which makes store_bind replace it in place; a new one gets a
      // fresh id and is appended.
      std::string id = editor.bind_id ? *editor.bind_id : random_hex(8);
      store_bind(app.config.binds, bind_from_editor(editor, std::move(*trigger), app.lang, std::move(id)));
      b.bind_editor.reset();
      // Said only once deck.json holds it; a failed save keeps its own toast.
      if (sync_and_save_config(app, now)) show_toast(app, tr(app.lang, "бинд сохранён", "bind saved"), ToastKind::Info, now);
      return;
    }
    case BindEditorOutcome::Delete:
      // Only a stored bind has an id to remove; an editor on a new bind would just be closed.
      if (editor.bind_id) remove_binds_with_id(app.config.binds, *editor.bind_id);
      b.capture_mode = false;
      b.bind_editor.reset();
      if (sync_and_save_config(app, now)) show_toast(app, tr(app.lang, "бинд удалён", "bind deleted"), ToastKind::Info, now);
      return;
  }
}

namespace {

void draw_bind_editor_header(bool stored, UiLang lang, const Palette& p, BindEditorOutcome& outcome) {
  // Measured before the group is drawn, while the cursor still stands at the left edge;
  // right_aligned needs this right edge later.
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  ImGui::BeginGroup();
  label(stored ? tr(lang, "изменить бинд", "edit bind") : tr(lang, "новый бинд", "new bind"), 26.0f, p.strong);
  label(tr(lang, "кнопка или жест слева, действие справа", "a button or gesture on the left, an action on the right"),
        13.5f, p.muted);
  ImGui::EndGroup();
  const float block_h = ImGui::GetItemRectSize().y;
  const float top = ImGui::GetItemRectMin().y;
  ImGui::SameLine();
  // Centres the buttons, taken as 44 px high, on the title block: a block 60 px high moves them
  // down 8 px, and one lower than 44 px leaves them at its top.
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, top + std::max(0.0f, (block_h - 44.0f) * 0.5f)));
  right_aligned("editor-header", right, [&] {
    if (filled(Role("save"), p, tr(lang, "сохранить", "save"), "editor:save")) outcome = BindEditorOutcome::Save;
    ImGui::SameLine();
    if (themed(Role("back"), p, tr(lang, "назад", "back"), "editor:back")) outcome = BindEditorOutcome::Close;
  });
}

void draw_bind_editor_columns(DeckApp& app, BindEditor& editor, bool& capturing,
                              const std::vector<std::string>& computer_names, const Palette& p, Instant now) {
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  // Two equal columns in whole pixels: 1001 px with a gap of 8 gives 496 each, and the odd pixel
  // stays free at the right.
  const float width = std::floor((ImGui::GetContentRegionAvail().x - gap) * 0.5f);
  CardLook look = plain_card(p);
  column(width, [&] {
    card_frame(look, [&](float inner) { column(inner, [&] { draw_trigger_form(app, editor, capturing, p, now); }); });
  });
  ImGui::SameLine(0.0f, gap);
  column(width, [&] {
    card_frame(look, [&](float inner) { column(inner, [&] { draw_action_editor(app, editor, computer_names, p, now); }); });
  });
}

void draw_bind_editor_footer(UiLang lang, const Palette& p, BindEditorOutcome& outcome, bool stored) {
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  if (filled(Role("save bind"), p, tr(lang, "сохранить бинд", "save bind"))) outcome = BindEditorOutcome::Save;
  ImGui::SameLine();
  if (themed(Role("cancel"), p, tr(lang, "отмена", "cancel"), "editor:cancel")) outcome = BindEditorOutcome::Close;
  // Offered only for a bind that is already in the list, as a new one has nothing to delete.
  if (stored)
    right_aligned("editor-footer", right, [&] {
      if (danger_button(Role("delete bind"), p, tr(lang, "удалить бинд", "delete bind"), "delete bind"))
        outcome = BindEditorOutcome::Delete;
    });
}

}  // namespace

void draw_bind_editor(DeckApp& app, const Palette& p, Instant now) {
  if (!app.binds.bind_editor) return;
  // The editor is moved out so that the forms can take app and editor side by side. Until the
  // outcome is applied app.binds.bind_editor is empty, so code called while drawing must use the
  // local copy, and an early return in between would lose the edits.
  BindEditor editor = std::move(*app.binds.bind_editor);
  // A moved-from optional still counts as holding a value, so it has to be emptied explicitly.
  app.binds.bind_editor.reset();
  // The forms work on this copy of the flag; Keep writes it back, and the other outcomes end the
  // capture.
  bool capturing = app.binds.capture_mode;
  BindEditorOutcome outcome = BindEditorOutcome::Keep;
  std::vector<std::string> computer_names;
  computer_names.reserve(app.config.hosts.size());
  for (const HostConfig& h : app.config.hosts) computer_names.push_back(h.name);

  const bool stored = editor.bind_id.has_value();
  draw_bind_editor_header(stored, app.lang, p, outcome);
  space(8);
  draw_bind_editor_columns(app, editor, capturing, computer_names, p, now);
  space(10);
  draw_bind_editor_footer(app.lang, p, outcome, stored);
  // Applied after everything is drawn, so no widget of this frame works on an editor that was
  // already saved or closed.
  apply_bind_editor_outcome(app, std::move(editor), capturing, outcome, now);
}

}  // namespace vtl
