#pragma once
// The decisions of the language packs card: reload, the template, choosing
// a pack and turning it off, and the texts of the pack lines.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/clock.hpp"
#include "i18n/packs.hpp"
#include "i18n/tr.hpp"

namespace vtl {

struct DeckApp;

// What the card reads once per frame.
struct PackCardView {
  std::vector<LangPackSummary> packs;  // registry order
  std::optional<std::string> active;
  std::filesystem::path folder;
};
PackCardView read_pack_card();

// Reloads the folder; the active pack stays the language while its code is
// still loaded, else the interface falls back to English with no pack.
// Saved at once either way.
void reload_packs_keeping_active(DeckApp& app, Instant now);
// Writes "template.toml" into the packs folder; the toast says where, or why
// not.
void write_pack_template(DeckApp& app, Instant now);
// The list is read again first: a pack that is gone is ignored (false).
// Otherwise it becomes the language and is saved at once.
bool choose_pack(DeckApp& app, std::string_view code, Instant now);
// English, no pack active, saved at once.
void turn_pack_off(DeckApp& app, Instant now);

// "name", or "name · author" when there is an author.
std::string pack_line_text(const LangPackSummary& pack);
// "de — 412 lines".
std::string pack_hover_text(const LangPackSummary& pack, UiLang lang);
bool pack_line_selected(const LangPackSummary& pack, const std::optional<std::string>& active);

}  // namespace vtl
