#pragma once
// The addons page: drawing reports what was tapped as values, and one plain
// function applies them once the whole page is drawn, so the state never
// changes halfway through a frame.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "addons/addons.hpp"
#include "addons/store_catalog.hpp"
#include "app/clock.hpp"
#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;

// What one addon card reported; `index` is its place in the frame's listing.
struct AddonCardTaps {
  std::size_t index = 0;
  bool switched = false;
  bool on = false;  // the switch's new state
  bool export_package = false;
  bool remove = false;
  bool apply_theme = false;
  bool apply_clock = false;
  std::optional<std::size_t> action;  // into daemon.actions
};

struct AddonSettingChange {
  std::string addon_id;
  std::string key;
  nlohmann::json value;
};

struct AddonsPageTaps {
  bool import = false;
  bool example = false;
  bool save_theme = false;
  bool save_clock = false;
  bool refresh = false;
  bool link = false;
  std::optional<std::string> remove_store;  // the last tapped address
  std::optional<CatalogEntry> install;
  std::vector<AddonCardTaps> cards;
  std::vector<AddonSettingChange> settings;
};

// Applies a frame's taps against the listing the frame drew.
void apply_addons_page_taps(DeckApp& app, const std::vector<InstalledAddon>& listed, const AddonsPageTaps& taps,
                            Instant now);

// The single effects, also run on their own by tests.
void export_addon_folder(DeckApp& app, std::string_view id, Instant now);
void remove_addon_folder(DeckApp& app, const InstalledAddon& addon, Instant now);
void apply_addon_theme(DeckApp& app, const InstalledAddon& addon, Instant now);
void run_addon_action(DeckApp& app, const InstalledAddon& addon, std::size_t action, Instant now);

// The page body (the dispatcher's "addons").
void draw_addons_page(DeckApp& app, const Palette& p, Instant now);

}  // namespace vtl
