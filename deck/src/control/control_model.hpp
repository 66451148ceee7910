#pragma once
// The control page's decisions, without drawing: when the list is asked
// for, what the search shows, the grid, a tile, and the taps of a frame.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/records.hpp"
#include "app/clock.hpp"
#include "link/computer_link.hpp"

namespace vtl {

struct DeckApp;

// Online, and no request yet or the last one more than 90 s ago.
bool app_list_due(bool online, const std::optional<Instant>& last_request, Instant now);

// The page's filter: the trimmed, lower-cased search found in the name,
// comment or source; list order kept; everything for an empty search.
std::vector<AppEntry> apps_for_page_search(const std::vector<AppEntry>& apps, std::string_view search);

struct AppGrid {
  int columns = 1;
  float cell_width = 220;
};
// Two columns from 760 px on; a cell is never narrower than 220 px.
AppGrid app_grid(float width);

// What one tile shows: a texture or the kind's glyph, and its texts.
struct AppTile {
  std::uint64_t texture = 0;
  char32_t glyph = 0;
  std::string name, comment, source;
};
AppTile app_tile(const DeckApp& app, const AppEntry& e);

// The taps of one frame, carried out after both cards are drawn.
struct ControlTaps {
  PowerFrame power;
  bool refresh = false;
  struct Launch {
    std::string id, name;
  };
  std::optional<Launch> launch;  // the last tile tapped wins
};
void apply_control_taps(DeckApp& app, const ControlTaps& taps, Instant now);

}  // namespace vtl
