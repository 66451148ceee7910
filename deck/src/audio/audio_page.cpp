#include "audio/audio_page.hpp"

#include "pages/look.hpp"
#include "theme/widgets.hpp"
#include "viz/viz_settings.hpp"

namespace vtl {

void draw_audio_page(DeckApp& app, const Palette& p, Instant now) {
  page_header(p.strong, p.muted, tr(app.lang, "звук с пк", "pc audio"),
              tr(app.lang,
                 "весь компьютер или выбранные приложения играют в динамики деки. звук идёт по локальной сети.",
                 "the whole computer or picked applications play through the Deck speakers. the audio travels over "
                 "the LAN."));
  section_card(p, [&] { viz_settings_section(app, p, now); });
  if (app.config.viz.enabled) section_card(p, [&] { clock_strip_placement(app, p, now); });
}

}  // namespace vtl
