/*
 * Checks how a palette becomes an ImGui style: stored premultiplied colours turn straight, palette
 * roles land on style colours, and the radius, density and font factors are clamped before metrics
 * are scaled. The early tests compare plain values without a context. The last two run a headless
 * context, where install_theme hands over the settings and apply_theme, called after it, writes
 * them for the dark or light mode. Installed settings outlive a test's context, so both tests
 * finish by installing a default ThemeCfg.
 */
#include <gtest/gtest.h>

#include "config/deck_config.hpp"
#include "support/colour_print.hpp"
#include "support/imgui_headless.hpp"
#include "theme/style.hpp"

namespace vtl {
namespace {

// Packs the float colour back into four bytes, so the tests compare what would be drawn and not
// floats with rounding noise.
ImU32 col(const VisualStyle& vs, ImGuiCol idx) { return ImGui::ColorConvertFloat4ToU32(vs.style.Colors[idx]); }

TEST(ImColour, PremultipliedColoursReachTheToolkitStraight) {
  // Zero alpha has no straight colour to recover, as the division by alpha would be by zero; the
  // result must be plain 0.
  EXPECT_EQ(im_colour({0, 0, 0, 0}), 0u);
  EXPECT_EQ(im_colour({10, 20, 30, 255}), IM_COL32(10, 20, 30, 255));
  // accent-soft of the dark palette: #9cc3ff at alpha 30 stored as (18, 23, 30, 30).
  EXPECT_EQ(im_colour({18, 23, 30, 30}), IM_COL32(153, 196, 255, 30));
  // The trip back must give the stored bytes exactly. For the first colour, 18 × 255 / 30 = 153
  // and 153 × 30 / 255 = 18 again; 23 becomes 195.5, rounded to 196, and returns as 23.
  for (Colour c : {Colour{18, 23, 30, 30}, Colour{0, 0, 0, 110}, Colour{23, 31, 41, 240}})
    EXPECT_EQ(colour_from_im(im_colour(c)), c);
}

TEST(VisualsFromPalette, MapsEachPaletteRoleOntoTheToolkitStyle) {
  for (const Palette& p : {default_dark_palette(), default_light_palette()}) {
    SCOPED_TRACE(p.dark ? "dark" : "light");
    VisualStyle vs = visuals_from_palette(p);
    EXPECT_EQ(vs.extras.dark, p.dark);
    EXPECT_EQ(col(vs, ImGuiCol_Text), im_colour(p.ink));
    EXPECT_EQ(col(vs, ImGuiCol_TextDisabled), im_colour(p.muted));
    EXPECT_EQ(col(vs, ImGuiCol_WindowBg), im_colour(p.bg2));
    EXPECT_EQ(col(vs, ImGuiCol_Border), im_colour(p.line_strong));
    EXPECT_EQ(col(vs, ImGuiCol_Button), im_colour(p.card));
    for (ImGuiCol c : {ImGuiCol_ButtonHovered, ImGuiCol_ButtonActive, ImGuiCol_FrameBg, ImGuiCol_TableRowBgAlt})
      EXPECT_EQ(col(vs, c), im_colour(p.well)) << c;
    EXPECT_EQ(col(vs, ImGuiCol_Header), im_colour(p.accent));
    EXPECT_EQ(col(vs, ImGuiCol_Separator), im_colour(p.line));
    // The extras hold palette colours in their stored premultiplied form, so they are compared
    // without im_colour.
    EXPECT_EQ(vs.extras.panel_fill, p.bg);
    EXPECT_EQ(vs.extras.link, p.accent);
    EXPECT_EQ(vs.extras.warn_text, p.warn);
    EXPECT_EQ(vs.extras.error_text, p.bad);
    EXPECT_EQ(vs.style.FrameRounding, 0.0f);
    EXPECT_EQ(vs.style.WindowRounding, 0.0f);
  }
}

TEST(VisualsFromPalette, RadiusIsClampedAndCutToWholePixels) {
  Palette p = default_dark_palette();
  // 7.8 gives 7 and not 8, because the fraction is cut off; the other two pairs show the limits 0
  // and 40.
  for (auto [radius, want] : {std::pair{7.8f, 7.0f}, {-3.0f, 0.0f}, {90.0f, 40.0f}}) {
    p.radius = radius;
    VisualStyle vs = visuals_from_palette(p);
    EXPECT_EQ(vs.style.FrameRounding, want);
    EXPECT_EQ(vs.style.PopupRounding, want);
  }
}

TEST(ThemeFactors, DensityAndFontFactorsAreClamped) {
  // The density is clamped to 0.65..1.9 before the compact factor 0.82 is applied: 3.0 becomes 1.9
  // and then 1.558. In the opposite order 2.46 would be cut to 1.9 and compact would have no
  // effect.
  struct Case {
    float density;
    bool compact;
    float font;
    float want_d, want_f;
  } cases[] = {
      {1.0f, false, 1.0f, 1.0f, 1.0f},     {3.0f, true, 0.0f, 1.9f * 0.82f, 0.75f},
      {0.1f, false, 5.0f, 0.65f, 1.8f},    {1.2f, true, 1.3f, 1.2f * 0.82f, 1.3f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(theme_density_factor(c.density, c.compact), c.want_d);
    EXPECT_FLOAT_EQ(theme_font_factor(c.font), c.want_f);
  }
}

TEST(ScaleStyleMetrics, SpacingPaddingAndTextStylesFollowTheFactors) {
  VisualStyle vs = visuals_from_palette(default_dark_palette());
  // The first factor drives spacing and control sizes, the second the text sizes: 18 is 1.5 × 12,
  // and the heading's 36 is 1.2 × 30.
  scale_style_metrics(vs, 1.5f, 1.2f);
  EXPECT_FLOAT_EQ(vs.style.ItemSpacing.x, 18.0f);
  EXPECT_FLOAT_EQ(vs.style.ItemSpacing.y, 15.0f);
  EXPECT_FLOAT_EQ(vs.style.FramePadding.x, 27.0f);
  EXPECT_FLOAT_EQ(vs.extras.min_control_height, 63.0f);
  // Button padding is kept apart from FramePadding: both are 27 across, but here 15 is enough
  // vertically, while FramePadding.y must reach about 21.9 to lift a 19.2 body line to 63.
  EXPECT_FLOAT_EQ(vs.extras.button_padding.x, 27.0f);
  EXPECT_FLOAT_EQ(vs.extras.button_padding.y, 15.0f);
  EXPECT_FLOAT_EQ(vs.extras.slider_width, 220.0f);
  // A body line plus the inner space reaches the minimum control height.
  EXPECT_GE(vs.extras.text.body + 2 * vs.style.FramePadding.y, vs.extras.min_control_height - 0.01f);
  EXPECT_FLOAT_EQ(vs.extras.text.heading, 36.0f);
  EXPECT_FLOAT_EQ(vs.extras.text.body, 19.2f);
  EXPECT_FLOAT_EQ(vs.extras.text.button, 18.0f);
  EXPECT_FLOAT_EQ(vs.extras.text.small, 15.6f);
  EXPECT_FLOAT_EQ(vs.extras.text.monospace, 16.2f);
}

TEST(ApplyTheme, SelectsTheModeAndPaletteForModeFollows) {
  test::ImGuiHeadless ui;
  ThemeCfg theme;
  // Each mode gets its own background from the CSS: dark reads --bg, light reads --light-bg.
  theme.css = ":root { --bg: #000000; --light-bg: #fafafa; }";
  theme.density = 1.5f;
  install_theme(theme);
  apply_theme(ui.context(), true);
  EXPECT_TRUE(palette_for_mode(ui.context()).dark);
  EXPECT_EQ(palette_for_mode(ui.context()).bg, rgb(0, 0, 0));
  // The window fill comes from bg2, which the CSS leaves alone, so it stays at the default
  // although bg was overridden.
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_WindowBg]),
            im_colour(default_dark_palette().bg2));
  EXPECT_FLOAT_EQ(ImGui::GetStyle().ItemSpacing.x, 18.0f);

  // No second install_theme is needed to switch the mode, since the installed settings still hold.
  apply_theme(ui.context(), false);
  Palette light = palette_for_mode(ui.context());
  EXPECT_FALSE(light.dark);
  EXPECT_EQ(light.bg, rgb(0xfa, 0xfa, 0xfa));
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_Text]),
            im_colour(default_light_palette().ink));
  // Both styles stay written; the choice picks one.
  EXPECT_EQ(applied_style(ui.context(), true).extras.panel_fill, rgb(0, 0, 0));
  EXPECT_EQ(wanted_font_raster(ui.context(), 1.25f), (FontRaster{1.25f, 1.0f}));
  install_theme(ThemeCfg{});
}

TEST(ApplyTheme, AppliedInsidePushedColoursAndMetricsHoldsFromTheNextFrame) {
  // A page applies a theme while the page area's fill and spacing are
  // pushed; their pops bring the old values back, and whatever is drawn
  // afterwards (the toast) must still get the new theme from the next frame.
  test::ImGuiHeadless ui;
  ThemeCfg dense;
  // A changed density makes the spacing differ too, so the test can tell a lost metric from a lost
  // colour.
  dense.density = 1.5f;
  install_theme(ThemeCfg{});
  apply_theme(ui.context(), true);
  // Has to be a copy: GetStyle returns a reference, which would show the new values after the
  // theme changes.
  const ImGuiStyle dark_style = ImGui::GetStyle();
  ui.frame([&] {
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(1, 0, 0, 1));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(3, 3));
    install_theme(dense);
    apply_theme(ui.context(), false);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
  });
  // An empty frame gives the new style its chance to be written again, after the pops above have
  // put back the old fill and spacing.
  ui.frame([] {});
  const ImGuiStyle& now = ImGui::GetStyle();
  const ImGuiStyle& light = applied_style(ui.context(), false).style;
  for (ImGuiCol c = 0; c < ImGuiCol_COUNT; ++c)
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(now.Colors[c]), ImGui::ColorConvertFloat4ToU32(light.Colors[c])) << c;
  EXPECT_EQ(now.ItemSpacing.x, light.ItemSpacing.x);
  EXPECT_NE(now.ItemSpacing.x, dark_style.ItemSpacing.x);
  EXPECT_NE(ImGui::ColorConvertFloat4ToU32(now.Colors[ImGuiCol_WindowBg]),
            ImGui::ColorConvertFloat4ToU32(dark_style.Colors[ImGuiCol_WindowBg]));

  // Once written, later frames keep it and no hook is left behind.
  ui.frames(2, [] {});
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_WindowBg]),
            ImGui::ColorConvertFloat4ToU32(light.Colors[ImGuiCol_WindowBg]));
  install_theme(ThemeCfg{});
}

}  // namespace
}  // namespace vtl
