#pragma once
// The text picker: every interface text is written as a Russian/English
// pair and shown through tr() in the current interface language.
#include <cstdint>
#include <string>
#include <string_view>

namespace vtl {

enum class UiLang : std::uint8_t {
  Russian = 0,
  English = 1,
  Ukrainian = 2,
  Pack = 3,  // the active user language pack
};

// The text to show for the pair. The active user pack wins whatever `lang`
// is; then Russian, English (also for a pack lacking the text) or the
// built-in Ukrainian text, falling back to Russian. The result is one of the
// arguments, a compiled-in text or a pack text kept for the whole run, so it
// may be held on to. Safe from any thread; never fails.
const char* tr(UiLang lang, const char* ru, const char* en);

// The Ukrainian text of a Russian text from the built-in table, or nullptr.
// Matches byte for byte.
const char* uk_text(std::string_view ru);

// The interface language named by the `lang` setting. A name that is not a
// built-in language but the code of a loaded pack selects that pack.
UiLang lang_from_setting(std::string_view setting);
// The `lang` setting to save for `lang` ("en" when no pack is active for a
// pack language).
std::string lang_to_setting(UiLang lang);

}  // namespace vtl
