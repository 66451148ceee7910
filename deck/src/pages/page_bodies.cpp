// Page bodies still waiting for their subsystem: each shows its header.
#include "pages/page_bodies.hpp"

#include "theme/widgets.hpp"

namespace vtl {
namespace {

void header(const DeckApp& app, const Palette& p, const char* ru, const char* en, const char* sub_ru,
            const char* sub_en) {
  page_header(p.strong, p.muted, tr(app.lang, ru, en), tr(app.lang, sub_ru, sub_en));
}

}  // namespace

void draw_alerts_page(DeckApp& app, const Palette& p, Instant) {
  header(app, p, "уведомления", "notifications", "всё, что всплывает на компьютере, появляется и здесь.",
         "everything that pops up on the PC shows up here too.");
}

}  // namespace vtl
