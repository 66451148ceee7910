/*
 * Reads addon folders from disk into manifests, writes them back, and loads what a manifest points
 * at. Each JSON type has a static record tying keys to members, and parsing and writing both go
 * through these. The listing scans the addons folder and drops entries it cannot read; a
 * mutex-guarded cache holds the last result until it ages, the folder changes or
 * forget_addon_listing clears it. Theme and clock loaders resolve the file name through
 * addon_file_path before reading. Setting values live in a map the caller owns, and become
 * template variables at the end.
 */
#include "addons/addons.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <system_error>

#include <nlohmann/json.hpp>

#include "binds/bind_json.hpp"
#include "config/config_json.hpp"
#include "config/settings_limits.hpp"
#include "util/paths.hpp"
#include "util/random.hpp"
#include "util/safe_path.hpp"
#include "util/text.hpp"
#include "util/unicode_case.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;

std::string errno_text(int code) { return std::error_code(code, std::generic_category()).message(); }

// The whole file, or the system's error text.
Result<std::string> read_whole_file(const fs::path& path) {
  // fread reports an error only through ferror, so errno is cleared first and the code that is
  // read later belongs to this file.
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "rbe");
  if (!f) return err(errno_text(errno));
  std::string text;
  char buf[16384];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  // Saved before fclose, which may change errno itself.
  const int failed = std::ferror(f) ? errno : 0;
  std::fclose(f);
  if (failed) return err(errno_text(failed));
  return text;
}

// A default is copied into the settings, where it sits deeper than in the
// manifest; one that deck.json could not hold is refused here, with the
// reader's own message, rather than making the settings file unreadable.
json::Field<AddonField> default_value_field() {
  // The JSON key is a C++ keyword, so the member has another name. Only the read step of the
  // ordinary field is replaced; the depth is checked before the value is stored.
  json::Field<AddonField> f = json::field("default", &AddonField::default_value);
  f.read = [](const json::Node& n, AddonField& out, json::Ctx& cx) {
    if (auto at = nested_deeper_than(n, kAddonValueDepth)) return cx.fail("recursion limit exceeded", *at);
    return json::read_value(n, out.default_value, cx);
  };
  return f;
}

}  // namespace

const json::Record<AddonTile>& json_record(json::Tag<AddonTile>) {
  // Built on the first call and shared by reference from then on, as are the records below; C++
  // makes that first initialisation thread-safe.
  static const json::Record<AddonTile> r{"struct AddonTile",
                                              {
                                                  json::field("title", &AddonTile::title),
                                                  json::field("subtitle", &AddonTile::subtitle),
                                                  json::field("icon", &AddonTile::icon),
                                                  json::field("accent", &AddonTile::accent),
                                                  json::field("action", &AddonTile::action),
                                              }};
  return r;
}

const json::Record<AddonAction>& json_record(json::Tag<AddonAction>) {
  static const json::Record<AddonAction> r{"struct AddonAction",
                                           {
                                               json::field("id", &AddonAction::id),
                                               json::field("label", &AddonAction::label),
                                               json::field("description", &AddonAction::description),
                                               json::field("confirm", &AddonAction::confirm),
                                               json::field("action", &AddonAction::action),
                                           }};
  return r;
}

const json::Record<AddonField>& json_record(json::Tag<AddonField>) {
  static const json::Record<AddonField> r{"struct AddonField",
                                          {
                                              json::field("key", &AddonField::key),
                                              json::field("label", &AddonField::label),
                                              json::field("kind", &AddonField::kind),
                                              default_value_field(),
                                              json::field("options", &AddonField::options),
                                              json::field("min", &AddonField::min),
                                              json::field("max", &AddonField::max),
                                              json::field("hint", &AddonField::hint),
                                          }};
  return r;
}

const json::Record<DeckAddon>& json_record(json::Tag<DeckAddon>) {
  static const json::Record<DeckAddon> r{"struct DeckAddon",
                                         {
                                             json::field("theme", &DeckAddon::theme),
                                             json::field("clock", &DeckAddon::clock),
                                             json::field("tiles", &DeckAddon::tiles),
                                             json::field("sounds", &DeckAddon::sounds),
                                             json::field("extra_css", &DeckAddon::extra_css),
                                         }};
  return r;
}

const json::Record<DaemonAddon>& json_record(json::Tag<DaemonAddon>) {
  static const json::Record<DaemonAddon> r{"struct DaemonAddon", {json::field("actions", &DaemonAddon::actions)}};
  return r;
}

const json::Record<AddonManifest>& json_record(json::Tag<AddonManifest>) {
  static const json::Record<AddonManifest> r{"struct AddonManifest",
                                             {
                                                 json::field("id", &AddonManifest::id),
                                                 json::field("name", &AddonManifest::name),
                                                 json::field("version", &AddonManifest::version),
                                                 json::field("author", &AddonManifest::author),
                                                 json::field("description", &AddonManifest::description),
                                                 json::field("homepage", &AddonManifest::homepage),
                                                 json::field("scope", &AddonManifest::scope),
                                                 json::field("deck", &AddonManifest::deck),
                                                 json::field("daemon", &AddonManifest::daemon),
                                                 json::field("settings", &AddonManifest::settings),
                                             }};
  return r;
}

fs::path addons_dir() { return config_dir() / "addons"; }

Result<AddonManifest> parse_addon_manifest(std::string_view text) { return json::read<AddonManifest>(text); }

std::string addon_manifest_json(const AddonManifest& manifest) { return json::write(manifest); }

// A blank id stays blank here; the folder name is put in its place only by list_installed_addons.
Result<InstalledAddon> read_addon_manifest(const fs::path& folder) {
  auto text = read_whole_file(folder / "addon.json");
  if (!text) return err(text.error());
  auto manifest = parse_addon_manifest(*text);
  if (!manifest) return err("addon.json: " + manifest.error());
  return InstalledAddon{folder, std::move(*manifest)};
}

Status write_addon_manifest(const fs::path& folder, const AddonManifest& manifest) {
  std::error_code ec;
  // A folder that already exists is not an error and leaves ec clear.
  fs::create_directories(folder, ec);
  if (ec) return err(ec.message());
  return write_addon_file(folder / "addon.json", addon_manifest_json(manifest));
}

// The temporary file sits in the same folder so that rename stays on one file system and swaps the
// name in one step; a reader sees the old content or the new, not a half-written file. Empty input
// skips the loop and yields an empty file.
Status write_addon_file(const fs::path& path, std::string_view bytes) {
  // Written beside it and renamed over it: what stood there (a copy that
  // kept its source's read-only mode, say) is replaced, never reopened.
  const fs::path temp = path.parent_path() / (".vtl-write-" + random_hex(6));
  // O_EXCL makes the open fail if the random name is already taken, so the unlink below only ever
  // removes a file created here.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return err(errno_text(errno));
  int failure = 0;
  for (std::string_view rest = bytes; !rest.empty() && failure == 0;) {
    // write may take fewer bytes than asked: of 10 bytes it may accept 4, and the next round
    // offers the remaining 6. An interrupted call consumed nothing and is simply repeated.
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failure = errno;
    else rest.remove_prefix(static_cast<std::size_t>(n));
  }
  // Some file systems report a failed write only at close, so its result counts too, but an
  // earlier error keeps precedence. The rename must wait for this check, or a damaged file could
  // replace a good one.
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(temp.c_str(), path.c_str()) != 0) failure = errno;
  if (failure == 0) return {};
  ::unlink(temp.c_str());
  // Uses the saved code, since unlink may have changed errno.
  return err(errno_text(failure));
}

// " My Addon! " is trimmed and lowercased to "my addon!", mapped to "my-addon-" and stripped to
// "my-addon". A slash becomes '-', so an id is always a single path component.
Result<std::string> sanitize_addon_id(std::string_view text) {
  const std::string lowered = unicode_lower(trim(text));
  std::string id;
  for (std::size_t i = 0; i < lowered.size();) {
    // Advances i past the whole character, which is why the loop has no increment. A letter of
    // several bytes gives one '-', not one per byte.
    const char32_t cp = next_code_point(lowered, i);
    const bool keep = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') ||
                      cp == '-' || cp == '.' || cp == '_';
    id += keep ? static_cast<char>(cp) : '-';
  }
  // Stripping also removes leading dots: "../x" maps to "..-x" and ends as "x".
  auto edge = [](char c) { return c == '-' || c == '.' || c == '_'; };
  std::size_t start = 0, end = id.size();
  while (start < end && edge(id[start])) ++start;
  while (end > start && edge(id[end - 1])) --end;
  id = id.substr(start, end - start);
  // A name written wholly in another script ends here: four Cyrillic letters map to "----", and
  // stripping leaves nothing.
  if (id.empty()) return err("у аддона должно быть имя из букв, цифр, '-', '_' или '.'");
  // Only dots between kept characters can still reach this test, as in "a..b".
  if (id.find("..") != std::string::npos) return err("недопустимое имя аддона");
  return id;
}

std::vector<InstalledAddon> list_installed_addons() {
  std::vector<InstalledAddon> out;
  std::error_code ec;
  fs::directory_iterator it(addons_dir(), ec), end;
  // A missing addons folder is the ordinary case before anything is installed and gives an empty
  // list.
  if (ec) return out;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code e2;
    // Follows symbolic links, so a link to a folder is listed as well; an entry whose type cannot
    // be read is skipped.
    if (!it->is_directory(e2)) continue;
    // Without this an install in progress could show the same addon twice, once from its staging
    // or set-aside folder.
    if (it->path().filename().string().starts_with(kAddonSwapPrefix)) continue;
    // A FIFO or device in place of the manifest must not stall the caller
    // (the home page lists addons on the UI thread).
    auto text = read_small_utf8_file(it->path() / "addon.json", kMaxManifestBytes);
    if (!text) continue;
    auto manifest = parse_addon_manifest(*text);
    if (!manifest) continue;
    if (is_blank(manifest->id)) {
      // File names on Linux may hold any bytes, so a name that is not valid UTF-8 is not used as
      // an id.
      std::string folder = it->path().filename().string();
      manifest->id = is_valid_utf8(folder) ? folder : "addon";
    }
    out.push_back({it->path(), std::move(*manifest)});
  }
  // Lowercased names are paired with their index so that each name is converted once and the
  // manifests are not shuffled during the sort. "Zeta" and "alpha" give ("zeta", 0) and ("alpha",
  // 1), which sort to alpha, Zeta. Equal names keep the order of the directory scan, which the
  // system does not define.
  std::vector<std::pair<std::string, size_t>> keys;
  for (size_t i = 0; i < out.size(); ++i) keys.emplace_back(unicode_lower(out[i].manifest.name), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<InstalledAddon> sorted;
  sorted.reserve(out.size());
  // Each index occurs once among the keys, so no entry is moved from twice.
  for (auto& k : keys) sorted.push_back(std::move(out[k.second]));
  return sorted;
}

namespace {

// mu guards the other members. The vector is const and shared, so a caller may go on using its
// listing after the cache has replaced or dropped it.
struct ListingCache {
  std::mutex mu;
  fs::path folder;
  std::optional<std::chrono::steady_clock::time_point> read_at;
  std::shared_ptr<const std::vector<InstalledAddon>> addons;
};

ListingCache& listing_cache() {
  static ListingCache cache;
  return cache;
}

// The limit is exclusive: a listing read at 10.0 s still serves a call at 10.9 s, while one at
// 11.0 s reads again.
constexpr std::chrono::seconds kListingLifetime{1};

}  // namespace

std::shared_ptr<const std::vector<InstalledAddon>> list_installed_addons_cached(
    std::chrono::steady_clock::time_point now) {
  ListingCache& c = listing_cache();
  const fs::path folder = addons_dir();
  // Held across the disk read too, so callers arriving together wait for one scan instead of each
  // starting their own.
  std::lock_guard lock(c.mu);
  // A clock that went back counts as stale too.
  const bool fresh = c.addons && c.read_at && c.folder == folder && now >= *c.read_at &&
                     now - *c.read_at < kListingLifetime;
  if (!fresh) {
    c.addons = std::make_shared<const std::vector<InstalledAddon>>(list_installed_addons());
    // The caller's time, not the time the scan ended, so a slow scan uses up part of the lifetime.
    c.read_at = now;
    c.folder = folder;
  }
  return c.addons;
}

// Must not be called with the cache mutex held, as it takes the same lock.
void forget_addon_listing() {
  ListingCache& c = listing_cache();
  std::lock_guard lock(c.mu);
  c.read_at.reset();
  c.addons.reset();
}

std::optional<InstalledAddon> find_installed_addon(std::string_view id) {
  // Scans the disk rather than the cache, so it sees a change made a moment ago. If two addons
  // share an id, the first by lowercased name wins. The list is a temporary, so moving out of it
  // harms no one.
  for (auto& addon : list_installed_addons())
    if (addon.manifest.id == id) return std::move(addon);
  return std::nullopt;
}

std::optional<fs::path> addon_file_path(const fs::path& folder, std::string_view name) {
  // A NUL is refused because system calls stop at it: "a\0b" would open "a".
  if (is_blank(name) || name.find('\0') != std::string_view::npos) return std::nullopt;
  // Absolute names bypass the containment check that path_below makes for relative ones.
  if (name.front() == '/') return fs::path(std::string(name));
  return path_below(folder, name);
}

std::optional<std::string> load_addon_theme_css(const InstalledAddon& addon) {
  const DeckAddon& deck = addon.manifest.deck;
  // extra_css alone yields nothing: it is added only to a theme sheet that was read.
  if (is_blank(deck.theme)) return std::nullopt;
  auto path = addon_file_path(addon.folder, deck.theme);
  if (!path) return std::nullopt;
  // Read while a page is drawn: a FIFO or device in its place must not stall the frame.
  auto text = read_small_utf8_file(*path, kMaxAddonTextBytes);
  if (!text) return std::nullopt;
  // Appended last, so by the CSS cascade its rules win over equally specific ones in the sheet.
  if (!deck.extra_css.empty()) *text += "\n" + deck.extra_css;
  return text;
}

std::optional<ClockCfg> load_addon_clock(const InstalledAddon& addon) {
  const std::string& name = addon.manifest.deck.clock;
  // A blank deck.clock needs no test of its own, since addon_file_path gives nothing for it.
  auto path = addon_file_path(addon.folder, name);
  if (!path) return std::nullopt;
  auto text = read_small_utf8_file(*path, kMaxAddonTextBytes);
  if (!text) return std::nullopt;
  auto clock = read_clock_cfg(*text);
  if (!clock) return std::nullopt;
  return std::move(*clock);
}

// Uses find rather than operator[], so a lookup adds no entries. A stored null and a missing entry
// look the same to the caller.
nlohmann::json get_addon_setting(const AddonValues& values, std::string_view addon_id, std::string_view key) {
  auto addon = values.find(std::string(addon_id));
  if (addon == values.end()) return nullptr;
  auto it = addon->second.find(std::string(key));
  return it == addon->second.end() ? nlohmann::json() : it->second;
}

void set_addon_setting(AddonValues& values, std::string_view addon_id, std::string_view key, nlohmann::json value) {
  // Creates the addon's inner map on first use and replaces an existing value; only the map in
  // memory changes.
  values[std::string(addon_id)][std::string(key)] = std::move(value);
}

std::map<std::string, std::string> addon_template_vars(
    const std::map<std::string, std::map<std::string, nlohmann::json>>& values, std::string_view addon_id) {
  std::map<std::string, std::string> vars;
  auto it = values.find(std::string(addon_id));
  // An empty result tells enabled_addon_tiles to leave the tile's texts as written.
  if (it == values.end()) return vars;
  for (const auto& [key, value] : it->second) {
    // 5 gives "5", true gives "true" and the string red gives red without the quotes that dump
    // would add. Only stored values are seen; manifest defaults are not consulted.
    std::string text = value.is_null() ? std::string() : value.is_string() ? value.get<std::string>() : value.dump();
    // Copied here and moved on the next line; the order matters, since text is spent after the
    // move.
    vars["settings." + key] = text;
    vars[key] = std::move(text);
  }
  return vars;
}

}  // namespace vtl
