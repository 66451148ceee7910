// The computer's screen on the deck: the frame view's fit, the screen page's
// layout rules and pickers, the start request, and the page drawn headless.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "json/json.hpp"
#include "link/computer_link.hpp"
#include "pages/page_kit.hpp"
#include "screen/screen_model.hpp"
#include "screen/screen_page.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/draw_readback.hpp"
#include "support/draw_text_probe.hpp"
#include "support/fake_daemon.hpp"
#include "support/imgui_headless.hpp"
#include "support/job_wait.hpp"
#include "theme/palette.hpp"

using namespace vtl;
using namespace vtl::test;
using namespace std::chrono_literals;

namespace {

// Everything but the size stays at its default, so a case differs from a plain status just in the
// two numbers the shape may be taken from.
MonitorStatus status_of(std::uint32_t w, std::uint32_t h) {
  MonitorStatus s;
  s.width = w;
  s.height = h;
  return s;
}

// The shape comes from the first usable source: the texture, then the status, then 1280 × 800. A
// texture that is 1 pixel wide or 1 pixel high is passed over, whatever its other side says.
TEST(ScreenFrame, AspectComesFromTheTextureOrTheStatus) {
  struct Case {
    std::uint32_t tex_w, tex_h;
    bool status_held;
    std::uint32_t status_w, status_h;
    float aspect;
  } cases[] = {
      {1600, 800, true, 1280, 800, 2.0f},   // the texture's own shape wins
      {1280, 1, true, 1920, 1080, 1920.0f / 1080},  // 1 px high: the status's
      {1, 600, true, 1000, 0, 1000.0f / 800},       // status height 0 reads as 800
      {1, 1, false, 0, 0, 1280.0f / 800},           // no status: 1280 × 800
  };
  for (const Case& c : cases) {
    AppFixture f;
    // The fixture is new for each case, so without this the status stays empty and
    // current_monitor_status has to answer with defaults, as the last case expects.
    if (c.status_held) {
      f.app.link.computer_status.emplace();
      f.app.link.computer_status->monitor = status_of(c.status_w, c.status_h);
    }
    EXPECT_FLOAT_EQ(frame_aspect(c.tex_w, c.tex_h, current_monitor_status(f.app)), c.aspect)
        << c.tex_w << "x" << c.tex_h;
  }
}

// The box takes the largest size of the given shape and splits the spare room evenly. In 1000 ×
// 400 at aspect 2, the height allows 800 × 400, and the 200 left over puts x at 100. In 400 × 1000
// the width allows 400 × 200, and the 800 left over puts y at 400.
TEST(ScreenFrame, FitKeepsTheAspectCentred) {
  struct Case {
    float w, h, aspect;
    FitBox box;
  } cases[] = {
      {1000, 400, 2.0f, {100, 0, 800, 400}},  // limited by the height
      {400, 1000, 2.0f, {0, 400, 400, 200}},  // limited by the width
      {1600, 1000, 1.6f, {0, 0, 1600, 1000}},
  };
  for (const Case& c : cases) {
    // The area begins at (10, 20) while the table's boxes are relative to it, so an origin that is
    // dropped or added twice fails even where the box fills the area.
    const FitBox b = fit_frame(10, 20, c.w, c.h, c.aspect);
    EXPECT_FLOAT_EQ(b.x, 10 + c.box.x);
    EXPECT_FLOAT_EQ(b.y, 20 + c.box.y);
    EXPECT_FLOAT_EQ(b.w, c.box.w);
    EXPECT_FLOAT_EQ(b.h, c.box.h);
  }
}

TEST(ScreenPage, LayoutRules) {
  // The height does not grow in step with the window: 800 high gives 446, but 2000 high gives only
  // 520.
  EXPECT_FLOAT_EQ(frame_area_height(1280, 800), 446);
  EXPECT_FLOAT_EQ(frame_area_height(600, 500), 210);
  EXPECT_FLOAT_EQ(frame_area_height(2000, 2000), 520);
  // The bound is inclusive: 950 is already wide, and one point less is not.
  EXPECT_TRUE(monitor_settings_wide(950));
  EXPECT_FALSE(monitor_settings_wide(949));
}

TEST(ScreenPage, PickerOptionsInOrderWithTheirLabels) {
  // The labels keep the order of the option array, so each comparison pins the order as well as
  // the wording. The generic parameter lets one helper serve the arrays of modes, backends and
  // positions.
  auto labels = [](UiLang lang, const auto& options) {
    std::vector<std::string> out;
    for (const auto& v : options) out.push_back(monitor_label(lang, v));
    return out;
  };
  EXPECT_EQ(labels(UiLang::English, kMonitorModes), (std::vector<std::string>{"extend", "mirror"}));
  EXPECT_EQ(labels(UiLang::Russian, kMonitorModes), (std::vector<std::string>{"расширить", "зеркало"}));
  EXPECT_EQ(labels(UiLang::English, kMonitorBackends),
            (std::vector<std::string>{"Auto", "niri virtual output", "Hyprland headless", "VKMS (virtual DRM)",
                                      "KDE Krfb", "Mirror", "X11 (ffmpeg)", "Windows (gdigrab)",
                                      "Virtual Display Driver"}));
  EXPECT_EQ(labels(UiLang::Russian, kMonitorBackends)[1], "niri виртуальный выход");
  EXPECT_EQ(labels(UiLang::English, kMonitorPositions),
            (std::vector<std::string>{"Auto", "Right", "Left", "Above", "Below"}));
  EXPECT_EQ(labels(UiLang::Russian, kMonitorPositions),
            (std::vector<std::string>{"Авто", "Справа", "Слева", "Сверху", "Снизу"}));
  std::vector<std::string> sizes;
  // Sizes are plain number pairs and their label takes no language. It is written with the sign ×,
  // not the letter x, and the picker test below finds its button by that exact text.
  for (auto [w, h] : kMonitorSizes) sizes.push_back(monitor_size_label(w, h));
  EXPECT_EQ(sizes, (std::vector<std::string>{"1280×800", "1920×1080", "1280×720"}));
}

// Both sides have to match: 1920 × 1200 shares its width with option 1 and still selects nothing.
// The index counts from zero in the order of kMonitorSizes.
TEST(ScreenPage, SizeFromTheSettingsFileSelectsItsOption) {
  struct Case {
    std::uint32_t w, h;
    std::optional<std::size_t> selected;
  } cases[] = {{1920, 1080, 1}, {1920, 1200, std::nullopt}, {1280, 720, 2}};
  for (const Case& c : cases) {
    StreamCfg cfg;
    cfg.width = c.w;
    cfg.height = c.h;
    const StreamForm form = stream_form_from(cfg);
    EXPECT_EQ(selected_size(form.width, form.height), c.selected) << c.w << "x" << c.h;
  }
}

// The working copy gives the request its mode, backend, position, size, rate and quality; the
// status gives it the output name.
TEST(ScreenStart, RequestFromTheWorkingCopyAndTheStatus) {
  AppFixture f;
  EXPECT_EQ(current_monitor_status(f.app).fps, 15u) << "no status: the defaults";
  EXPECT_EQ(current_monitor_status(f.app).quality, 75u);
  f.app.link.computer_status.emplace();
  f.app.link.computer_status->monitor.output = "DP-3";
  // Zero counts as not reported: a held status with zeros must give the same 15 and 75 as no
  // status at all.
  f.app.link.computer_status->monitor.fps = 0;
  f.app.link.computer_status->monitor.quality = 0;
  const MonitorStatus status = current_monitor_status(f.app);
  EXPECT_EQ(status.fps, 15u);
  EXPECT_EQ(status.quality, 75u);

  // The rate and quality differ from the status's (60 against 15, 90 against 75), so the JSON
  // below shows which side each value was taken from.
  StreamForm form;
  form.mode = MonitorMode::Mirror;
  form.backend = MonitorBackend::Vkms;
  form.position = MonitorPosition::Above;
  form.width = 1920;
  form.height = 1080;
  form.fps = 60;
  form.quality = 90;
  const MonitorStartRequest r = monitor_start_request(form, status);
  // The ordered parser keeps the keys as they were written, where the plain one would sort them,
  // so this comparison pins the key order too.
  EXPECT_EQ(nlohmann::ordered_json::parse(json::write(r)).dump(),
            R"({"mode":"mirror","backend":"vkms","position":"above","output":"DP-3","width":1920,)"
            R"("height":1080,"fps":60,"quality":90,"sudo_password":""})");
}

// ---- the page drawn headless ---------------------------------------------------

struct ScreenPageFixture : AppFixture {
  ImGuiHeadless gui{ImGuiHeadless::ThemedFonts{}};
  Palette p = default_dark_palette();
  // The tests find controls and texts by their English wording.
  ScreenPageFixture() { app.lang = UiLang::English; }

  // The returned function draws one frame's content and closes the window it opened. It holds a
  // pointer to the fixture, so it must not outlive it.
  std::function<void()> page() {
    return [this] {
      begin_fullscreen_window();
      draw_screen_page(app, p);
      ImGui::End();
    };
  }
  // Draws two frames before reading, since ImGui lays some things out from sizes measured in the
  // frame before. Because it redraws, a state the test has just changed is seen without a tick.
  bool shows(std::string_view text) {
    gui.frames(2, page());
    return find_drawn_text(gui.draw_data(), text).has_value();
  }
  // Clicks the centre of the rectangle noted for the label during drawing. False means no such
  // control was drawn; true says only that the click was sent, so callers check its effect
  // themselves.
  bool tap(const std::string& label) {
    gui.frames(2, page());
    auto r = control_rect(label);
    if (!r) return false;
    gui.click(r->GetCenter(), page(), true);
    return true;
  }
};

// Three bytes a pixel, all equal, make an even grey: 16 × 10 takes 480 bytes. Starting the product
// from size_t keeps it from wrapping at 32 bits.
std::string solid_jpeg(std::uint32_t w, std::uint32_t h) {
  return encode_jpeg_rgb(std::string(std::size_t{w} * h * 3, '\x5a'), w, h, 80).value();
}

// Walks one page through its states in order; each step builds on the picture and flags the step
// before left behind.
TEST(ScreenPage, PlaceholderWaitingAndTheLastFrame) {
  ScreenPageFixture f;
  EXPECT_TRUE(f.shows("the screen is off — press “start the screen”")) << "stopped, no frame";

  f.app.link.computer_status.emplace();
  f.app.link.computer_status->monitor.running = true;
  f.app.nav.page = Page::Screen;
  f.tick();
  EXPECT_TRUE(f.shows("waiting for the first frame…"));
  EXPECT_TRUE(f.shows(" · ")) << "the chip of an empty backend label and output";

  // The picture goes straight into the channel a screen job would feed, so no computer is needed;
  // the tick after it takes it in.
  ASSERT_TRUE(f.jobs->screen_tx.send(solid_jpeg(16, 10)));
  f.tick();
  EXPECT_FALSE(f.shows("waiting for the first frame…"));
  // The caption gives the status's size, not that of the 16 × 10 picture.
  EXPECT_TRUE(f.shows("1280×800 · 15 fps · just now"));
  EXPECT_FALSE(f.shows("the last frame"));

  // Stopped on the computer, no stop reply here: the frame stays, labelled.
  f.app.link.computer_status->monitor.running = false;
  EXPECT_TRUE(f.shows("the last frame"));

  // Leaving and coming back forgets the picture.
  f.app.nav.page = Page::Home;
  // Each switch of page needs its own tick. With both assignments before a single tick the app
  // would find the same page as before and notice no leaving.
  f.tick();
  f.app.nav.page = Page::Screen;
  // Without the running flag the page would show that the screen is off rather than that it is
  // waiting.
  f.app.link.computer_status->monitor.running = true;
  f.tick();
  EXPECT_TRUE(f.shows("waiting for the first frame…"));
}

TEST(ScreenPage, PickersWriteTheWorkingCopyWithTheDelayedSave) {
  ScreenPageFixture f;
  ASSERT_TRUE(f.tap("1920×1080"));
  EXPECT_EQ(f.app.stream_form.width, 1920u);
  EXPECT_EQ(f.app.stream_form.height, 1080u);
  // The due time is the moment of the change by the fixture's clock, with no delay added to it.
  EXPECT_EQ(f.app.save_due_at, f.clock.now());
  ASSERT_TRUE(f.tap("mirror"));
  EXPECT_EQ(f.app.stream_form.mode, MonitorMode::Mirror);
}

TEST(ScreenPage, StartAndStopOnlyWithAnActiveComputer) {
  {
    ScreenPageFixture f;
    // Both the choice and the list are emptied, so there is no host left to fall back on.
    f.app.config.active_host.reset();
    f.app.config.hosts.clear();
    ASSERT_TRUE(f.tap("start the screen"));
    EXPECT_FALSE(f.app.toast) << "the page's button says nothing";
  }
  ScreenPageFixture f;
  FakeDaemon daemon;
  f.app.config.hosts[0].url = daemon.base();
  f.app.stream_form.backend = MonitorBackend::Krfb;
  ASSERT_TRUE(f.tap("start the screen"));
  // Waits for the job's result and applies it, so the daemon has already recorded the request when
  // it is looked up.
  apply_next_job_result(f);
  auto start = daemon.last("POST", "/api/v1/monitor/start");
  ASSERT_TRUE(start);
  EXPECT_EQ(nlohmann::json::parse(start->body).at("backend"), "krfb");

  // No status is polled here, so the running flag is set by hand before the stop button is looked
  // for.
  f.app.link.computer_status.emplace();
  f.app.link.computer_status->monitor.running = true;
  ASSERT_TRUE(f.tap("stop the screen"));
  apply_next_job_result(f);
  auto stop = daemon.last("POST", "/api/v1/monitor/stop");
  ASSERT_TRUE(stop);
  // Stopping takes no parameters, and the body is the JSON value null rather than nothing.
  EXPECT_EQ(stop->body, "null");

  ASSERT_TRUE(f.tap("fullscreen"));
  EXPECT_TRUE(f.app.share.screen_full_view);
}

}  // namespace
