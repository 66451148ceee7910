/*
 * Carries out actions through a computer's daemon and words the outcome as one line for the user.
 * A launch goes out first as a direct request and, if that fails, once more as a text command
 * derived from the target. Remote commands and Home Assistant calls are sent once, and a failure
 * comes back as error text in the result.
 */
#include "binds/computer_actions.hpp"

#include <algorithm>

#include "util/text.hpp"

namespace vtl {
namespace {

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool is_plain_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

}  // namespace

std::optional<std::string> launch_fallback_command(std::string_view target) {
  // The limit counts bytes and comes before the link test, so an overlong link has no fallback
  // either.
  if (target.size() > 200) return std::nullopt;
  if (starts_with(target, "http://") || starts_with(target, "https://") || starts_with(target, "steam://"))
    return "open:" + std::string(target);
  constexpr std::string_view kDesktop = ".desktop";
  std::string_view name = target;
  if (name.size() >= kDesktop.size() && name.substr(name.size() - kDesktop.size()) == kDesktop)
    name.remove_suffix(kDesktop.size());
  // A bare ".desktop" is empty by now and gives nothing; "app.desktop" gives "launch:app", while
  // "my app" fails on the space.
  if (name.empty() || !std::all_of(name.begin(), name.end(), is_plain_name_char)) return std::nullopt;
  return "launch:" + std::string(name);
}

Result<std::string> run_launch_action(const DaemonClient& client, const std::string& target, UiLang lang) {
  const std::string started = ellipsize(target, 48) + ": " + tr(lang, "запущено", "started");
  auto launched = launch_app_on_computer(client, target);
  if (launched.ok()) return started;
  // Only the message: the status is of no use to the user here.
  std::string launch_error = launched.error().message;
  const auto fallback = launch_fallback_command(target);
  if (!fallback) return err(std::move(launch_error));
  auto sent = send_remote_command(client, *fallback);
  if (sent.ok()) return started;
  const std::string& fallback_error = sent.error().message;
  // The fallback's error is the one shown; if it has no text, the launch error takes its place.
  return err(fallback_error.empty() ? std::move(launch_error) : fallback_error);
}

Result<std::string> run_remote_action(const DaemonClient& client, const std::string& command) {
  auto sent = send_remote_command(client, command);
  if (!sent.ok()) return err(sent.error_text());
  return "пк: " + command;
}

HaCallRequest ha_call_for(const Action::Ha& action) {
  HaCallRequest call;
  call.domain = action.domain;
  call.service = action.service;
  // The inner pair starts with a string, so nlohmann builds an object with one key, not an array.
  call.target = action.entity.empty() ? nlohmann::json(nullptr) : nlohmann::json{{"entity_id", action.entity}};
  call.data = action.data;
  return call;
}

Result<std::string> run_ha_action(const DaemonClient& client, const HaCallRequest& call) {
  auto done = call_ha_service_via_daemon(client, call);
  if (!done.ok()) return err(done.error_text());
  return std::string("home assistant");
}

}  // namespace vtl
