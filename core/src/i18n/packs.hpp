#pragma once
// User language packs: TOML files in <config>/lang, loaded into one
// process-wide registry behind a mutex. The active pack is what tr()
// consults first.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/text_hash.hpp"
#include "util/result.hpp"

namespace vtl {

struct LangPack {
  std::string code;  // lower-case ASCII letters, digits, '-' and '_'
  std::string name;
  std::string author;
  std::uint64_t count = 0;  // entries of `texts`
  // Both sides trimmed and never empty; the texts are interned for the run.
  TextMap texts;
};

struct LangPackSummary {
  std::string code;
  std::string name;
  std::string author;
  std::uint64_t count = 0;
  bool operator==(const LangPackSummary&) const = default;
};

// Files larger than this are refused instead of being read whole.
inline constexpr std::uint64_t kMaxLangPackBytes = 8u << 20;

std::filesystem::path lang_pack_dir();  // <config>/lang

// Keeps a text for as long as the pack may be used and returns the kept copy.
using KeepText = std::string_view (*)(std::string_view);

// One pack's TOML text; `stem` (the file name without its extension) gives
// the code when the text names none. The error is the message alone.
Result<LangPack> parse_lang_pack(std::string_view doc, std::string_view stem, KeepText keep);

// Reads every *.toml of the pack folder and replaces the registry's packs
// and load errors; the active pack is kept (reloaded) while its code is
// still there. Returns the summaries in registry order (by upper-cased name).
std::vector<LangPackSummary> reload_lang_packs();
std::vector<LangPackSummary> list_lang_packs();
// One "<path>: <message>" per file that failed, in load order.
std::vector<std::string> lang_pack_errors();
bool has_lang_pack(std::string_view code);
// Activates the loaded pack with this code; no code or an unknown one
// leaves no pack active.
void select_lang_pack(std::optional<std::string_view> code);
std::optional<std::string> active_lang_pack_code();

// The active pack's translation of the Russian text, else of the English
// text; nullptr when there is none or no pack is active. For tr().
const char* active_pack_text(std::string_view ru, std::string_view en);

// The template pack listing every Russian text of the built-in table.
std::string lang_pack_template();
// The same for the given texts: sorted by bytes, quoted, empty translations.
std::string lang_pack_template_of(std::vector<std::string_view> texts);
// Writes it as "template.toml" in the pack folder (created when missing).
// Returns the file's path or the system's error text.
Result<std::filesystem::path> write_lang_pack_template();

}  // namespace vtl
