/*
 * Keeps the pack registry's active code and app.lang in step as the user reloads, chooses or turns
 * off a language pack. Reloading and choosing end in sync_and_save_config, while turning off goes
 * through choose_language.
 */
#include "pages/lang_packs_model.hpp"

#include <algorithm>

#include "app/deck_app.hpp"
#include "app/toast.hpp"
#include "pages/settings_model.hpp"

namespace vtl {

PackCardView read_pack_card() { return {list_lang_packs(), active_lang_pack_code(), lang_pack_dir()}; }

// The active code is copied before the reload so it can be looked up in the freshly read list.
// With no pack active the language stays as it was, and the config is still saved.
void reload_packs_keeping_active(DeckApp& app, Instant now) {
  const std::optional<std::string> was = active_lang_pack_code();
  reload_lang_packs();
  if (was) {
    if (has_lang_pack(*was)) {
      select_lang_pack(*was);
      app.lang = UiLang::Pack;
    } else {
      app.lang = UiLang::English;
      select_lang_pack(std::nullopt);
    }
  }
  sync_and_save_config(app, now);
}

void write_pack_template(DeckApp& app, Instant now) {
  // On failure the toast carries the error text behind the translated message; on success it shows
  // the written path.
  auto written = write_lang_pack_template();
  if (!written) {
    show_toast_text(app,
                    std::string(tr(app.lang, "не удалось записать шаблон", "could not write the template")) + ": " +
                        written.error(),
                    ToastKind::Error, now);
    return;
  }
  show_toast_text(app, std::string(tr(app.lang, "шаблон записан:", "template written:")) + " " + written->string(),
                  ToastKind::Info, now);
}

bool choose_pack(DeckApp& app, std::string_view code, Instant now) {
  const std::vector<LangPackSummary> packs = list_lang_packs();
  // Checked against a fresh list, so a code that is not loaded changes neither the language nor
  // the config.
  if (std::none_of(packs.begin(), packs.end(), [&](const LangPackSummary& p) { return p.code == code; })) return false;
  select_lang_pack(code);
  app.lang = UiLang::Pack;
  app.config.lang = std::string(code);
  sync_and_save_config(app, now);
  return true;
}

void turn_pack_off(DeckApp& app, Instant now) { choose_language(app, UiLang::English, now); }

std::string pack_line_text(const LangPackSummary& pack) {
  return pack.author.empty() ? pack.name : pack.name + " · " + pack.author;
}

std::string pack_hover_text(const LangPackSummary& pack, UiLang lang) {
  return pack.code + " — " + std::to_string(pack.count) + " " + tr(lang, "строк", "lines");
}

bool pack_line_selected(const LangPackSummary& pack, const std::optional<std::string>& active) {
  return active && *active == pack.code;
}

}  // namespace vtl
