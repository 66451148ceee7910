#include "addons/addons.hpp"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "util/paths.hpp"
#include "util/safe_path.hpp"
#include "util/text.hpp"
#include "util/unicode_case.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A record is an object, or an array of its values in key order.
const json* member(const json& record, const char* key, size_t index) {
  if (record.is_object()) {
    auto it = record.find(key);
    return it == record.end() ? nullptr : &*it;
  }
  return index < record.size() ? &record[index] : nullptr;
}

Status read_string(const json& record, const char* key, size_t index, std::string& out) {
  const json* v = member(record, key, index);
  if (!v) return {};
  if (!v->is_string()) return err(std::string("invalid type for `") + key + "`, expected a string");
  out = v->get<std::string>();
  return {};
}

Status check_record(const json& v, const char* type, size_t keys) {
  if (!v.is_object() && !v.is_array()) return err(std::string("invalid type, expected struct ") + type);
  if (v.is_array() && v.size() > keys) return err(std::string("too many values for struct ") + type);
  return {};
}

}  // namespace

fs::path addons_dir() { return config_dir() / "addons"; }

Result<AddonManifest> parse_addon_manifest(std::string_view text) {
  // Duplicate keys are an error; the parser would silently keep the last.
  std::vector<std::set<std::string>> open_objects;
  std::string duplicate;
  auto watch = [&](int, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::object_start) open_objects.emplace_back();
    if (event == json::parse_event_t::object_end && !open_objects.empty()) open_objects.pop_back();
    if (event == json::parse_event_t::key && !open_objects.empty() && duplicate.empty() &&
        !open_objects.back().insert(parsed.get<std::string>()).second)
      duplicate = parsed.get<std::string>();
    return true;
  };
  json root;
  try {
    root = json::parse(text.begin(), text.end(), watch);
  } catch (const json::exception& e) {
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
  if (const json* deck = member(root, "deck", 7)) {
    if (auto s = check_record(*deck, "DeckAddon", 5); !s) return err(s.error());
    for (auto [key, index, out] : {std::tuple{"theme", 0, &m.deck.theme}, std::tuple{"clock", 1, &m.deck.clock},
                                   std::tuple{"extra_css", 4, &m.deck.extra_css}})
      if (auto s = read_string(*deck, key, index, *out); !s) return err(s.error());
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
    auto text = read_utf8_file(it->path() / "addon.json");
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

}  // namespace vtl
