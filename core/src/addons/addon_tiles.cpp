/*
 * Pairs the enabled ids and stored setting values with the installed manifests and gives back
 * tiles ready to draw. enabled_addon_tiles picks the addons and builds each one's variables once;
 * fill_action_templates then works on a copy of the action and hands the nested ha data to
 * fill_json_templates. Nothing is shared or cached, and the inputs are only read.
 */
#include "addons/addon_tiles.hpp"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "util/text.hpp"

namespace vtl {

nlohmann::json fill_json_templates(const nlohmann::json& value, const TemplateVars& vars) {
  // The result stays a string even when the variable was a number, so a setting of 5 arrives as
  // "5" in the data.
  if (value.is_string()) return fill_template(value.get_ref<const std::string&>(), vars);
  if (value.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& item : value) out.push_back(fill_json_templates(item, vars));
    return out;
  }
  if (value.is_object()) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, item] : value.items()) out[key] = fill_json_templates(item, vars);
    return out;
  }
  return value;
}

Action fill_action_templates(const Action& action, const TemplateVars& vars) {
  Action out = action;
  auto fill = [&](std::string& text) { text = fill_template(text, vars); };
  // Kinds without a branch pass through untouched and without a compile error, so a new kind that
  // carries texts needs its own branch here.
  std::visit(
      [&](auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, Action::Shell> || std::is_same_v<A, Action::Media> ||
                      std::is_same_v<A, Action::Remote>) {
          fill(a.command);
        } else if constexpr (std::is_same_v<A, Action::Launch>) {
          fill(a.target);
        } else if constexpr (std::is_same_v<A, Action::Key>) {
          fill(a.combo);
        } else if constexpr (std::is_same_v<A, Action::Url>) {
          fill(a.url);
        } else if constexpr (std::is_same_v<A, Action::Ha>) {
          fill(a.entity);
          a.data = fill_json_templates(a.data, vars);
        } else if constexpr (std::is_same_v<A, Action::Http>) {
          fill(a.url);
          fill(a.body);
          for (auto& [name, value] : a.headers) fill(value);
        }
      },
      out.v);
  return out;
}

std::vector<EnabledAddonTile> enabled_addon_tiles(const std::vector<InstalledAddon>& installed,
                                                  const AddonsCfg& addons) {
  std::vector<EnabledAddonTile> out;
  for (const InstalledAddon& addon : installed) {
    const std::string& id = addon.manifest.id;
    if (std::find(addons.enabled.begin(), addons.enabled.end(), id) == addons.enabled.end()) continue;
    const TemplateVars vars = addon_template_vars(addons.values, id);
    // Taken by value: the listing is const and the copy is filled and then moved out.
    for (AddonTile tile : addon.manifest.deck.tiles) {
      if (!vars.empty()) {
        tile.title = fill_template(tile.title, vars);
        tile.subtitle = fill_template(tile.subtitle, vars);
      }
      // Built before the tile is moved from; tile.action itself keeps the unfilled texts.
      Action action = vars.empty() ? tile.action : fill_action_templates(tile.action, vars);
      out.push_back({addon.manifest.name, std::move(tile), std::move(action)});
    }
  }
  return out;
}

}  // namespace vtl
