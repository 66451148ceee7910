// The updates card and the deck components rows in a real window under SDL's
// offscreen driver, one screenshot per card state in artifacts/.
#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "support/png_check.hpp"
#include "sys/components_section.hpp"
#include "sys/updates_section.hpp"
#include "theme/fonts.hpp"
#include "theme/style.hpp"

namespace fs = std::filesystem;

namespace vtl {
namespace {

FoundRelease release(bool newer) {
  FoundRelease r;
  r.current = "0.7.7";
  r.version = newer ? "0.8.0" : "0.7.7";
  r.published = "2026-11-30T10:00:00Z";
  r.notes = "Faster screen stream, a clock face editor and fixes for the media page.";
  r.page_url = "https://h.example/o/r/releases";
  r.assets = {{"vtl-deck", "https://h.example/d/vtl-deck", 31457280, {}}};
  r.newer = newer;
  return r;
}

// Draws both sections for a few frames with the state `setup` puts in, and keeps a screenshot
// under `name`. A failed ASSERT leaves only this function, so the other states of the same test
// are still shot.
void shoot(const char* name, const std::function<void(DeckApp&)>& setup) {
  const fs::path png = fs::path(VTL_TEST_BUILD_DIR) / "artifacts" / name;
  fs::create_directories(png.parent_path());
  // A picture left by an earlier run would otherwise pass for this one.
  fs::remove(png);
  AppServices services;
  services.play_cue = [](const DeckConfig&, SoundCue) {};
  services.save_config = [](const DeckConfig&) { return Status{}; };
  // A fixed list, three found and three missing, so the rows do not depend on the programs
  // installed on the machine.
  services.check_components = [] {
    return std::vector<ComponentCheck>{{"player", "/usr/bin/pw-play", true}, {"parec", "/usr/bin/parec", true},
                                       {"playerctl", "", false},              {"wtype", "", false},
                                       {"xdotool", "/usr/bin/xdotool", true}, {"grim", "", false}};
  };
  // Empty until runner.start fills it; the frame function relies on that having happened. It lives
  // out here because both lambdas use it by reference until run_window returns.
  std::unique_ptr<DeckApp> app;
  WindowOptions opts;
  opts.max_frames = 6;
  opts.screenshot = png;
  WindowApp runner;
  runner.start = [&](ImGuiContext* ctx) {
    install_fonts(ctx);
    apply_theme(ctx, true);
    DeckConfig config;
    config.style.animations = false;
    app = std::make_unique<DeckApp>(make_deck_app(config, Clock::now(), services));
    app->lang = UiLang::English;
    // Last, so that nothing set above overwrites the state the caller wants shown.
    setup(*app);
  };
  runner.frame = [&] {
    // The sections are drawn without run_deck here, so the frame's time is set by hand.
    app->last_frame_at = Clock::now();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("settings", nullptr, ImGuiWindowFlags_NoDecoration);
    const Palette p = palette_for_mode(true);
    draw_components_section(*app, p);
    draw_updates_card(*app, p);
    ImGui::End();
    return 0;
  };
  ASSERT_EQ(run_window(opts, std::move(runner)), 0);
  const auto shot = test::summarize_png(png);
  ASSERT_TRUE(shot) << "no screenshot at " << png;
  EXPECT_GT(shot->sampled_colours, 3u) << "screenshot looks blank";
}

TEST(SettingsCardsWindow, UpdatesCardStates) {
  shoot("updates_no_release.png", [](DeckApp& a) { a.sys.update_error = "127.0.0.1:8443 · o/r: connection refused"; });
  shoot("updates_newer.png", [](DeckApp& a) { a.sys.found_release = release(true); });
  shoot("updates_downloading.png", [](DeckApp& a) {
    a.sys.found_release = release(true);
    a.sys.update_downloading = true;
    // 13107200 of 31457280 is about 41.7 %. The speed and the time left are set by hand, not
    // worked out: the remaining 18350080 at 1258291 a second would give about 14.6, close to the
    // 14.2 below.
    a.sys.download_total = 31457280;
    a.sys.download_counter->store(13107200);
    a.sys.download_rate.speed = 1258291;
    a.sys.download_rate.eta_secs = 14.2;
    a.sys.download_rate.eta_shown = true;
  });
  shoot("updates_installed.png", [](DeckApp& a) {
    a.sys.found_release = release(true);
    a.sys.downloaded_update_path = "/home/deck/.local/share/vantilane/updates/vtl-deck";
    a.sys.update_installed = true;
  });
}

TEST(SettingsCardsWindow, ComponentsExpanded) {
  shoot("components_expanded.png", [](DeckApp& a) {
    a.sys.components_expanded = true;
    a.sys.admin_password = "secret";
    a.sys.components_output = "sudo: a password is required";
    // Not newer, yet with a downloaded file: a pairing that the updates card states above do not
    // cover.
    a.sys.found_release = release(false);
    a.sys.downloaded_update_path = "/home/deck/.local/share/vantilane/updates/vtl-deck";
  });
}

}  // namespace
}  // namespace vtl
