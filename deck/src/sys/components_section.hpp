#pragma once
// The settings page's deck components rows: which helper programs are
// present, and the install of the missing ones.
#include <string_view>

#include "i18n/tr.hpp"
#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;

// The feature label and description of a component id (translated).
struct ComponentText {
  const char* label;
  const char* description;
};
ComponentText component_text(UiLang lang, std::string_view id);

// Header, line, the expanded list with the install row, the collapsed hint,
// and the last install's output.
void draw_components_section(DeckApp& app, const Palette& p);

}  // namespace vtl
