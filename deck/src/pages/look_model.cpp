/*
 * Supplies the look page with its tables of switches and sliders and with the operations behind
 * its controls, without drawing anything. begin_look_frame hands out copies of the style and sound
 * settings, and commit_look_frame writes back those flagged as changed. Presets are gathered from
 * built-in packs, theme files and addons, and look_listings_due decides when to gather them again.
 * Saving and importing both go through save_pack, which turns the written file into a theme id.
 */
#include "pages/look_model.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "theme/css.hpp"
#include "theme/packs.hpp"
#include "theme/palette.hpp"
#include "util/safe_path.hpp"
#include "util/text.hpp"

namespace vtl {
namespace fs = std::filesystem;

namespace {

// save_pack puts this before a file stem to form a theme id, and custom_pack_name takes it off
// again.
constexpr std::string_view kCustomPrefix = "custom:";

// Holds the same ids as kHomeCardIds. set_home_tile expands an empty list from this table, so a
// card missing here would vanish from the home page at the first switch.
constexpr HomeTileItem kHomeTiles[] = {
    {"gamepad", {"геймпад", "gamepad"}},
    {"screen", {"экран", "screen"}},
    {"notifications", {"уведомления", "notifications"}},
    {"timers", {"таймеры", "timers"}},
    {"ha", {"home assistant", "home assistant"}},
    {"binds", {"бинды", "binds"}},
    {"control", {"пульт", "control"}},
    {"bluetooth", {"bluetooth", "bluetooth"}},
    {"computers", {"компьютеры", "computers"}},
};

const LookSwitch kDensitySwitches[] = {
    {&ThemeCfg::grid, {"сетка", "grid"}},
    {&ThemeCfg::compact, {"компактно", "compact"}},
    {&ThemeCfg::animations, {"анимации", "animations"}},
};

const LookSwitch kNavSwitches[] = {
    {&ThemeCfg::arrows, {"стрелки", "arrows"}},
    {&ThemeCfg::dock, {"док", "dock"}},
    {&ThemeCfg::labels, {"подписи", "labels"}},
    {&ThemeCfg::glyphs, {"глифы", "glyphs"}},
};

const LookSwitch kNavbarOnTop = {&ThemeCfg::dock_top, {"навбар сверху", "navbar on top"}};

// Each row gives the label, the field, the minimum, the maximum, the step and the value's text
// form.
const LookSlider kGridSliders[] = {
    {{"шаг сетки", "grid step"}, &ThemeCfg::grid_step, 16, 64, 1, SliderText::WholePx},
    {{"яркость сетки", "grid alpha"}, &ThemeCfg::grid_alpha, 0, 40, 1, SliderText::Whole},
    {{"плотность", "density"}, &ThemeCfg::density, 0.65f, 1.9f, 0.01f, SliderText::TwoDecimalsTimes},
    {{"шрифт", "font scale"}, &ThemeCfg::font_scale, 0.75f, 1.8f, 0.01f, SliderText::Percent},
    {{"высота плиток", "tile height"}, &ThemeCfg::tile_height, 120, 300, 1, SliderText::Whole},
};

const LookSlider kNavSliders[] = {
    {{"размер стрелок", "arrow size"}, &ThemeCfg::arrow_size, 28, 96, 1, SliderText::WholePx},
    {{"масштаб шапки", "top bar scale"}, &ThemeCfg::nav_scale, 0.8f, 1.6f, 0.01f, SliderText::Percent},
};

const LookSlider kNavbarIcons = {{"иконки навбара", "navbar icons"}, &ThemeCfg::dock_icon, 10, 30, 1,
                                 SliderText::WholePx};

std::string whole(double v) { return std::to_string(std::llround(v)); }

}  // namespace

// ---- presets and packs ----

std::optional<Colour> theme_background(std::string_view css) {
  auto value = read_css_var(css, "bg");
  if (!value) return std::nullopt;
  return parse_css_colour(*value);
}

// The order of the presets is built-in packs, the user's files, then addons. Only the files also
// go into pack_ids, the list whose entries can be deleted.
LookListings build_look_listings(const std::vector<std::pair<std::string, std::string>>& theme_files,
                                 const std::vector<InstalledAddon>& addons) {
  LookListings out;
  for (const BuiltinThemePack& pack : builtin_theme_packs())
    out.presets.push_back({pack.id, pack.name, theme_background(pack.css)});
  for (const auto& [id, css] : theme_files) {
    out.presets.push_back({id, std::string(custom_pack_name(id)), theme_background(css)});
    out.pack_ids.push_back(id);
  }
  for (const InstalledAddon& addon : addons) {
    if (is_blank(addon.manifest.deck.theme)) continue;
    auto css = load_addon_theme_css(addon);
    // An addon whose CSS cannot be loaded is still listed, but without a background, so it never
    // shows as selected.
    out.presets.push_back({"addon:" + addon.manifest.id, addon.manifest.name,
                           css ? theme_background(*css) : std::nullopt});
  }
  return out;
}

LookListings read_look_listings() { return build_look_listings(list_theme_files(), list_installed_addons()); }

bool preset_selected(const ThemePreset& preset, const std::optional<Colour>& current_bg) {
  return current_bg && preset.bg && *preset.bg == *current_bg;
}

void select_theme_pack(ThemeCfg& theme, std::string_view id, std::string& css_edit_text) {
  // An id without CSS leaves the current CSS in place; the radius and grid settings below are
  // reset all the same.
  if (auto css = theme_pack_css(id)) theme.css = std::move(*css);
  theme.radius = id == "gruvbox" ? 1.0f : id == "nord" ? 2.0f : 0.0f;
  theme.grid = true;
  theme.grid_step = 32.0f;
  theme.grid_alpha = 9.0f;
  css_edit_text = theme.css;
}

std::string_view custom_pack_name(std::string_view id) {
  if (id.starts_with(kCustomPrefix)) id.remove_prefix(kCustomPrefix.size());
  return id;
}

bool delete_theme_pack(std::string_view name) {
  // Without a path inside the themes folder nothing is removed. The error code overload keeps
  // remove from throwing, so a missing or locked file just gives false.
  auto path = path_inside(themes_dir(), std::string(name) + ".css");
  if (!path) return false;
  std::error_code ec;
  return fs::remove(*path, ec);
}

// ---- page order ----

bool page_in_order(const std::vector<Page>& order, Page page) {
  return std::find(order.begin(), order.end(), page) != order.end();
}

// Appends without looking for a duplicate, so it should be called only when the page's switch
// actually changed.
void set_page_shown(std::vector<Page>& order, Page page, bool on) {
  if (on)
    order.push_back(page);
  else
    std::erase(order, page);
}

void move_page(std::vector<Page>& order, Page page, int step) {
  auto it = std::find(order.begin(), order.end(), page);
  if (it == order.end()) return;
  const auto i = static_cast<std::ptrdiff_t>(it - order.begin());
  // Signed, so that moving the first page up gives -1 and is refused. In an order of three, moving
  // index 1 by +1 swaps it with index 2; moving index 2 by +1 gives 3 and does nothing.
  const auto j = i + step;
  if (j < 0 || j >= static_cast<std::ptrdiff_t>(order.size())) return;
  std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)]);
}

bool store_page_order(ThemeCfg& theme, std::vector<Page>& order, const std::vector<Page>& kept) {
  // At least one page must remain. Hiding Home when it is the only page puts it straight back,
  // which equals kept and so reports no change.
  if (order.empty()) order.push_back(Page::Home);
  if (order == kept) return false;
  theme.pages.clear();
  for (Page p : order) theme.pages.emplace_back(page_id(p));
  return true;
}

// ---- home tiles ----

std::span<const HomeTileItem> home_tile_items() { return kHomeTiles; }

bool home_tile_on(const std::vector<std::string>& tiles, std::string_view id) {
  return tiles.empty() || std::find(tiles.begin(), tiles.end(), id) != tiles.end();
}

// An empty list stands for all tiles, so it is first written out in full. Switching "timers" off
// then leaves the other eight rather than nothing.
void set_home_tile(std::vector<std::string>& tiles, std::string_view id, bool on) {
  if (tiles.empty())
    for (const HomeTileItem& item : kHomeTiles) tiles.emplace_back(item.id);
  set_in_string_list(tiles, id, on);
}

// ---- switches and sliders ----

std::span<const LookSwitch> density_switches() { return kDensitySwitches; }
std::span<const LookSwitch> nav_switches() { return kNavSwitches; }
const LookSwitch& navbar_on_top_switch() { return kNavbarOnTop; }

std::span<const LookSlider> grid_sliders() { return kGridSliders; }
std::span<const LookSlider> nav_sliders() { return kNavSliders; }
const LookSlider& navbar_icon_slider() { return kNavbarIcons; }

// Percent takes a factor and WholePercent a value that already is a percentage: 1.25 becomes
// "125%" with the first, 70 becomes "70%" with the second.
std::string slider_value_text(SliderText text, float value) {
  switch (text) {
    case SliderText::Whole: return whole(value);
    case SliderText::WholePx: return whole(value) + " px";
    case SliderText::TwoDecimalsTimes: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.2f\u00d7", static_cast<double>(value));
      return buf;
    }
    case SliderText::Percent: return whole(static_cast<double>(value) * 100.0) + "%";
    case SliderText::WholePercent: return whole(value) + "%";
  }
  return {};
}

// The grid step and alpha live both in a field and as a CSS variable, and both are set here so
// they agree. The CSS gets whole numbers, the step cut off and the alpha rounded: 32.7 gives 32,
// while 9.6 gives 10.
void apply_look_slider(ThemeCfg& theme, const LookSlider& slider, float value) {
  theme.*slider.field = value;
  if (slider.field == &ThemeCfg::grid_step)
    set_css_var(theme.css, "grid-step", std::to_string(static_cast<long long>(std::trunc(value))));
  else if (slider.field == &ThemeCfg::grid_alpha)
    set_css_var(theme.css, "grid-alpha", std::to_string(std::llround(value)));
}

// Clamped before narrowing, because 300 would otherwise wrap to 44 in eight bits.
std::uint8_t rounded_percent(float value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 100L)); }

void store_sound_volume(SoundCfg& sound, float value) { sound.volume = rounded_percent(value); }

// The wider the range, the coarser the step: 0 to 100 moves by 1, while 0.75 to 1.7 spans 0.95 and
// moves by 0.01.
float slider_step_for_range(float min, float max) {
  const float r = max - min;
  if (r >= 20) return 1.0f;
  if (r >= 3) return 0.1f;
  if (r >= 0.3f) return 0.01f;
  return 0.001f;
}

float ui_scale_max(bool handheld) { return handheld ? 1.5f : 1.7f; }

// ---- custom packs ----

std::optional<std::string> file_stem_of(const fs::path& path) {
  const std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  // Only the last extension goes: "a.b.css" gives "a.b". A name whose only dot comes first, such
  // as ".css", is kept whole.
  const size_t dot = name.rfind('.');
  std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  if (!is_valid_utf8(stem)) return std::nullopt;
  return stem;
}

fs::path expand_import_path(std::string_view typed, const std::optional<fs::path>& home) {
  std::string_view path = trim(typed);
  // Only a leading "~/" is expanded, and only with a known home; a bare "~" or "~name" is taken
  // literally.
  if (path.size() > 1 && path.starts_with("~/") && home) return *home / std::string(path.substr(2));
  return fs::path(std::string(path));
}

// Returns the whole file as text, or the system's message for the step that failed. Opening
// without blocking returns at once even for a pipe with no writer, and the type is then checked on
// the open descriptor, so the file checked is the file read.
Result<std::string> read_text_file(const fs::path& path) {
  // Not waiting on a pipe or reading a device forever: the page runs on the
  // UI thread, so only regular files are read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return err(std::generic_category().message(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int e = S_ISDIR(st.st_mode) ? EISDIR : 0;
    ::close(fd);
    return err(e ? std::generic_category().message(e) : "not a regular file");
  }
  std::string bytes;
  char buf[16384];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      // A read interrupted by a signal is repeated, not reported.
      if (errno == EINTR) continue;
      // Saved before close, which may overwrite errno.
      const int e = errno;
      ::close(fd);
      return err(std::generic_category().message(e));
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (!is_valid_utf8(bytes)) return err("stream did not contain valid UTF-8");
  return bytes;
}

Result<SavedPack> save_pack(std::string_view name, std::string_view css, std::string_view fallback_stem) {
  auto written = save_theme_file(name, css);
  if (!written) return err(written.error());
  // Taken from the file actually written, not from the name asked for, so the id matches what is
  // on disk.
  const std::string stem = file_stem_of(*written).value_or(std::string(fallback_stem));
  return SavedPack{*written, std::string(kCustomPrefix) + stem};
}

// failure records the step that went wrong, reading the file or saving the pack, and error holds
// its message. A typed pack name wins over the file's stem, and "imported" serves when neither is
// usable.
ImportOutcome import_pack(std::string_view typed_path, std::string_view pack_name,
                          const std::optional<fs::path>& home) {
  ImportOutcome out;
  const fs::path path = expand_import_path(typed_path, home);
  auto text = read_text_file(path);
  if (!text) {
    out.failure = ImportOutcome::Failure::File;
    out.error = text.error();
    return out;
  }
  const std::string name =
      !is_blank(pack_name) ? std::string(pack_name) : file_stem_of(path).value_or("imported");
  auto saved = save_pack(name, *text, "imported");
  if (!saved) {
    out.failure = ImportOutcome::Failure::Pack;
    out.error = saved.error();
    return out;
  }
  out.pack = std::move(*saved);
  return out;
}

// ---- the frame ----

LookFrame begin_look_frame(const DeckConfig& config) { return LookFrame{config.style, false, config.sound, false}; }

// Parts without their flag leave the config untouched. After a theme change the editor's text is
// refreshed from the CSS, since sliders and colour editors may have altered it.
LookCommit commit_look_frame(const LookFrame& frame, DeckConfig& config, std::string& css_edit_text) {
  LookCommit out;
  if (frame.changed) {
    config.style = frame.theme;
    css_edit_text = config.style.css;
    install_theme(config.style);
    out.theme_installed = true;
    out.save = true;
  }
  if (frame.sound_changed) {
    config.sound = frame.sound;
    out.save = true;
  }
  return out;
}

// A folder that cannot be read yields no time. Two such readings compare equal, so a missing
// folder is noticed only once it appears.
LookFolderStamp read_look_folder_stamp() {
  auto mtime = [](const fs::path& dir) -> std::optional<fs::file_time_type> {
    std::error_code ec;
    const auto t = fs::last_write_time(dir, ec);
    if (ec) return std::nullopt;
    return t;
  };
  return {mtime(themes_dir()), mtime(addons_dir())};
}

// The listing is due when marked stale, on first use, after a gap in frames, or when a folder's
// time has changed. After frame 100, frames 100 and 101 continue the visit, while 105 counts as
// reopening the page.
bool look_listings_due(LookListingCache& cache, std::uint64_t frame, std::chrono::steady_clock::time_point now,
                       const std::function<LookFolderStamp()>& read_stamp) {
  // Drawn again in the same frame (a sliding copy of the page) is not a
  // reopening.
  bool due = cache.stale || !cache.last_frame || (frame != *cache.last_frame && frame != *cache.last_frame + 1);
  cache.stale = false;
  cache.last_frame = frame;
  // A folder's time moves when a file is added, removed or renamed in it.
  if (due || !cache.stamped_at || now - *cache.stamped_at >= std::chrono::milliseconds(500)) {
    // Read before the caller lists the folders, so a change made in between is still caught by a
    // later check. Editing a file in place need not move its folder's time, and then shows only
    // after a reopening or a stale mark.
    LookFolderStamp stamp = read_stamp();
    if (cache.stamped_at && stamp != cache.stamp) due = true;
    cache.stamp = std::move(stamp);
    cache.stamped_at = now;
  }
  return due;
}

}  // namespace vtl
