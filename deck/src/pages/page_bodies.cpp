// Page bodies still waiting for their subsystem: each shows its header (or
// the page title where the page has no header of its own).
#include "pages/page_bodies.hpp"

#include "audio/viz_sections.hpp"
#include "pages/computer_cards.hpp"
#include "theme/widgets.hpp"

namespace vtl {
namespace {

void header(const DeckApp& app, const Palette& p, const char* ru, const char* en, const char* sub_ru,
            const char* sub_en) {
  page_header(p.strong, p.muted, tr(app.lang, ru, en), tr(app.lang, sub_ru, sub_en));
}

void title_only(const DeckApp& app, const Palette& p) {
  page_header(p.strong, p.muted, page_title(app.nav.page, app.lang), "");
}

}  // namespace

void draw_clock_page(DeckApp& app, const Palette& p, Instant) { title_only(app, p); }

void draw_control_page(DeckApp& app, const Palette& p, Instant now) {
  header(app, p, "пульт", "control", "питание, приложения и экран компьютера — с деки.",
         "power, applications and the screen of the computer from the deck.");
  draw_computer_power_section(app, p, now);
}

void draw_bluetooth_page(DeckApp& app, const Palette& p, Instant) {
  header(app, p, "bluetooth", "bluetooth", "наушники, клавиатуры и другие устройства компьютера.",
         "headphones, keyboards and other devices of the computer.");
}


void draw_media_page(DeckApp& app, const Palette& p, Instant) {
  header(app, p, "медиа", "media", "плеер, обложка и системный звук — всё с дека.",
         "player, cover art and system sound — all from the deck.");
}

void draw_audio_page(DeckApp& app, const Palette& p, Instant now) {
  header(app, p, "звук с пк", "pc audio",
         "весь компьютер или выбранные приложения играют в динамики деки. звук идёт по локальной сети.",
         "the whole computer or picked applications play through the Deck speakers. the audio travels over the LAN.");
  draw_viz_settings_section(app, p, now);
  if (app.config.viz.enabled) draw_viz_strip_section(app, p, now);
}

void draw_alerts_page(DeckApp& app, const Palette& p, Instant) {
  header(app, p, "уведомления", "notifications", "всё, что всплывает на компьютере, появляется и здесь.",
         "everything that pops up on the PC shows up here too.");
}

void draw_binds_page(DeckApp& app, const Palette& p, Instant) { title_only(app, p); }

void draw_addons_page(DeckApp& app, const Palette& p, Instant) {
  header(app, p, "аддоны", "addons",
         "пакеты расширяют деку и демон: темы, часы, плитки, звуки и действия на компьютере.",
         "packages extend the deck and the daemon: themes, clocks, tiles, sounds and actions on the computer.");
}

// Nothing to draw until bind editing exists.
void draw_bind_editor(DeckApp&, const Palette&, Instant) {}

}  // namespace vtl
