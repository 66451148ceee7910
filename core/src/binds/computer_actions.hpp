#pragma once
// The blocking bodies of the actions that go through a computer's daemon:
// launch (with its remote fallback), remote command and Home Assistant call.
#include <optional>
#include <string>
#include <string_view>

#include "api/daemon_api.hpp"
#include "binds/action.hpp"
#include "i18n/tr.hpp"
#include "util/result.hpp"

namespace vtl {

// What is sent when the computer refuses a launch: "open:{}" for links,
// "launch:{}" for a plain name (".desktop" dropped), none otherwise.
std::optional<std::string> launch_fallback_command(std::string_view target);

// `target` is already trimmed and not empty.
Result<std::string> run_launch_action(const DaemonClient& client, const std::string& target, UiLang lang);
// "пк: {command}" on success.
Result<std::string> run_remote_action(const DaemonClient& client, const std::string& command);

// The call as built on the UI thread: the entity as the target (null
// without one), the data unchanged.
HaCallRequest ha_call_for(const Action::Ha& action);
// "home assistant" on success.
Result<std::string> run_ha_action(const DaemonClient& client, const HaCallRequest& call);

}  // namespace vtl
