/*
 * Turns a theme id into the text of its style sheet and keeps the user's own sheets as files. The
 * built-in sheets are assembled from a table of values on first use and then stay in memory, while
 * a custom sheet goes through the file reader at each lookup. Saving reduces a free-form name to a
 * file stem, and the listing returns that stem as a "custom:" id, which the lookup resolves to the
 * same file. Lookup and listing apply the same folder check and the same reader, so they agree on
 * which files count.
 */
#include "theme/packs.hpp"

#include <algorithm>
#include <array>
#include <fstream>

#include "addons/addons.hpp"
#include "config/deck_config.hpp"
#include "util/paths.hpp"
#include "util/safe_path.hpp"
#include "util/text.hpp"
#include "util/unicode_case.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;

// The Grid sheet lives with the theme settings (its default css); the
// other eight are built from this table.
constexpr size_t kPacks = 8;
// Columns of the value table below.
constexpr std::array<const char*, kPacks> kColumnIds = {"latte",    "frappe",  "macchiato", "mocha",
                                                         "terminal", "gruvbox", "nord",      "mono"};

// One CSS variable across the table-built packs. The values are matched to packs by position
// alone, in the order of kColumnIds. A row with too few values still compiles and leaves null
// pointers at its end, which build_pack_css must never append, so a new pack needs a value in each
// row.
struct VarRow {
  const char* name;
  std::array<const char*, kPacks> values;
};

// clang-format off
constexpr VarRow kRows[] = {
    {"bg",                {"#eff1f5", "#303446", "#24273a", "#1e1e2e", "#050807", "#1d2021", "#242933", "#0b0b0b"}},
    {"bg2",               {"#e6e9ef", "#292c3c", "#1e2030", "#181825", "#0a100e", "#282828", "#2e3440", "#111111"}},
    {"card",              {"#ffffff", "#414559", "#363a4f", "#313244", "#0d1512", "#32302f", "#2f3742", "#171717"}},
    {"well",              {"#e6e9ef", "#383c4f", "#2e3247", "#292c3c", "#101a16", "#3c3836", "#3b4252", "#1c1c1c"}},
    {"ink",               {"#4c4f69", "#c6d0f5", "#cad3f5", "#cdd6f4", "#c8f7dc", "#ebdbb2", "#eceff4", "#f0f0f0"}},
    {"strong",            {"#11111b", "#f2d5cf", "#f4dbd6", "#f5e0dc", "#eafff3", "#fbf1c7", "#ffffff", "#ffffff"}},
    {"muted",             {"#6c6f85", "#a5adce", "#a5adcb", "#a6adc8", "#7fbfa0", "#d5c4a1", "#d8dee9", "#bdbdbd"}},
    {"faint",             {"#9ca0b0", "#838ba7", "#8087a2", "#7f849c", "#4f7f67", "#a89984", "#8f9bb0", "#7a7a7a"}},
    {"line",              {"#ccd0da", "#414559", "#363a4f", "#313244", "#143025", "#3c3836", "#3b4252", "#262626"}},
    {"line-strong",       {"#bcc0cc", "#51576d", "#494d64", "#45475a", "#1f4636", "#504945", "#4c566a", "#3a3a3a"}},
    {"accent",            {"#1e66f5", "#8caaee", "#8aadf4", "#89b4fa", "#5cff9d", "#fabd2f", "#88c0d0", "#f0f0f0"}},
    {"accent-soft",       {"#209fb5", "#85c1dc", "#7dc4e4", "#74c7ec", "#3be08a", "#d79921", "#8fbcbb", "#cfcfcf"}},
    {"radius",            {"0",       "0",       "0",       "0",       "0",       "1",       "2",       "0"}},
    {"light-bg",          {"#eff1f5", "#eff1f5", "#eff1f5", "#eff1f5", "#eefaf3", "#fbf1c7", "#e5e9f0", "#f3f3f3"}},
    {"light-bg2",         {"#e6e9ef", "#e6e9ef", "#e6e9ef", "#e6e9ef", "#e2f4ea", "#f2e5bc", "#eceff4", "#ebebeb"}},
    {"light-card",        {"#ffffff", "#ffffff", "#ffffff", "#ffffff", "#ffffff", "#fffbef", "#ffffff", "#ffffff"}},
    {"light-well",        {"#e6e9ef", "#e6e9ef", "#e6e9ef", "#e6e9ef", "#e8f6ee", "#f2e5bc", "#e5e9f0", "#f7f7f7"}},
    {"light-ink",         {"#4c4f69", "#4c4f69", "#4c4f69", "#4c4f69", "#062015", "#282828", "#2e3440", "#101010"}},
    {"light-strong",      {"#11111b", "#11111b", "#11111b", "#11111b", "#000000", "#1d2021", "#000000", "#000000"}},
    {"light-muted",       {"#6c6f85", "#6c6f85", "#6c6f85", "#6c6f85", "#335746", "#665c54", "#4c566a", "#5c5c5c"}},
    {"light-faint",       {"#9ca0b0", "#9ca0b0", "#9ca0b0", "#9ca0b0", "#527565", "#7c6f64", "#6d7a8c", "#7a7a7a"}},
    {"light-line",        {"#ccd0da", "#ccd0da", "#ccd0da", "#ccd0da", "#c8e4d6", "#e0d3aa", "#d0d6e0", "#d6d6d6"}},
    {"light-line-strong", {"#bcc0cc", "#bcc0cc", "#bcc0cc", "#bcc0cc", "#a9cfbc", "#c9b98f", "#b4bdcc", "#b8b8b8"}},
    {"light-accent",      {"#1e66f5", "#1e66f5", "#1e66f5", "#1e66f5", "#0b6b43", "#b57614", "#3b7d8c", "#101010"}},
};
// clang-format on

// Look page order: id and display name.
constexpr std::pair<const char*, const char*> kOrder[] = {
    {"grid", "Grid"},
    {"mono", "Monochrome"},
    {"nord", "Nord"},
    {"gruvbox", "Gruvbox"},
    {"terminal", "Terminal"},
    {"mocha", "Catppuccin Mocha"},
    {"macchiato", "Catppuccin Macchiato"},
    {"frappe", "Catppuccin Frapp\u00e9"},
    {"latte", "Catppuccin Latte"},
};

// Writes one column of kRows as a :root block. Column 6 (nord) gives "  --bg: #242933;" as its
// first declaration. The values go in as they stand, so a table entry must already be valid CSS.
// The column must be below kPacks, as nothing checks it here.
std::string build_pack_css(size_t column, std::string_view display_name) {
  std::string css = "/* vantilane \u00b7 " + std::string(display_name) + " */\n:root {\n";
  for (const VarRow& row : kRows) {
    css += "  --" + std::string(row.name) + ": " + row.values[column] + ";\n";
  }
  css += "}\n";
  return css;
}

std::vector<BuiltinThemePack> make_builtin_packs() {
  std::vector<BuiltinThemePack> packs;
  for (const auto& entry : kOrder) {
    const char* id = entry.first;
    const char* name = entry.second;
    // The grid sheet has no column in the table, so it has to leave the loop before the search
    // below, which would not find it.
    if (std::string_view(id) == "grid") {
      packs.push_back({id, name, grid_theme_css()});
      continue;
    }
    // The distance from the start of kColumnIds is the column: "mono" gives 7. An id missing there
    // would give kPacks, one past the last column, so each id in kOrder other than grid must also
    // stand in kColumnIds.
    size_t column = std::find_if(kColumnIds.begin(), kColumnIds.end(),
                                 [&](const char* c) { return std::string_view(c) == id; }) -
                    kColumnIds.begin();
    packs.push_back({id, name, build_pack_css(column, name)});
  }
  return packs;
}

// The look page reads these on the UI thread: only a regular file, opened
// without blocking (a FIFO named like a pack would hold the page), and no
// larger than an addon's theme may be.
std::optional<std::string> read_pack_file(const fs::path& path) {
  return read_small_utf8_file(path, kMaxAddonTextBytes);
}

}  // namespace

const std::vector<BuiltinThemePack>& builtin_theme_packs() {
  // Built on the first call and never changed afterwards, so references to the list or its packs
  // stay valid until the program exits. Initialisation of a local static also lets several threads
  // make the first call.
  static const std::vector<BuiltinThemePack> packs = make_builtin_packs();
  return packs;
}

fs::path themes_dir() { return config_dir() / "themes"; }

std::optional<std::string> theme_pack_css(std::string_view id) {
  // The three kinds of id cannot clash: no built-in id contains a colon, and the two prefixes
  // differ. What follows the prefix is passed on without trimming or a change of case.
  if (id.starts_with("addon:")) {
    auto addon = find_installed_addon(id.substr(6));
    if (!addon) return std::nullopt;
    return load_addon_theme_css(*addon);
  }
  for (const auto& pack : builtin_theme_packs())
    if (pack.id == id) return pack.css;
  if (id.starts_with("custom:")) {
    // The stem is used as written, but it must stay a file of the themes folder.
    auto path = path_inside(themes_dir(), std::string(id.substr(7)) + ".css");
    if (!path) return std::nullopt;
    return read_pack_file(*path);
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> list_theme_files() {
  std::vector<std::pair<std::string, std::string>> out;
  std::error_code ec;
  fs::directory_iterator it(themes_dir(), ec), end;
  // A themes folder that does not exist yet ends here too, so a user who has saved nothing gets an
  // empty list, not an error.
  if (ec) return out;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    const std::string file = it->path().filename().string();
    size_t dot = file.rfind('.');
    // Only the last dot counts: "a.b.css" is listed with the stem "a.b", while ".css" has no stem
    // and is skipped. The extension is compared by case, so "x.CSS" is left out, as the lookup
    // appends a lower-case ".css".
    if (dot == std::string::npos || dot == 0 || file.substr(dot + 1) != "css") continue;
    std::string stem = file.substr(0, dot);
    if (!is_valid_utf8(stem)) continue;
    // Listed only when it can be selected and deleted by its name: no ".."
    // in it, no link leading out of the folder.
    if (!path_inside(themes_dir(), file)) continue;
    auto text = read_pack_file(it->path());
    // An unreadable file drops out alone; the rest of the list is still returned.
    if (!text) continue;
    out.emplace_back("custom:" + stem, std::move(*text));
  }
  // Directory iteration has no defined order, so sorting keeps the list the same between calls.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

std::string theme_file_stem(std::string_view name) {
  std::string_view t = trim(name);
  std::string cleaned;
  for (size_t i = 0; i < t.size();) {
    size_t start = i;
    // Moves i past the whole code point, so the slice from start to i copies a multi-byte letter
    // complete.
    char32_t cp = next_code_point(t, i);
    if (cp == U'_' || is_unicode_alphanumeric(cp))
      cleaned.append(t.substr(start, i - start));
    else
      cleaned += '-';
  }
  // Dashes are cut from the ends only; runs inside stay. "My Theme!" becomes "My-Theme-", then
  // "My-Theme", then "my-theme", while "a & b" becomes "a---b". A name with no letter, digit or
  // underscore has nothing left and takes the fixed stem. Slashes and dots turn into dashes as
  // well, so a name cannot add a folder level.
  size_t first = cleaned.find_first_not_of('-');
  if (first == std::string::npos) return "my-theme";
  cleaned = cleaned.substr(first, cleaned.find_last_not_of('-') - first + 1);
  return unicode_lower(cleaned);
}

Result<fs::path> save_theme_file(std::string_view name, std::string_view css) {
  const fs::path dir = themes_dir();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return err(ec.message());
  fs::path path = dir / (theme_file_stem(name) + ".css");
  // Truncating replaces an existing sheet. Names that clean to the same stem share one file, so
  // saving "my theme" overwrites "My Theme!". Binary mode keeps the line endings as given.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return err(std::error_code(errno, std::generic_category()).message());
  out.write(css.data(), static_cast<std::streamsize>(css.size()));
  // Closing before the check flushes the buffer, so a write that fails only then, as on a full
  // disk, is still reported and not returned as a saved path.
  out.close();
  if (!out) return err(std::error_code(errno, std::generic_category()).message());
  return path;
}

}  // namespace vtl
