/*
 * Requests the application list and icons, launches applications and keeps the icon textures.
 * fetch_app_icon starts icon jobs, their results arrive in icon_bytes, and app_icon_texture
 * decodes and uploads them. The state lives in app.apps; the jobs work on captured copies and hand
 * back messages. Which icons survive the texture cap depends on the tiles noted as shown in the
 * previous frame.
 */
#include <algorithm>

#include "app/deck_app.hpp"
#include "app/toast.hpp"
#include "control/control.hpp"
#include "picture/picture.hpp"
#include "util/unicode_case.hpp"

namespace vtl {

namespace {

constexpr std::size_t kIconsPerCall = 24;
constexpr std::uint32_t kIconSide = 128;
constexpr std::size_t kMaxIconTextures = 256;
// Icons are outside bytes: a header claiming more is refused undecoded.
constexpr std::uint32_t kMaxIconSourceSide = 4096;
// Equals 2048 × 2048, so a picture of the full 4096 px width may be at most 1024 px high.
constexpr std::uint64_t kMaxIconSourcePixels = 4'194'304;

// False means no job runs and no result will come, so callers must undo their request marks. Only
// a refused start is reported here; a missing computer is left to the caller.
bool start_app_job(DeckApp& app, const char* kind, JobLauncher::DaemonJobBody body, Instant now) {
  const HostConfig* host = active_host(app.config);
  if (!host || !app.jobs) return false;
  if (app.jobs->daemon_job(*host, kind, std::move(body))) return true;
  show_spawn_failure(app, now);
  return false;
}

Result<RgbaImage> decode_icon(std::string_view bytes) {
  return load_picture(bytes, kIconSide, PictureCaps{kMaxIconSourceSide, kMaxIconSourcePixels});
}

void release_icon(DeckApp& app, std::uint64_t texture) {
  if (app.services.release_texture) app.services.release_texture(texture);
}

// Room for one more texture: the icons not on screen in the last frame are
// dropped (and asked for again once their tile shows); when every held icon
// was on screen, all of them go.
void make_room_for_icon(DeckApp& app) {
  // Judged by shown_before, because shown_now is still empty at this point: the tiles are drawn
  // after the uploads.
  AppListState& a = app.apps;
  if (a.icon_textures.size() < kMaxIconTextures) return;
  for (auto it = a.icon_textures.begin(); it != a.icon_textures.end();) {
    if (a.shown_before.contains(it->first)) {
      ++it;
      continue;
    }
    release_icon(app, it->second);
    // Marked as dropped so that fetch_app_icon waits for the tile to show instead of requesting
    // the icon again at once.
    a.icons_dropped.insert(it->first);
    it = a.icon_textures.erase(it);
  }
  if (a.icon_textures.size() < kMaxIconTextures) return;
  for (const auto& [id, texture] : a.icon_textures) {
    release_icon(app, texture);
    a.icons_dropped.insert(id);
  }
  a.icon_textures.clear();
}

}  // namespace

void refresh_app_list(DeckApp& app, Instant now) {
  AppListState& a = app.apps;
  if (a.in_flight) return;
  // Flag and time are set before the computer is looked for, so a failed attempt also counts as a
  // request and app_list_due waits 90 s instead of trying again each frame.
  a.in_flight = true;
  a.requested_at = now;
  if (!active_host(app.config) || !app.jobs) {
    a.in_flight = false;
    a.error = tr(app.lang, "сначала выберите компьютер", "choose a computer first");
    return;
  }
  // The origin is taken now, so that apply_control_msg can recognise an answer that arrives after
  // the computer has changed.
  const bool started = start_app_job(
      app, "app_list", [origin = current_origin(app)](const DaemonClient& c) { return app_list_job(c, origin); }, now);
  // Without a job no message will come to clear the flag.
  if (!started) a.in_flight = false;
}

void launch_app(DeckApp& app, const std::string& id, const std::string& name, Instant now) {
  if (!active_host(app.config) || !app.jobs)
    return show_toast(app, tr(app.lang, "нет активного компьютера", "no active computer"), ToastKind::Error, now);
  start_app_job(
      app, "launch_app",
      [id, name, lang = app.lang](const DaemonClient& c) { return launch_app_job(c, id, name, lang); }, now);
}

std::optional<AppEntry> next_app_matching_search(const std::vector<AppEntry>& apps, std::size_t& position,
                                                 std::string_view lowered_query) {
  while (position < apps.size()) {
    // The position moves before the test, so after a match the next call starts at the following
    // entry.
    const AppEntry& e = apps[position++];
    if (lowered_query.empty()) return e;
    for (const std::string* field : {&e.name, &e.comment, &e.id})
      if (unicode_lower(*field).find(lowered_query) != std::string::npos) return e;
  }
  return std::nullopt;
}

void fetch_app_icon(DeckApp& app, const std::vector<AppEntry>& apps, Instant now) {
  AppListState& a = app.apps;
  // The sets change over here, once per frame. A second call in the same frame would replace the
  // previous frame's ids with an incomplete set.
  a.shown_before = std::move(a.shown_now);
  a.shown_now.clear();
  if (!active_host(app.config) || !app.jobs) return;
  std::size_t started = 0;
  for (const AppEntry& e : apps) {
    // Only started requests count, not skipped entries: 60 new icons take three calls, 24, 24 and
    // 12.
    if (started == kIconsPerCall) break;
    if (!e.has_icon || a.icon_textures.contains(e.id) || a.icon_bytes.contains(e.id) || a.icons_failed.contains(e.id) ||
        a.icons_requested.contains(e.id))
      continue;
    if (a.icons_dropped.contains(e.id) && !a.shown_before.contains(e.id)) continue;
    // Leaving one set before joining the other keeps the id in a single collection.
    a.icons_dropped.erase(e.id);
    a.icons_requested.insert(e.id);
    const bool ok = start_app_job(
        app, "app_icon",
        [origin = current_origin(app), id = e.id](const DaemonClient& c) { return app_icon_job(c, origin, id); }, now);
    if (!ok) {
      // Taken back so a later frame can try again. Returning at once also avoids one failure
      // notice per remaining entry.
      a.icons_requested.erase(e.id);
      return;
    }
    ++started;
  }
}

void app_icon_texture(DeckApp& app) {
  AppListState& a = app.apps;
  // The bytes are taken out whole, so each file is decoded once whether it succeeds or not.
  std::map<std::string, std::string> fetched = std::move(a.icon_bytes);
  a.icon_bytes.clear();
  for (auto& [id, bytes] : fetched) {
    const Result<RgbaImage> image = decode_icon(bytes);
    if (!image) {
      a.icons_failed.insert(id);
      continue;
    }
    const auto existing = a.icon_textures.find(id);
    // Replacing the texture of a known id does not grow the map, so only a new id may push others
    // out.
    if (existing == a.icon_textures.end()) make_room_for_icon(app);
    const std::uint64_t old = existing == a.icon_textures.end() ? 0 : existing->second;
    const std::uint64_t texture = app.services.upload_texture ? app.services.upload_texture(*image, old) : 0;
    // Without a renderer the icon can never show: asking again would loop.
    if (texture)
      a.icon_textures[id] = texture;
    else
      a.icons_failed.insert(id);
  }
}

void note_app_icon_shown(DeckApp& app, const std::string& id) { app.apps.shown_now.insert(id); }

void forget_computer_apps(DeckApp& app) {
  AppListState& a = app.apps;
  // The handles must be released before the map that holds them is cleared.
  for (const auto& [id, texture] : a.icon_textures) release_icon(app, texture);
  a.apps.clear();
  a.icon_bytes.clear();
  a.icons_requested.clear();
  a.icons_failed.clear();
  a.icon_textures.clear();
  a.icons_dropped.clear();
  a.shown_now.clear();
  a.shown_before.clear();
}

}  // namespace vtl
