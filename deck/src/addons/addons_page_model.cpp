/*
 * Makes the addons page's decisions and does its file work without touching the toolkit, handing
 * results and errors back for the caller to show. Typed links and paths are trimmed and classified
 * first, then acted on by kind. Imports and exports share one bounded file reader, which keeps a
 * pipe, a device or a huge file from holding up the caller. Setting values pass through a pair of
 * shown and stored forms in which null stands for the field's default. Functions that change the
 * addons folder themselves also drop the cached listing, while the configuration is changed only
 * through references passed in and is saved by the caller.
 */
#include "addons/addons_page_model.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "addons/addon_install.hpp"
#include "addons/addon_package.hpp"
#include "util/random.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;

// The result is a view into the argument, so it must not outlive it. A text made of slashes alone
// becomes empty.
std::string_view without_trailing_slashes(std::string_view s) {
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  return s;
}

std::string errno_text(int code) { return std::error_code(code, std::generic_category()).message(); }

std::string not_regular_error(const fs::path& path, UiLang lang) {
  return path.string() + ": " +
         tr(lang, "не обычный файл или больше 32 МБ", "not a regular file or over 32 MB");
}

// The extension after the last dot, none when the only dot leads the name.
std::string lower_extension(const fs::path& path) {
  const std::string name = path.filename().string();
  const auto dot = name.rfind('.');
  // "Theme.CSS" gives "css", while ".css" counts as a hidden file's name and gives nothing.
  if (dot == std::string::npos || dot == 0) return {};
  return ascii_lower(std::string_view(name).substr(dot + 1));
}

// Cuts at the last dot only, so "pack.v2.zip" gives "pack.v2", and a name whose only dot leads it
// is kept whole. Names that merely point at a folder, such as "..", give none and leave the
// fallback to the caller.
std::optional<std::string> stem_of(const fs::path& path) {
  const std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  const auto dot = name.rfind('.');
  std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  if (stem.empty()) return std::nullopt;
  return stem;
}

// Closes the descriptor on every return path of the reader. It must not be copied, since both
// copies would close the same number.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// A regular file (links followed) of at most `max` bytes, read whole without
// ever waiting on a writer; `refused` says why anything else was turned down.
Result<std::string> read_regular_file(const fs::path& path, std::uint64_t max, bool& refused) {
  refused = false;
  // O_NONBLOCK lets the open of a pipe return at once even with no writer, and O_NOCTTY keeps a
  // terminal device from becoming the process's controlling terminal.
  Fd in{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (in.fd < 0) return err(errno_text(errno));
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) return err(errno_text(errno));
  // Checked on the opened descriptor, not the path, so the file judged here is the very one read
  // below even if the path is replaced meanwhile.
  if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > max) {
    refused = true;
    return err(std::string());
  }
  std::string bytes;
  // Comes after the size check, so the reservation can never exceed `max`.
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return err(errno_text(errno));
    if (n == 0) break;
    // The size from fstat is only a snapshot. Testing before the append keeps the result within
    // `max` however much the file grows.
    if (bytes.size() + static_cast<std::size_t>(n) > max) {
      refused = true;  // grew while being read
      return err(std::string());
    }
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  return bytes;
}

// Bytes from 0x80 up are not control characters here, so ids written in UTF-8 beyond ASCII pass.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

bool plain_command_part(std::string_view s) {
  return std::none_of(s.begin(), s.end(), [](char c) { return c == ':' || is_control(static_cast<unsigned char>(c)); });
}

}  // namespace

// ---- store section ----

bool store_refresh_due(const std::optional<Instant>& refreshed_at, bool have_stores, Instant now) {
  // Comes before the test for a missing time, or a page without stores would count as due in every
  // frame.
  if (!have_stores) return false;
  if (!refreshed_at) return true;
  // Strictly more than the limit: 600.0 seconds is not yet due, 600.5 is.
  return std::chrono::duration<double>(now - *refreshed_at).count() > kStoreRefreshSecs;
}

bool link_names_package(std::string_view typed) {
  // Only the end of the trimmed text counts, so a package link with a query after ".zip" is taken
  // for a store.
  const std::string_view t = trim(typed);
  for (std::string_view end : {".vtladdon", ".zip", ".json", ".css"})
    if (t.ends_with(end)) return true;
  return false;
}

LinkTap decide_link_tap(std::string_view typed, const std::vector<std::string>& repos) {
  const std::string_view t = trim(typed);
  if (t.size() < 7 || !(t.starts_with("http://") || t.starts_with("https://")))
    return {LinkTap::Kind::NeedsWebLink, {}};
  // Packages are sorted out before the store list is consulted, so a link to a file never ends up
  // among the stores.
  if (link_names_package(t)) return {LinkTap::Kind::InstallFile, std::string(t)};
  std::string key(without_trailing_slashes(t));
  const bool known = std::find(repos.begin(), repos.end(), key) != repos.end();
  return {known ? LinkTap::Kind::AlreadyAdded : LinkTap::Kind::AddStore, std::move(key)};
}

void remove_store(std::vector<std::string>& repos, std::vector<CatalogEntry>& entries, std::string_view marked) {
  // Cut the same way as the keys made by decide_link_tap, so the marked address matches with or
  // without its trailing slashes.
  const std::string key(without_trailing_slashes(trim(marked)));
  std::erase_if(repos, [&](const std::string& r) { return without_trailing_slashes(r) == key; });
  // The store's own packages: its address itself or a path below it, not
  // another store that merely starts with the same bytes.
  std::erase_if(entries, [&](const CatalogEntry& e) {
    // With a key ending in "/shop", a url going on with "/a.zip" is dropped, while one going on
    // with "2/a.zip" stays because the rest does not start with a slash.
    const std::string_view url = e.url;
    return url == key || (url.starts_with(key) && url.substr(key.size()).starts_with('/'));
  });
}

int package_grid_columns(float width) { return width >= 900.0f ? 3 : 2; }

float package_card_width(float width, int columns) {
  // The gaps between cards are 8 px. A width of 900 with 3 columns gives (900 - 16) / 3, about
  // 294.7; a width of 300 with 2 gives 146 and is raised to 160, so the row is then wider than the
  // page.
  return std::max(160.0f, (width - 8.0f * static_cast<float>(columns - 1)) / static_cast<float>(columns));
}

std::string join_nonblank(const std::vector<std::string_view>& parts) {
  std::string out;
  for (std::string_view part : parts) {
    if (is_blank(part)) continue;
    // Tested on the output, not the position, so skipped parts leave no stray separator: "a", " ",
    // "b" gives "a · b".
    if (!out.empty()) out += " · ";
    out += part;
  }
  return out;
}

std::set<std::string> installed_ids(const std::vector<InstalledAddon>& addons) {
  std::set<std::string> ids;
  for (const InstalledAddon& a : addons) ids.insert(a.manifest.id);
  return ids;
}

// ---- an addon card ----

bool addon_enabled(const AddonsCfg& addons, std::string_view id) {
  return std::find(addons.enabled.begin(), addons.enabled.end(), id) != addons.enabled.end();
}

std::vector<std::string> addon_chips(const AddonManifest& m) {
  std::vector<std::string> chips;
  if (!is_blank(m.deck.theme)) chips.emplace_back("theme");
  if (!is_blank(m.deck.clock)) chips.emplace_back("clock");
  if (!m.deck.tiles.empty()) chips.push_back(std::to_string(m.deck.tiles.size()) + " tiles");
  if (!m.deck.sounds.empty()) chips.push_back(std::to_string(m.deck.sounds.size()) + " sounds");
  return chips;
}

// The view points into the action, which has to outlive it.
std::string_view action_label(const AddonAction& action) { return action.label.empty() ? action.id : action.label; }

Result<std::string> addon_action_command(std::string_view addon_id, std::string_view action_id) {
  // The colon separates the parts of the command: an addon id "a:b" would read as an addon "a"
  // with an action starting at "b". The addon id is checked first, so it is the one reported when
  // both are bad.
  if (!plain_command_part(addon_id)) return err(std::string(addon_id));
  if (!plain_command_part(action_id)) return err(std::string(action_id));
  return "addon:" + std::string(addon_id) + ":" + std::string(action_id);
}

// ---- settings form ----

nlohmann::json shown_setting(const AddonField& field, const nlohmann::json& stored) {
  // Only null means that nothing is stored. A stored false, 0 or empty string is a real choice and
  // hides the default.
  return stored.is_null() ? field.default_value : stored;
}

// A value of another type, left by an edited file or a changed manifest, shows as 0 here; asking
// the JSON library to convert it would throw.
double shown_number(const nlohmann::json& value) { return value.is_number() ? value.get<double>() : 0.0; }

nlohmann::json stored_number(double value) {
  // JSON has no form for infinity or NaN. The null stored instead makes shown_setting fall back to
  // the field's default.
  if (!std::isfinite(value)) return nullptr;
  return nlohmann::json(value);
}

NumberRange number_range(const AddonField& field) {
  // A field that gives only a max is treated as unbounded.
  if (!field.min) return {};
  return {true, *field.min, field.max.value_or(std::numeric_limits<double>::max())};
}

std::string shown_text(const nlohmann::json& value) {
  return value.is_string() ? value.get<std::string>() : std::string();
}

bool shown_bool(const nlohmann::json& value) { return value.is_boolean() && value.get<bool>(); }

std::string shown_colour_text(const nlohmann::json& value) {
  return value.is_string() ? value.get<std::string>() : std::string(kDefaultSettingColour);
}

// ---- import section ----

ImportKind import_kind(const fs::path& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  // The status follows links, so a dangling link counts as missing, and so does a path that
  // permissions keep from being examined.
  if (!fs::exists(st)) return ImportKind::Missing;
  // Decided before the extension, so a folder named "pack.zip" is imported as a folder.
  if (fs::is_directory(st)) return ImportKind::Folder;
  const std::string ext = lower_extension(path);
  if (ext == "css") return ImportKind::Css;
  if (ext == "zip" || ext == "vtladdon") return ImportKind::Package;
  if (ext == "json") return ImportKind::Json;
  return ImportKind::Unsupported;
}

Result<std::string> read_import_file(const fs::path& path, UiLang lang) {
  bool refused = false;
  auto bytes = read_regular_file(path, kMaxImportBytes, refused);
  // Tested before the error text, because a refusal carries an empty one.
  if (refused) return err(not_regular_error(path, lang));
  if (!bytes) return err(path.string() + ": " + bytes.error());
  return bytes;
}

namespace {

Result<InstalledAddon> import_by_kind(const fs::path& path, UiLang lang) {
  const ImportKind kind = import_kind(path);
  switch (kind) {
    case ImportKind::Missing: return err("нет такого пути: " + path.string());
    case ImportKind::Folder: return install_addon_folder(path);
    case ImportKind::Unsupported: return err("поддерживаются папка, addon.json, .css и .vtladdon/.zip");
    default: break;
  }
  // Read on the UI thread: a pipe or a device named like a package would
  // hold the frame, so only regular files of a bounded size go on.
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  // When the size cannot be read, file_size returns the largest value of its type, so the
  // comparison turns that case down too.
  if (!fs::is_regular_file(st) || fs::file_size(path, ec) > kMaxImportBytes) return err(not_regular_error(path, lang));
  if (kind == ImportKind::Css) return install_addon_css(path, stem_of(path).value_or("theme"));
  if (kind == ImportKind::Json) return install_addon_json(path);
  // The reader checks type and size again on the opened file, as it may have changed since the
  // status above.
  auto bytes = read_import_file(path, lang);
  if (!bytes) return err(bytes.error());
  return install_addon_bytes(stem_of(path).value_or("addon"), *bytes);
}

}  // namespace

Result<InstalledAddon> import_addon(std::string_view typed, const std::optional<fs::path>& home, UiLang lang) {
  const std::string_view t = trim(typed);
  fs::path path(std::string{t});
  // Only a leading "~/" is expanded: "~/a.zip" becomes "a.zip" below the home folder. A bare "~",
  // or any path when no home is known, is taken literally.
  if (t.starts_with("~/") && home) path = *home / std::string(t.substr(2));
  auto installed = import_by_kind(path, lang);
  // The copy limit error is recognised by its exact text and swapped for the user's language, so
  // whoever returns it must use this very constant.
  if (!installed && installed.error() == kAddonCopyLimitText)
    return err(tr(lang, kAddonCopyLimitText.data(), kAddonCopyLimitTextEn.data()));
  return installed;
}

AddonManifest example_addon_manifest() {
  AddonManifest m;
  m.id = "example";
  m.name = "Example addon";
  m.version = "1.0.0";
  m.author = "you";
  m.description = "Tiles, a theme and a daemon action in one file.";
  m.scope = "both";
  AddonTile tile;
  tile.title = "Open the site";
  tile.subtitle = "a deck-side tile";
  tile.icon = "\xee\xa2\xb6";  // U+E8B6
  tile.accent = "#3fd2ff";
  tile.action = Action::Url{"https://example.com"};
  m.deck.tiles.push_back(std::move(tile));
  AddonAction action;
  action.id = "notify";
  action.label = "Send a test notification";
  action.description = "runs on the computer";
  // {name} is the key of the settings field declared below, so renaming one means renaming the
  // other.
  action.action = Action::Shell{"notify-send vantilane 'hello from an addon, {name}'"};
  m.daemon.actions.push_back(std::move(action));
  AddonField field;
  field.key = "name";
  field.label = "Your name";
  field.kind = "text";
  field.default_value = "deck";
  m.settings.push_back(std::move(field));
  return m;
}

Result<fs::path> create_example_addon() {
  // The folder is named like the manifest's id. Creating the example again writes the manifest to
  // the same place.
  const fs::path folder = addons_dir() / "example";
  std::error_code ec;
  fs::create_directories(folder, ec);  // a failure shows in the write below
  if (Status s = write_addon_manifest(folder, example_addon_manifest()); !s) return err(s.error());
  forget_addon_listing();
  return folder / "addon.json";
}

// ---- export and removal ----

std::string export_file_name(const AddonManifest& manifest) {
  auto id = sanitize_addon_id(manifest.id);
  const std::string_view version = trim(manifest.version);
  return (id ? *id : std::string("addon")) + "-" + (version.empty() ? std::string("1.0.0") : std::string(version)) +
         ".vtladdon";
}

// Everything is read into memory before the package is written, so a file that cannot be read or a
// count over the limit ends the export before `target` is touched.
Status export_addon_package(const InstalledAddon& addon, const fs::path& target, UiLang lang) {
  struct File {
    std::string name;
    std::string bytes;
  };
  std::vector<File> files;
  bool refused = false;
  const fs::path top_manifest = addon.folder / "addon.json";
  std::error_code ec;
  // Read apart from the walk, whose order is up to the file system, so that it comes first. A
  // folder without one is still exported.
  if (fs::is_regular_file(top_manifest, ec)) {
    auto bytes = read_regular_file(top_manifest, kMaxImportBytes, refused);
    if (!bytes) return err(refused ? not_regular_error(top_manifest, lang) : bytes.error());
    files.push_back({"addon.json", std::move(*bytes)});
  }
  // Links are followed, so a link back up the tree would loop: each folder
  // is entered once and the walk goes no deeper than kMaxExportDepth.
  std::set<std::pair<dev_t, ino_t>> entered;
  std::vector<std::pair<fs::path, int>> stack{{addon.folder, 0}};
  std::size_t count = 0;
  while (!stack.empty()) {
    auto [folder, depth] = std::move(stack.back());
    stack.pop_back();
    struct stat st {};
    // Device and inode identify a folder whatever path led to it, so a second link to the same
    // folder adds nothing. A folder that has vanished is passed over as well.
    if (::stat(folder.c_str(), &st) != 0 || !entered.insert({st.st_dev, st.st_ino}).second) continue;
    fs::directory_iterator it(folder, ec), end;
    if (ec) continue;  // an unlistable folder is left out
    for (; it != end; it.increment(ec)) {
      if (ec) break;
      const fs::path path = it->path();
      if (fs::is_directory(path, ec)) {
        // The addon's folder has depth 0, so folders at depth 32 are still entered and those at 33
        // are not.
        if (depth + 1 <= kMaxExportDepth) stack.emplace_back(path, depth + 1);
        continue;
      }
      // Only the top manifest is already packed; an "addon.json" in a subfolder goes in like other
      // files.
      if (path == top_manifest) continue;
      std::string name = path.lexically_relative(addon.folder).generic_string();
      if (!is_valid_utf8(name)) continue;
      std::replace(name.begin(), name.end(), '\\', '/');
      // Folders and the top manifest are not counted: 512 files pass and the next one ends the
      // export.
      if (++count > kMaxExportFiles) return err("в пакете слишком много файлов");
      auto bytes = read_regular_file(path, kMaxImportBytes, refused);
      if (!bytes) return err(refused ? not_regular_error(path, lang) : path.string() + ": " + bytes.error());
      files.push_back({std::move(name), std::move(*bytes)});
    }
  }
  std::vector<PackageEntry> entries;
  entries.reserve(files.size());
  // Built after the walk, when `files` no longer grows and its strings stay where they are.
  for (const File& f : files) entries.push_back({f.name, f.bytes});
  return write_addon_package(target, entries);
}

Status remove_addon_folder_of(const InstalledAddon& addon) {
  // Normalised so that "." and ".." are resolved before the parent is compared. A path ending in a
  // slash has an empty file name and is refused below.
  const fs::path folder = addon.folder.lexically_normal();
  const fs::path name = folder.filename();
  // Only a folder of the addons folder itself, never what a path reaches
  // by climbing out of it.
  if (name.empty() || name == "." || name == ".." || folder.parent_path() != addons_dir().lexically_normal())
    return err(errno_text(EINVAL));
  std::error_code ec;
  // Does not follow links, so a link to a folder is seen as a link and its target is never
  // emptied.
  const fs::file_status st = fs::symlink_status(folder, ec);
  // A folder already gone counts as removed, which lets the caller go on to drop the addon's
  // settings.
  if (!fs::exists(st)) return {};
  if (fs::is_symlink(st)) {
    fs::remove(folder, ec);  // the link only; what it points at is not ours
    if (ec) return err(ec.message());
  } else {
    // Moved out of the listing first, so a failure leaves the addon whole
    // and a deletion that stops halfway leaves only a hidden leftover.
    const fs::path aside = folder.parent_path() / (std::string(kAddonSwapPrefix) + "removed-" + random_hex(6));
    // The new name sits in the same parent folder, so this is a plain rename and not a copy across
    // file systems.
    fs::rename(folder, aside, ec);
    if (ec) return err(ec.message());
    fs::remove_all(aside, ec);
  }
  forget_addon_listing();
  return {};
}

void drop_addon_settings(AddonsCfg& addons, std::string_view id) {
  set_in_string_list(addons.enabled, id, false);
  addons.values.erase(std::string(id));
}

}  // namespace vtl
