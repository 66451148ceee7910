#pragma once
// Decisions of the media state and page, without the toolkit.
#include <optional>
#include <string>
#include <string_view>

#include "api/records.hpp"
#include "app/pages.hpp"
#include "i18n/tr.hpp"

namespace vtl {



// The local edit of a command, by exact action text; `hold` is the
// progress slider's held position (a seek clears it).
void apply_media_edit(MediaState& state, std::optional<double>& hold, std::string_view action, double value);

// "playing" without regard to ASCII case.
bool media_playing(std::string_view status);

// What shows the media this frame: the state is polled, and the cover
// fetched only where a cover can be shown.
struct MediaConsumers {
  bool poll = false;
  bool art = false;
};
struct MediaShown {
  Page page;
  bool clock_shows_media = false;
  bool fullscreen_clock = false;
  bool viz_enabled = false;
  bool viz_media = false;
};
MediaConsumers media_consumers(const MediaShown& shown);

// "{}:{:02}" or from an hour on "{}:{:02}:{:02}", seconds rounded, negative as 0.
std::string media_time_text(double seconds);

// The progress slider: 0..length (0..1 when length ≤ 1) and its step.
struct ProgressRange {
  double max = 1;
  double step = 0.01;
};
ProgressRange progress_range(double length);

// The title line, or its fallback when the title is blank.
std::string media_title_text(UiLang lang, const MediaState& state);

// The system sound card's output line.
std::string sink_line(const std::string& sink);

}  // namespace vtl
