#define IMGUI_DEFINE_MATH_OPERATORS
#include <algorithm>

#include "theme/style.hpp"
#include "theme/pointer_release.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets_internal.hpp"

namespace vtl {

namespace {
ItemSink* item_sink = nullptr;

// Where a control that follows a drag notes, in its window's storage, that
// the pointer holds it.
ImGuiID drag_key(ImGuiID id) { return ImHashStr("drag", 0, id); }
}  // namespace

void set_item_sink(ItemSink* sink) { item_sink = sink; }

void note_item(ImGuiID id, const ImRect& bb, std::string_view label) {
  if (item_sink && id != 0) item_sink->item(id, bb, label);
}

void note_last_item(std::string_view label) {
  if (!item_sink || ImGui::GetCurrentWindowRead()->SkipItems) return;
  note_item(ImGui::GetItemID(), ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()), label);
}

bool released_over(const ImRect& rect) {
  if (!ImGui::IsMouseReleased(ImGuiMouseButton_Left) || !rect.Contains(ImGui::GetIO().MousePos)) return false;
  // Only another panel under the pointer keeps it; the same panel's scroll
  // areas and rows count as this one.
  const ImGuiWindow* over = GImGui->HoveredWindow;
  return !over || over->RootWindow == ImGui::GetCurrentWindow()->RootWindow;
}

std::optional<ImGuiID> dragged_control() {
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  if (!ctx || ctx->ActiveId == 0 || !ctx->IO.MouseDown[0] || !ctx->ActiveIdWindow) return std::nullopt;
  ImGuiWindow* w = ctx->ActiveIdWindow;
  const ImGuiID id = ctx->ActiveId;
  // A press on empty space holds the window's move handle: nothing is dragged.
  if (id == w->MoveId || id == w->RootWindow->MoveId) return std::nullopt;
  // A scroll bar drags its own scroll area.
  if (id == ImGui::GetWindowScrollbarID(w, ImGuiAxis_Y) || id == ImGui::GetWindowScrollbarID(w, ImGuiAxis_X))
    return w->ID;
  if (w->StateStorage.GetBool(drag_key(id), false)) return id;
  return std::nullopt;
}

ImGuiID key_id(std::string_view key) {
  return ImHashData(key.data(), key.size(), ImGui::GetCurrentWindow()->IDStack.back());
}

void push_key_id(std::string_view key) { ImGui::PushOverrideID(key_id(key)); }

}  // namespace vtl

namespace vtl::kit {

ImRect reserve(ImVec2 size) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  ImRect bb(w->DC.CursorPos, w->DC.CursorPos + size);
  ImGui::ItemSize(size);
  return bb;
}

Response interact(const ImRect& bb, ImGuiID id, Sense sense) {
  Response r;
  r.rect = bb;
  r.id = id;
  if (sense != Sense::Hover) note_item(id, bb);
  if (!ImGui::ItemAdd(bb, sense == Sense::Hover ? 0 : id)) return r;
  if (sense == Sense::Hover) {
    r.hovered = ImGui::IsItemHovered();
    return r;
  }
  ImGuiContext& g = *GImGui;
  bool hovered = false, held = false;
  bool clicked = ImGui::ButtonBehavior(bb, id, &hovered, &held, ImGuiButtonFlags_PressedOnClickRelease);
  bool keyboard = g.NavActivatePressedId == id;
  const ImGuiIO& io = ImGui::GetIO();
  bool moved = io.MouseDragMaxDistanceSqr[0] > io.MouseDragThreshold * io.MouseDragThreshold;
  r.hovered = hovered;
  r.pressed = held;
  r.tapped = clicked && (keyboard || !moved);
  if (sense == Sense::ClickDrag) {
    // A press of the pointer is a drag from its first frame on; a release
    // without movement is also a tap.
    ImGuiStorage* st = ImGui::GetStateStorage();
    const ImGuiID key = drag_key(id);
    bool was = st->GetBool(key, false);
    r.dragged = held && g.ActiveId == id && g.ActiveIdSource == ImGuiInputSource_Mouse;
    r.drag_started = r.dragged && !was;
    r.drag_stopped = was && !r.dragged;
    if (was != r.dragged) st->SetBool(key, r.dragged);
  }
  return r;
}

void let_go(ImGuiID id) {
  ImGui::GetStateStorage()->SetBool(drag_key(id), false);
  if (GImGui->ActiveId == id) ImGui::ClearActiveID();
}

ImGuiID next_auto_id(const char* salt) {
  ImGuiStorage* st = ImGui::GetStateStorage();
  static const ImGuiID frame_key = ImHashStr("vtl-auto-frame");
  static const ImGuiID count_key = ImHashStr("vtl-auto-count");
  int frame = ImGui::GetFrameCount();
  if (st->GetInt(frame_key, -1) != frame) {
    st->SetInt(frame_key, frame);
    st->SetInt(count_key, 0);
  }
  int n = st->GetInt(count_key, 0);
  st->SetInt(count_key, n + 1);
  ImGui::PushID(n);
  ImGuiID id = ImGui::GetID(salt);
  ImGui::PopID();
  return id;
}

Response allocate(ImVec2 size, Sense sense, const char* salt) {
  ImRect bb = reserve(size);
  return interact(bb, next_auto_id(salt), sense);
}

void fill_rect(ImDrawList* dl, const ImRect& r, Colour c, float rounding) {
  if (c.a == 0) return;
  dl->AddRectFilled(r.Min, r.Max, im_colour(c), rounding);
}

void outline_inside(ImDrawList* dl, const ImRect& r, Colour c, float width, float rounding) {
  if (c.a == 0 || width <= 0) return;
  // The toolkit strokes half a pixel inside the given rectangle.
  float inset = width * 0.5f - 0.5f;
  dl->AddRect(r.Min + ImVec2(inset, inset), r.Max - ImVec2(inset, inset), im_colour(c), rounding, 0, width);
}

const StyleExtras& style_extras() {
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  return applied_style(ctx, applied_dark(ctx)).extras;
}

float body_text_size() { return style_extras().text.body; }

Response framed_button(const ButtonLook& look) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const StyleExtras& extras = style_extras();
  ImVec2 ts = styled_text_size(look.text);
  ImRect bb;
  ImGuiID id = next_auto_id("button");
  if (look.place) {
    bb = *look.place;
  } else {
    ImVec2 pad = extras.button_padding;
    ImVec2 size(std::max(ts.x + 2 * pad.x, look.min.x),
                std::max({ts.y + 2 * pad.y, extras.min_control_height, look.min.y}));
    bb = reserve(size);
  }
  if (!look.enabled) ImGui::BeginDisabled();
  Response r = interact(bb, id, Sense::Click);
  if (!look.enabled) {
    ImGui::EndDisabled();
    r.tapped = false;
  }
  float dim = look.enabled ? 1.0f : style.DisabledAlpha;
  auto shade = [dim](Colour c) { return dim < 1.0f ? at_strength(c, dim) : c; };
  ImDrawList* dl = ImGui::GetWindowDrawList();
  fill_rect(dl, bb, shade(look.fill), look.rounding);
  outline_inside(dl, bb, shade(look.outline), 1.0f, look.rounding);
  StyledText t = look.text;
  if (t.colour) t.colour = shade(*t.colour);
  draw_styled_text_at(dl, t, bb.GetCenter(), ImVec2(0.5f, 0.5f));
  if (!look.tooltip.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip | ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%.*s", static_cast<int>(look.tooltip.size()), look.tooltip.data());
  return r;
}

}  // namespace vtl::kit
