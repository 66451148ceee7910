/*
 * Reads a bind reference of the form id or id:shell; null or invalid UTF-8 gives no result.
 */
#include "binds/binds_state.hpp"

#include <string_view>

#include "util/text.hpp"

namespace vtl {

std::optional<BindToOpen> parse_vtl_bind(const char* value) {
  if (!value) return std::nullopt;
  const std::string_view text(value);
  if (!is_valid_utf8(text)) return std::nullopt;
  BindToOpen out;
  const auto colon = text.find(':');
  // Without a colon the whole text is the id; "lamp:shell" gives "lamp" with shell set.
  out.id = std::string(text.substr(0, colon));
  out.shell = colon != std::string_view::npos && text.substr(colon + 1) == "shell";
  return out;
}

}  // namespace vtl
