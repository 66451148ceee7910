// The working Home Assistant page drawn headless with a home of 45
// entities: what the tiles show, taps on a light's power button, a lock's
// pill and a star, the view arrows, the search and the toggles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "ha/entity.hpp"
#include "ha/ha.hpp"
#include "ha/page/ha_page.hpp"
#include "ha/cards/card_calls.hpp"
#include "ha/cards/card_values.hpp"
#include "ha/cards/light_model.hpp"
#include "ha/ha_state.hpp"
#include "ha/tiles/tile_edits.hpp"
#include "ha/tiles/tile_page.hpp"
#include "ha/tiles/view_model.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/draw_readback.hpp"
#include "support/draw_text_probe.hpp"
#include "support/ha_entity_sample.hpp"
#include "support/ha_home_fixture.hpp"
#include "support/imgui_headless.hpp"
#include "support/page_frames.hpp"
#include "theme/style.hpp"
#include "util/unicode_case.hpp"

namespace vtl {
namespace {

using test::find_drawn_text;

// Tall enough for every tile of the home on one screen, wide enough for 3 columns.
class TilesPage : public test::PageFrames {
 public:
  // The home arrives as an applied HaStates message instead of being written into the fields, so
  // its categories count as received and a later category edit may be saved. The favourites are
  // set on the computer's status, because that is the list a star edits.
  TilesPage() : PageFrames(draw_ha_page, ImVec2(1640, 9000)) {
    f.app.nav.page = Page::Ha;
    f.app.link.computer_status = DaemonStatus{};
    f.app.link.computer_status->ha.configured = true;
    f.app.link.computer_status->ha.connected = true;
    f.app.link.computer_status->ha.favorites = {"lock.front"};
    HaStates s;
    s.entities = test::ha_home_entities();
    s.fetched_ms = 5;
    s.connected = true;
    s.categories = {HaCategory{"c1", "Evening", {"light.bed", "light.strip"}}};
    f.apply(JobMsg::HaStates{f.origin(), s, f.app.ha.source});
  }
};

TEST(HaTilesFrames, TheWholeHomeWithEveryKindOfCard) {
  TilesPage page;
  // Several frames run before anything is read, because Dear ImGui places some items from sizes
  // measured in the frame before.
  page.frames(3);
  for (const char* t :
       {"whole home", "search by name", "scenarios", "categories", "unavailable", "Desk lamp", "Kitchen · off",
        "LED strip", "2700K", "custom colour", "apply", "#0AC8C8", "Blind", "70%", "21.5\xc2\xb0", "now 20.1\xc2\xb0",
        "Films", "A long evening", "Someone", "turn off", "turn on", "eco", "run", "install",
        "Chime volume", "Living temperature"})
    EXPECT_TRUE(page.shows(t)) << t;
  // The entity is picked by its position in the sample home, so an entity inserted before it there
  // would make this line read the wrong one.
  const HaEntity update = test::ha_home_entities()[21];
  EXPECT_TRUE(page.shows(ha_state_text(update, UiLang::English) + " \xe2\x86\x92 2.1"));
  // The group heading is drawn in lower case, so the label goes through the same Unicode lowering
  // before it is looked for.
  const std::string lights = unicode_lower(ha_domain_label("light", UiLang::English));
  EXPECT_TRUE(page.shows(lights));
  // These stay off the page while show_unavailable is false. The tap below flips that flag, and
  // Firmware then appears.
  for (const char* t : {"Gone sensor", "Mystery", "Radio", "Firmware"}) EXPECT_FALSE(page.shows(t)) << t << " is not listed";

  page.tap("unavailable");
  EXPECT_TRUE(page.f.app.ha.show_unavailable);
  page.frames(1);
  EXPECT_TRUE(page.shows("Firmware")) << "an update-class binary sensor";
  EXPECT_TRUE(page.shows("hide unavailable"));
}

// A temperature just sent to a light that has only temperatures: its tile
// shows that temperature until Home Assistant reports it, and no colours.
TEST(HaTilesFrames, APendingColourTemperatureShowsAsSent) {
  TilesPage page;
  page.frames(3);
  const std::string swatches = "\xee\x90\x8a";  // the glyph that opens a row of colours
  // shows takes an occurrence number, so the loop asks for the first, second and further row of
  // colours until one is missing.
  auto swatch_rows = [&] {
    int n = 0;
    while (page.shows(swatches, n)) ++n;
    return n;
  };
  // Other lights draw rows of colours too, so the count is taken before the call and compared
  // afterwards, not expected to be zero.
  const int rows = swatch_rows();
  ASSERT_TRUE(page.shows("2700K"));
  // The pointer leads into the app's entity list and is used only to build the call just below; it
  // would dangle if the list were replaced first.
  const HaEntity* bed = nullptr;
  for (const HaEntity& e : page.f.app.ha.entities)
    if (e.entity_id == "light.bed") bed = &e;
  ASSERT_TRUE(bed);
  // The call is built for the card's control and sent by the page's own function, which also
  // records the pending value that the tile then draws.
  send_ha_page_calls(page.f.app, {ha_card_call(*bed, HaControl::ColourTemp, {.value = 6000})}, false,
                     page.f.clock.now());
  page.frames(2);
  EXPECT_TRUE(page.shows("6000K"));
  EXPECT_FALSE(page.shows("2700K"));
  // 4250 is halfway between 2000 and 6500. Seeing it would mean the tile had fallen back to the
  // middle of the range and lost the value just sent.
  EXPECT_FALSE(page.shows("4250K")) << "not the middle of 2000..6500";
  EXPECT_EQ(swatch_rows(), rows) << "no colours for a light without them";
}

TEST(HaTilesFrames, TapsQueueCallsAndTheTileChangesAtOnce) {
  TilesPage page;
  page.frames(3);
  // Controls are found by a label made of the entity id and the control's role, so a renamed label
  // in a card breaks these taps.
  page.tap("light.desk power");
  ASSERT_EQ(page.f.jobs->ha_calls.size(), 1u);
  // The light is reported off, so the power button asks for turn_on. It uses the general
  // homeassistant domain, and only the target names the light.
  EXPECT_EQ(page.f.jobs->ha_calls[0].domain, "homeassistant");
  EXPECT_EQ(page.f.jobs->ha_calls[0].service, "turn_on");
  EXPECT_EQ(page.f.jobs->ha_calls[0].target, nlohmann::json({{"entity_id", "light.desk"}}));
  // What was asked is kept apart in pending, keyed by entity id, and laid over the tile when it is
  // drawn. The list of entities changes only with a report.
  EXPECT_EQ(page.f.app.ha.pending.states["light.desk"].state, "on");
  // The time of the last request is moved back by at least four seconds, which makes the next poll
  // due sooner.
  EXPECT_LE(page.f.app.ha.requested_at, page.f.clock.now() - std::chrono::seconds(4)) << "the poll comes forward";
  EXPECT_TRUE(page.shows("Kitchen · on")) << "the tile shows what was asked";
  EXPECT_EQ(page.f.app.ha.entities[0].state, "off") << "the stored entity keeps the reported state";

  // The pill calls the lock's own domain, unlike the power button above, and sends no data with
  // it.
  page.tap("lock.front pill");
  ASSERT_EQ(page.f.jobs->ha_calls.size(), 2u);
  EXPECT_EQ(page.f.jobs->ha_calls[1].domain, "lock");
  EXPECT_EQ(page.f.jobs->ha_calls[1].service, "unlock");
  EXPECT_TRUE(page.f.jobs->ha_calls[1].data.is_null());

  page.tap("lock.front star");
  ASSERT_EQ(page.f.jobs->saved_favorites.size(), 1u);
  EXPECT_TRUE(page.f.jobs->saved_favorites[0].empty()) << "a favourite taken off the computer's list";
  // lock.front is in this list again although it was just taken off. A save does not alter
  // computer_status, and each toggle starts from there, so the second edit knows nothing of the
  // first.
  page.tap("switch.kettle star");
  ASSERT_EQ(page.f.jobs->saved_favorites.size(), 2u);
  EXPECT_EQ(page.f.jobs->saved_favorites[1], (std::vector<std::string>{"lock.front", "switch.kettle"}));
}

TEST(HaTilesFrames, ViewsWrapAndSearchShowsHiddenOnes) {
  TilesPage page;
  page.frames(3);
  page.tap("ha view back");
  // The last index is read from the state instead of being written as a number, so the test holds
  // when the sample home gains or loses a view.
  const std::size_t last = page.f.app.ha.view_index;
  EXPECT_GT(last, 0u) << "from the first view to the last";
  page.frames(1);
  // The switcher counts from 1, so on the last view both numbers are the index plus one.
  EXPECT_TRUE(page.shows(std::to_string(last + 1) + " / " + std::to_string(last + 1)));
  // One step forward from the last view wraps round to index 0.
  page.tap("ha view next");
  EXPECT_EQ(page.f.app.ha.view_index, 0u);

  // The text is put straight into the state, with no typing. Mystery is not listed in the whole
  // home, but a search finds it, and in any letter case.
  page.f.app.ha.search = "mystery";
  page.frames(2);
  EXPECT_TRUE(page.shows("Mystery"));
  EXPECT_TRUE(page.shows("clear"));
  EXPECT_FALSE(page.shows("whole home")) << "the switcher hides while searching";
  page.f.app.ha.search = "zzz";
  page.frames(1);
  EXPECT_TRUE(page.shows("nothing found"));
}

TEST(HaTilesFrames, CategoryMenuNoticeAndPager) {
  TilesPage page;
  page.frames(3);
  // Opening the menu queues nothing yet; the edit comes from the click on one of its rows.
  page.tap("switch.kettle menu");
  EXPECT_TRUE(page.shows("remove from category") == false) << "the kettle is in no category";
  // The row is found by its drawn text, and the click goes to the centre of the first "Evening" in
  // the frame.
  const auto evening = test::drawn_text_centre(page.ui.draw_data(), "Evening", 0);
  ASSERT_TRUE(evening);
  page.ui.click(*evening, page.drawer(), true);
  page.frames(1);
  // The new member goes to the end of the category, and the whole edit costs one save.
  EXPECT_EQ(page.f.app.ha.categories[0].entities,
            (std::vector<std::string>{"light.bed", "light.strip", "switch.kettle"}));
  EXPECT_EQ(page.f.jobs->count("ha_categories"), 1);
  EXPECT_EQ(page.f.app.toast->text, "switch.kettle \xe2\x86\x92 Evening");

  // The age is in milliseconds and the banner speaks in seconds: 65000 is shown as a duration of
  // 65.
  page.f.app.ha.age_ms = 65000;
  page.frames(1);
  EXPECT_TRUE(page.shows("data is stale: " + ha_duration_text(UiLang::English, 65)));
  // A lost connection has its own banner text. The reply's text is set beside it to prove that it
  // does not leak into the banner.
  page.f.app.ha.connected = false;
  page.f.app.ha.text = "reply error";
  page.frames(1);
  EXPECT_TRUE(page.shows("no connection to home assistant")) << "the reply's own text is not the banner's";
  EXPECT_FALSE(page.shows("reply error"));
  // Code point and colour are compared on the same glyph, so the right icon in a wrong colour does
  // not pass.
  const ImU32 warn = im_colour(palette_for_mode(page.ui.context()).warn);
  const auto glyphs = test::drawn_glyphs(page.ui.draw_data());
  EXPECT_TRUE(std::any_of(glyphs.begin(), glyphs.end(),
                          [&](const test::DrawnGlyph& g) { return g.cp == 0xE51E && g.col == warn; }))
      << "the banner's glyph in the warn colour";
  // An error of the states fetch is shown as it is and brings the "retry" button used below.
  page.f.app.ha.states_error = "HTTP 502";
  page.frames(1);
  EXPECT_TRUE(page.shows("HTTP 502"));
  // Fetches may already have been queued by earlier steps, so only the difference made by the tap
  // counts.
  const std::size_t before = page.f.jobs->ha_sources.size();
  page.tap_text("retry");
  EXPECT_EQ(page.f.jobs->ha_sources.size(), before + 1) << "a states fetch at once";

  // The switches are all available, so the whole home now has at least 49 tiles. With the 45 of
  // the sample home it has at most 94, which is under 96, so there are exactly two pages.
  for (int i = 0; i < 49; ++i)
    page.f.app.ha.entities.push_back(test::ha_entity("switch.s" + std::to_string(i), "off"));
  page.frames(1);
  EXPECT_TRUE(page.shows("1 / 2"));
  const HaState& ha = page.f.app.ha;
  const std::vector<std::string> favorites = page.f.app.link.computer_status->ha.favorites;
  // The expected number comes from the same view list the page uses, with the unavailable entities
  // left out as they are on the page.
  const auto views = ha_page_views({ha.entities, ha.areas, ha.views, ha.categories, favorites, false}, UiLang::English);
  EXPECT_GT(views[0].count, 48u);
  EXPECT_TRUE(page.shows(std::to_string(views[0].count) + " tiles"));
}

// The right ends of the page's rows, read left to right: the status row's
// buttons and the data banner's "retry" end at their card's inner right
// edge, and a card header in a category tab holds the category menu (a
// button of the toolkit's own look), move up, move down and the star.
TEST(HaTilesFrames, RowsEndInTheirOrderAtTheRightEdge) {
  TilesPage page;
  HaState& ha = page.f.app.ha;
  const std::vector<std::string> favorites = page.f.app.link.computer_status->ha.favorites;
  // The category tab's index is looked up by kind, since it depends on how many views come before
  // it. It is set before the first frame, so every frame drawn here is of that tab.
  const auto views = ha_page_views({ha.entities, ha.areas, ha.views, ha.categories, favorites, false}, UiLang::English);
  const auto evening = std::find_if(views.begin(), views.end(), [](const HaPageView& v) { return v.kind == HaViewKind::Category; });
  ASSERT_NE(evening, views.end());
  ha.view_index = static_cast<std::uint64_t>(evening - views.begin());
  ha.age_ms = 65000;  // the stale banner
  page.frames(3);
  ASSERT_TRUE(page.shows("data is stale"));

  // A label that was not drawn fails the test but still gives an empty rectangle, so the other
  // rows are checked as well.
  const auto rect = [](const std::string& label) {
    const auto r = control_rect(label);
    EXPECT_TRUE(r) << "not drawn: " << label;
    return r.value_or(ImRect());
  };
  const ImRect menu = rect("light.bed menu"), star = rect("light.bed star");
  // The move glyph of the light.bed header nearest its menu.
  const auto glyph = [&](char32_t cp) {
    // The search starts far to the left, so the first matching glyph is nearer. If none matches,
    // this rectangle stays at -10000 and the order check below fails, because the menu ends to the
    // right of it.
    ImRect best(-1e4f, 0, -1e4f, 0);
    for (const test::DrawnGlyph& g : test::drawn_glyphs(page.ui.draw_data())) {
      // The glyph's middle must lie within the height of the menu button. The same glyphs in other
      // columns can share that height, so the distance to the menu decides.
      const float y = (g.min.y + g.max.y) * 0.5f;
      if (g.cp == cp && y > menu.Min.y && y < menu.Max.y &&
          std::abs(g.min.x - menu.Min.x) < std::abs(best.Min.x - menu.Min.x))
        best = ImRect(g.min, g.max);
    }
    return best;
  };
  // 1640 is the width TilesPage gives to the page and must change together with it.
  const float inner_right = 1640 - page.ui.context()->Style.WindowPadding.x - 18;
  // A row without a right edge is checked for order only. A row with one control skips the order
  // loop and is checked only at the edge.
  const struct {
    const char* row;
    std::vector<ImRect> left_to_right;
    std::optional<float> right;
  } rows[] = {
      {"status row", {rect("refresh"), rect("servers")}, inner_right},
      {"data banner", {rect("retry")}, inner_right},
      {"card header", {menu, glyph(0xE5D8), glyph(0xE5DB), star}, std::nullopt},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    for (std::size_t i = 1; i < r.left_to_right.size(); ++i)
      EXPECT_LE(r.left_to_right[i - 1].Max.x, r.left_to_right[i].Min.x) << i;
    // Only the last control is held to the edge, within one pixel to allow for rounding.
    if (r.right) {
      EXPECT_NEAR(r.left_to_right.back().Max.x, *r.right, 1.0f);
    }
  }

  // Dear ImGui draws a button's frame in its border colour, so a vertex of that colour inside the
  // menu's rectangle shows that the frame is there.
  const ImU32 border = ImGui::ColorConvertFloat4ToU32(page.ui.context()->Style.Colors[ImGuiCol_Border]);
  const auto outline = test::vertices_of_colour(page.ui.draw_data(), border);
  EXPECT_TRUE(std::any_of(outline.begin(), outline.end(), [&](ImVec2 v) { return menu.Contains(v); }))
      << "the menu is framed as the toolkit frames its buttons";
}

// How many glyphs of `cp` the latest frame drew.
int glyph_count(const TilesPage& page, char32_t cp) {
  int n = 0;
  for (const auto& g : test::drawn_glyphs(page.ui.draw_data())) n += g.cp == cp;
  return n;
}

// A secondary click is the long press on a desktop: it removes the colour
// under it and calls nothing; a tap on a colour calls for it.
TEST(HaTilesFrames, ASecondaryClickRemovesOnePaletteColourAndCallsNothing) {
  TilesPage page;
  // The five colours all differ, so the list left after the click shows exactly which one was
  // taken out.
  const std::vector<HaRgb> palette = {{1, 2, 3}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}, {130, 140, 150}};
  page.f.app.config.light_colors = palette;
  page.frames(3);
  // The number in the label counts from 0, so this is the second colour, {40, 50, 60}.
  const auto second = control_rect("light.strip palette 1");
  ASSERT_TRUE(second);
  // Dear ImGui reads input once a frame. The move, the press and the release each get a frame of
  // their own, so that the colour is hovered before the button goes down.
  page.ui.mouse_move(second->GetCenter());
  page.frames(1);
  page.ui.mouse_button(1, true);
  page.frames(1);
  page.ui.mouse_button(1, false);
  page.frames(2);
  EXPECT_EQ(page.f.app.config.light_colors,
            (std::vector<HaRgb>{{1, 2, 3}, {70, 80, 90}, {100, 110, 120}, {130, 140, 150}}));
  EXPECT_TRUE(page.f.jobs->ha_calls.empty());

  // Entry 0 was before the removed one and keeps its place, so the call carries {1, 2, 3}. The
  // length of 4 afterwards shows that a tap removes nothing.
  page.tap("light.strip palette 0");
  ASSERT_EQ(page.f.jobs->ha_calls.size(), 1u);
  EXPECT_EQ(page.f.jobs->ha_calls[0].data, nlohmann::json({{"rgb_color", {1, 2, 3}}}));
  EXPECT_EQ(page.f.app.config.light_colors.size(), 4u);
}

TEST(HaTilesFrames, OneButtonCoversShowOnlyTheStepButton) {
  TilesPage page;
  page.frames(3);
  // Both counts are taken first and compared as differences, because a glyph can stand for more
  // than one thing: 0xE5DB is also the move down glyph of a card header in a category tab.
  const int stops = glyph_count(page, 0xE047), closes = glyph_count(page, 0xE5DB);
  page.f.app.config.cover_one_button = true;
  page.frames(2);
  EXPECT_EQ(glyph_count(page, 0xE047), stops - 2) << "no stop button on either cover";
  EXPECT_EQ(glyph_count(page, 0xE5DB), closes - 2) << "no close button on either cover";
  // The single button is labelled with what it would do next, so a blind that is open offers to
  // close.
  EXPECT_TRUE(page.shows("close")) << "the open blind's step";
  page.tap("cover.blind step");
  ASSERT_EQ(page.f.jobs->ha_calls.size(), 1u);
  EXPECT_EQ(page.f.jobs->ha_calls[0].domain, "cover");
  // The label says "close", but the service queued is the neutral "step", so the direction is not
  // fixed by the service's name.
  EXPECT_EQ(page.f.jobs->ha_calls[0].service, "step");
}

}  // namespace
}  // namespace vtl
