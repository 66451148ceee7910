#define IMGUI_DEFINE_MATH_OPERATORS
#include "pages/page_kit.hpp"
#include "pages/text_widgets.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "theme/style.hpp"
#include "theme/tap.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/toolkit_window.hpp"

namespace vtl {

CardLook plain_card(const Palette& p) {
  CardLook c;
  c.fill = p.card;
  c.border = p.line;
  c.radius = corner_rule_a(p.radius);
  return c;
}

ImRect card_frame(const CardLook& look, const std::function<void(float)>& body) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float width = std::max(ImGui::GetContentRegionAvail().x, look.margin.x + look.margin.z + 1.0f);
  const float inner = width - look.margin.x - look.margin.z;

  ImDrawListSplitter split;
  split.Split(dl, 2);
  split.SetCurrentChannel(dl, 1);
  // The space the body is told is left ends at the inner edge, so that
  // values drawn at the end of a row stay inside the card.
  with_right_edge(start.x + look.margin.x + inner, [&] {
    begin_group_at(start + ImVec2(look.margin.x, look.margin.y));
    ImGui::PushClipRect(start, start + ImVec2(width, FLT_MAX), true);
    body(inner);
    ImGui::PopClipRect();
    ImGui::EndGroup();
  });
  const float bottom = ImGui::GetItemRectMax().y + look.margin.w;
  const ImRect rect(start, ImVec2(start.x + width, bottom));

  split.SetCurrentChannel(dl, 0);
  dl->AddRectFilled(rect.Min, rect.Max, im_colour(look.fill), look.radius);
  if (look.border_width > 0 && look.border.a > 0) {
    const float inset = look.border_width * 0.5f;
    dl->AddRect(rect.Min + ImVec2(inset, inset), rect.Max - ImVec2(inset, inset), im_colour(look.border),
                look.radius, 0, look.border_width);
  }
  split.Merge(dl);

  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(rect.GetSize());
  return rect;
}

namespace {

// The toolkit closes an open list at its own click on a row, which a finger
// that slid along the row also makes: the list closes at the row's tap
// instead, and a slid lift leaves it open.
bool list_row(const char* label, bool selected, ImGuiSelectableFlags flags, ImVec2 size) {
  ImGui::Selectable(label, selected, flags | ImGuiSelectableFlags_DontClosePopups, size);
  note_last_item(label);
  const bool tapped = last_item_tapped();
  if (tapped && (ImGui::GetCurrentWindowRead()->Flags & ImGuiWindowFlags_Popup)) ImGui::CloseCurrentPopup();
  return tapped;
}

}  // namespace

bool option_selectable(const char* label, bool selected, ImGuiSelectableFlags flags, ImVec2 size) {
  if (!selected) return list_row(label, false, flags, size);
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImU32 fill = ImGui::GetColorU32(ImGuiCol_Header);
  const Colour text = colour_from_im(ImGui::GetColorU32(ImGuiCol_Text));
  ImGui::PushStyleColor(ImGuiCol_Text,
                        im_colour(text_on_fill(text, colour_from_im(fill), palette_for_mode(ImGui::GetCurrentContext()))));
  ImGui::PushStyleColor(ImGuiCol_HeaderHovered, style.Colors[ImGuiCol_Header]);
  ImGui::PushStyleColor(ImGuiCol_HeaderActive, style.Colors[ImGuiCol_Header]);
  const bool tapped = list_row(label, true, flags, size);
  ImGui::PopStyleColor(3);
  return tapped;
}

namespace {

// The toolkit's current font and colour as a kit text, so that its glyphs
// come as the kit draws any text.
StyledText toolkit_styled(std::string_view text) {
  StyledText t = sized_text(std::string(text), ImGui::GetFontSize(), colour_from_im(ImGui::GetColorU32(ImGuiCol_Text)));
  if (font_for(FontFamily::Monospace, ImGui::GetFontSize()).font == ImGui::GetFont()) t.family = FontFamily::Monospace;
  return t;
}

}  // namespace

bool text_selectable(int key, std::string_view text, bool selected, bool fit) {
  StyledText t = toolkit_styled(text);
  const ImVec2 ts = styled_text_size(t);
  const ImVec2 at = text_cursor();
  if (selected)
    t.colour = text_on_fill(*t.colour, colour_from_im(ImGui::GetColorU32(ImGuiCol_Header)),
                            palette_for_mode(ImGui::GetCurrentContext()));
  // The row declares the text's width to the layout, so that a list that
  // sizes itself to what it holds (a pop-up, a box's list) is as wide as
  // its longest text; it still answers across the whole line unless `fit`.
  ImGui::PushID(key);
  const ImGuiSelectableFlags span = fit ? 0 : ImGuiSelectableFlags_SpanAvailWidth;
  const bool tapped = option_selectable("##text", selected, span, ImVec2(std::max(ts.x, 1.0f), ts.y));
  ImGui::PopID();
  const ImRect r(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PushClipRect(r.Min, r.Max, true);
  draw_styled_text(dl, t, at);
  dl->PopClipRect();
  return tapped;
}

bool begin_text_combo(const char* id, std::string_view preview, ImGuiComboFlags flags) {
  // The box as the toolkit lays it out, with the text where it puts its own.
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = ImGui::CalcItemWidth();
  const float height = ImGui::GetFrameHeight();
  const StyledText t = toolkit_styled(preview);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (!window_skips_items()) note_item(ImGui::GetID(id), ImRect(at, at + ImVec2(width, height)), id);
  const bool open = ImGui::BeginCombo(id, "", flags);
  const ImVec2 text_min = at + style.FramePadding;
  const ImVec2 text_max(std::max(at.x, at.x + width - height), at.y + height);
  dl->PushClipRect(text_min, text_max, true);
  draw_styled_text(dl, t, text_min);
  dl->PopClipRect();
  return open;
}

bool plain_button(Role role, std::string_view text, const Palette& p) {
  const Response r = themed_button(role, text, p);
  note_control(text, r.rect);
  return r.tapped;
}

bool primary_button(Role role, std::string_view text, const Palette& p) {
  const Response r = filled_button(role, text, p.accent, p.radius);
  note_control(text, r.rect);
  return r.tapped;
}

namespace {

// The role of a button known only by its text: the text, and for a text
// already drawn under the same scope in this frame, its repeat number (a
// caller that lists such buttons gives each its item's scope and a role).
Role text_role(std::string_view text) {
  struct Drawn {
    int frame = -1;
    std::map<ImGuiID, int> times;
  };
  static Drawn drawn;
  if (drawn.frame != ImGui::GetFrameCount()) {
    drawn.frame = ImGui::GetFrameCount();
    drawn.times.clear();
  }
  const int before = drawn.times[Role(text).id()]++;
  return before == 0 ? Role(text) : Role(std::string(text) + "\n" + std::to_string(before));
}

}  // namespace

bool plain_button(std::string_view text, const Palette& p) { return plain_button(text_role(text), text, p); }

bool primary_button(std::string_view text, const Palette& p) { return primary_button(text_role(text), text, p); }

std::string ItemKeys::next(std::string_view key) {
  auto it = seen_.find(key);
  if (it == seen_.end()) it = seen_.emplace(std::string(key), 0).first;
  const int seen = it->second++;
  return seen == 0 ? std::string(key) : std::string(key) + "\n" + std::to_string(seen + 1);
}

namespace {
struct NotedControls {
  int frame = -1;
  std::vector<std::pair<std::string, ImRect>> controls;
};
NotedControls& noted() {
  static NotedControls n;
  return n;
}
}  // namespace

void note_control(std::string_view label, const ImRect& rect) {
  NotedControls& n = noted();
  if (n.frame != ImGui::GetFrameCount()) {
    n.frame = ImGui::GetFrameCount();
    n.controls.clear();
  }
  n.controls.emplace_back(std::string(label), rect);
}

std::optional<ImRect> control_rect(std::string_view label) {
  for (const auto& [l, r] : noted().controls)
    if (l == label) return r;
  return std::nullopt;
}

void vspace(float px) {
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() - 2 * spacing + px);
  ImGui::Dummy(ImVec2(0, 0));
}

void right_aligned(const char* id, float right, const std::function<void()>& body) {
  ImGuiStorage* st = ImGui::GetStateStorage();
  const ImGuiID key = ImGui::GetID(id);
  const float width = st->GetFloat(key, 0.0f);
  ImGui::SameLine();
  ImGui::SetCursorScreenPos(ImVec2(std::max(right - width, ImGui::GetCursorScreenPos().x), ImGui::GetCursorScreenPos().y));
  ImGui::BeginGroup();
  body();
  ImGui::EndGroup();
  st->SetFloat(key, ImGui::GetItemRectSize().x);
}

void width_column(float width, const std::function<void()>& body) {
  with_right_edge(ImGui::GetCursorScreenPos().x + width, [&] {
    ImGui::BeginGroup();
    body();
    ImGui::EndGroup();
  });
}

float label_width(std::string_view text, float size) { return text_width(FontFamily::Proportional, size, text); }

float button_width(std::string_view text, float size) {
  return label_width(text, size) + 2.0f * ImGui::GetStyle().FramePadding.x;
}

void card_caption(const Palette& p, std::string_view text) { styled_label(caption_text(text, p.faint)); }


// A label placed right after the previous item on its line.
void inline_label(std::string_view text, float size, Colour colour) {
  inline_label(sized_text(std::string(text), size, colour));
}

void inline_label(const StyledText& text) {
  ImGui::SameLine(0.0f, 8.0f);
  const float h = ImGui::GetItemRectSize().y;
  const ImVec2 ts = styled_text_size(text);
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + std::max(0.0f, (h - ts.y) * 0.5f));
  styled_label(text);
}

// A switch with its label; `trailing` px follow the label.
bool switch_item(Role role, FlowRow& row, const Palette& p, bool& value, std::string_view label, float trailing,
                 float size) {
  row.next(52.0f + 8.0f + label_width(label, size) + trailing);
  ImGui::BeginGroup();
  const Response r = toggle_switch(role, value, p);
  note_control(label, r.rect);
  const bool flipped = r.changed;
  inline_label(label, size, p.muted);
  ImGui::EndGroup();
  if (trailing > 0) {
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::Dummy(ImVec2(trailing, 1.0f));
  }
  return flipped;
}

bool switch_item(FlowRow& row, const Palette& p, bool& value, std::string_view label, float trailing, float size) {
  return switch_item(text_role(label), row, p, value, label, trailing, size);
}

void in_column(float margin, float width, const std::function<void()>& body) {
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::round(margin * 32.0f) / 32.0f);
  with_right_edge(ImGui::GetCursorScreenPos().x + width, [&] {
    ImGui::BeginGroup();
    body();
    ImGui::EndGroup();
  });
}

void spinner(Colour colour, float size) {
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(size, size));
  const float r = size * 0.5f - 2.0f;
  const ImVec2 c = pos + ImVec2(size * 0.5f, size * 0.5f);
  const float a = static_cast<float>(ImGui::GetTime()) * 6.0f;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PathArcTo(c, r, a, a + 4.2f, 24);
  dl->PathStroke(im_colour(colour), 0, 2.5f);
  request_repaint();
}

const char* language_name(UiLang lang) {
  switch (lang) {
    case UiLang::Russian: return "Русский";
    case UiLang::English: return "English";
    case UiLang::Ukrainian: return "Українська";
    case UiLang::Pack: return "Custom";
  }
  return "Custom";
}

}  // namespace vtl
