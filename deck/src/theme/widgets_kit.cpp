#define IMGUI_DEFINE_MATH_OPERATORS
#include <algorithm>

#include "theme/context_memory.hpp"
#include "theme/hand.hpp"
#include "theme/pointer_release.hpp"
#include "theme/style.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets_internal.hpp"

namespace vtl {

namespace {
ItemSink* item_sink = nullptr;

// The record lives with the toolkit context it describes. Once a frame, after
// every control had its say, the toolkit's own items are read into it.
struct HandMemory {
  Hand hand;
  Hand at_start;  // as the current frame began
  bool hooked = false;
};

void settle_hand(ImGuiContext* ctx, ImGuiContextHook*);

HandMemory& hand_memory(ImGuiContext* ctx) {
  HandMemory& m = context_memory<HandMemory>(ctx, "vtl-hand");
  if (!m.hooked) {
    m.hooked = true;
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_EndFramePre;
    hook.Owner = ImHashStr("vtl-hand-settle");
    hook.Callback = settle_hand;
    ImGui::AddContextHook(ctx, &hook);
  }
  return m;
}

Hand& hand() { return hand_memory(GImGui).hand; }

void write_hand(const Hand& h) { hand_memory(GImGui).hand = h; }

// What the toolkit holds, for a press no kit control claimed in this frame.
void settle(ImGuiContext& g, Hand& h) {
  if (!g.IO.MouseDown[ImGuiMouseButton_Left]) {
    h = Hand{};
    return;
  }
  // Given to the page: it stays the page's until the release.
  if (h.owner == HandOwner::Page) return;
  // A kit control holds it while the toolkit keeps it active, also in a
  // frame that did not draw it.
  if ((h.owner == HandOwner::Button || h.owner == HandOwner::Control) && g.ActiveId == h.control) return;
  ImGuiWindow* w = g.ActiveIdWindow;
  const ImGuiID id = g.ActiveId;
  Hand seen;
  seen.grabbed_at = g.IO.MouseClickedPos[ImGuiMouseButton_Left];
  if (id == 0 || !w || id == w->MoveId || id == w->RootWindow->MoveId) {
    seen.owner = HandOwner::None;
  } else if (id == ImGui::GetWindowScrollbarID(w, ImGuiAxis_Y) || id == ImGui::GetWindowScrollbarID(w, ImGuiAxis_X)) {
    seen.owner = HandOwner::ScrollBar;
    seen.control = w->ID;
  } else {
    // The toolkit's own items (fields, rows, boxes) wait for their release.
    seen.owner = HandOwner::Button;
    seen.control = id;
  }
  h = seen;
}

// Settled at the end of every frame, and kept as the next frame's start.
void settle_hand(ImGuiContext* ctx, ImGuiContextHook*) {
  HandMemory& m = context_memory<HandMemory>(ctx, "vtl-hand");
  settle(*ctx, m.hand);
  m.at_start = m.hand;
}

}  // namespace

Role::Role(std::string_view name) : id_(key_id(name)) {}

ItemScope::ItemScope(std::string_view key) { push_key_id(key); }

ItemScope::ItemScope(std::uint64_t key) {
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(key >> (8 * i));
  ImGui::PushOverrideID(ImHashData(bytes, sizeof bytes, ImGui::GetCurrentWindow()->IDStack.back()));
}

ItemScope::~ItemScope() { ImGui::PopID(); }

Hand held_by_hand() {
  if (!ImGui::GetCurrentContext()) return Hand{};
  return hand();
}

std::optional<ImGuiID> dragged_control() {
  const Hand h = held_by_hand();
  if (h.owner == HandOwner::Control || h.owner == HandOwner::ScrollBar) return h.control;
  return std::nullopt;
}

bool hand_is_free() {
  const HandOwner o = held_by_hand().owner;
  return o == HandOwner::None || o == HandOwner::Page;
}

void set_item_sink(ItemSink* sink) { item_sink = sink; }

void note_item(ImGuiID id, const ImRect& bb, std::string_view label) {
  if (item_sink && id != 0) item_sink->item(id, bb, label);
}

void note_last_item(std::string_view label) {
  if (!item_sink || ImGui::GetCurrentWindowRead()->SkipItems) return;
  note_item(ImGui::GetItemID(), ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()), label);
}

bool released_over(const ImRect& rect, ImGuiID id) {
  if (!released_over(rect)) return false;
  // The press is read as the frame began: the control that took it keeps
  // its release for the whole frame, wherever it is drawn.
  const Hand h = hand_memory(GImGui).at_start;
  return h.owner == HandOwner::None || h.owner == HandOwner::Page || h.control == id;
}

bool released_over(const ImRect& rect) {
  if (!ImGui::IsMouseReleased(ImGuiMouseButton_Left) || !rect.Contains(ImGui::GetIO().MousePos)) return false;
  // Only another panel under the pointer keeps it; the same panel's scroll
  // areas and rows count as this one.
  const ImGuiWindow* over = GImGui->HoveredWindow;
  return !over || over->RootWindow == ImGui::GetCurrentWindow()->RootWindow;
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
  const ImGuiIO& io = ImGui::GetIO();
  const Hand before = hand();
  const bool mine = before.control == id && (before.owner == HandOwner::Button || before.owner == HandOwner::Control);
  bool hovered = false, held = false;
  // A release anywhere counts: a control that a changing list moved from
  // under a still finger is still the one the finger pressed. A finger that
  // moved away made no tap (below).
  bool clicked = ImGui::ButtonBehavior(bb, id, &hovered, &held, ImGuiButtonFlags_PressedOnClickReleaseAnywhere);
  bool keyboard = g.NavActivatePressedId == id;
  bool moved = io.MouseDragMaxDistanceSqr[0] > io.MouseDragThreshold * io.MouseDragThreshold;
  r.hovered = hovered;
  r.pressed = held;
  r.tapped = clicked && (keyboard || !moved);
  const bool pointer = g.ActiveId == id && g.ActiveIdSource == ImGuiInputSource_Mouse;
  if (sense == Sense::ClickDrag) {
    // A press of the pointer is a drag from its first frame on; a release
    // without movement is also a tap.
    const bool was = mine && before.owner == HandOwner::Control;
    r.dragged = held && pointer;
    r.drag_started = r.dragged && !was;
    r.drag_stopped = was && !r.dragged;
  }
  if (held && pointer) {
    Hand h = mine ? before : Hand{};
    h.owner = sense == Sense::ClickDrag ? HandOwner::Control : HandOwner::Button;
    h.control = id;
    if (!mine) h.grabbed_at = io.MouseClickedPos[ImGuiMouseButton_Left];
    write_hand(h);
  } else if (mine) {
    write_hand(Hand{});
  }
  return r;
}

void let_go(ImGuiID id) {
  Hand h = hand();
  if (h.control == id) write_hand(Hand{HandOwner::Page, 0, h.grabbed_at});
  if (GImGui->ActiveId == id) ImGui::ClearActiveID();
}

void hold_slider(ImGuiID id, float grab_offset, SlideLock lock, std::optional<float> live) {
  Hand h = hand();
  if (h.control != id || h.owner != HandOwner::Control) return;
  h.grab_offset = grab_offset;
  h.lock = lock;
  h.live = live;
  write_hand(h);
}

Response allocate(ImVec2 size, Sense sense, ImGuiID id) {
  ImRect bb = reserve(size);
  return interact(bb, id, sense);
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

Response framed_button(Role role, const ButtonLook& look) { return framed_button_under(role.id(), look); }

Response framed_button_under(ImGuiID id, const ButtonLook& look) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const StyleExtras& extras = style_extras();
  ImVec2 ts = styled_text_size(look.text);
  ImRect bb;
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
