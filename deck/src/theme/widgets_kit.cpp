#define IMGUI_DEFINE_MATH_OPERATORS
#include <algorithm>
#include <cmath>

#include "theme/context_memory.hpp"
#include "theme/hand.hpp"
#include "theme/tap.hpp"
#include "theme/style.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets_internal.hpp"

namespace vtl {

namespace {
ItemSink* item_sink = nullptr;

// The record lives with the toolkit context it describes.
struct HandMemory {
  Presses presses;
  bool hooked = false;
};

void read_press(ImGuiContext* ctx, ImGuiContextHook*);
void settle_hand(ImGuiContext* ctx, ImGuiContextHook*);

void add_hook(ImGuiContext* ctx, ImGuiContextHookType type, const char* owner, ImGuiContextHookCallback fn) {
  ImGuiContextHook hook;
  hook.Type = type;
  hook.Owner = ImHashStr(owner);
  hook.Callback = fn;
  ImGui::AddContextHook(ctx, &hook);
}

HandMemory& hand_memory(ImGuiContext* ctx) {
  HandMemory& m = context_memory<HandMemory>(ctx, "vtl-hand");
  if (!m.hooked) {
    m.hooked = true;
    add_hook(ctx, ImGuiContextHookType_NewFramePost, "vtl-hand-read", read_press);
    add_hook(ctx, ImGuiContextHookType_EndFramePre, "vtl-hand-settle", settle_hand);
  }
  return m;
}

// The press the toolkit is in.
Hand& hand() { return hand_memory(GImGui).presses.toolkit(); }

// Without the input hook, the toolkit's press as it saw it this frame: the
// mouse's.
void read_toolkit_press(const ImGuiIO& io, Presses& presses) {
  const PointerKey mouse;
  if (io.MouseClicked[ImGuiMouseButton_Left]) {
    const ImVec2 at = io.MouseClickedPos[ImGuiMouseButton_Left];
    presses.lifts(mouse, at);  // a lift it missed
    presses.handed(presses.goes_down(mouse, at, std::chrono::steady_clock::now()));
    presses.toolkit_frame(true, true, true);
  }
  if (!ImGui::IsMousePosValid(&io.MousePos)) {
    presses.gone(mouse);
  } else if (io.MouseReleased[ImGuiMouseButton_Left]) {
    presses.lifts(mouse, io.MousePos);
  } else {
    presses.moves(mouse, io.MousePos);
  }
  presses.forget_old();
}

// At the start of every frame: the toolkit's own drags (the page
// transition's, the timers page's) begin where a press stops being still;
// the kit follows the press the toolkit is in; a control that lost its press
// lets the pointer go.
void read_press(ImGuiContext* ctx, ImGuiContextHook*) {
  // The toolkit drags from its threshold on; the hand is still up to and
  // including the radius.
  ctx->IO.MouseDragThreshold = std::nextafter(kStillRadiusPt, 2 * kStillRadiusPt);
  Presses& presses = context_memory<HandMemory>(ctx, "vtl-hand").presses;
  const ImGuiIO& io = ctx->IO;
  if (presses.from_hook)
    presses.toolkit_frame(io.MouseClicked[ImGuiMouseButton_Left],
                          io.MouseDown[ImGuiMouseButton_Left] || io.MouseReleased[ImGuiMouseButton_Left],
                          ctx->InputEventsQueue.empty());
  else
    read_toolkit_press(io, presses);
  Hand& h = presses.toolkit();
  if (h.cancelled != 0 && ctx->ActiveId == h.cancelled) ImGui::ClearActiveID();
  h.cancelled = 0;
}

// The toolkit takes a burst of presses over several frames, so it may still
// be telling its controls of an earlier press when the hook has seen the
// next one go down: the control that took the record then, and has let go
// since, gives it to the control the toolkit now presses.
void forget_late_claim(Hand& h, ImGuiID id) {
  const bool kit = h.owner == HandOwner::Button || h.owner == HandOwner::Control;
  if (kit && !h.held && h.control != id) h.owner = HandOwner::None;
}

// A toolkit item the pointer holds (a field, a row, a box, a scroll bar)
// takes a press nothing else took; a control the toolkit no longer keeps
// active holds nothing, also in a frame that did not draw it.
void settle(ImGuiContext& g, Hand& h) {
  ImGuiWindow* w = g.ActiveIdWindow;
  const ImGuiID id = g.ActiveId;
  if (!g.IO.MouseDown[ImGuiMouseButton_Left]) h.held = false;
  switch (h.owner) {
    case HandOwner::Button:
    case HandOwner::Control: h.held = h.held && id == h.control; break;
    case HandOwner::ScrollBar: {
      ImGuiWindow* area = ImGui::FindWindowByID(h.control);
      h.held = h.held && area &&
               (id == ImGui::GetWindowScrollbarID(area, ImGuiAxis_Y) ||
                id == ImGui::GetWindowScrollbarID(area, ImGuiAxis_X));
      break;
    }
    default: break;
  }
  // A press outside an open popup closes it (the toolkit does so at the end
  // of this frame) and reaches nothing beneath; one inside stays with it.
  if (g.IO.MouseClicked[ImGuiMouseButton_Left] && !g.OpenPopupStack.empty()) {
    const ImGuiWindow* over = g.HoveredWindow;
    const bool inside = over && (over->RootWindow->Flags & ImGuiWindowFlags_Popup);
    if (inside && h.down) h.in_popup = true;
    if (!inside && h.owner == HandOwner::None) {
      hand_take(h, HandOwner::Popup);
      return;
    }
  }
  const bool pointer = g.IO.MouseDown[ImGuiMouseButton_Left] && g.ActiveIdSource == ImGuiInputSource_Mouse;
  if (!pointer || id == 0 || !w || id == w->MoveId || id == w->RootWindow->MoveId) return;
  if (g.IO.MouseClicked[ImGuiMouseButton_Left]) forget_late_claim(h, id);
  if (h.owner != HandOwner::None) return;
  if (id == ImGui::GetWindowScrollbarID(w, ImGuiAxis_Y) || id == ImGui::GetWindowScrollbarID(w, ImGuiAxis_X))
    hand_take(h, HandOwner::ScrollBar, w->ID);
  else
    hand_take(h, HandOwner::Button, id);
}

void settle_hand(ImGuiContext* ctx, ImGuiContextHook*) {
  settle(*ctx, context_memory<HandMemory>(ctx, "vtl-hand").presses.toolkit());
}

// The pointer is over `rect` in the window being drawn: a bar, panel, popup
// or toast standing over this window keeps the pointer to itself; the same
// panel's scroll areas and rows count as this one.
bool pointer_over(const ImRect& rect) {
  if (!ImGui::IsMousePosValid() || !rect.Contains(ImGui::GetIO().MousePos)) return false;
  const ImGuiWindow* over = GImGui->HoveredWindow;
  return !over || over->RootWindow == ImGui::GetCurrentWindow()->RootWindow;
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

Presses& press_record() {
  // Without a context there is no frame to share the record with.
  static Presses alone;
  if (!ImGui::GetCurrentContext()) return alone;
  return hand_memory(GImGui).presses;
}

bool hand_down() { return ImGui::GetCurrentContext() && hand_memory(GImGui).presses.any_down(); }

std::optional<ImGuiID> dragged_control() {
  const Hand h = held_by_hand();
  if (h.held && (h.owner == HandOwner::Control || h.owner == HandOwner::ScrollBar)) return h.control;
  return std::nullopt;
}

bool hand_is_free() {
  const Hand h = held_by_hand();
  switch (h.owner) {
    case HandOwner::None:
    case HandOwner::Page: return true;
    case HandOwner::Button:
    case HandOwner::Control:
    case HandOwner::ScrollBar: return !h.held;
    default: return !h.down;
  }
}

bool tapped_here(const ImRect& rect, ImGuiID id) {
  const ImGuiContext& g = *GImGui;
  return is_tap(hand(), TapAsk{id, ImGui::IsMouseReleased(ImGuiMouseButton_Left), pointer_over(rect),
                               id != 0 && g.NavActivatePressedId == id});
}

bool last_item_tapped() {
  return tapped_here(ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()), ImGui::GetItemID());
}

void set_item_sink(ItemSink* sink) { item_sink = sink; }

void note_item(ImGuiID id, const ImRect& bb, std::string_view label) {
  if (item_sink && id != 0) item_sink->item(id, bb, label);
}

void note_last_item(std::string_view label) {
  if (!item_sink || ImGui::GetCurrentWindowRead()->SkipItems) return;
  note_item(ImGui::GetItemID(), ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()), label);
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
  Hand& h = hand();
  const HandOwner kind = sense == Sense::ClickDrag ? HandOwner::Control : HandOwner::Button;
  const bool was_mine = h.owner == kind && h.control == id;
  const bool was_held = was_mine && h.held;
  bool hovered = false, held = false;
  // The toolkit keeps the control pressed wherever the pointer goes; whether
  // its release is a tap is the hand's to say.
  ImGui::ButtonBehavior(bb, id, &hovered, &held, ImGuiButtonFlags_PressedOnClickReleaseAnywhere);
  const bool pointer = held && g.ActiveId == id && g.ActiveIdSource == ImGuiInputSource_Mouse;
  if (pointer && g.IO.MouseClicked[ImGuiMouseButton_Left]) forget_late_claim(h, id);
  if (pointer) hand_take(h, kind, id);
  const bool mine = h.owner == kind && h.control == id;
  if (pointer && !mine) {
    // Something else holds this press (a card swipe, the page): the control
    // lets it go at once.
    ImGui::ClearActiveID();
    held = false;
  }
  if (mine) h.held = pointer;
  r.hovered = hovered;
  r.pressed = held;
  // A control placed disabled is never tapped.
  r.tapped = !(g.LastItemData.InFlags & ImGuiItemFlags_Disabled) && tapped_here(bb, id);
  if (sense == Sense::ClickDrag) {
    // A press of the pointer is a drag from its first frame on; a release
    // without movement is also a tap.
    r.dragged = mine && pointer;
    r.drag_started = r.dragged && !was_held;
    r.drag_stopped = was_held && !r.dragged;
  }
  return r;
}

void let_go(ImGuiID id) {
  hand_give_to_page(hand(), id);
  if (GImGui->ActiveId == id) ImGui::ClearActiveID();
}

void take_beneath_popup(const Response& r) {
  ImGuiContext& g = *GImGui;
  Hand& h = hand();
  // The toolkit tells no control beneath an open popup of its press: the
  // control knows it by where the hand went down.
  if (!g.IO.MouseClicked[ImGuiMouseButton_Left] || !h.down || !r.rect.Contains(h.at) || !pointer_over(r.rect)) return;
  hand_take(h, HandOwner::Button, r.id);
  if (h.owner != HandOwner::Button || h.control != r.id) return;
  // Held by the toolkit from here, the press closes no popup.
  ImGui::SetActiveID(r.id, ImGui::GetCurrentWindow());
  g.ActiveIdMouseButton = ImGuiMouseButton_Left;
}

void hold_slider(ImGuiID id, float grab_offset, SlideLock lock, std::optional<float> live) {
  Hand& h = hand();
  if (h.control != id || h.owner != HandOwner::Control || !h.held) return;
  h.grab_offset = grab_offset;
  h.lock = lock;
  h.live = live;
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
