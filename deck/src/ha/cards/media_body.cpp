// A player's rows: its source and power, the title and artist, the track
// buttons and the volume slider.
#include <cmath>

#include "ha/cards/bodies.hpp"
#include "ha/cards/card_parts.hpp"
#include "ha/cards/card_values.hpp"
#include "ha/entity.hpp"
#include "util/text.hpp"

namespace vtl::ha_card {

namespace {

constexpr const char* kPrevious = "\xee\x81\x85";   // U+E045
constexpr const char* kPlayPause = "\xef\x84\xb7";  // U+F137
constexpr const char* kNext = "\xee\x81\x84";       // U+E044
constexpr const char* kMedia = "\xee\x90\x85";      // U+E405

}  // namespace

void media_body(const HaCardContext& c) {
  styled_label(glyph_text(kMedia, c.p.faint, 17));
  row_label(ha_media_app_text(c.entity, c.lang), 10.5f, c.p.faint);
  same_line();
  if (icon(c, "power", kPower, c.active, "вкл/выкл", "on/off")) queue(c, HaControl::Power);
  note_last(c, "power");
  // Title and artist each get a row of their own, and only when the entity has them, so the track
  // buttons move up when either is missing.
  if (const auto title = ha_media_title(c.entity)) label_at(ellipsize(*title, 44), 12.5f, c.p.muted);
  if (const auto artist = ha_media_artist(c.entity)) label_at(ellipsize(*artist, 44), 11, c.p.faint);
  if (icon(c, "previous", kPrevious, false, "назад", "previous")) queue(c, HaControl::MediaPrevious);
  same_line();
  if (icon(c, "play pause", kPlayPause, c.entity.state == "playing", "пауза", "play/pause")) queue(c, HaControl::MediaPlayPause);
  same_line();
  if (icon(c, "next", kNext, false, "дальше", "next")) queue(c, HaControl::MediaNext);
  if (const auto volume = ha_volume_start(c.entity)) {
    same_line();
    // The slider edits this local copy; the entity is not touched, and a new volume leaves only
    // through the queued call. The wanted width is the card's less 80, but at least 90: a card 300
    // wide asks for 220, one 150 wide for 90.
    float v = float(*volume);
    const SliderOutcome s =
        float_slider(Role("volume"), c.p, v, slider_width(std::max(c.width - 80, 90.0f)), 30, 0, 100, 1);
    note_slider(c, "volume", s);
    // Only a commit queues a call, not each frame of a drag, and the value goes out whole: 41.6
    // becomes 42.
    if (s.committed) queue(c, HaControl::MediaVolume, {.value = std::round(v)});
  }
}

}  // namespace vtl::ha_card
