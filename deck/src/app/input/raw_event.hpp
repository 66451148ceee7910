#pragma once
// The hook's events and their units. SDL reports window pixels; the input
// pump turns every position into points (the toolkit's unit, the zoom larger
// than a pixel) as the event comes in, so from there on every position,
// distance and speed is in points. The wheel counts in the toolkit's own
// wheel steps all the way.
#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vtl {

enum class RawKind : std::uint8_t { PointerMoved, PointerButton, PointerGone, Wheel, Touch, Key, Text, Focus };
enum class MouseButton : std::uint8_t { Primary, Secondary, Middle };
enum class TouchPhase : std::uint8_t { Start, Move, End, Cancel };
// What drives the pointer: a mouse (or the controller), or a finger whose
// touch SDL also reports as the pointer. The toolkit is told, as its own SDL
// backend tells it, so that a finger gets no hover before its press.
enum class PointerSource : std::uint8_t { Mouse, Touch };

// The modifiers held with a key, as the window reported them.
struct KeyMods {
  bool ctrl = false, shift = false, alt = false, super = false;
  bool operator==(const KeyMods&) const = default;
};

struct RawEvent {
  RawKind kind = RawKind::PointerMoved;
  // Pointer and touch events: the position. The wheel: the distance to
  // scroll in wheel steps (x positive to the left, y positive upwards).
  ImVec2 pos{};
  PointerSource source = PointerSource::Mouse;  // pointer, button, leaving and wheel events
  MouseButton button = MouseButton::Primary;
  bool pressed = false;  // buttons and keys; focus: the window has it
  std::uint64_t touch_id = 0;
  TouchPhase phase = TouchPhase::Start;
  // The press of the hand's record that a pointer or touch event belongs to,
  // as the hook numbers them while it reads the events in order; 0 for none
  // (the pointer is up, or the event was made later).
  std::uint32_t press = 0;
  ImGuiKey key = ImGuiKey_None;
  // A key from the window's keyboard; none for keys the app types itself
  // (the own keyboard's), which leave the modifiers as they are.
  std::optional<KeyMods> mods;
  std::string text;

  static RawEvent moved(ImVec2 p, PointerSource s = PointerSource::Mouse);
  static RawEvent button_event(ImVec2 p, MouseButton b, bool down, PointerSource s = PointerSource::Mouse);
  static RawEvent gone(PointerSource s = PointerSource::Mouse);
  static RawEvent wheel(ImVec2 delta, PointerSource s = PointerSource::Mouse);
  static RawEvent touch(std::uint64_t id, TouchPhase phase, ImVec2 p);
  static RawEvent key_event(ImGuiKey k, bool down, std::optional<KeyMods> mods = std::nullopt);
  static RawEvent text_event(std::string t);
  static RawEvent focus(bool gained);
};

bool is_primary_press(const RawEvent& e);
bool is_primary_release(const RawEvent& e);
bool is_touch_end(const RawEvent& e);  // a finger lifted or its touch cancelled

// The screen's usable area, in points.
struct ScreenRect {
  ImVec2 min{}, max{};
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  bool contains(ImVec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  ImVec2 centre() const { return ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2); }
};

// A point as fractions 0..1 of the screen, clamped to it.
ImVec2 screen_fraction(ImVec2 p, const ScreenRect& r);

struct RawInput {
  std::vector<RawEvent> events;
  std::optional<ScreenRect> screen_rect;
  float predicted_dt = 1.0f / 60.0f;  // seconds
};

// The toolkit scrolls five lines of the current font per step of its wheel.
float points_per_wheel_step();

}  // namespace vtl
