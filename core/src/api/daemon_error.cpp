/*
 * Turns a failed daemon exchange into text to show, taking the message from the reply body and
 * adding the HTTP status if one came.
 */
#include "api/daemon_error.hpp"

#include <nlohmann/json.hpp>

#include "json/json.hpp"
#include "util/text.hpp"

namespace vtl {

std::string format_daemon_error(const DaemonError& error) {
  if (error.status == 0) return error.message;
  std::string text = error.message;
  text.append(" (HTTP ").append(std::to_string(error.status)).append(")");
  return text;
}

std::string daemon_error_text(std::string_view body) {
  if (auto value = json::read<nlohmann::json>(body); value && value->is_object()) {
    for (const char* key : {"error", "detail"}) {
      auto it = value->find(key);
      if (it != value->end() && it->is_string() && !is_blank(it->get_ref<const std::string&>()))
        return it->get<std::string>();
    }
  }
  // Reached by plain text and also by JSON without a usable message: {"ok":false} is shown as it
  // stands.
  std::string_view t = trim(body);
  if (!t.empty()) return ellipsize(t, 300);
  return kNoAnswerText;
}

}  // namespace vtl
