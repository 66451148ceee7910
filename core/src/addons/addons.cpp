#include "addons/addons.hpp"

#include <algorithm>
#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

#include "binds/bind_json.hpp"
#include "util/paths.hpp"
#include "util/safe_path.hpp"
#include "util/text.hpp"
#include "util/unicode_case.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using njson = nlohmann::json;

// A record is an object, or an array of its values in key order.
const njson* member(const njson& record, const char* key, size_t index) {
  if (record.is_object()) {
    auto it = record.find(key);
    return it == record.end() ? nullptr : &*it;
  }
  return index < record.size() ? &record[index] : nullptr;
}

Status read_string(const njson& record, const char* key, size_t index, std::string& out) {
  const njson* v = member(record, key, index);
  if (!v) return {};
  if (!v->is_string()) return err(std::string("invalid type for `") + key + "`, expected a string");
  out = v->get<std::string>();
  return {};
}

Status check_record(const njson& v, const char* type, size_t keys) {
  if (!v.is_object() && !v.is_array()) return err(std::string("invalid type, expected struct ") + type);
  if (v.is_array() && v.size() > keys) return err(std::string("too many values for struct ") + type);
  return {};
}

// The same lookup on the strict reader's tree.
const json::Node* node_member(const json::Node& record, std::string_view key, size_t index) {
  using Kind = json::Node::Kind;
  if (record.kind == Kind::Object) {
    for (const auto& m : record.kids)
      if (m.key == key) return &m;
    return nullptr;
  }
  if (record.kind == Kind::Array) return index < record.kids.size() ? &record.kids[index] : nullptr;
  return nullptr;
}

// deck.tiles, read by the strict record reader (actions in their stored
// form). The shape around it has been checked already.
Status read_tiles(std::string_view text, std::vector<AddonTile>& out) {
  json::Document doc = json::parse(text);
  const json::Node* deck = node_member(doc.root, "deck", 7);
  const json::Node* tiles = deck ? node_member(*deck, "tiles", 2) : nullptr;
  if (!tiles) return {};
  json::Ctx cx(doc);
  if (!json::read_value(*tiles, out, cx)) return err(cx.message() + json::position_suffix(text, cx.at()));
  return {};
}

}  // namespace

const json::Record<AddonTile>& json_record(json::Tag<AddonTile>) {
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

fs::path addons_dir() { return config_dir() / "addons"; }

Result<AddonManifest> parse_addon_manifest(std::string_view text) {
  // Duplicate keys are an error; the parser would silently keep the last.
  std::vector<std::set<std::string>> open_objects;
  std::string duplicate;
  auto watch = [&](int, njson::parse_event_t event, njson& parsed) {
    if (event == njson::parse_event_t::object_start) open_objects.emplace_back();
    if (event == njson::parse_event_t::object_end && !open_objects.empty()) open_objects.pop_back();
    if (event == njson::parse_event_t::key && !open_objects.empty() && duplicate.empty() &&
        !open_objects.back().insert(parsed.get<std::string>()).second)
      duplicate = parsed.get<std::string>();
    return true;
  };
  njson root;
  try {
    root = njson::parse(text.begin(), text.end(), watch);
  } catch (const njson::exception& e) {
    return err(e.what());
  }
  if (!duplicate.empty()) return err("duplicate field `" + duplicate + "`");
  if (auto s = check_record(root, "AddonManifest", 10); !s) return err(s.error());

  AddonManifest m;
  std::pair<const char*, std::string*> fields[] = {
      {"id", &m.id},         {"name", &m.name},         {"version", &m.version},
      {"author", &m.author}, {"description", &m.description}, {"homepage", &m.homepage},
      {"scope", &m.scope}};
  for (size_t i = 0; i < std::size(fields); ++i)
    if (auto s = read_string(root, fields[i].first, i, *fields[i].second); !s) return err(s.error());
  if (const njson* deck = member(root, "deck", 7)) {
    if (auto s = check_record(*deck, "DeckAddon", 5); !s) return err(s.error());
    for (auto [key, index, out] : {std::tuple{"theme", 0, &m.deck.theme}, std::tuple{"clock", 1, &m.deck.clock},
                                   std::tuple{"extra_css", 4, &m.deck.extra_css}})
      if (auto s = read_string(*deck, key, index, *out); !s) return err(s.error());
    if (auto s = read_tiles(text, m.deck.tiles); !s) return err(s.error());
  }
  return m;
}

std::vector<InstalledAddon> list_installed_addons() {
  std::vector<InstalledAddon> out;
  std::error_code ec;
  fs::directory_iterator it(addons_dir(), ec), end;
  if (ec) return out;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code e2;
    if (!it->is_directory(e2)) continue;
    // A FIFO or device in place of the manifest must not stall the caller
    // (the home page lists addons on the UI thread).
    auto text = read_small_utf8_file(it->path() / "addon.json", kMaxManifestBytes);
    if (!text) continue;
    auto manifest = parse_addon_manifest(*text);
    if (!manifest) continue;
    if (is_blank(manifest->id)) {
      std::string folder = it->path().filename().string();
      manifest->id = is_valid_utf8(folder) ? folder : "addon";
    }
    out.push_back({it->path(), std::move(*manifest)});
  }
  std::vector<std::pair<std::string, size_t>> keys;
  for (size_t i = 0; i < out.size(); ++i) keys.emplace_back(unicode_lower(out[i].manifest.name), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<InstalledAddon> sorted;
  sorted.reserve(out.size());
  for (auto& k : keys) sorted.push_back(std::move(out[k.second]));
  return sorted;
}

namespace {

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

constexpr std::chrono::seconds kListingLifetime{1};

}  // namespace

std::shared_ptr<const std::vector<InstalledAddon>> list_installed_addons_cached(
    std::chrono::steady_clock::time_point now) {
  ListingCache& c = listing_cache();
  const fs::path folder = addons_dir();
  std::lock_guard lock(c.mu);
  // A clock that went back counts as stale too.
  const bool fresh = c.addons && c.read_at && c.folder == folder && now >= *c.read_at &&
                     now - *c.read_at < kListingLifetime;
  if (!fresh) {
    c.addons = std::make_shared<const std::vector<InstalledAddon>>(list_installed_addons());
    c.read_at = now;
    c.folder = folder;
  }
  return c.addons;
}

void forget_addon_listing() {
  ListingCache& c = listing_cache();
  std::lock_guard lock(c.mu);
  c.read_at.reset();
  c.addons.reset();
}

std::optional<InstalledAddon> find_installed_addon(std::string_view id) {
  for (auto& addon : list_installed_addons())
    if (addon.manifest.id == id) return std::move(addon);
  return std::nullopt;
}

std::optional<std::string> load_addon_theme_css(const InstalledAddon& addon) {
  const DeckAddon& deck = addon.manifest.deck;
  if (is_blank(deck.theme)) return std::nullopt;
  auto path = path_inside(addon.folder, deck.theme);
  if (!path) return std::nullopt;
  auto text = read_utf8_file(*path);
  if (!text) return std::nullopt;
  if (!deck.extra_css.empty()) *text += "\n" + deck.extra_css;
  return text;
}

std::map<std::string, std::string> addon_template_vars(
    const std::map<std::string, std::map<std::string, nlohmann::json>>& values, std::string_view addon_id) {
  std::map<std::string, std::string> vars;
  auto it = values.find(std::string(addon_id));
  if (it == values.end()) return vars;
  for (const auto& [key, value] : it->second) {
    std::string text = value.is_null() ? std::string() : value.is_string() ? value.get<std::string>() : value.dump();
    vars["settings." + key] = text;
    vars[key] = std::move(text);
  }
  return vars;
}

}  // namespace vtl
