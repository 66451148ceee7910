#include "i18n/tr.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "i18n/packs.hpp"
#include "i18n/text_hash.hpp"
#include "i18n/uk_table.hpp"
#include "util/guarded.hpp"
#include "util/text.hpp"

namespace vtl {

namespace {

// Built once, on the first Ukrainian lookup, and never destroyed: detached
// workers may still translate while the process exits. Sized so that the
// table never makes it grow.
const TextMap& uk_map() {
  static const TextMap& map = *[] {
    auto* m = new TextMap;
    m->max_load_factor(0.875f);
    m->rehash(2048);
    for (const UkRow& row : uk_table()) m->emplace(row.ru, row.uk);
    return m;
  }();
  return map;
}

struct ReportSet {
  PoisonMutex mutex;
  std::unordered_set<std::string> reported;
};

// Each missing Russian text once per run, and only when asked for.
void report_missing(const char* ru) {
  if (std::getenv("VTL_UK_MISSING") == nullptr) return;
  static ReportSet& set = *new ReportSet;
  PoisonMutex::Lock lock(set.mutex);
  if (!lock.ok()) return;
  if (!set.reported.insert(ru).second) return;
  std::string line = "uk: no translation for \"";
  line += ru;
  line += "\"\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

const char* uk_text(std::string_view ru) {
  const TextMap& map = uk_map();
  auto it = map.find(ru);
  return it == map.end() ? nullptr : it->second.data();
}

const char* tr(UiLang lang, const char* ru, const char* en) {
  if (const char* hit = active_pack_text(ru, en)) return hit;
  switch (lang) {
    case UiLang::Russian:
      return ru;
    case UiLang::Ukrainian:
      if (const char* uk = uk_text(ru)) return uk;
      try {
        report_missing(ru);
      } catch (...) {
        // Out of memory while reporting: the report is only a help.
      }
      return ru;
    default:
      return en;
  }
}

UiLang lang_from_setting(std::string_view setting) {
  std::string_view text = trim(setting);
  if (text.empty()) return UiLang::Russian;
  const std::string name = ascii_lower(text);
  if (name == "en" || name == "eng" || name == "english") return UiLang::English;
  if (name == "uk" || name == "ua" || name == "ukr" || name == "ukrainian" || name == "українська")
    return UiLang::Ukrainian;
  if (has_lang_pack(name)) {
    select_lang_pack(name);
    return UiLang::Pack;
  }
  return UiLang::Russian;
}

std::string lang_to_setting(UiLang lang) {
  switch (lang) {
    case UiLang::Russian:
      return "ru";
    case UiLang::English:
      return "en";
    case UiLang::Ukrainian:
      return "uk";
    default:
      return active_lang_pack_code().value_or("en");
  }
}

}  // namespace vtl
