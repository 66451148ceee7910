#pragma once
// What the page's status card says: where the data comes from, whether it
// is connected and with what error, the counts of the source line, and the
// favourites the view list offers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vtl {

struct DeckApp;

// Built at the start of every frame.
struct HaStatusLine {
  bool configured = false;
  bool connected = false;
  std::string address;
  std::string error;
  std::uint64_t entity_count = 0;
  bool operator==(const HaStatusLine&) const = default;
};
// An own server as the source, else the computer's report, else nothing.
HaStatusLine ha_status_line(const DeckApp& app);

// The computer's favourites while it is the source (none with an own
// server), and a revision that moves on when they may have changed.
struct HaFavorites {
  const std::vector<std::string>& list;
  std::uint64_t revision;
};
HaFavorites ha_favorites(const DeckApp& app);

// The whole home, the computer's favourites, each distinct area, each category.
std::size_t ha_view_count(const DeckApp& app);
// "{source} · {n} entities · {m} rooms".
std::string ha_source_line(const DeckApp& app, const HaStatusLine& status);
// The card's error line: only while not connected.
std::optional<std::string> ha_status_error_line(const HaStatusLine& status);

}  // namespace vtl
