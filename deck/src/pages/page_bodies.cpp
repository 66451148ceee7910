// Page bodies still waiting for their subsystem: each shows its header (or
// the page title where the page has no header of its own).
#include "pages/page_bodies.hpp"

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

void draw_control_page(DeckApp& app, const Palette& p, Instant now) {
  header(app, p, "пульт", "control", "питание, приложения и экран компьютера — с деки.",
         "power, applications and the screen of the computer from the deck.");
  draw_computer_power_section(app, p, now);
}

void draw_bluetooth_page(DeckApp& app, const Palette& p, Instant) {
  header(app, p, "bluetooth", "bluetooth", "наушники, клавиатуры и другие устройства компьютера.",
         "headphones, keyboards and other devices of the computer.");
}


void draw_alerts_page(DeckApp& app, const Palette& p, Instant) {
  header(app, p, "уведомления", "notifications", "всё, что всплывает на компьютере, появляется и здесь.",
         "everything that pops up on the PC shows up here too.");
}

}  // namespace vtl
