#include "ha/cards/card.hpp"

#include <imgui.h>

#include "ha/cards/bodies.hpp"
#include "ha/cards/card_parts.hpp"
#include "ha/domains.hpp"
#include "pages/page_kit.hpp"

namespace vtl {

namespace {

using Body = void (*)(const HaCardContext&);

// By HaCardSection, in its order.
constexpr Body kBodies[] = {
    ha_card::fan_body,    ha_card::lock_body,   ha_card::light_body,   ha_card::cover_body,  ha_card::run_body,
    ha_card::valve_body,  ha_card::vacuum_body, ha_card::update_body,  ha_card::media_body,  ha_card::number_body,
    ha_card::select_body, ha_card::climate_body, ha_card::value_body,  ha_card::toggle_body, ha_card::state_body,
};
static_assert(std::size(kBodies) == static_cast<std::size_t>(HaCardSection::StateText) + 1);

}  // namespace

bool ha_on_off_button(Role role, const Palette& p, bool on, UiLang lang, float width) {
  return ha_card::power_pill(role, p, on, lang, width).tapped;
}

void draw_ha_entity_card(const HaCardContext& c) {
  // Every control of the card is a role under the entity's key, whatever
  // the page draws before it.
  const ItemScope scope(c.key);
  draw_ha_card_header(c);
  ImGui::Dummy(ImVec2(0, 6));
  kBodies[static_cast<std::size_t>(ha_domain_of(c.entity.entity_id).section)](c);
}

}  // namespace vtl
