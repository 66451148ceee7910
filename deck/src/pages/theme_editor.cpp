/*
 * Draws a wrapping grid of colour swatches and turns picks into edits of the theme's css text. The
 * sheet is the store: in each frame a swatch's colour is read from it into a local copy, the cell
 * may change that copy, and a change is written back for the next frame to read. Dark variables
 * have bare names and light ones a prefix, and one key builder serves both reading and writing.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "pages/theme_editor.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "config/deck_config.hpp"
#include "theme/css.hpp"
#include "theme/palette.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets.hpp"
#include "theme/widgets_internal.hpp"

namespace vtl {
namespace {

// The order here is the order on screen. A name serves both as the css variable and as the widget
// scope of its cell, so names must differ; labels are passed on by data(), so they must end in a
// zero byte, as literals do.
constexpr PaletteVar kPaletteVars[] = {
    {"bg", {"фон", "background"}},
    {"bg2", {"фон 2", "background 2"}},
    {"card", {"карточки", "cards"}},
    {"well", {"колодцы", "wells"}},
    {"ink", {"текст", "text"}},
    {"strong", {"яркий текст", "strong text"}},
    {"muted", {"вторичный", "secondary"}},
    {"faint", {"тихий", "faint"}},
    {"line", {"линии", "lines"}},
    {"line-strong", {"контуры", "outlines"}},
    {"accent", {"акцент", "accent"}},
    {"accent-soft", {"акцент мягкий", "accent soft"}},
    {"good", {"успех", "success"}},
    {"warn", {"внимание", "warning"}},
    {"bad", {"ошибка", "error"}},
};

constexpr float kCellWidth = 104.0f;
constexpr float kCellHeight = 64.0f;
constexpr float kSwatchHeight = 40.0f;

// One swatch; true when the picker changed `colour`.
bool colour_cell(const Palette& p, Colour& colour, const char* label) {
  const ImRect cell = kit::reserve(ImVec2(kCellWidth, kCellHeight));
  // The swatch is 96 wide in a cell of 104, which leaves 8 px free at its right.
  const float swatch_w = std::min(kCellWidth, 96.0f);
  const ImRect swatch(cell.Min, cell.Min + ImVec2(swatch_w, kSwatchHeight));
  Response r = kit::interact(swatch, Role("swatch").id(), kit::Sense::Click);

  const char* popup = "picker";
  // The swatch acts on its tap: the picker opens at a tap, and a tap while
  // it is open closes it; a slide that begins on the swatch leaves it as it was.
  const bool open = ImGui::IsPopupOpen(popup);
  // `open` was read before OpenPopup below, so the tap that opens the picker cannot also count as
  // the one that closes it.
  if (open) kit::take_beneath_popup(r);
  const bool close = open && r.tapped;
  if (!open && r.tapped) ImGui::OpenPopup(popup);

  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float radius = std::round(std::max(p.radius, 0.0f));
  kit::fill_rect(dl, swatch, colour, radius);
  kit::outline_inside(dl, swatch, p.line_strong, 1.0f, radius);
  kit::fill_rect(dl, ImRect(swatch.Min, ImVec2(swatch.Max.x, swatch.Min.y + 2.0f)), p.accent, radius);
  if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  draw_styled_text_at(dl, sized_text(label, 10.5f, p.muted), ImVec2(cell.Min.x, swatch.Max.y + 4.0f), ImVec2(0, 0));
  // The tooltip answers to the whole cell, label included, and stays while the mouse button is
  // held on the swatch.
  if (ImGui::IsMouseHoveringRect(cell.Min, cell.Max) && ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem))
    ImGui::SetTooltip("%s", colour_hex(colour).c_str());

  bool picked = false;
  // Position and size limits apply to the next window begun, so they have to be set before
  // BeginPopup.
  ImGui::SetNextWindowPos(ImVec2(swatch.Min.x, swatch.Max.y + 2.0f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(240.0f, 0.0f), ImVec2(FLT_MAX, FLT_MAX));
  // The toolkit's popup: auto-sized, without a title bar or saved settings.
  if (ImGui::BeginPopup(popup)) {
    // CloseCurrentPopup acts on the popup being built, so the closing tap is carried out between
    // BeginPopup and EndPopup.
    if (close) ImGui::CloseCurrentPopup();
    float rgb3[3] = {colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f};
    ImGui::SetNextItemWidth(220.0f);
    if (colour_picker3("##pick", rgb3,
                       ImGuiColorEditFlags_NoAlpha | ImGuiColorEditFlags_PickerHueBar |
                           ImGuiColorEditFlags_NoSidePreview | ImGuiColorEditFlags_NoInputs)) {
      // Rounds to the nearest byte, so an untouched channel survives the trip: 200 becomes 0.7843
      // and then 200 again. Plain truncation could lose a step.
      auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
      colour = rgb(byte(rgb3[0]), byte(rgb3[1]), byte(rgb3[2]));
      picked = true;
    }
    ImGui::EndPopup();
  }
  return picked;
}

}  // namespace

std::span<const PaletteVar> palette_vars() { return kPaletteVars; }

std::string colour_css_key(std::string_view prefix, std::string_view var) {
  if (prefix.empty()) return std::string(var);
  return std::string(prefix) + "-" + std::string(var);
}

Colour editor_colour(std::string_view css, std::string_view prefix, std::string_view var, Colour ink) {
  auto value = read_css_var(css, colour_css_key(prefix, var));
  // The fallback is for a missing variable; a dark value that is present but unreadable goes to
  // `ink` even if the light one is fine.
  if (!value && prefix.empty()) value = read_css_var(css, colour_css_key("light", var));
  if (!value) return ink;
  return parse_css_colour(*value).value_or(ink);
}

void set_editor_colour(std::string& css, std::string_view prefix, std::string_view var, Colour colour) {
  set_css_var(css, colour_css_key(prefix, var), colour_hex(colour));
}

bool show_colour_editor(const Palette& p, ThemeCfg& theme, std::string_view prefix, UiLang lang) {
  bool changed = false;
  ItemScope mode(prefix.empty() ? "dark" : "light");
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8.0f, 4.0f));
  // The right edge is taken before the loop, since the cursor moves with each cell.
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  bool first = true;
  for (const PaletteVar& v : kPaletteVars) {
    if (!first) {
      ImGui::SameLine();
      // NewLine cancels the SameLine before it. With 600 px free, five cells end at 552 and a
      // sixth would end at 664, so it wraps.
      if (ImGui::GetCursorScreenPos().x + kCellWidth > right) ImGui::NewLine();
    }
    first = false;
    ItemScope scope(v.name);
    Colour colour = editor_colour(theme.css, prefix, v.name, p.ink);
    if (colour_cell(p, colour, tr(lang, v.label.ru.data(), v.label.en.data()))) {
      set_editor_colour(theme.css, prefix, v.name, colour);
      changed = true;
    }
  }
  ImGui::PopStyleVar();
  return changed;
}

}  // namespace vtl
