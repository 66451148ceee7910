#pragma once
// The deck's virtual pad on the active computer, as the UI thread keeps it,
// and the gamepad page's own choice of control.
#include <cstdint>
#include <optional>
#include <string>

#include "config/deck_config.hpp"

namespace vtl {

inline constexpr std::uint8_t kNoControl = 255;

struct GamepadState {
  // A copy of the active computer's pad; what every pad operation reads.
  std::optional<DeckPad> active_pad;
  bool pad_creating = false;
  PadKind pad_kind_choice = PadKind::Xbox360;
  std::string pad_name_field;
  // The drawn control chosen by the last tap (kNoControl: none); not saved.
  std::uint8_t selected_control = kNoControl;
  // Numbers each stream target worked out; a name lookup that answers
  // after a newer target, a removal or a computer switch is dropped.
  std::uint64_t target_request = 0;
};

}  // namespace vtl
