#pragma once
#include <string>

namespace vtl {

// What the settings page keeps between frames.
struct SettingsState {
  // The deck-name field: starts as the device name, kept while other pages
  // are shown and not reset by a save.
  std::string deck_name_input;
};

}  // namespace vtl
