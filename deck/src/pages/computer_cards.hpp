#pragma once
// The home page's cards about the active computer (its name, status line,
// gamepad/screen/computers buttons, small labels; the status tiles), the
// command box of the input-access card, and the control page's power
// section.
#include <array>
#include <string>
#include <vector>

#include "app/deck_app.hpp"
#include "link/computer_link.hpp"
#include "theme/palette.hpp"

namespace vtl {

// What the cards show, taken from the state once per frame.
struct ComputerCardView {
  bool online = false;
  std::string name;
  const DaemonStatus* status = nullptr;  // the held status, valid for the frame
  bool monitor_running = false;
  std::uint32_t monitor_width = 0;
  std::uint32_t monitor_height = 0;
  bool pad_live = false;
  std::uint32_t unread = 0;
  std::size_t binds = 0;
  UiLang lang = UiLang::Russian;
};
ComputerCardView computer_card_view(const DeckApp& app, Instant now);

// "{version} · {connected|offline} · viiper {on|off} · {n} {pads}", or the
// no-computer text.
std::string computer_status_line(const ComputerCardView& v);

struct ColouredText {
  std::string text;
  Colour colour;
};
// The small labels at the card's right edge, left to right.
std::vector<ColouredText> computer_card_labels(const ComputerCardView& v, const Palette& p);

struct StatusTile {
  std::string label;
  ColouredText value;
};
std::array<StatusTile, 5> computer_status_tiles(const ComputerCardView& v, const Palette& p);

// `width`: the space the card's content may fill; by default the rest of
// the line.
void draw_computer_card(DeckApp& app, const Palette& p, Instant now, float width = -1);
void draw_computer_status_tiles(const DeckApp& app, const Palette& p, Instant now, float width = -1);
void draw_input_group_command(DeckApp& app, const Palette& p, Instant now);

// The control page's power card; its taps are carried out by the page
// after all its cards are drawn.
PowerFrame draw_computer_power_section(const DeckApp& app, const Palette& p, Instant now);

}  // namespace vtl
