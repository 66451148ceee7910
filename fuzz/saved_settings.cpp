// What comes from outside goes through the app's own handlers into the
// settings, and every save the app makes reads back, as the next start
// reads it, to the record that was saved. The input is up to four texts
// separated by "\n--8<--\n": an addon's manifest (installed and switched
// on), a phone page form, a daemon's pairing reply and its status reply.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "addons/addon_store.hpp"
#include "api/records.hpp"
#include "app/config_save.hpp"
#include "app/deck_app.hpp"
#include "app/job_msg.hpp"
#include "config/config_json.hpp"
#include "config/migrate.hpp"
#include "config/settings_limits.hpp"
#include "fuzz_check.hpp"
#include "ha/page/categories.hpp"
#include "ha/page/ha_page.hpp"
#include "ha/page/name_edits.hpp"
#include "ha/page/page_cards.hpp"
#include "ha/page/phone_session.hpp"
#include "ha/page/scenarios.hpp"
#include "ha/page/server_form.hpp"
#include "ha/page/servers.hpp"
#include "ha/page/status.hpp"
#include "ha/phone_page.hpp"

namespace {

using namespace vtl;

std::vector<std::string_view> parts_of(std::string_view text) {
  constexpr std::string_view kCut = "\n--8<--\n";
  std::vector<std::string_view> parts;
  while (parts.size() < 3) {
    const std::size_t at = text.find(kCut);
    if (at == std::string_view::npos) break;
    parts.push_back(text.substr(0, at));
    text.remove_prefix(at + kCut.size());
  }
  parts.push_back(text);
  parts.resize(4);
  return parts;
}

// Every save: the bytes the app would write must read back, migrated as the
// start-up does, to the very record.
Status check_save(const DeckConfig& config) {
  const std::string bytes = write_deck_config(config);
  if (Status readable = check_deck_config_bytes(bytes); !readable)
    fuzz::broken("a value from outside made the settings unreadable: " + readable.error());
  auto back = read_deck_config(bytes);
  fuzz::check(back.ok() && migrate_deck_config(*back) == config, "the start-up reads back what was saved");
  return {};
}

DeckConfig start_config() {
  DeckConfig c = migrate_deck_config(default_deck_config());
  HostConfig h;
  h.id = "d-1";
  h.name = "studio";
  h.url = "http://127.0.0.1:47830";
  h.token = "tok";
  c.hosts.push_back(h);
  c.active_host = h.id;
  return c;
}

DeckApp& deck() {
  static DeckApp app = [] {
    AppServices s;
    s.play_cue = [](const DeckConfig&, SoundCue) {};
    s.save_config = check_save;
    return make_deck_app(start_config(), Instant{}, std::move(s));
  }();
  return app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = parts_of(std::string_view(reinterpret_cast<const char*>(data), size));
  DeckApp& app = deck();
  app.config = start_config();
  const Instant now{};

  if (auto manifest = parse_addon_manifest(parts[0])) {
    InstalledAddon addon{"/nonexistent/addon", std::move(*manifest)};
    apply_job_msg(app, JobMsg(JobMsg::AddonInstalled{JobMsg::AddonInstalled::Done{std::move(addon), {}}}), now);
  }
  const std::string address = form_value(parts[1], "address").value_or("");
  const std::string token = form_value(parts[1], "token").value_or("");
  store_ha_server(app, form_value(parts[1], "name").value_or(""), address, token, now);
  if (auto paired = json::read<PairResponse>(parts[2]))
    apply_job_msg(app, JobMsg(JobMsg::Paired{address, std::move(*paired)}), now);
  if (auto status = json::read<DaemonStatus>(parts[3])) {
    apply_job_msg(app, JobMsg(JobMsg::Status{current_origin(app), std::move(*status)}), now);
    sync_and_save_config(app, now);
  }
  return 0;
}
