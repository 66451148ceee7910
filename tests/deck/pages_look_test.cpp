// The look page drawn headless: frames in both modes, and taps reaching the
// settings through the frame's commit and the deferred save.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

#include "app/deck_app.hpp"
#include "app/toast.hpp"
#include "pages/look.hpp"
#include "support/colour_print.hpp"
#include "support/draw_text_probe.hpp"
#include "support/imgui_headless.hpp"
#include "support/temp_env.hpp"
#include "theme/css.hpp"
#include "theme/packs.hpp"
#include "theme/style.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::drawn_text_centre;
using test::find_drawn_text;
using test::ImGuiHeadless;

// Runs the look page against a DeckApp whose save and sound services merely record calls. Each
// frame draws the page in one window over the whole display, and the helpers find a text in the
// last draw data and send mouse input to its position. A test therefore has to draw some frames
// before it looks for or taps anything.
class LookPage {
 public:
  // The display is very tall so that the page fits without scrolling; rows outside the visible
  // area would be missing from the draw data.
  explicit LookPage(bool dark, ImVec2 display = {1280, 4600}, std::optional<ThemeCfg> style = std::nullopt)
      : ui_(ImGuiHeadless::ThemedFonts{}, display) {
    DeckConfig cfg = default_deck_config();
    cfg.dark = dark;
    if (style) cfg.style = *style;
    AppServices s;
    // Keeps the sound pack next to the cue, so a test can tell which pack was set when the cue was
    // played.
    s.play_cue = [this](const DeckConfig& c, SoundCue cue) { cues.emplace_back(c.sound.pack, cue); };
    s.save_config = [this](const DeckConfig&) {
      ++saves;
      return Status{};
    };
    app = std::make_unique<DeckApp>(make_deck_app(cfg, now, s));
    install_theme(cfg.style);
    apply_theme(ui_.context(), dark);
  }
  // The installed theme belongs to the process, not to this object, so it is reset for the next
  // test.
  ~LookPage() { install_theme(ThemeCfg{}); }

  void body() {
    // With the window at the origin and as large as the display, drawn positions can be used as
    // mouse positions directly.
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration);
    draw_look_page(*app, palette_for_mode(ui_.context()), now);
    ImGui::End();
  }
  std::function<void()> drawer() {
    return [this] { body(); };
  }
  void frames(int n) { ui_.frames(n, drawer()); }
  // A frame in which another page is shown.
  void frame_elsewhere() {
    // The frame count moves on without the page being drawn, so its next frame counts as opening
    // it again.
    ui_.frame([] {});
  }
  bool shows(std::string_view text) { return find_drawn_text(ui_.draw_data(), text).has_value(); }
  ImVec2 where(std::string_view text, int occurrence = 0) {
    auto at = drawn_text_centre(ui_.draw_data(), text, occurrence);
    EXPECT_TRUE(at) << "not drawn: " << text;
    // A missing text has already failed the test; this point lies off the display, so a tap that
    // follows hits nothing.
    return at.value_or(ImVec2(-100, -100));
  }
  ImRect box(std::string_view text) {
    auto b = find_drawn_text(ui_.draw_data(), text);
    EXPECT_TRUE(b) << "not drawn: " << text;
    return b.value_or(ImRect());
  }
  void tap(ImVec2 at) {
    ui_.click(at, drawer());
    // One more frame after the click, so the draw data already shows its result.
    frames(1);
  }
  void tap(std::string_view text, int occurrence = 0) { tap(where(text, occurrence)); }
  // The switch drawn left of its label.
  void tap_switch_of(std::string_view label) {
    ImRect b = box(label);
    // The tap goes 34 pixels left of the label, at mid height: a label starting at x = 100 is
    // tapped at x = 66.
    tap(ImVec2(b.Min.x - 8 - 26, b.GetCenter().y));
  }
  void drag(ImVec2 from, float dx) {
    ui_.mouse_move(from);
    frames(1);
    ui_.mouse_button(0, true);
    frames(1);
    // Moves in six equal steps with a frame after each, so a save made in the middle of the drag
    // is caught: dx = 60 gives steps of 10 pixels.
    for (int i = 1; i <= 6; ++i) {
      ui_.mouse_move(ImVec2(from.x + dx * i / 6, from.y));
      frames(1);
      EXPECT_EQ(saves, 0) << "saved during the drag";
    }
    ui_.mouse_button(0, false);
    frames(2);
  }
  ImGuiHeadless& ui() { return ui_; }

  // Declared first, so the temporary home exists before the app is made and is removed after the
  // app and the ImGui context are gone.
  test::TempHome home;
  // Stays fixed unless a test changes it: drawing frames passes no time, and deferred saves are
  // tested by handing run_due_save a later time.
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  std::unique_ptr<DeckApp> app;
  int saves = 0;
  std::vector<std::pair<std::string, SoundCue>> cues;

 private:
  ImGuiHeadless ui_;
};

// Looks for a vertex with exactly this colour. It shows that the colour was used somewhere, not
// where or on how large an area.
bool has_fill(const ImDrawData* data, Colour c) {
  const ImU32 want = im_colour(c);
  for (const ImDrawList* dl : data->CmdLists)
    for (const ImDrawVert& v : dl->VtxBuffer)
      if (v.col == want) return true;
  return false;
}

TEST(LookPageFrames, DrawInDarkAndLightWithoutTouchingTheSettings) {
  for (bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    LookPage page(dark);
    page.frames(3);
    const Palette p = palette_for_mode(page.ui().context());
    EXPECT_EQ(p.dark, dark);
    EXPECT_TRUE(has_fill(page.ui().draw_data(), p.card));
    for (const char* text : {"вид", "пресеты", "Catppuccin Latte", "палитра", "акцент мягкий", "сетка и плотность",
                             "шаг сетки", "32 px", "навбар", "визуализатор", "плитки на главной", "css темы",
                             "свои паки оформления", "пока нет своих паков", "звуки интерфейса", "полотно"})
      EXPECT_TRUE(page.shows(text)) << text;
    EXPECT_TRUE(page.shows(dark ? "тёмная" : "светлая"));
    EXPECT_EQ(page.saves, 0);
    // Drawing alone must not schedule a save either, or merely opening the page would rewrite the
    // config.
    EXPECT_FALSE(page.app->save_due_at);
    EXPECT_EQ(page.app->config.style, ThemeCfg{});
  }
  // Without this difference the card check above could not tell the two modes apart.
  EXPECT_NE(default_dark_palette().card, default_light_palette().card);
}

TEST(LookPageFrames, PresetTapInstallsAtOnceAndSavesAfterThePause) {
  LookPage page(true);
  page.frames(2);
  page.tap("Nord");
  // A reference into the live config, so the checks below see what the tap wrote.
  const ThemeCfg& style = page.app->config.style;
  EXPECT_EQ(style.radius, 2);
  EXPECT_EQ(style.css, theme_pack_css("nord"));
  EXPECT_EQ(page.app->look.css_edit_text, style.css);
  EXPECT_EQ(current_theme(), style);
  EXPECT_EQ(palette_for_mode(page.ui().context()).bg, rgb(0x24, 0x29, 0x33));
  EXPECT_EQ(page.saves, 0);
  ASSERT_TRUE(page.app->save_due_at);
  // The pause runs from the tap at page.now: at 300 ms the save is not due yet, at 400 ms it is.
  EXPECT_FALSE(run_due_save(*page.app, page.now + 300ms));
  EXPECT_TRUE(run_due_save(*page.app, page.now + 400ms));
  EXPECT_EQ(page.saves, 1);
}

TEST(LookPageFrames, DarkSwitchAppliesAtOnce) {
  LookPage page(true);
  page.frames(2);
  page.tap_switch_of("тёмная");
  EXPECT_FALSE(page.app->dark);
  // The mode must reach the applied style as well as the setting, already within the frames of the
  // tap.
  EXPECT_FALSE(page.app->applied_dark);
  EXPECT_FALSE(palette_for_mode(page.ui().context()).dark);
  EXPECT_TRUE(page.shows("светлая"));
  EXPECT_EQ(page.saves, 0);
  EXPECT_TRUE(page.app->save_due_at);
}

TEST(LookPageFrames, SliderDragSavesOnceAfterTheDrag) {
  LookPage page(true);
  page.frames(2);
  // The row runs from its label to its value text; the knob sits at 1/3.
  const ImRect label = page.box("шаг сетки");
  const ImRect value = page.box("32 px");
  const float width = value.Max.x - label.Min.x;
  // Works out where the track lies. The label column is 34% of the row, held within 64 to 200: a
  // row 1000 wide would give 340, so 200. The track ends 66 pixels before the end of the value
  // text.
  const float left = label.Min.x + std::clamp(0.34f * width, 64.0f, 200.0f), right = value.Max.x - 66;
  page.drag(ImVec2(left + (right - left) / 3, label.GetCenter().y), 80);
  const ThemeCfg& style = page.app->config.style;
  EXPECT_GT(style.grid_step, 32);
  // The field may hold a fraction while the sheet has the whole part, hence the cast before
  // comparing.
  EXPECT_EQ(read_css_var(style.css, "grid-step"), std::to_string(static_cast<int>(style.grid_step)));
  EXPECT_EQ(page.saves, 0);
  ASSERT_TRUE(page.app->save_due_at);
  // The due time is read from the app, because it depends on when the last change of the drag was
  // made.
  EXPECT_TRUE(run_due_save(*page.app, *page.app->save_due_at + 400ms));
  EXPECT_EQ(page.saves, 1);
}

TEST(LookPageFrames, EveryKeystrokeInTheCssEditorIsInstalled) {
  LookPage page(true);
  page.frames(2);
  // The sheet's text is itself drawn in the editor, so tapping this line puts the cursor there for
  // the typing below.
  page.tap("--bg:#10141b;");
  page.ui().text("0");
  page.frames(1);
  const std::string& css = page.app->config.style.css;
  EXPECT_NE(css, grid_theme_css());
  EXPECT_EQ(css, page.app->look.css_edit_text);
  EXPECT_EQ(current_theme().css, css);
  EXPECT_EQ(page.saves, 0);
  EXPECT_TRUE(page.app->save_due_at);
}

TEST(LookPageFrames, TheCssEditorFollowsTheFontScale) {
  for (float f : {1.0f, 1.25f, 1.5f, 0.8f}) {
    SCOPED_TRACE(f);
    ThemeCfg style;
    style.font_scale = f;
    LookPage page(true, {1280, 4600}, style);
    page.frames(2);
    const auto px = test::drawn_text_px(page.ui().draw_data(), "--bg:#10141b;");
    ASSERT_TRUE(px);
    // The expected size goes through theme_font_factor, so the editor has to scale by the same
    // factor as the theme and not by the raw setting.
    EXPECT_NEAR(*px, 13.5f * theme_font_factor(f), 0.01f);
  }
}

TEST(LookPageFrames, ColourPickReachesThePalette) {
  LookPage page(true);
  page.frames(2);
  const ImRect label = page.box("фон");  // the first dark swatch
  // The swatch is found from its label: 48 pixels right of the label's left edge and 24 above its
  // top.
  const ImVec2 swatch(label.Min.x + 48, label.Min.y - 4 - 20);
  page.tap(swatch);
  // AnyPopupId makes ImGui ignore the empty id and report whether a popup is open at this level.
  ASSERT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
  // Inside the picker's square, under the swatch.
  page.tap(ImVec2(swatch.x - 48 + 30, swatch.y + 20 + 2 + 40));
  const std::string bg = read_css_var(page.app->config.style.css, "bg").value_or("");
  EXPECT_NE(bg, "#10141b");
  // The picked colour depends on where the tap landed, so the palette is compared with what the
  // sheet now says, not with a fixed value.
  EXPECT_EQ(palette_for_mode(page.ui().context()).bg, parse_css_colour(bg));
  // The pick was made on the dark swatch, so the light background has to stay.
  EXPECT_EQ(read_css_var(page.app->config.style.css, "light-bg"), "#eef1f6");
  // A second tap on the swatch closes the picker.
  page.tap(swatch);
  EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
}

// A swatch acts on its tap: the picker opens at the lift, not at the press;
// a drag that begins on the swatch opens nothing, and one that begins on it
// while its picker is open leaves the picker open.
TEST(LookPageFrames, ASwatchActsOnItsTapOnly) {
  LookPage page(true);
  page.frames(2);
  const ImRect label = page.box("фон");
  const ImVec2 swatch(label.Min.x + 48, label.Min.y - 4 - 20);
  const auto open = [] { return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId); };
  // Presses on the swatch and lifts at the given point, which makes it a tap or a drag. The result
  // is whether a picker was open while the button was still down, before the pointer moved.
  const auto press_and_lift = [&](ImVec2 lift) {
    page.ui().mouse_move(swatch);
    page.frames(1);
    page.ui().mouse_button(0, true);
    page.frames(2);
    const bool open_while_down = open();
    page.ui().mouse_move(lift);
    page.frames(1);
    page.ui().mouse_button(0, false);
    page.frames(2);
    return open_while_down;
  };
  EXPECT_FALSE(press_and_lift(ImVec2(swatch.x, swatch.y - 300))) << "nothing while the finger is down";
  EXPECT_FALSE(open()) << "a drag off the swatch opens nothing";
  EXPECT_FALSE(press_and_lift(swatch));
  EXPECT_TRUE(open()) << "the tap opened it";
  // Here the picker is open from the tap before, so true means that the press did not close it.
  EXPECT_TRUE(press_and_lift(ImVec2(swatch.x, swatch.y - 300))) << "a press on the swatch keeps its picker";
  EXPECT_TRUE(open()) << "a drag off the swatch closes nothing";
  press_and_lift(swatch);
  EXPECT_FALSE(open()) << "a tap closes it";
  EXPECT_EQ(read_css_var(page.app->config.style.css, "bg"), "#10141b") << "no colour was picked";
}

TEST(LookPageFrames, SaveListAndDeleteAPack) {
  LookPage page(true);
  page.frames(2);
  page.app->look.pack_name_text = "Night";
  page.tap("сохранить текущий css");
  // The file name is the lowercased pack name: "Night" becomes night.css.
  const fs::path file = themes_dir() / "night.css";
  EXPECT_TRUE(fs::exists(file));
  ASSERT_TRUE(page.app->toast);
  EXPECT_EQ(page.app->toast->text, "пак сохранён: " + file.string());
  EXPECT_TRUE(page.app->look.pack_name_text.empty());
  page.frames(1);
  EXPECT_TRUE(page.shows("night"));  // a preset and a list entry
  // Occurrences count from 0, so index 1 asks for a second "night" besides the preset.
  EXPECT_TRUE(find_drawn_text(page.ui().draw_data(), "night", 1));

  const ImRect listed = find_drawn_text(page.ui().draw_data(), "night", 1).value();
  // The delete button stands right of the list entry, so the tap is placed from the entry's right
  // edge plus the frame padding.
  page.tap(ImVec2(listed.Max.x + ImGui::GetStyle().FramePadding.x + 4 + 12, listed.GetCenter().y));
  EXPECT_FALSE(fs::exists(file));
  page.frames(1);
  // The listing is read again after the delete without leaving the page, so both entries vanish.
  EXPECT_FALSE(page.shows("night"));
  EXPECT_TRUE(page.shows("пока нет своих паков"));
}

TEST(LookPageFrames, ImportBelowHomeAndReportFailures) {
  LookPage page(true);
  test::write_file(page.home.home() / "dl" / "Dusk.css", ":root {\n  --bg: #203040;\n}\n");
  page.frames(2);
  page.app->look.import_path_text = "~/dl/Dusk.css";
  page.tap("импортировать");
  ASSERT_TRUE(page.app->toast);
  EXPECT_EQ(page.app->toast->kind, ToastKind::Info);
  // An import also puts the sheet into use; it does not just store the pack.
  EXPECT_EQ(page.app->config.style.css, ":root {\n  --bg: #203040;\n}\n");
  EXPECT_TRUE(page.app->look.import_path_text.empty());
  EXPECT_TRUE(fs::exists(themes_dir() / "dusk.css"));

  page.app->look.pack_name_text = "kept";
  page.tap("импортировать");  // empty path
  EXPECT_EQ(page.app->toast->kind, ToastKind::Error);
  EXPECT_TRUE(page.app->toast->text.starts_with("файл: "));
  // After a failure the typed name stays, so the user can correct the path and try again.
  EXPECT_EQ(page.app->look.pack_name_text, "kept");
  ASSERT_FALSE(page.cues.empty());
  EXPECT_EQ(page.cues.back().second, SoundCue::Error);
}

TEST(LookPageFrames, FoldersAreReadWhenThePageOpensNotEveryFrame) {
  LookPage page(true);
  page.frames(2);
  // Written behind the page's back, so nothing marks the listing as stale. As page.now stands
  // still, the timed look at the folders does not come due either.
  ASSERT_TRUE(save_theme_file("late", ":root {}"));
  page.frames(3);
  EXPECT_FALSE(page.shows("late"));
  page.frame_elsewhere();
  page.frames(1);
  EXPECT_TRUE(page.shows("late"));
}

TEST(LookPageFrames, SoundPackChoiceEditsTheSoundSettings) {
  LookPage page(true);
  page.frames(2);
  page.tap_switch_of("звуки интерфейса");
  EXPECT_TRUE(page.app->config.sound.enabled);
  page.tap("Chip");
  EXPECT_EQ(page.app->config.sound.pack, "chip");
  ASSERT_EQ(page.cues.size(), 2u);
  // The first click is recorded with the old pack and the second with chip: choosing a pack plays
  // its cue in the new pack.
  EXPECT_EQ(page.cues[0], std::make_pair(std::string("grid"), SoundCue::Click));
  EXPECT_EQ(page.cues[1], std::make_pair(std::string("chip"), SoundCue::Click));
  EXPECT_EQ(page.saves, 0);
  EXPECT_TRUE(page.app->save_due_at);
}

TEST(LookPageFrames, PageOrderRowsWriteTheOrder) {
  LookPage page(true);
  page.frames(2);
  // The switch beside this label belongs to the clock page.
  page.tap_switch_of("часы");
  auto expected = std::vector<std::string>{};
  for (Page pg : default_nav_order())
    if (pg != Page::Clock) expected.emplace_back(page_id(pg));
  // As in the order editor itself, the full remaining order is written out.
  EXPECT_EQ(page.app->config.style.pages, expected);
}

}  // namespace
}  // namespace vtl
