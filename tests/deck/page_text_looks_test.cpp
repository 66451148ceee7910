// Texts of the pages at the size and in the colour they are drawn with:
// each row one page drawn headless with what it needs, then one text.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "addons/addons_page.hpp"
#include "media/media_page.hpp"
#include "support/draw_text_probe.hpp"
#include "support/page_frames.hpp"
#include "support/temp_env.hpp"
#include "theme/style.hpp"
#include "util/paths.hpp"

namespace vtl {
namespace {

// The status goes in as "Paused" so that the row looking for "paused" proves the lower-casing. The
// player looked for, "vlc", is in the list but is not the current one, so finding it does not
// depend on the current player's name.
void media_with_players(test::PageFrames& page) {
  page.f.online();
  MediaState s;
  s.available = true;
  s.status = "Paused";
  s.player = "spotify";
  s.players = {"spotify", "vlc"};
  page.f.app.media.media = s;
}

void one_addon(test::PageFrames&) {
  // The manifest has to be on disk before the first frame, so the test runs the setup ahead of
  // page.frames().
  test::write_file(addons_dir() / "weather" / "addon.json", R"({"id":"weather","name":"Weather"})");
}

TEST(PageTextLooks, SizeAndColourOfEachText) {
  const struct {
    const char* what;
    test::PageFrames::Body body;
    std::function<void(test::PageFrames&)> setup;
    UiLang lang;
    const char* text;
    float px;
    // A pointer to the palette member, not a colour value: the expected colour is read after
    // drawing from the palette that belongs to the page's own context.
    Colour Palette::*colour;
  } rows[] = {
      {"a player's status, lower-cased as it came", draw_media_page, media_with_players, UiLang::Russian, "paused", 12,
       &Palette::faint},
      {"a player's name in the players card", draw_media_page, media_with_players, UiLang::English, "vlc", 12.5f,
       &Palette::ink},
      {"an addon card's remove", draw_addons_page, one_addon, UiLang::English, "remove", 12.5f, &Palette::bad},
      {"an addon card's export beside it", draw_addons_page, one_addon, UiLang::English, "export", 15, &Palette::ink},
  };
  for (const auto& r : rows) {
    test::PageFrames page(r.body, ImVec2(1280, 1400));
    r.setup(page);
    page.f.app.lang = r.lang;
    page.frames(2);
    const auto glyphs = test::find_drawn_glyphs(page.ui.draw_data(), r.text);
    // A missing text is reported and the loop goes on, so the other rows still run. Skipping here
    // also keeps glyphs[0] below from reading an empty list.
    if (glyphs.empty()) {
      ADD_FAILURE() << "not drawn: " << r.what;
      continue;
    }
    EXPECT_NEAR(glyphs[0].px, r.px, 0.05f) << r.what;
    EXPECT_EQ(glyphs[0].col, im_colour(palette_for_mode(page.ui.context()).*r.colour)) << r.what;
  }
}

}  // namespace
}  // namespace vtl
