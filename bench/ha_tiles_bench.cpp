// CPU of the Home Assistant page's working part: one page frame with 48
// tiles of mixed domains drawn headless (target under 1.5 ms), and what a
// frame without a change does of the view list, tile selection and the
// page's tiles over 2000 entities (target under 1 ms).
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>
#include <memory>

#include "app/deck_app.hpp"
#include "ha/page/ha_page.hpp"
#include "ha/ha_state.hpp"
#include "ha/tiles/shown_tiles.hpp"
#include "ha/tiles/tile_page.hpp"
#include "ha/tiles/view_model.hpp"
#include "headless_context.hpp"

namespace {

using namespace vtl;
using nlohmann::json;

// Cycles through the domains a home holds, each with the attributes its card reads.
HaEntity mixed_entity(int i) {
  // Static, so the JSON values are built on the first call only and copied from then on.
  static const std::pair<const char*, json> kinds[] = {
      {"light", {{"brightness", 120}, {"supported_color_modes", {"hs", "color_temp"}}, {"rgb_color", {255, 160, 90}}}},
      {"light", {{"brightness", 200}, {"supported_color_modes", {"brightness"}}}},
      {"cover", {{"current_position", 40}}},
      {"climate", {{"temperature", 21.5}, {"current_temperature", 20.0}}},
      {"media_player", {{"media_title", "Song"}, {"volume_level", 0.3}}},
      {"lock", json::object()},
      {"fan", {{"percentage", 50}}},
      {"switch", json::object()},
      {"sensor", {{"unit_of_measurement", "W"}}},
      {"select", {{"options", {"a", "b"}}}},
      {"number", {{"min", 0}, {"max", 100}}},
      {"scene", json::object()},
  };
  // With twelve kinds, 48 entities hold four of each. The room below also uses i % 12, so each
  // room holds a single kind: Room 8, for example, has only sensors.
  const auto& [domain, attributes] = kinds[i % std::size(kinds)];
  HaEntity e;
  e.entity_id = std::string(domain) + ".e" + std::to_string(i);
  e.state = i % 2 ? "on" : "playing";
  // Replaces the on/playing text with a number for sensors, so sensor.e20 reads "20".
  if (std::string_view(domain) == "sensor") e.state = std::to_string(i);
  e.attributes = attributes;
  // Added to the entity's own copy, so the shared table stays as it was.
  e.attributes["friendly_name"] = "Entity " + std::to_string(i);
  e.area = "Room " + std::to_string(i % 12);
  return e;
}

std::vector<HaEntity> mixed_home(int n) {
  std::vector<HaEntity> out;
  for (int i = 0; i < n; ++i) out.push_back(mixed_entity(i));
  return out;
}

// An app with a filled Home Assistant page and the context it is drawn in. The context is declared
// before the app, so it exists first and is destroyed last.
struct Stage {
  bench::HeadlessContext ui;
  std::unique_ptr<DeckApp> app;

  Stage() {
    DeckConfig cfg = default_deck_config();
    cfg.lang = "en";
    cfg.ha_instances = {HaInstance{"s1", "home", "http://127.0.0.1:9", "tok"}};
    // Has to equal the id of the instance above for that instance to be the active one.
    cfg.ha_active = "s1";
    AppServices quiet = default_services();
    quiet.play_cue = [](const DeckConfig&, SoundCue) {};
    app = std::make_unique<DeckApp>(make_deck_app(cfg, std::chrono::steady_clock::now(), quiet));
    app->lang = UiLang::English;
    // The outcome of a successful fetch is written in by hand, so the page has tiles to draw
    // without a server.
    app->ha.loaded = true;
    app->ha.connected = true;
    app->ha.entities = mixed_home(48);
    install_theme(cfg.style);
    apply_theme(ui.ctx, true);
  }

  // Draws one whole ImGui frame. The position and size apply to the next Begin, so they are set
  // just before it, and Render closes the frame before another NewFrame may start.
  void frame() {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("ha", nullptr, ImGuiWindowFlags_NoDecoration);
    draw_ha_page(*app, palette_for_mode(ui.ctx), std::chrono::steady_clock::now());
    ImGui::End();
    ImGui::Render();
  }
};

void BM_HaPageFrame48Tiles(benchmark::State& state) {
  Stage s;
  // Two frames go untimed, so first-time window and page setup doesn't count.
  s.frame();
  s.frame();
  for (auto _ : state) s.frame();
}
BENCHMARK(BM_HaPageFrame48Tiles)->Unit(benchmark::kMicrosecond);

void BM_HaViewsAndTiles2000(benchmark::State& state) {
  // Only the entities are filled. Areas, favorites, views and categories stay empty, so the views
  // have nothing but the entities to come from.
  const std::vector<HaEntity> entities = mixed_home(2000);
  const std::vector<std::string> areas, favorites;
  const std::vector<HaView> views;
  const std::vector<HaCategory> categories;
  const PendingHaChange pending;
  const HaEntityList list(entities);
  const HaTileSource source{list, areas, views, categories, favorites, false};
  // The cache and the shown tiles live outside the loop and the revisions passed in stay the same,
  // so passes after the first can reuse the earlier result. That first pass is timed too, and its
  // cost is spread over all iterations.
  HaViewCache cache;
  HaShownTiles shown;
  std::uint64_t view_index = 0;
  for (auto _ : state) {
    const HaViewModel& model = ha_view_model(cache, source, list.index(), HaSourceRevisions{list.revision(), 1, 1, 1, 1},
                                             view_index, "", UiLang::English);
    // The selection and paging arguments repeat in each pass; only the time moves on.
    const auto& tiles =
        shown.update(list, model.selection, 0, kHaTilesPerPage, pending, std::chrono::steady_clock::now());
    benchmark::DoNotOptimize(tiles.data());
  }
}
BENCHMARK(BM_HaViewsAndTiles2000)->Unit(benchmark::kMicrosecond);

}  // namespace
