#pragma once
// The home page's addon tiles: which addons show tiles, and each tile's
// action with the addon's setting values filled into its texts.
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "addons/addons.hpp"
#include "binds/action.hpp"
#include "config/deck_config.hpp"

namespace vtl {

using TemplateVars = std::map<std::string, std::string>;

// Every string inside the value, at any depth of arrays and object values,
// through fill_template; keys, numbers, booleans and null unchanged.
nlohmann::json fill_json_templates(const nlohmann::json& value, const TemplateVars& vars);

// The action with its texts filled from `vars`, per kind: the command,
// target, combo, url and entity texts, the ha data and the http url, body
// and header values. Hosts, domains, services, methods, header names and
// the kinds without texts (page included) stay as written.
Action fill_action_templates(const Action& action, const TemplateVars& vars);

// One tile as the home page shows it; its title, subtitle and action are
// filled from the addon's setting values.
struct EnabledAddonTile {
  std::string addon_name;  // the badge
  AddonTile tile;          // icon and accent as written
  Action action;
};

// The tiles of the listed addons whose id is among the enabled ids (exact
// match), addons in listing order, tiles in manifest order.
std::vector<EnabledAddonTile> enabled_addon_tiles(const std::vector<InstalledAddon>& installed,
                                                  const AddonsCfg& addons);

}  // namespace vtl
