#pragma once
// The settings page's deck components rows: which helper programs are
// present, and the install of the missing ones.
#include <cstddef>
#include <string_view>
#include <vector>

#include "i18n/tr.hpp"
#include "sys/sys_state.hpp"
#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;

// The feature label and description of a component id (translated).
struct ComponentText {
  const char* label;
  const char* description;
};
ComponentText component_text(UiLang lang, std::string_view id);

// The rows of the settings page's components card.
// Title, "{present}/{all}" chip, "details"/"hide" and "check".
void components_summary(DeckApp& app, const Palette& p, const std::vector<ComponentCheck>& list,
                        std::size_t missing);
// One component: status dot, feature label, program found, description.
void components_feature_list(const ComponentCheck& c, const Palette& p, UiLang lang);
// The masked password field and "install the missing ones" (or the spinner).
void components_install_row(DeckApp& app, const Palette& p);

// The whole card content: summary, hint, the expanded list with the install
// row and the last install's output, or the collapsed hint.
void draw_components_section(DeckApp& app, const Palette& p);

}  // namespace vtl
