#include <algorithm>

#include "app/deck_app.hpp"
#include "app/toast.hpp"
#include "control/app_icon_image.hpp"
#include "control/control.hpp"
#include "util/unicode_case.hpp"


namespace vtl {

namespace {
constexpr std::size_t kIconsPerCall = 24;
constexpr std::uint32_t kIconSide = 128;
}  // namespace

void refresh_app_list(DeckApp& app, Instant now) {
  AppListState& a = app.apps;
  if (a.in_flight) return;
  a.in_flight = true;
  a.requested_at = now;
  const HostConfig* host = active_host(app.config);
  if (!host || !app.jobs) {
    a.in_flight = false;
    a.error = tr(app.lang, "сначала выберите компьютер", "choose a computer first");
    return;
  }
  if (!app.jobs->apps(*host, current_origin(app))) {
    a.in_flight = false;
    show_spawn_failure(app, now);
  }
}

std::optional<AppEntry> next_app_matching_search(const std::vector<AppEntry>& apps, std::size_t& position,
                                                 std::string_view lowered_query) {
  while (position < apps.size()) {
    const AppEntry& e = apps[position++];
    if (lowered_query.empty()) return e;
    for (const std::string* field : {&e.name, &e.comment, &e.id})
      if (unicode_lower(*field).find(lowered_query) != std::string::npos) return e;
  }
  return std::nullopt;
}

void fetch_app_icon(DeckApp& app, const std::vector<AppEntry>& apps, Instant now) {
  AppListState& a = app.apps;
  const HostConfig* host = active_host(app.config);
  if (!host || !app.jobs) return;
  std::size_t started = 0;
  for (const AppEntry& e : apps) {
    if (started == kIconsPerCall) break;
    if (!e.has_icon || a.icon_bytes.contains(e.id) || a.icons_failed.contains(e.id) || a.icons_requested.contains(e.id))
      continue;
    if (!app.jobs->app_icon(*host, current_origin(app), e.id)) {
      show_spawn_failure(app, now);
      return;
    }
    a.icons_requested.insert(e.id);
    ++started;
  }
}

void app_icon_texture(DeckApp& app) {
  AppListState& a = app.apps;
  std::vector<std::string> fresh = std::move(a.icons_fresh);
  a.icons_fresh.clear();
  for (const std::string& id : fresh) {
    const auto bytes = a.icon_bytes.find(id);
    if (bytes == a.icon_bytes.end()) continue;
    const std::optional<RgbaImage> image = decode_app_icon(bytes->second, kIconSide);
    if (!image) {
      a.icons_failed.insert(id);
      continue;
    }
    if (!app.services.upload_texture) continue;
    const auto existing = a.icon_textures.find(id);
    const std::uint64_t texture = app.services.upload_texture(*image, existing == a.icon_textures.end() ? 0 : existing->second);
    if (texture) a.icon_textures[id] = texture;
  }
}

}  // namespace vtl
