#include "pages/theme_editor.hpp"

#include "config/deck_config.hpp"
#include "theme/css.hpp"

namespace vtl {
namespace {

constexpr PaletteVar kPaletteVars[] = {
    {"bg", {"фон", "background"}},
    {"bg2", {"фон 2", "background 2"}},
    {"card", {"карточки", "cards"}},
    {"well", {"колодцы", "wells"}},
    {"ink", {"текст", "text"}},
    {"strong", {"яркий текст", "strong text"}},
    {"muted", {"вторичный", "secondary"}},
    {"faint", {"тихий", "faint"}},
    {"line", {"линии", "lines"}},
    {"line-strong", {"контуры", "outlines"}},
    {"accent", {"акцент", "accent"}},
    {"accent-soft", {"акцент мягкий", "accent soft"}},
    {"good", {"успех", "success"}},
    {"warn", {"внимание", "warning"}},
    {"bad", {"ошибка", "error"}},
};

}  // namespace

std::span<const PaletteVar> palette_vars() { return kPaletteVars; }

std::string colour_css_key(std::string_view prefix, std::string_view var) {
  if (prefix.empty()) return std::string(var);
  return std::string(prefix) + "-" + std::string(var);
}

Colour editor_colour(std::string_view css, std::string_view prefix, std::string_view var, Colour ink) {
  auto value = read_css_var(css, colour_css_key(prefix, var));
  if (!value && prefix.empty()) value = read_css_var(css, colour_css_key("light", var));
  if (!value) return ink;
  return parse_css_colour(*value).value_or(ink);
}

void set_editor_colour(std::string& css, std::string_view prefix, std::string_view var, Colour colour) {
  set_css_var(css, colour_css_key(prefix, var), colour_hex(colour));
}

}  // namespace vtl
