/*
 * Translates single SDL events into raw events, with positions turned from window pixels into
 * points on the way. Key codes go through two tables: runs where both sides count alike, then a
 * list of single pairs. Nothing is remembered between calls; the window size and zoom come in with
 * each event, so they must be up to date when it is translated.
 */
#include "app/input/sdl_events.hpp"

#include <SDL.h>

#include <utility>

namespace vtl {

namespace {

// SDL marks the mouse events it makes out of touches with this special mouse id.
PointerSource source_of(Uint32 which) { return which == SDL_TOUCH_MOUSEID ? PointerSource::Touch : PointerSource::Mouse; }

KeyMods mods_of(Uint16 m) {
  // Each mask covers the left and the right key, so either one sets the flag.
  return KeyMods{.ctrl = (m & KMOD_CTRL) != 0,
                 .shift = (m & KMOD_SHIFT) != 0,
                 .alt = (m & KMOD_ALT) != 0,
                 .super = (m & KMOD_GUI) != 0};
}

// The keys whose codes do not run in step with the toolkit's.
constexpr std::pair<SDL_Keycode, ImGuiKey> kNamedKeys[] = {
    {SDLK_TAB, ImGuiKey_Tab},
    {SDLK_LEFT, ImGuiKey_LeftArrow},
    {SDLK_RIGHT, ImGuiKey_RightArrow},
    {SDLK_UP, ImGuiKey_UpArrow},
    {SDLK_DOWN, ImGuiKey_DownArrow},
    {SDLK_PAGEUP, ImGuiKey_PageUp},
    {SDLK_PAGEDOWN, ImGuiKey_PageDown},
    {SDLK_HOME, ImGuiKey_Home},
    {SDLK_END, ImGuiKey_End},
    {SDLK_INSERT, ImGuiKey_Insert},
    {SDLK_DELETE, ImGuiKey_Delete},
    {SDLK_BACKSPACE, ImGuiKey_Backspace},
    {SDLK_SPACE, ImGuiKey_Space},
    {SDLK_RETURN, ImGuiKey_Enter},
    {SDLK_ESCAPE, ImGuiKey_Escape},
    {SDLK_QUOTE, ImGuiKey_Apostrophe},
    {SDLK_COMMA, ImGuiKey_Comma},
    {SDLK_MINUS, ImGuiKey_Minus},
    {SDLK_PERIOD, ImGuiKey_Period},
    {SDLK_SLASH, ImGuiKey_Slash},
    {SDLK_SEMICOLON, ImGuiKey_Semicolon},
    {SDLK_EQUALS, ImGuiKey_Equal},
    {SDLK_LEFTBRACKET, ImGuiKey_LeftBracket},
    {SDLK_BACKSLASH, ImGuiKey_Backslash},
    {SDLK_RIGHTBRACKET, ImGuiKey_RightBracket},
    {SDLK_BACKQUOTE, ImGuiKey_GraveAccent},
    {SDLK_CAPSLOCK, ImGuiKey_CapsLock},
    {SDLK_SCROLLLOCK, ImGuiKey_ScrollLock},
    {SDLK_NUMLOCKCLEAR, ImGuiKey_NumLock},
    {SDLK_PRINTSCREEN, ImGuiKey_PrintScreen},
    {SDLK_PAUSE, ImGuiKey_Pause},
    {SDLK_KP_0, ImGuiKey_Keypad0},
    {SDLK_KP_PERIOD, ImGuiKey_KeypadDecimal},
    {SDLK_KP_DIVIDE, ImGuiKey_KeypadDivide},
    {SDLK_KP_MULTIPLY, ImGuiKey_KeypadMultiply},
    {SDLK_KP_MINUS, ImGuiKey_KeypadSubtract},
    {SDLK_KP_PLUS, ImGuiKey_KeypadAdd},
    {SDLK_KP_ENTER, ImGuiKey_KeypadEnter},
    {SDLK_KP_EQUALS, ImGuiKey_KeypadEqual},
    {SDLK_LCTRL, ImGuiKey_LeftCtrl},
    {SDLK_LSHIFT, ImGuiKey_LeftShift},
    {SDLK_LALT, ImGuiKey_LeftAlt},
    {SDLK_LGUI, ImGuiKey_LeftSuper},
    {SDLK_RCTRL, ImGuiKey_RightCtrl},
    {SDLK_RSHIFT, ImGuiKey_RightShift},
    {SDLK_RALT, ImGuiKey_RightAlt},
    {SDLK_RGUI, ImGuiKey_RightSuper},
    {SDLK_APPLICATION, ImGuiKey_Menu},
    {SDLK_AC_BACK, ImGuiKey_AppBack},
    {SDLK_AC_FORWARD, ImGuiKey_AppForward},
};

// Runs of keys numbered alike on both sides.
struct KeyRun {
  // Both ends belong to the run, and the codes between them must be consecutive in SDL and in the
  // toolkit, since the lookup only adds an offset.
  SDL_Keycode first, last;
  ImGuiKey toolkit_first;
};
// The function keys need two runs because SDL's codes jump between F12 and F13. Keypad 0 is left
// to the list of pairs: SDL numbers it after keypad 9, the toolkit before keypad 1.
constexpr KeyRun kKeyRuns[] = {
    {SDLK_a, SDLK_z, ImGuiKey_A},        {SDLK_0, SDLK_9, ImGuiKey_0},     {SDLK_F1, SDLK_F12, ImGuiKey_F1},
    {SDLK_F13, SDLK_F24, ImGuiKey_F13},  {SDLK_KP_1, SDLK_KP_9, ImGuiKey_Keypad1},
};

}  // namespace

// Tries the runs first. SDLK_c lies 2 after SDLK_a, so it becomes ImGuiKey_A + 2, which is
// ImGuiKey_C.
ImGuiKey toolkit_key(SDL_Keycode key) {
  for (const KeyRun& run : kKeyRuns)
    if (key >= run.first && key <= run.last) return static_cast<ImGuiKey>(run.toolkit_first + (key - run.first));
  for (const auto& [sdl, toolkit] : kNamedKeys)
    if (sdl == key) return toolkit;
  return ImGuiKey_None;
}

// When the result is false, out has not been touched.
bool raw_event_from_sdl(const SDL_Event& ev, const WindowPoints& at, RawEvent& out) {
  switch (ev.type) {
    case SDL_MOUSEMOTION:
      out = RawEvent::moved(at.point(ImVec2(float(ev.motion.x), float(ev.motion.y))), source_of(ev.motion.which));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      MouseButton b;
      // Other buttons, such as the side buttons of a mouse, make no event.
      if (ev.button.button == SDL_BUTTON_LEFT) b = MouseButton::Primary;
      else if (ev.button.button == SDL_BUTTON_RIGHT) b = MouseButton::Secondary;
      else if (ev.button.button == SDL_BUTTON_MIDDLE) b = MouseButton::Middle;
      else return false;
      out = RawEvent::button_event(at.point(ImVec2(float(ev.button.x), float(ev.button.y))), b,
                                   ev.type == SDL_MOUSEBUTTONDOWN, source_of(ev.button.which));
      return true;
    }
    case SDL_MOUSEWHEEL:
      // The toolkit's scroll direction: positive x to the left.
      out = RawEvent::wheel(ImVec2(-ev.wheel.preciseX, ev.wheel.preciseY), source_of(ev.wheel.which));
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // A key the toolkit lacks still becomes an event, with ImGuiKey_None, and so still brings
      // the modifiers held with it.
      out = RawEvent::key_event(toolkit_key(ev.key.keysym.sym), ev.type == SDL_KEYDOWN, mods_of(ev.key.keysym.mod));
      return true;
    case SDL_TEXTINPUT:
      // The text is copied into the event's own string, so it does not depend on SDL's event
      // afterwards.
      out = RawEvent::text_event(ev.text.text);
      return true;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        // Leaving carries the mouse source, the default of gone.
        case SDL_WINDOWEVENT_LEAVE: out = RawEvent::gone(); return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out = RawEvent::focus(true); return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: out = RawEvent::focus(false); return true;
        default: return false;
      }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const TouchPhase phase = ev.type == SDL_FINGERDOWN ? TouchPhase::Start
                               : ev.type == SDL_FINGERUP ? TouchPhase::End
                                                         : TouchPhase::Move;
      // Fingers come as fractions of the window.
      const ImVec2 px(ev.tfinger.x * at.window_px.x, ev.tfinger.y * at.window_px.y);
      // A finger at 0.5 across a window 1280 pixels wide is at pixel 640, which at zoom 2 is point
      // 320. The id is only recast to unsigned, so it stays distinct for each finger.
      out = RawEvent::touch(static_cast<std::uint64_t>(ev.tfinger.fingerId), phase, at.point(px));
      return true;
    }
    default: return false;
  }
}

}  // namespace vtl
