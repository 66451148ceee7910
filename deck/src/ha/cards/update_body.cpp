// An update's row: its versions and, while one is available, "install".
#include "ha/cards/bodies.hpp"
#include "ha/cards/card_parts.hpp"
#include "ha/cards/card_values.hpp"
#include "pages/page_kit.hpp"

namespace vtl::ha_card {

void update_body(const HaCardContext& c) {
  label_at(ha_update_text(c.entity, c.lang), 12, c.p.muted);
  if (c.entity.state != "on") return;
  same_line();
  kit::ButtonLook look;
  look.text = sized_text(tr(c.lang, "обновить", "install"), 13, c.p.accent);
  look.fill = at_strength(c.p.accent, 0.12f);
  look.outline = at_strength(c.p.accent, 0.40f);
  look.min = {0, 30};
  if (kit::framed_button(Role("install"), look).tapped) queue(c, HaControl::UpdateInstall);
}

}  // namespace vtl::ha_card
