// The scenarios editor: the capture of the lights that are on under a new
// name, and a run button per scenario with, in edit mode, its name field,
// moves, re-capture and delete.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "ha/page/scenarios.hpp"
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

constexpr const char* kGlyphUp = "\xee\x97\x98";         // U+E5D8
constexpr const char* kGlyphDown = "\xee\x97\x9b";       // U+E5DB
constexpr const char* kGlyphRecapture = "\xee\x99\xa8";  // U+E668

// The label joins the name and the number of actions, so a preset "evening" with three actions
// reads "evening · 3".
bool scenario_run_button(const Palette& p, const HaPreset& preset, UiLang lang) {
  kit::ButtonLook look;
  look.text = sized_text(preset.name + " · " + std::to_string(preset.actions.size()), 14, p.ink);
  look.fill = p.well;
  look.outline = p.line_strong;
  look.rounding = corner_rule_a(p.radius);
  look.min = {0, 42};
  look.tooltip = tr(lang, "запустить сценарий", "run scenario");
  const Response r = kit::framed_button(Role("run"), look);
  // Noted under the whole label, so the noted name changes with a rename or a different action
  // count.
  note_control(look.text.text, r.rect);
  return r.tapped;
}

// Only the name is edited in place. The buttons merely record the row's index in the requests, so
// the list keeps its size and order while the rows are being drawn.
void draw_scenario_row(const Palette& p, UiLang lang, std::vector<HaPreset>& copy, std::size_t i, bool edit_mode,
                       HaScenarioRequests& r) {
  const std::size_t count = copy.size();
  if (scenario_run_button(p, copy[i], lang)) r.run = i;
  // Outside edit mode a row is just its run button.
  if (!edit_mode) return;
  ImGui::SameLine();
  r.renamed |= noted_field("##scenario", "", copy[i].name, 180);
  // Asks about the last item, so it has to stay directly behind the name field.
  r.name_left |= ImGui::IsItemDeactivatedAfterEdit();
  ImGui::SameLine();
  // The first row passes false here and the last row passes false for moving down. With three
  // rows, row 2 can only ask for {2, 1}, and row 0 only for {0, 1}.
  if (mini_icon_button(Role("move up"), p, kGlyphUp, tr(lang, "выше", "move up"), i > 0)) r.swap = {i, i - 1};
  ImGui::SameLine();
  if (mini_icon_button(Role("move down"), p, kGlyphDown, tr(lang, "ниже", "move down"), i + 1 < count))
    r.swap = {i, i + 1};
  ImGui::SameLine();
  if (mini_icon_button(Role("recapture"), p, kGlyphRecapture,
                       tr(lang, "переснять с текущего света", "re-capture current lights"), true))
    r.recapture = i;
  ImGui::SameLine();
  if (delete_glyph_button(Role("delete"), p, tr(lang, "удалить сценарий", "delete scenario"))) r.remove = i;
}

}  // namespace

// Draws the panel on a copy of the presets, gathers the frame's requests and applies them once the
// card is finished.
void draw_ha_scenarios_editor(DeckApp& app, const Palette& p, Instant now) {
  HaState& ha = app.ha;
  const UiLang lang = app.lang;
  // Made anew each frame from the live list, so a change that is not committed at the end of the
  // frame is gone in the next one.
  std::vector<HaPreset> copy = ha.presets;
  HaScenarioRequests r;
  // The two panels can be open together; each keeps its controls apart.
  const ItemScope panel("scenarios");
  page_card(p, [&](float inner) {
    if (panel_header(p, inner, tr(lang, "сценарии", "scenarios"),
                     tr(lang, "свет, шторы и сцены Home Assistant одним нажатием.",
                        "lights, covers and Home Assistant scenes in one tap."),
                     Role("done"), tr(lang, "готово", "done"), true))
      ha.scenarios_open = false;
    gap(6);
    // The typed text lives in the app state, not in the copy, so it lasts between frames until a
    // successful capture empties it.
    noted_field("##new-scenario", tr(lang, "имя нового сценария", "new scenario name"), ha.new_scenario, 260);
    ImGui::SameLine();
    r.capture = plain_button(Role("capture"), tr(lang, "сохранить текущий свет", "capture current lights"), p);
    // Attaches to the item drawn just before, so it must stay right after the capture button.
    ImGui::SetItemTooltip("%s", tr(lang, "снимок яркости и цвета всех включённых ламп",
                                   "snapshot of brightness and colour of every lamp that is on"));
    // Looks at the copy taken at the start, so after a first capture the hint disappears in the
    // next frame.
    if (copy.empty()) {
      styled_label(sized_text(tr(lang, "пока нет сценариев. включите лампы, введите имя и нажмите «сохранить текущий свет».",
                                 "no scenarios yet. turn lamps on, type a name and hit “capture current lights”."),
                              12, p.muted),
                   true);
    }
    ItemKeys keys;
    for (std::size_t i = 0; i < copy.size(); ++i) {
      gap(4);
      // Each row has the same control ids, such as "##scenario". The scope built on the preset's
      // id keeps them apart and lets a field keep its typing when its row moves.
      const ItemScope scope(keys.next(copy[i].id));
      // Edit mode follows the categories panel: the name field, moves, re-capture and delete
      // appear only while that panel is open too.
      draw_scenario_row(p, lang, copy, i, ha.categories_open, r);
    }
  });
  // Called after the loop, since swaps and deletions would otherwise shift the rows still to be
  // drawn.
  apply_ha_scenario_requests(app, std::move(copy), r, now);
}

}  // namespace vtl
