#include <algorithm>

#include "app/deck_app.hpp"
#include "app/toast.hpp"
#include "control/control.hpp"
#include "util/unicode_case.hpp"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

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

std::optional<RgbaImage> decode_app_icon(std::string_view bytes, std::uint32_t side) {
  if (bytes.empty() || bytes.size() > 0x7fffffff || side == 0) return std::nullopt;
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!px) return std::nullopt;
  const std::uint32_t sw = static_cast<std::uint32_t>(w), sh = static_cast<std::uint32_t>(h);
  const double scale = std::min(1.0, static_cast<double>(side) / std::max(sw, sh));
  RgbaImage out;
  out.width = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(sw * scale));
  out.height = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(sh * scale));
  out.pixels.resize(std::size_t{out.width} * out.height * 4);
  // Each pixel averages the source block it covers.
  for (std::uint32_t y = 0; y < out.height; ++y) {
    const std::uint32_t y0 = y * sh / out.height, y1 = std::max(y0 + 1, (y + 1) * sh / out.height);
    for (std::uint32_t x = 0; x < out.width; ++x) {
      const std::uint32_t x0 = x * sw / out.width, x1 = std::max(x0 + 1, (x + 1) * sw / out.width);
      std::uint64_t sum[4] = {0, 0, 0, 0};
      for (std::uint32_t sy = y0; sy < y1; ++sy)
        for (std::uint32_t sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 4; ++c) sum[c] += px[(std::size_t{sy} * sw + sx) * 4 + c];
      const std::uint64_t count = std::uint64_t{y1 - y0} * (x1 - x0);
      for (int c = 0; c < 4; ++c)
        out.pixels[(std::size_t{y} * out.width + x) * 4 + c] = static_cast<std::uint8_t>(sum[c] / count);
    }
  }
  stbi_image_free(px);
  return out;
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
