// The visualizer's cards driven by taps, headless: the audio page's settings
// section and placement card, and the stage card on the visualizer page.
// Each control writes its field; the settings file is written once, 0.4 s
// after the last change.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/config_save.hpp"
#include "audio/audio_page.hpp"
#include "pages/page_bodies.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/draw_text_probe.hpp"
#include "support/imgui_headless.hpp"
#include "support/page_frames.hpp"
#include "theme/style.hpp"
#include "viz_stage/viz_stage.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::find_drawn_text;

// Draws one page body and finds its controls by the text on screen, so the helpers depend on the
// last frame drawn. Tests that write a setting directly must run a frame before looking for what
// it changes.
class Cards : public test::PageFrames {
 public:
  explicit Cards(Body page) : PageFrames(std::move(page), ImVec2(1280, 2400)) {
    after = [](DeckApp& app, Instant now) { run_due_save(app, now); };
    // Drawn up front, so that the first lookup of a text or a control already has a frame to
    // search.
    frames(2);
  }
  ImRect box(std::string_view text, int occurrence = 0) {
    auto b = find_drawn_text(ui.draw_data(), text, occurrence);
    EXPECT_TRUE(b) << "not drawn: " << text;
    // A missing text fails the test but does not stop it: the tiny box off the screen sends the
    // following tap where it hits nothing, instead of reading an empty optional.
    return b.value_or(ImRect(-100, -100, -99, -99));
  }
  // The switch drawn left of its label.
  void tap_switch_of(std::string_view label, int occurrence = 0) {
    const ImRect b = box(label, occurrence);
    // Aims 34 px left of the label at its middle height; this has to match how the page lays out
    // its switch rows.
    tap_at(ImVec2(b.Min.x - 8 - 26, b.GetCenter().y));
  }
  // Drags a slider row's knob (the n-th `label`, value text `value`) by dx.
  void drag_slider(std::string_view label, int occurrence, std::string_view value, float dx) {
    // The value is looked up as its first match on the page, so `value` must not appear earlier in
    // some other text.
    const ImRect l = box(label, occurrence), v = box(value);
    const float w = v.Max.x - l.Min.x;
    // Repeats the slider row's layout: the label column takes 34 % of the row, held to 64..200 px,
    // and the track ends 66 px before the value's right edge. A 400 px row has its track from 136
    // to 334 px. If the page's layout changes, this must change too, or the press misses the knob.
    const float left = l.Min.x + std::clamp(0.34f * w, 64.0f, 200.0f), right = v.Max.x - 66.0f;
    const float at = left + (right - left) * knob_fraction_;
    const ImVec2 from(at, l.GetCenter().y);
    ui.mouse_move(from);
    frames(1);
    ui.mouse_button(0, true);
    frames(1);
    // Moves in six steps with a frame after each, so the slider sees the drag while the button is
    // held; the last step lands exactly on dx.
    for (int i = 1; i <= 6; ++i) {
      ui.mouse_move(ImVec2(from.x + dx * i / 6, from.y));
      frames(1);
    }
    ui.mouse_button(0, false);
    frames(2);
  }
  // Call this before drag_slider with the place, 0 to 1 along the track, where the field's present
  // value puts the knob.
  void knob_at(float fraction) { knob_fraction_ = fraction; }
  // The settings writes that happen once the deferred save comes due.
  std::size_t saves_after_delay() {
    // Steps to 399 ms and then to 401 ms, one on each side of the 0.4 s wait, so the last change
    // must have been made at the present clock time. Returns 0 if no save was pending.
    f.clock.advance(399ms);
    frames(1);
    // Compared with the count left by the previous call, which also catches a write that slipped
    // in between the two calls.
    const std::size_t early = f.saves.size();
    EXPECT_EQ(early, saves_before_) << "written before 0.4 s passed";
    f.clock.advance(2ms);
    // Several frames, so that a save wrongly repeated on the next frame would be counted too.
    frames(3);
    saves_before_ = f.saves.size();
    return saves_before_ - early;
  }
  VizCfg& viz() { return f.app.config.viz; }

 private:
  float knob_fraction_ = 0;
  std::size_t saves_before_ = 0;
};

TEST(VizSettingsCard, OffShowsOnlyTheHeaderAndNote) {
  Cards page(draw_audio_page);
  page.viz().enabled = false;
  page.frames(2);
  EXPECT_TRUE(page.shows("visualizer"));
  EXPECT_TRUE(page.shows("off. turn it on to see the sound as bars."));
  for (const char* hidden : {"in the shade", "shape", "sensitivity", "placement", "reset placement"})
    EXPECT_FALSE(page.shows(hidden)) << hidden;

  page.tap("viz-enabled");
  EXPECT_TRUE(page.viz().enabled);
  page.frames(1);
  for (const char* shown : {"in the shade", "shape", "sensitivity", "cava look", "placement", "reset placement",
                            "this is the strip in the top bar and on the clock, at its real size."})
    EXPECT_TRUE(page.shows(shown)) << shown;
  EXPECT_FALSE(page.shows("reset colour")) << "no colour set";
  EXPECT_EQ(page.saves_after_delay(), 1u);
}

TEST(VizSettingsCard, SwitchesWriteTheirFields) {
  struct Case {
    const char* label;
    int occurrence;  // the page's texts above hold some of the labels
    bool VizCfg::*field;
  } cases[] = {{"in the top bar", 1, &VizCfg::nav}, {"in the shade", 0, &VizCfg::shade},
               {"on the clock", 1, &VizCfg::clock}, {"from pc media", 0, &VizCfg::media},
               {"pc sound", 0, &VizCfg::pc},        {"mirrored", 0, &VizCfg::mirror},
               {"peak", 1, &VizCfg::peak}};
  Cards page(draw_audio_page);
  for (const Case& c : cases) {
    // The whole config is compared with a copy that has one field flipped, so a switch that also
    // touches another field fails here.
    const VizCfg before = page.viz();
    page.tap_switch_of(c.label, c.occurrence);
    VizCfg expect = before;
    expect.*(c.field) = !(before.*(c.field));
    EXPECT_EQ(page.viz(), expect) << c.label;
  }
  EXPECT_EQ(page.saves_after_delay(), 1u) << "a burst of changes is written once";
  EXPECT_EQ(page.f.saves.back().viz, page.viz());
}

TEST(VizSettingsCard, ShapeColourAndCavaLook) {
  Cards page(draw_audio_page);
  // Starts from another shape because bars is the default, and the tap on it would otherwise
  // change nothing.
  page.viz().style = "circular";
  page.frames(1);
  page.tap_text("bars");
  EXPECT_EQ(page.viz().style, "bars");
  page.tap_text("wave");
  EXPECT_EQ(page.viz().style, "wave");
  EXPECT_EQ(page.saves_after_delay(), 1u);
  page.tap_text("wave");
  EXPECT_EQ(page.saves_after_delay(), 0u) << "the selected chip changes nothing";

  // The button goes by whether any text is set, so it must also appear for, and clear, a text that
  // is no colour.
  for (const char* colour : {" #ff8800 ", "not a colour"}) {
    page.viz().color = colour;
    page.frames(1);
    page.tap_text("reset colour");
    EXPECT_EQ(page.viz().color, "") << colour;
    page.frames(1);
    EXPECT_FALSE(page.shows("reset colour"));
  }
  EXPECT_EQ(page.saves_after_delay(), 1u);

  // Every field the button sets is first moved off its target, and nav, media, fps and stage_scale
  // get unusual values that must survive. `v` refers to the live config while `expect` is a copy
  // taken before the tap.
  VizCfg& v = page.viz();
  v.color = "#123456";
  v.bars = 24;
  v.mirror = v.peak = true;
  v.gain = 150;
  v.style = "dots";
  v.nav = v.media = false;
  v.fps = 45;
  v.stage_scale = 20;
  VizCfg expect = v;
  expect.color.clear();
  expect.bars = 16;
  expect.mirror = expect.peak = false;
  expect.gain = 100;
  expect.style = "bars";
  page.frames(1);
  page.tap_text("cava look");
  EXPECT_EQ(page.viz(), expect);
  EXPECT_EQ(page.saves_after_delay(), 1u);
}

TEST(VizSettingsCard, SliderDragIsWrittenOnce) {
  Cards page(draw_audio_page);
  // The slider runs from 4 to 24, so 16 sits at 12 / 20 = 0.6 of the track. Dragging 2000 px goes
  // far past its end and must stop at 24.
  page.knob_at((16.0f - 4) / 20);
  page.drag_slider("bars", 1, "16", 2000);  // the shape chip comes first
  EXPECT_EQ(page.viz().bars, 24);
  EXPECT_EQ(page.saves_after_delay(), 1u);
}

TEST(VizSettingsCard, AColourPickIsSaved) {
  Cards page(draw_audio_page);
  const ImRect swatch = *control_rect("viz-colour");
  page.tap_at(swatch.GetCenter());
  // Asks for any open popup, so the test needs no popup name. It has to stop here on failure, or
  // the next tap would land on whatever lies below the swatch.
  ASSERT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
  page.tap_at(ImVec2(swatch.Min.x + 30, swatch.Max.y + 40));
  // Only the form is checked, a # and six digits, since the colour itself depends on where in the
  // picker the tap falls.
  EXPECT_EQ(page.viz().color.size(), 7u) << page.viz().color;
  page.tap_at(swatch.GetCenter());
  EXPECT_EQ(page.saves_after_delay(), 1u);
  EXPECT_EQ(page.f.saves.back().viz.color, page.viz().color);
}

TEST(StripPlacementCard, MapSideOffsetsAndReset) {
  Cards page(draw_audio_page);
  page.tap("anchor-tr");
  EXPECT_EQ(page.viz().anchor, "tr");
  EXPECT_EQ(page.saves_after_delay(), 1u);
  page.tap("anchor-tr");
  EXPECT_EQ(page.saves_after_delay(), 0u) << "the selected cell changes nothing";

  page.tap_text("right");
  EXPECT_EQ(page.viz().nav_side, "right");
  page.tap_text("left");
  EXPECT_EQ(page.viz().nav_side, "left");

  // Offsets carry their sign in the text, and zero is written as +0.
  page.viz().offset_x = 25;
  page.viz().offset_y = -40;
  page.frames(1);
  EXPECT_TRUE(page.shows("+25"));
  EXPECT_TRUE(page.shows("-40"));
  page.viz().offset_x = 0;
  page.frames(1);
  EXPECT_TRUE(page.shows("+0"));

  // Sets a frame rate that the reset must keep, next to an offset and an oddly written side that
  // it must replace.
  page.viz().fps = 45;
  page.viz().offset_x = 300;
  page.viz().nav_side = "Right";
  page.frames(1);
  page.tap_text("reset placement");
  EXPECT_EQ(page.viz().anchor, "bl");
  EXPECT_EQ(page.viz().offset_x, 0);
  EXPECT_EQ(page.viz().offset_y, 0);
  EXPECT_EQ(page.viz().nav_side, "left");
  EXPECT_EQ(page.viz().fps, 45) << "the frame rate stays";
  EXPECT_EQ(page.saves_after_delay(), 1u);
  page.tap_text("reset placement");
  EXPECT_EQ(page.saves_after_delay(), 1u) << "saved also when nothing moved";

  page.viz().enabled = false;
  page.frames(1);
  EXPECT_FALSE(page.shows("reset placement")) << "no placement card while the visualizer is off";
}

TEST(StageCard, ChipsSwitchesAndButtons) {
  Cards page(visualizer_page);
  struct Chip {
    const char* control;
    std::string VizCfg::*field;
    const char* value;
  } chips[] = {{"style-circular", &VizCfg::style, "circular"}, {"style-dots", &VizCfg::style, "dots"},
               {"side-right", &VizCfg::nav_side, "right"},     {"anchor-mc", &VizCfg::anchor, "mc"},
               {"place-tr", &VizCfg::stage_place, "tr"},       {"bg-black", &VizCfg::stage_bg, "black"},
               {"bg-accent", &VizCfg::stage_bg, "accent"}};
  for (const Chip& c : chips) {
    page.tap(c.control);
    EXPECT_EQ(page.viz().*(c.field), c.value) << c.control;
  }
  EXPECT_EQ(page.saves_after_delay(), 1u);
  // Unlike the chips of the audio page's card, these ask for a save even when the value stays the
  // same.
  page.tap("bg-accent");
  EXPECT_EQ(page.saves_after_delay(), 1u) << "a tap on the selected chip still counts";

  // "enabled" comes last because the checks below need the visualizer off.
  struct Switch {
    const char* label;
    bool VizCfg::*field;
  } switches[] = {{"nav bar", &VizCfg::nav}, {"control centre", &VizCfg::shade}, {"clock face", &VizCfg::clock},
                  {"mirror", &VizCfg::mirror}, {"peak", &VizCfg::peak},        {"grid", &VizCfg::stage_grid},
                  {"enabled", &VizCfg::enabled}};
  for (const Switch& s : switches) {
    const bool before = page.viz().*(s.field);
    page.tap_switch_of(s.label);
    EXPECT_NE(page.viz().*(s.field), before) << s.label;
  }
  EXPECT_FALSE(page.viz().enabled);
  EXPECT_EQ(page.saves_after_delay(), 1u);
  EXPECT_TRUE(page.shows("the visualizer is off — turn it on below"));

  // "reset": every field back, rev included, the visualizer on again.
  page.viz().rev = 1;
  // Fields that no tap above has changed, and an anchor that is no valid code, must come back as
  // well.
  page.viz().media = page.viz().pc = false;
  page.viz().anchor = "nowhere";
  page.viz().offset_x = 300;
  page.frames(1);
  page.tap_text("reset");
  EXPECT_EQ(page.viz(), default_viz_cfg());
  EXPECT_EQ(page.saves_after_delay(), 1u);
  // The reset has already been saved, so this write comes from the button alone.
  page.tap_text("apply");
  EXPECT_EQ(page.saves_after_delay(), 1u);

  // The header's and the stage's full-screen buttons.
  page.tap("stage-full-screen");
  EXPECT_TRUE(page.f.app.nav.fullscreen_visualizer);
  // Cleared by hand, or the second button's check would pass on what the first one left.
  page.f.app.nav.fullscreen_visualizer = false;
  page.frames(1);
  page.tap("viz-full-screen");
  EXPECT_TRUE(page.f.app.nav.fullscreen_visualizer);
}

TEST(StageCard, AColourPickIsSaved) {
  Cards page(visualizer_page);
  const ImRect swatch = *control_rect("stage-colour");
  page.tap_at(swatch.GetCenter());
  ASSERT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
  page.tap_at(ImVec2(swatch.Min.x + 30, swatch.Max.y + 40));
  page.tap_at(swatch.GetCenter());
  // The colour starts out empty, so any text here comes from the pick.
  ASSERT_FALSE(page.viz().color.empty());
  EXPECT_EQ(page.saves_after_delay(), 1u) << "the pick is not lost when the app closes";
  EXPECT_EQ(page.f.saves.back().viz.color, page.viz().color);
}

}  // namespace
}  // namespace vtl
