#include "notifications/notification_rules.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "api/image_header.hpp"
#include "util/text.hpp"
#include "util/unicode_case.hpp"

namespace vtl {

namespace {

bool contains_any(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return text.find(w) != text.npos; });
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

char32_t app_glyph(std::string_view name, std::string_view hint) {
  struct Group {
    std::initializer_list<std::string_view> words;
    char32_t glyph;
  };
  static const Group kGroups[] = {
      {{"spotify", "music", "player", "vlc", "audacious", "rhythmbox"}, 0xE405},
      {{"camera", "photo", "screenshot", "obs", "spectacle"}, 0xE412},
      {{"code", "terminal", "konsole", "kitty", "alacritty", "vscode"}, 0xE86F},
      {{"steam", "game", "lutris", "heroic"}, 0xEA28},
      {{"volume", "audio", "sound", "pulse", "pipewire"}, 0xE32D},
      {{"battery", "power", "charger", "upower"}, 0xE1A5},
      {{"download", "update", "sync", "backup"}, 0xE87B},
      {{"mail", "message", "chat", "discord", "telegram", "signal", "element"}, 0xF0D3},
  };
  std::string text(name);
  text += ' ';
  text += hint;
  text = unicode_lower(text);
  for (const Group& g : kGroups)
    if (contains_any(text, g.words)) return g.glyph;
  return 0xE7F5;
}

std::optional<std::string> decode_lenient_base64(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3 / 4);
  std::uint32_t bits = 0;
  int held = 0;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '=') continue;
    const int v = base64_value(c);
    if (v < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out.push_back(static_cast<char>((bits >> held) & 0xFF));
    }
  }
  return out;
}

Result<RgbaImage> notification_picture(std::string_view base64) {
  const std::optional<std::string> bytes = decode_lenient_base64(base64);
  if (!bytes) return err("the picture is not Base64");
  return load_picture(*bytes, kNotificationArtSide, PictureCaps{kMaxImageSide, kNotificationArtMaxPixels});
}

std::optional<std::string> screenshot_notice_key(const Notification& n) {
  const std::string text = unicode_lower(n.app + " " + n.icon + " " + n.summary);
  if (!contains_any(text, {"screenshot", "screen shot", "скрин", "niri", "grim", "spectacle"})) return std::nullopt;
  return unicode_lower(n.app) + "|" + unicode_lower(n.summary);
}

std::vector<NotificationGroup> group_screenshot_notices(std::span<const Notification* const> list) {
  std::vector<NotificationGroup> groups;
  groups.reserve(list.size());
  std::optional<std::string> last_key;
  for (const Notification* n : list) {
    std::optional<std::string> key = screenshot_notice_key(*n);
    if (key && !groups.empty() && last_key == key) {
      ++groups.back().count;
      continue;
    }
    groups.push_back({n, 1});
    last_key = std::move(key);
  }
  return groups;
}

std::vector<NotificationGroup> group_screenshot_notices(const std::vector<Notification>& list) {
  std::vector<const Notification*> all;
  all.reserve(list.size());
  for (const Notification& n : list) all.push_back(&n);
  return group_screenshot_notices(all);
}

std::vector<const Notification*> filter_notification_history(const std::vector<Notification>& history,
                                                             std::string_view query) {
  const std::string q = unicode_lower(trim(query));
  std::vector<const Notification*> out;
  out.reserve(q.empty() ? history.size() : 0);
  for (const Notification& n : history)
    if (q.empty() || unicode_lower(n.app).find(q) != std::string::npos ||
        unicode_lower(n.summary).find(q) != std::string::npos || unicode_lower(n.body).find(q) != std::string::npos)
      out.push_back(&n);
  return out;
}

void cap_notification_history(std::vector<Notification>& history, std::size_t cap) {
  if (history.size() <= cap) return;
  std::vector<std::uint64_t> ids;
  ids.reserve(history.size());
  for (const Notification& n : history) ids.push_back(n.id);
  const std::size_t drop = history.size() - cap;
  std::nth_element(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(drop - 1), ids.end());
  const std::uint64_t highest_dropped = ids[drop - 1];
  // Ids at the cut may repeat: drop those below it, then enough of the equal ones.
  std::size_t below = static_cast<std::size_t>(
      std::count_if(history.begin(), history.end(), [&](const Notification& n) { return n.id < highest_dropped; }));
  std::size_t equal_to_drop = drop - below;
  std::erase_if(history, [&](const Notification& n) {
    if (n.id < highest_dropped) return true;
    if (n.id == highest_dropped && equal_to_drop > 0) {
      --equal_to_drop;
      return true;
    }
    return false;
  });
}

SwipeStep classify_card_drag(float dx, float dy) {
  const float ax = std::fabs(dx), ay = std::fabs(dy);
  if (ax > 12 && ax > 1.2f * ay) return SwipeStep::Lock;
  if (ay > 12 && ay >= ax) return SwipeStep::Release;
  return SwipeStep::Undecided;
}

int card_fling_direction(float dx, double seconds, float width) {
  const int sign = dx >= 0 ? 1 : -1;
  const float w = std::max(width, 1.0f);
  if (std::fabs(dx) > 56 && seconds < 0.32) return sign;
  if (std::fabs(dx) >= std::min(260.0f, std::max(72.0f, 0.3f * w))) return sign;
  return 0;
}

SlotMotion dragged_slot_motion(float dx, float width) {
  return {dx, std::clamp(1.0f - 0.55f * std::fabs(dx) / std::max(width, 1.0f), 0.2f, 1.0f)};
}

SlotMotion flyout_slot_motion(int direction, float from, float width, double age_seconds) {
  const float k = static_cast<float>(std::clamp(age_seconds / kCardFlyoutSeconds, 0.0, 1.0));
  if (direction == 0) return {(1 - k * k) * from, 1.0f};
  const float end = static_cast<float>(direction) * (width + 24);
  return {(end - from) * k * k + from, std::clamp(1 - k, 0.0f, 1.0f)};
}

PopupLook popup_look(double t) {
  const double in = 1 - std::min(1.0, std::max(t, 0.0) / 0.22);
  const double e = 1 - in * in * in;
  const double f = std::clamp((kPopupLifeSeconds - t) / 0.4, 0.0, 1.0);
  return {static_cast<float>(std::clamp(std::min(e, f), 0.0, 1.0)), static_cast<float>((1 - e) * -14)};
}

float popup_top(std::size_t index, bool full_screen) {
  return (full_screen ? 76.0f : 64.0f) + 108.0f * static_cast<float>(index);
}

}  // namespace vtl
