#include "api/daemon_api.hpp"
#include "control/control.hpp"

namespace vtl {

JobMsg app_list_job(const DaemonClient& client, const JobOrigin& origin) {
  return JobMsg(JobMsg::Apps{origin, fetch_apps(client).to_result()});
}

JobMsg app_icon_job(const DaemonClient& client, const JobOrigin& origin, const std::string& id) {
  // fetch_app_icon escapes the id into its path segment and caps the body at 10 MiB.
  return JobMsg(JobMsg::AppIcon{origin, id, fetch_app_icon(client, id).to_result()});
}

JobMsg launch_app_job(const DaemonClient& client, const std::string& id, const std::string& name, UiLang lang) {
  auto r = launch_app_on_computer(client, id);
  if (!r) return JobMsg(JobMsg::TextResult{err(r.error_text())});
  return JobMsg(JobMsg::TextResult{name + ": " + tr(lang, "запущено", "started")});
}

}  // namespace vtl
