#pragma once
// The three text operations on a theme sheet. The text is never parsed as
// CSS: users edit it freely, so we only find what we can and leave the rest
// byte for byte as it was.
#include <optional>
#include <string>
#include <string_view>

namespace vtl {

// Trimmed value of the first "--name:" (whitespace allowed before the
// colon) that is not the start of a longer name; runs to the first newline,
// ';' or '}'. Comments are not skipped.
std::optional<std::string> read_css_var(std::string_view css, std::string_view name);

// Replaces the value after the first "--name:", or inserts a variable line
// before the last '}', or appends a ":root" block when there is none.
void set_css_var(std::string& css, std::string_view name, std::string_view value);

// Letters, digits (Unicode) and '-', '_'.
bool is_css_name_char(char32_t cp);

}  // namespace vtl
