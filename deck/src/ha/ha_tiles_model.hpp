#pragma once
// Decisions of the Home Assistant page's working part, as plain functions:
// the view list, which tiles a view shows and how they are paged, grouped
// and laid out, what each card shows, the calls its controls queue, and the
// requests the cards hand back after the grid. ha_tiles.cpp and
// ha_cards.cpp only draw and collect taps.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/records.hpp"
#include "app/clock.hpp"
#include "config/deck_config.hpp"
#include "ha/cover_step.hpp"
#include "ha/entity.hpp"
#include "ha/entity_list.hpp"
#include "ha/pending.hpp"
#include "ha/service_calls.hpp"
#include "i18n/tr.hpp"
#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;
struct HaState;

// ---- views -------------------------------------------------------------------

enum class HaViewKind : std::uint8_t { Home, Dashboard, Favorites, Category, Room, NoRoom };

struct HaPageView {
  std::string label;
  HaViewKind kind = HaViewKind::Home;
  std::size_t index = 0;  // into the dashboard views or the categories
  std::string area;       // of a room
  std::uint64_t count = 0;
};

// What the views and tiles are made of in one frame (borrowed).
struct HaTileSource {
  const std::vector<HaEntity>& entities;
  const std::vector<std::string>& areas;
  const std::vector<HaView>& views;
  const std::vector<HaCategory>& categories;
  const std::vector<std::string>& favorites;
  bool show_unavailable = false;
};

// Whole home, dashboard views, favourites, categories, rooms, no room; with
// the facts of the source's entities, or working them out afresh.
std::vector<HaPageView> ha_page_views(const HaTileSource& source, const HaEntityIndex& index, UiLang lang);
std::vector<HaPageView> ha_page_views(const HaTileSource& source, UiLang lang);

// The search text trimmed and fully lowercased; empty: not searching.
std::string ha_search_needle(std::string_view search);
// The lowercased name holds the needle, or failing that the lowercased id.
bool ha_entity_matches(const HaEntityFacts& facts, std::string_view needle);

// What a frame shows, as positions in the source's entities: the search's
// matches or the view's selection, sorted unless a category shows. A null
// view (an index out of range) gives none.
std::vector<std::uint32_t> ha_view_selection(const HaTileSource& source, const HaEntityIndex& index,
                                             const HaPageView* view, std::string_view needle);
std::vector<std::uint32_t> ha_view_selection(const HaTileSource& source, const HaPageView* view,
                                             std::string_view needle);
// Copies of `count` selected entities from `first`, with the pending
// changes laid over them. The order stays valid: a pending change touches
// neither the id nor the name.
std::vector<HaEntity> ha_tile_copies(const std::vector<HaEntity>& entities, const std::vector<std::uint32_t>& selection,
                                     std::size_t first, std::size_t count, const PendingHaChange& pending,
                                     HaInstant now);
// Both, for every selected entity.
std::vector<HaEntity> ha_view_tiles(const HaTileSource& source, const HaPageView* view, std::string_view needle,
                                    const PendingHaChange& pending, HaInstant now);

// What the page's frames draw from, derived again only when one of its
// inputs changed: the view list, the selected entry and the tiles in order.
// The pending changes are laid over the shown page's copies every frame.
struct HaViewModel {
  std::vector<HaPageView> views;
  std::size_t view = 0;
  std::string needle;  // empty: not searching
  bool in_category = false;
  std::vector<std::uint32_t> selection;  // positions in the entities, in tile order
};
struct HaViewCache {
  struct Inputs {
    std::uint64_t revision = 0;  // of the entity list
    UiLang lang = UiLang::English;
    bool show_unavailable = false;
    std::vector<std::string> areas;
    std::vector<HaView> views;
    std::vector<HaCategory> categories;
    std::vector<std::string> favorites;
    std::string search;
    std::uint64_t view_index = 0;
  };
  bool valid = false;
  Inputs inputs;
  HaViewModel model;
};
// The model for these inputs; `view_index` is set to 0 when it names no
// entry. `source.entities` must be `entities`' list.
const HaViewModel& ha_view_model(HaViewCache& cache, const HaTileSource& source, const HaEntityList& entities,
                                 std::uint64_t& view_index, std::string_view search, UiLang lang);

// ---- paging, grouping, layout -------------------------------------------------

inline constexpr std::size_t kHaTilesPerPage = 48;

struct HaTilePage {
  std::size_t first = 0;  // index of the page's first tile
  std::size_t count = 0;  // tiles on the page
  std::size_t pages = 0;
};
// Back to the first page when the view or the search changed; the page
// index clamped to the last page and stored back.
HaTilePage settle_ha_tile_page(HaState& ha, std::size_t tile_count);

struct HaTileGroup {
  std::string domain;
  std::vector<std::size_t> tiles;  // indices into the page's tiles
};
// By domain in order of first appearance, then stably by domain rank.
std::vector<HaTileGroup> group_ha_tiles(const std::vector<HaEntity>& tiles, std::size_t first, std::size_t count);

int ha_grid_columns(float available_width);
float ha_card_width(float column_width);
Colour ha_card_outline(const Palette& p, bool active);
const char* ha_domain_glyph(std::string_view domain);

// ---- card bodies -------------------------------------------------------------

enum class HaCardSection : std::uint8_t {
  Fan, Lock, Light, Cover, Run, Valve, Vacuum, Update, Media, Number, Select, Climate, Value, Toggle, StateText
};
HaCardSection ha_card_section(std::string_view domain);

// "{area or home} · {state text}".
std::string ha_card_subtitle(const HaEntity& entity, UiLang lang);

bool ha_light_has_brightness(const HaEntity& entity);
bool ha_light_has_colour(const HaEntity& entity);

struct HaTempRange {
  std::uint32_t min = 0;
  std::uint32_t max = 0;
  std::uint32_t value = 0;
  std::uint32_t step = 0;
};
// Only for a light that takes a colour temperature; min < max for any
// attribute values.
std::optional<HaTempRange> ha_light_temp_range(const HaEntity& entity);
// The slider's value as whole kelvin within the range.
std::uint32_t ha_temp_from_slider(const HaTempRange& range, float value);

struct LightPreset {
  const char* ru;
  const char* en;
  std::optional<std::uint32_t> kelvin;
  HaRgb colour;
};
extern const std::array<LightPreset, 8> kLightPresets;

bool ha_rgb_near(const HaRgb& a, const HaRgb& b);  // within 14 per channel
bool ha_preset_selected(const LightPreset& preset, const HaEntity& entity);
// The light's own colour, when neither a preset nor a saved colour marks it.
std::optional<HaRgb> ha_current_swatch(const HaEntity& entity, const std::vector<Rgb>& saved);
std::string ha_hex_text(const HaRgb& c);  // "#FF9227"
// The colour a light card starts editing from.
HaRgb ha_custom_colour_start(const HaEntity& entity);

enum class HaPaletteAdd : std::uint8_t { Allowed, Present, Full };
inline constexpr std::size_t kLightPaletteMax = 12;
HaPaletteAdd ha_palette_add_state(const std::vector<Rgb>& saved, const HaRgb& colour);
// Appends and keeps the newest 12; false (nothing changed) unless allowed.
bool add_to_light_palette(std::vector<Rgb>& saved, const HaRgb& colour);

// Every control a card queues a call from.
enum class HaControl : std::uint8_t {
  Power,  // toggle call from the shown state
  Brightness, ColourTemp, Rgb, Preset,
  CoverStep, CoverOpen, CoverStop, CoverClose, CoverPosition,
  ClimateDown, ClimateUp, ClimatePower,
  MediaPrevious, MediaPlayPause, MediaNext, MediaVolume,
  LockPill, FanSpeed, SelectOption, VacuumStart, VacuumStop, VacuumDock,
  ValveOpen, ValveStop, ValveClose, UpdateInstall, Run, NumberValue
};
struct HaControlInput {
  double value = 0;               // slider value, percent, kelvin, climate target
  HaRgb rgb{};                    // colour controls
  const LightPreset* preset = nullptr;
  std::string option;             // a select's choice
};
QueuedHaCall ha_card_call(const HaEntity& entity, HaControl control, const HaControlInput& input = {});

// The one-button label of a cover, "stop", "close" or "open", in both languages.
struct CoverLabel {
  const char* ru;
  const char* en;
};
CoverLabel ha_cover_step_label(const HaEntity& cover, const std::map<std::string, CoverStepMemory::Entry>& memory,
                             HaInstant now);

// The climate target (temperature, else current, else 21) and a step of it.
float ha_climate_target(const HaEntity& entity);
std::optional<double> ha_climate_current(const HaEntity& entity);
float ha_climate_step(float target, int direction);
std::string ha_degrees_text(double t);  // "21.5°"

std::string ha_number_text(float value, float max);

float ha_value_text_size(std::string_view text);
std::uint32_t ha_fan_start(const HaEntity& fan, bool active);
std::vector<std::string> ha_select_options(const HaEntity& entity);
std::string ha_media_app_text(const HaEntity& player, UiLang lang);

// "{} / {}" and "{n} tiles" of the pager.
std::string ha_pager_position(std::size_t index, std::size_t pages);
std::string ha_pager_count(std::size_t tiles, UiLang lang);

// ---- after the grid ----------------------------------------------------------

struct HaTileMove {
  std::string entity_id;
  std::size_t category = 0;
  int step = 0;
};
// What the cards asked for in one frame, besides calls and brightness.
struct HaTileRequests {
  std::vector<std::pair<std::string, std::uint8_t>> brightness;
  std::vector<QueuedHaCall> calls;
  bool settings_changed = false;
  std::optional<std::string> favorite_toggle;
  std::optional<std::pair<std::string, std::optional<std::string>>> category_assignment;
  std::optional<HaTileMove> move;
};

std::vector<std::string> toggled_favorites(std::vector<std::string> favorites, const std::string& entity_id);
// Takes the entity out of every category and, when the id names one, puts
// it at that category's end; gives that category's name, or none.
std::optional<std::string> assign_ha_category(std::vector<HaCategory>& categories, const std::string& entity_id,
                                              const std::optional<std::string>& category_id);
// Swaps the entity one place; true when the list changed.
bool move_ha_tile(std::vector<HaCategory>& categories, const HaTileMove& move);

// The page's calls, then the favourite toggle, the category assignment and
// the tile move.
void apply_ha_tile_requests(DeckApp& app, HaTileRequests& requests, Instant now);

}  // namespace vtl
