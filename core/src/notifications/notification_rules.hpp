#pragma once
// Decisions about mirrored notifications that need no window: source glyphs,
// screenshot grouping, the history filter, picture decoding, swipe maths and
// popup timing.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/records.hpp"
#include "picture/picture.hpp"
#include "util/result.hpp"

namespace vtl {

// Glyph of the source, picked from "{name} {hint}" lowercased.
char32_t app_glyph(std::string_view name, std::string_view hint);

// Standard Base64, skipping whitespace and "=" wherever they stand; any other
// character outside the alphabet fails. Leftover bits are dropped.
std::optional<std::string> decode_lenient_base64(std::string_view text);

// Base64 picture of a notification, decoded and fitted under 192 px. More than
// 8192 px on a side or 16,777,216 pixels is refused before decoding.
inline constexpr std::uint32_t kNotificationArtSide = 192;
inline constexpr std::uint64_t kNotificationArtMaxPixels = 16'777'216;
Result<RgbaImage> notification_picture(std::string_view base64);

// "{app}|{summary}" lowercased when the notice looks like a screenshot tool's.
std::optional<std::string> screenshot_notice_key(const Notification& n);

// Groups point into the list they were made of: valid while it is unchanged.
struct NotificationGroup {
  const Notification* note = nullptr;
  std::uint64_t count = 1;
};
// Neighbouring screenshot notices with equal keys merged into the first.
std::vector<NotificationGroup> group_screenshot_notices(std::span<const Notification* const> list);
std::vector<NotificationGroup> group_screenshot_notices(const std::vector<Notification>& list);

// History entries whose lowercased app, summary or body holds the trimmed,
// lowercased query; all of them for an empty query. Stored order kept; the
// entries are pointed at, not copied.
std::vector<const Notification*> filter_notification_history(const std::vector<Notification>& history,
                                                             std::string_view query);

// The history never grows past this: the lowest ids go first.
inline constexpr std::size_t kNotificationHistoryCap = 1000;
void cap_notification_history(std::vector<Notification>& history, std::size_t cap = kNotificationHistoryCap);

// --- swipe to dismiss ------------------------------------------------------

enum class SwipeStep { Undecided, Lock, Release };
// What a drag of (dx, dy) from the press does to a swipe not yet locked.
SwipeStep classify_card_drag(float dx, float dy);
// −1 or +1 when a locked swipe released at dx after `seconds` flies out, 0
// when the card springs back.
int card_fling_direction(float dx, double seconds, float width);

struct SlotMotion {
  float offset = 0;
  float opacity = 1;
};
SlotMotion dragged_slot_motion(float dx, float width);
// A card after release: springs back (direction 0) or flies out, over 0.16 s.
SlotMotion flyout_slot_motion(int direction, float from, float width, double age_seconds);
inline constexpr double kCardFlyoutSeconds = 0.16;

// --- popups ----------------------------------------------------------------

inline constexpr double kPopupLifeSeconds = 5.4;
struct PopupLook {
  float opacity = 0;
  float y_offset = 0;  // slide in from 14 px above
};
PopupLook popup_look(double age_seconds);
// Top of popup `index`: 64 px, 76 px over the full-screen computer screen,
// 108 px apart.
float popup_top(std::size_t index, bool full_screen);

}  // namespace vtl
