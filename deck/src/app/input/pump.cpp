#include "app/input/pump.hpp"

#include <imgui_internal.h>

#include <iterator>
#include <utility>

#include "app/input/toolkit_feed.hpp"
#include "app/window.hpp"

namespace vtl {

namespace {

const char* const kPlatformName = "vtl-deck";

// The first frame, and any whose time cannot be read, counts as one refresh.
constexpr float kFallbackFrameSec = 1.0f / 60.0f;

constexpr std::pair<ImGuiMouseCursor, SDL_SystemCursor> kCursorShapes[] = {
    {ImGuiMouseCursor_Arrow, SDL_SYSTEM_CURSOR_ARROW},        {ImGuiMouseCursor_TextInput, SDL_SYSTEM_CURSOR_IBEAM},
    {ImGuiMouseCursor_ResizeAll, SDL_SYSTEM_CURSOR_SIZEALL},  {ImGuiMouseCursor_ResizeNS, SDL_SYSTEM_CURSOR_SIZENS},
    {ImGuiMouseCursor_ResizeEW, SDL_SYSTEM_CURSOR_SIZEWE},    {ImGuiMouseCursor_ResizeNESW, SDL_SYSTEM_CURSOR_SIZENESW},
    {ImGuiMouseCursor_ResizeNWSE, SDL_SYSTEM_CURSOR_SIZENWSE}, {ImGuiMouseCursor_Hand, SDL_SYSTEM_CURSOR_HAND},
    {ImGuiMouseCursor_NotAllowed, SDL_SYSTEM_CURSOR_NO},
};

InputPump* pump_of(const ImGuiIO& io) {
  return io.BackendPlatformName == kPlatformName ? static_cast<InputPump*>(io.BackendPlatformUserData) : nullptr;
}

}  // namespace

InputPump::InputPump(ImGuiContext* ctx, SDL_Window* window) : ctx_(ctx), window_(window) {
  install(ctx);
  ImGuiIO& io = ctx->IO;
  io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
  for (const auto& [shape, system] : kCursorShapes) cursors_[shape] = SDL_CreateSystemCursor(system);
  io.ClipboardUserData = this;
  io.GetClipboardTextFn = [](void* self) -> const char* {
    char*& text = static_cast<InputPump*>(self)->clipboard_;
    SDL_free(text);
    text = SDL_GetClipboardText();
    return text;
  };
  io.SetClipboardTextFn = [](void*, const char* text) { SDL_SetClipboardText(text); };
  // Where a text field takes its text, for the window system's input
  // methods: in window pixels.
  io.SetPlatformImeDataFn = [](ImGuiViewport*, ImGuiPlatformImeData* data) {
    const InputPump* self = pump_of(ImGui::GetIO());
    if (!self || !data->WantVisible) return;
    const float z = self->points_.zoom;
    SDL_Rect r{static_cast<int>(data->InputPos.x * z), static_cast<int>(data->InputPos.y * z), 1,
               static_cast<int>(data->InputLineHeight * z)};
    SDL_SetTextInputRect(&r);
  };
  // A click that brings the window to the front also acts in it.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  points_.window_px = measure().window_px;
}

InputPump::InputPump(ImGuiContext* ctx, ImVec2 window_px) : ctx_(ctx), fixed_{window_px, window_px} {
  install(ctx);
  points_.window_px = window_px;
}

void InputPump::install(ImGuiContext* ctx) {
  ImGuiIO& io = ctx->IO;
  io.BackendPlatformName = kPlatformName;
  io.BackendPlatformUserData = this;
  points_.zoom = ui_zoom();
}

InputPump::~InputPump() {
  ImGuiIO& io = ctx_->IO;
  if (pump_of(io) == this) {
    io.BackendPlatformName = nullptr;
    io.BackendPlatformUserData = nullptr;
    if (window_) {
      io.BackendFlags &= ~ImGuiBackendFlags_HasMouseCursors;
      io.GetClipboardTextFn = nullptr;
      io.SetClipboardTextFn = nullptr;
      io.ClipboardUserData = nullptr;
      io.SetPlatformImeDataFn = nullptr;
    }
  }
  for (SDL_Cursor* c : cursors_)
    if (c) SDL_FreeCursor(c);
  SDL_free(clipboard_);
}

InputPump::Measures InputPump::measure() const {
  if (!window_) return fixed_;
  Measures m;
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) return m;
  int w = 0, h = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  m.window_px = ImVec2(static_cast<float>(w), static_cast<float>(h));
  m.drawable_px = ImVec2(static_cast<float>(dw), static_cast<float>(dh));
  return m;
}

// The deck's buttons come from the input threads alone (through the binds'
// navigation queue), so that a press is handled once; SDL's controller
// events are not asked for.
bool InputPump::event(const SDL_Event& ev) {
  if (window_ && ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
      ev.window.data1 > 0 && ev.window.data2 > 0)
    points_.window_px = ImVec2(static_cast<float>(ev.window.data1), static_cast<float>(ev.window.data2));
  // The zoom the next frame runs at.
  points_.zoom = ui_zoom();
  RawEvent e;
  if (!raw_event_from_sdl(ev, points_, e)) return false;
  // A finger does not hover: once it lifts, the pointer leaves the window,
  // so that no hover text or highlight stays under the last tap.
  const bool lifted = e.kind == RawKind::PointerButton && !e.pressed && e.source == PointerSource::Touch;
  waiting_.push_back(std::move(e));
  if (lifted) waiting_.push_back(RawEvent::gone(PointerSource::Touch));
  return true;
}

void InputPump::begin_frame(float dt, const InputHook& hook) {
  ImGuiIO& io = ctx_->IO;
  const Measures m = measure();
  const float zoom = ui_zoom();
  points_.zoom = zoom;
  if (m.window_px.x > 0 && m.window_px.y > 0) points_.window_px = m.window_px;
  // The toolkit lays out in points and draws zoom times denser.
  io.DisplaySize = ImVec2(m.window_px.x / zoom, m.window_px.y / zoom);
  if (m.window_px.x > 0 && m.window_px.y > 0)
    io.DisplayFramebufferScale =
        ImVec2(m.drawable_px.x / m.window_px.x * zoom, m.drawable_px.y / m.window_px.y * zoom);
  io.DeltaTime = dt > 0 ? dt : kFallbackFrameSec;
  if (window_) show_mouse_cursor();

  RawInput raw;
  const auto taken = waiting_.begin() + static_cast<std::ptrdiff_t>(frame_batch_end(waiting_, fed_mods_));
  raw.events.assign(std::make_move_iterator(waiting_.begin()), std::make_move_iterator(taken));
  waiting_.erase(waiting_.begin(), taken);
  raw.screen_rect = ScreenRect{{0, 0}, io.DisplaySize};
  raw.predicted_dt = io.DeltaTime;
  if (hook) hook(raw);
  feed_toolkit_input(raw.events, io);
}

// The shape the toolkit asked for in the last frame.
void InputPump::show_mouse_cursor() {
  const ImGuiIO& io = ctx_->IO;
  if (io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange) return;
  const ImGuiMouseCursor want = ctx_->MouseCursor;
  if (io.MouseDrawCursor || want < 0 || want >= ImGuiMouseCursor_COUNT) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  if (want != shown_cursor_) {
    SDL_Cursor* c = cursors_[want] ? cursors_[want] : cursors_[ImGuiMouseCursor_Arrow];
    if (c) SDL_SetCursor(c);
    shown_cursor_ = want;
  }
  SDL_ShowCursor(SDL_ENABLE);
}

bool toolkit_input_pending() {
  const ImGuiContext* ctx = ImGui::GetCurrentContext();
  if (!ctx) return false;
  if (!ctx->InputEventsQueue.empty()) return true;
  const InputPump* pump = pump_of(ctx->IO);
  return pump && pump->holding();
}

}  // namespace vtl
