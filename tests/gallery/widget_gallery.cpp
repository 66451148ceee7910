/*
 * Draws one window over the whole viewport with the kit's controls in four columns side by side,
 * then two overlay buttons near the right edge. The page colour goes to the background draw list,
 * and neither the window nor its columns paint a background, so it shows through. Values the
 * controls change live in the caller's state, which must outlast the frame; the palette is only
 * read. Call it once per frame between ImGui's NewFrame and Render. The define must stand before
 * the first ImGui header, as it turns on the ImVec2 operators used here.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "gallery/widget_gallery.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include "theme/style.hpp"
#include "theme/widgets.hpp"

namespace vtl::gallery {
namespace {

// Icons are written as UTF-8 bytes, so they do not depend on how the source is saved. Each code
// point takes three bytes: U+E9B2 splits into 1110, 100110 and 110010, which gives EE A6 B2.
// Change the bytes and the code point beside them together.
constexpr const char* kHome = "\xEE\xA6\xB2";      // U+E9B2
constexpr const char* kSettings = "\xEE\xA2\xB8";  // U+E8B8
constexpr const char* kAdd = "\xEE\x85\x85";       // U+E145
constexpr const char* kLeft = "\xEE\x97\x8B";      // U+E5CB
constexpr const char* kRight = "\xEE\x97\x8C";     // U+E5CC
constexpr const char* kPower = "\xEF\xA3\x87";     // U+F8C7
constexpr const char* kBulb = "\xEE\xA4\x8F";      // U+E90F
constexpr const char* kClose = "\xEE\x97\x8D";     // U+E5CD
constexpr const char* kFull = "\xEE\x97\x90";      // U+E5D0

// Height 0 takes what is left of the window. The id must differ from the other columns', or ImGui
// would treat them as one child. The body runs before this returns, so it may capture locals by
// reference, and EndChild is called whatever BeginChild returned, as ImGui requires.
void column(const char* id, float width, const std::function<void()>& body) {
  ImGui::BeginChild(id, ImVec2(width, 0), false, ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar);
  body();
  ImGui::EndChild();
}

}  // namespace

void draw_widget_gallery(const Palette& p, GalleryState& s) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  // Position and size apply to the next Begin, so they must be set before it.
  ImGui::SetNextWindowPos(vp->Pos);
  ImGui::SetNextWindowSize(vp->Size);
  ImGui::Begin("gallery", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBackground);
  ImGui::GetBackgroundDrawList()->AddRectFilled(vp->Pos, vp->Pos + vp->Size, im_colour(p.bg));

  column("text", 300, [&] {
    page_header(p.strong, p.muted, "Виджеты", "every control of the kit");
    styled_label(caption_text("Caption Текст", p.muted));
    styled_label(glyph_text(kHome, p.accent, 26));
    small_label("A small label that wraps onto further lines when it is wider than the space left.", p.ink);
    big_digits_label("12:45", p.strong);
    tinted_chip("beta", p.warn);
    row_with_error_note(
        [&] {
          themed_button(Role("play"), "play", p);
          ImGui::SameLine();
          compact_button(Role("x"), p, "x");
        },
        p, "", "sound stream failed");
    ImGui::TextUnformatted(time_ago_text(1, UiLang::English).c_str());
    // The first symbol, U+1F600, lies above U+FFFF and needs four bytes; the second, U+2605, needs
    // three. Together they show whether the fonts cover both ranges.
    ImGui::TextUnformatted("emoji \xF0\x9F\x98\x80 \xE2\x98\x85");
  });
  // A finished child counts as one item, so this puts the next column to its right instead of
  // below.
  ImGui::SameLine();
  column("buttons", 300, [&] {
    themed_button(Role("themed"), "themed", p);
    filled_button(Role("filled"), "filled", p.accent, 0);
    // Controls with two states are drawn once in each, so one picture shows both looks.
    choice_button(Role("choice"), p, "choice", true);
    ImGui::SameLine();
    choice_button(Role("other"), p, "other", false);
    wide_choice_button(Role("wide choice"), p, "wide choice", false, 200);
    glyph_button(Role("glyph"), kSettings, p, 60);
    ImGui::SameLine();
    icon_button(Role("bulb"), p, kBulb, true, 48);
    ImGui::SameLine();
    icon_button(Role("power"), p, kPower, false, 48);
    card_icon_button(Role("light"), p, kBulb, true, "light");
    ImGui::SameLine();
    card_icon_button(Role("card power"), p, kPower, false, "power");
    ImGui::SameLine();
    mini_icon_button(Role("add"), p, kAdd, "add", true);
    ImGui::SameLine();
    mini_icon_button(Role("add, disabled"), p, kAdd, "add", false);
    // Both chips share one selected index and differ by their own, 0 and 1, so choosing one
    // releases the other.
    tab_chip_button(s.tab, p, 0, "all", 12);
    ImGui::SameLine();
    tab_chip_button(s.tab, p, 1, "unread", 3);
    toggle_switch(Role("on"), s.toggle_on, p);
    ImGui::SameLine();
    toggle_switch(Role("off"), s.toggle_off, p);
  });
  ImGui::SameLine();
  column("drawn", 320, [&] {
    float_slider(Role("slider"), p, s.level, 280, 28, 0, 1, 0.05f);
    int_slider_row(p, "columns", s.columns, 1, 6);
    progress_bar(p, 2, 3, "2 / 3 MB");
    // A total of zero is the edge case: the bar has to draw without a fraction to work from.
    progress_bar(p, 0, 0, "");
    status_square(p.good, true, 24);
    ImGui::SameLine();
    status_square(p.bad, false, 24);
    divider_line(p.line, 0);
    square_icon_button(Role("home"), kHome, p, true, 44);
    ImGui::SameLine();
    square_icon_button(Role("settings"), kSettings, p, false, 44);
    ImGui::SameLine();
    nav_arrow_button(Role("left"), p, kLeft, false);
    ImGui::SameLine();
    nav_arrow_button(Role("right"), p, kRight, true);
    hex_colour_button(Role("colour"), s.colour_text, p.accent);
  });
  ImGui::SameLine();
  // The four columns add up to 1220 px, which leaves 60 for gaps and padding in a window 1280
  // wide. A wider column would push this one past the edge.
  column("tiles", 300, [&] {
    ImGui::Dummy(ImVec2(0, 50));  // below the overlay buttons
    HomeTile tile{"Computers", "2 paired", kHome, std::string("LIVE"), p.accent, 1.0f, false};
    home_tile(Role("tile"), p, tile, ImVec2(260, 160));
    HomeTile dim{"Home Assistant", "not configured", kBulb, std::string("off"), p.faint, 1.0f, true};
    home_tile(Role("dimmed tile"), p, dim, ImVec2(260, 160));
  });

  OverlayPlacement place{16, 40, p.bg2, p.strong, p.line, p.accent};
  // The buttons are placed from the right edge of the viewport, outside the columns' flow: at a
  // width of 1280 they get x = 1220 and 1160.
  float right = vp->Pos.x + vp->Size.x;
  overlay_glyph_button(Role("close"), place, kClose, false, "close", right - 60);
  overlay_glyph_button(Role("fullscreen"), place, kFull, true, "fullscreen", right - 120);
  ImGui::End();
}

}  // namespace vtl::gallery
