#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/records.hpp"
#include "app/clock.hpp"
#include "ha/entity_list.hpp"
#include "ha/pending.hpp"
#include "ha/phone_link.hpp"
#include "ha/tiles/shown_tiles.hpp"
#include "ha/tiles/tile_page.hpp"
#include "ha/tiles/view_model.hpp"
#include "util/revised.hpp"

namespace vtl {

struct HaState {
  // Of the last reply, in reply order. What the page derives from them
  // follows their revisions.
  HaEntityList entities;
  Revised<std::vector<std::string>> areas;
  Revised<std::vector<HaView>> views;
  Revised<std::vector<HaCategory>> categories;
  std::vector<HaPreset> presets;
  std::string text;          // the error the last reply carried
  std::string states_error;  // of the last failed states fetch
  Instant requested_at;  // the 4 s poll counts from it
  std::uint64_t age_ms = 0;
  bool connected = false;
  bool loaded = false;     // a reply arrived since the last reset
  bool in_flight = false;  // a states fetch runs

  // Bumped whenever the source changes (switch, store, delete); a states
  // reply asked of an earlier source is not applied.
  std::uint64_t source = 1;
  // The computer link generation in which the list last came from the
  // computer since the last source change; the saves send nothing without
  // it, so that a list never seen cannot overwrite the computer's.
  std::optional<std::uint64_t> categories_from_computer;
  std::optional<std::uint64_t> presets_from_computer;
  // Only the reply to the newest save of a list replaces it.
  std::uint64_t categories_save_seq = 0;
  std::uint64_t presets_save_seq = 0;

  PendingHaChange pending;
  // The calls numbered so far; never reset, so a late end of a call sent
  // before a reset cannot take what a newer call made.
  std::uint64_t calls_sent = 0;
  // The views and tiles derived from the above and the page's fields, and
  // the shown page's tiles with the pending changes laid over.
  HaViewCache view_cache;
  HaPageGroups page_groups;
  HaShownTiles shown;

  // The page's own fields; they live in memory only.
  std::uint64_t view_index = 0;
  std::uint64_t page_index = 0;
  std::uint64_t last_view_index = 0;
  std::string search;
  std::string last_search;
  bool show_unavailable = false;
  bool servers_open = false;
  bool form_open = false;
  std::optional<std::string> editing_id;
  std::string form_name;
  std::string form_url;
  std::string form_token;
  std::string form_message;  // the connection form's own line
  bool categories_open = false;
  bool scenarios_open = false;
  std::string new_category;
  std::string new_scenario;
  bool token_shown = false;  // kept until exit
  // The running phone page, if any.
  std::unique_ptr<PhoneLinkSession> phone;
  // A name edited in an editor is saved once the field is left or typing
  // pauses; until then the list's replies do not overwrite it.
  std::optional<Instant> categories_edited_at;
  std::optional<Instant> presets_edited_at;
};

}  // namespace vtl
