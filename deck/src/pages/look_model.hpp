#pragma once
// The decisions of the look page, free of the toolkit: presets and packs,
// the page order and home tiles, the sliders' effects, importing a sheet,
// and the commit of the frame's working copy.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "addons/addons.hpp"
#include "app/pages.hpp"
#include "config/deck_config.hpp"
#include "theme/colour.hpp"
#include "util/result.hpp"

namespace vtl {

// ---- presets and packs ----

struct ThemePreset {
  std::string id;     // as theme_pack_css takes it
  std::string title;  // shown on the button
  // "--bg" of the preset's sheet, read once when the list is built: the
  // button is drawn selected when it equals the current background.
  std::optional<Colour> bg;
};

// What the page shows of the themes folder and the installed addons.
// Reading these touches the disk, so the page keeps them between frames and
// reads them again only when it opens or after it changed the folder.
struct LookListings {
  std::vector<ThemePreset> presets;   // built-in, then folder, then addon themes
  std::vector<std::string> pack_ids;  // "custom:<stem>" of the themes folder
};

LookListings build_look_listings(const std::vector<std::pair<std::string, std::string>>& theme_files,
                                 const std::vector<InstalledAddon>& addons);
// Lists the themes folder and the addons folder.
LookListings read_look_listings();

// "--bg" of a sheet as a colour, or nothing.
std::optional<Colour> theme_background(std::string_view css);

bool preset_selected(const ThemePreset& preset, const std::optional<Colour>& current_bg);

// The pack's sheet when it loads; radius 1 for "gruvbox", 2 for "nord", else
// 0; grid on at step 32 and alpha 9; the edit text follows the sheet.
void select_theme_pack(ThemeCfg& theme, std::string_view id, std::string& css_edit_text);

// The name of a "custom:" pack as the list shows it.
std::string_view custom_pack_name(std::string_view id);

// Removes "<name>.css" from the themes folder; a name that would leave the
// folder removes nothing.
bool delete_theme_pack(std::string_view name);

// ---- page order ----

bool page_in_order(const std::vector<Page>& order, Page page);
// On: appended at the end. Off: every occurrence removed.
void set_page_shown(std::vector<Page>& order, Page page, bool on);
// Exchanges the page with its neighbour (step -1 up, +1 down) when there is
// one; a page that is not in the order stays out.
void move_page(std::vector<Page>& order, Page page, int step);
// After the rows: an empty order gets home; when the order differs from the
// one the frame started with, theme.pages is rewritten as stored names.
// True when it was.
bool store_page_order(ThemeCfg& theme, std::vector<Page>& order, const std::vector<Page>& kept);

// ---- home tiles ----

struct HomeTileItem {
  std::string_view id;
  TextPair label;
};
std::span<const HomeTileItem> home_tile_items();

// An empty list means every tile is shown.
bool home_tile_on(const std::vector<std::string>& tiles, std::string_view id);
void set_home_tile(std::vector<std::string>& tiles, std::string_view id, bool on);

// ---- switches and sliders ----

struct LookSwitch {
  bool ThemeCfg::*field;
  TextPair label;
};
std::span<const LookSwitch> density_switches();
std::span<const LookSwitch> nav_switches();
const LookSwitch& navbar_on_top_switch();

enum class SliderText : std::uint8_t {
  Whole,             // "32"
  WholePx,           // "32 px"
  TwoDecimalsTimes,  // "1.00×"
  Percent,           // value × 100, "%"
  WholePercent,      // value as is, "%"
};

struct LookSlider {
  TextPair label;
  float ThemeCfg::*field;
  float min, max, step;
  SliderText text;
};
// Grid step, grid alpha, density, font scale, tile height.
std::span<const LookSlider> grid_sliders();
// Arrow size and top bar scale.
std::span<const LookSlider> nav_sliders();
const LookSlider& navbar_icon_slider();

std::string slider_value_text(SliderText text, float value);

// Stores a slider's value; grid step and alpha also go into the sheet.
void apply_look_slider(ThemeCfg& theme, const LookSlider& slider, float value);

// A percent slider's value, rounded and kept within 0..100.
std::uint8_t rounded_percent(float value);
// The sound volume slider's value, rounded and kept within 0..100.
void store_sound_volume(SoundCfg& sound, float value);

// The step of a slider whose step follows from its range.
float slider_step_for_range(float min, float max);

// Under the handheld's compositor or on Steam Deck hardware the zoom stops
// at 150 %.
float ui_scale_max(bool handheld);

// ---- custom packs ----

// Last component without its final extension; none for "..", no file name,
// or a stem that is not UTF-8.
std::optional<std::string> file_stem_of(const std::filesystem::path& path);

// The typed path trimmed, "~/..." below `home` when there is one.
std::filesystem::path expand_import_path(std::string_view typed, const std::optional<std::filesystem::path>& home);

// The whole file as UTF-8 text; only a regular file is read (a pipe or a
// device would hold the UI thread).
Result<std::string> read_text_file(const std::filesystem::path& path);

struct SavedPack {
  std::filesystem::path path;
  std::string theme_id;  // "custom:<stem>"
};

// Writes the sheet as a pack of the themes folder.
Result<SavedPack> save_pack(std::string_view name, std::string_view css, std::string_view fallback_stem);

struct ImportOutcome {
  enum class Failure : std::uint8_t { None, File, Pack } failure = Failure::None;
  std::string error;
  SavedPack pack;
};
// Reads the file the import field names and saves it as a pack under the
// typed pack name, else the file's stem, else "imported".
ImportOutcome import_pack(std::string_view typed_path, std::string_view pack_name,
                          const std::optional<std::filesystem::path>& home);

// ---- the frame ----

// What the page edits during one frame.
struct LookFrame {
  ThemeCfg theme;
  bool changed = false;
  SoundCfg sound;
  bool sound_changed = false;
};

LookFrame begin_look_frame(const DeckConfig& config);

struct LookCommit {
  bool theme_installed = false;  // the toolkit needs apply_theme and a new frame
  bool save = false;             // ask for the deferred save
};

// The end of the frame: a changed theme becomes the settings' style, the
// edit text follows it and it is installed; a changed sound copy replaces
// the sound settings. Saving is left to the caller.
LookCommit commit_look_frame(const LookFrame& frame, DeckConfig& config, std::string& css_edit_text);

// What tells an outside change of the listed folders: the modification
// times of the themes folder and of the addons folder (none when missing).
struct LookFolderStamp {
  std::optional<std::filesystem::file_time_type> themes;
  std::optional<std::filesystem::file_time_type> addons;
  bool operator==(const LookFolderStamp&) const = default;
};
LookFolderStamp read_look_folder_stamp();

// When the page must read the folders again: it was drawn neither in this
// nor in the previous frame (it has just opened), something marked them
// stale, or the folders changed from outside (looked at every 0.5 s).
struct LookListingCache {
  LookListings listings;
  bool stale = true;
  std::optional<std::uint64_t> last_frame;
  std::optional<std::chrono::steady_clock::time_point> stamped_at;
  LookFolderStamp stamp;
};
bool look_listings_due(LookListingCache& cache, std::uint64_t frame, std::chrono::steady_clock::time_point now,
                       const std::function<LookFolderStamp()>& read_stamp = read_look_folder_stamp);

// What the look page keeps in the application state: the three edit texts
// (kept while other pages are shown) and the folder listings.
struct LookState {
  std::string css_edit_text;  // starts as the loaded theme's css
  std::string pack_name_text;
  std::string import_path_text;
  LookListingCache listings;
};

}  // namespace vtl
