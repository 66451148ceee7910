#pragma once
// What the hand holds: the one record of the primary press in progress. The
// kit's controls write it as they take the pointer and let it go; the
// toolkit's own items (fields, scroll bars) are read into it once at the end
// of every frame; the input steps read it through held_by_hand().
#include <imgui.h>

#include <cstdint>
#include <optional>

namespace vtl {

enum class HandOwner : std::uint8_t {
  None,       // no primary press, or one on empty space
  Button,     // a control that waits for the release (a tap)
  Control,    // a control that follows the pointer (a slider)
  ScrollBar,  // a scroll bar drags its area; `control` is the area's window
  Page,       // a control gave the drag up to the page's scrolling
};

// Which way a slider's drag went, decided once per press.
enum class SlideLock : std::uint8_t { Undecided, Value, Page };

struct Hand {
  HandOwner owner = HandOwner::None;
  ImGuiID control = 0;  // the control pressed
  ImVec2 grabbed_at{};  // the pointer at the press, points
  // A slider's: pointer x minus knob x at the press, and its value while held.
  float grab_offset = 0;
  SlideLock lock = SlideLock::Undecided;
  std::optional<float> live;
};

// The record as the current toolkit context holds it (a plain record when
// there is no context).
Hand held_by_hand();

// The control that follows the held primary pointer (a slider, a scroll
// bar's area). None for a held button (it only waits for its click), for
// empty space and for a drag given to the page.
std::optional<ImGuiID> dragged_control();

// The held pointer drags nothing of its own: the page's drag scrolling may
// take its movement.
bool hand_is_free();

}  // namespace vtl
