// Popups drawn in headless frames: places, the full-screen rule, the source
// text, and what "×" and a tap do.
#include <gtest/gtest.h>

#include "support/deck_app_fixture.hpp"
#include "support/draw_text_probe.hpp"
#include "support/imgui_headless.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;

// Feeds three notifications into the app, draws the resulting popups headless and reads places,
// alpha and text back from the draw data. PopupFrames holds the app and the gui together; a test
// moves the clock, calls frame() and only then probes, because the probes read what was drawn
// last. The click tests hand the same draw call to the click, then look at the popup, live and
// read lists.
Notification note(std::uint64_t id, std::string app) {
  Notification n;
  n.id = id;
  n.app = std::move(app);
  n.summary = "summary" + std::to_string(id);
  return n;
}

struct PopupFrames {
  AppFixture f;
  test::ImGuiHeadless gui{test::ImGuiHeadless::ThemedFonts{}};
  PopupFrames() {
    f.app.lang = UiLang::English;
    // The popups age from here, not from their first drawing: the hidden-popup test advances 6 s
    // before it draws anything and still finds them expired.
    f.apply(JobMsg::Notifications{f.origin(), std::vector<Notification>{note(1, "Mail"), note(2, ""), note(3, "Chat")}});
  }
  // A new auto-sized window shows from its second frame.
  void frame() {
    gui.frames(2, [&] { draw_notification_popups(f.app, f.clock.now()); });
  }
  // Alpha of the first glyph drawn of `text`.
  int alpha_of(std::string_view text) {
    auto box = test::find_drawn_text(gui.draw_data(), text);
    // -1 stands for "not drawn", which keeps it apart from 0, drawn but fully transparent.
    if (!box) return -1;
    for (const auto& g : test::drawn_glyphs(gui.draw_data()))
      if (box->Contains(g.min)) return static_cast<int>((g.col >> IM_COL32_A_SHIFT) & 0xff);
    return -1;
  }
  float top_of(std::string_view summary) {
    auto box = test::find_drawn_text(gui.draw_data(), summary);
    return box ? box->Min.y : -1;
  }
};

TEST(NotificationPopups, StackAtTheirPlacesAndFollowTheFullScreenRule) {
  for (bool full : {false, true}) {
    PopupFrames t;
    t.f.app.share.screen_full_view = full;
    t.f.clock.advance(1s);
    t.frame();
    const float first = t.top_of("summary1");
    // top_of gives -1 for text that was not drawn, so this must hold before the distances below
    // mean anything.
    ASSERT_GT(first, 0);
    EXPECT_NEAR(t.top_of("summary2") - first, 108, 0.5);
    EXPECT_NEAR(t.top_of("summary3") - first, 216, 0.5);
    // The first line sits under the 12 px margin and the 18 px header line.
    EXPECT_NEAR(first, (full ? 76 : 64) + 12 + 18, 3) << full;
    EXPECT_TRUE(test::find_drawn_text(t.gui.draw_data(), "system")) << "an empty source reads system in any language";
  }
}

TEST(NotificationPopups, TextFadesWithThePopup) {
  PopupFrames t;
  t.f.clock.advance(1s);
  t.frame();
  const int shown = t.alpha_of("summary1");
  // Also rules out text that was never found: both readings would be -1, and -1 / 2 is 0, within
  // the tolerance of 3 below.
  ASSERT_GT(shown, 200);
  t.f.clock.advance(4200ms);  // 0.2 s of life left: half faded out
  t.frame();
  EXPECT_NEAR(t.alpha_of("summary1"), shown / 2, 3);
}

TEST(NotificationPopups, HiddenPopupsDoNotExpireUntilShownAgain) {
  PopupFrames t;
  t.f.app.share.screen_full_view = true;
  t.f.app.config.notify_fullscreen = false;
  t.f.clock.advance(6s);
  t.frame();
  EXPECT_EQ(t.f.app.notes.popups.size(), 3u);
  EXPECT_FALSE(test::find_drawn_text(t.gui.draw_data(), "summary1"));
  t.f.app.share.screen_full_view = false;
  t.frame();
  EXPECT_TRUE(t.f.app.notes.popups.empty());
  EXPECT_FALSE(test::find_drawn_text(t.gui.draw_data(), "summary1"));
}

TEST(NotificationPopups, CrossClosesOnlyItsPopupAndATapOpens) {
  PopupFrames t;
  t.f.clock.advance(1s);
  t.frame();
  // Index 1 is the second cross from the top, the one of popup 2, so 1 and 3 remain and popups[1]
  // becomes 3.
  auto cross = test::drawn_text_centre(t.gui.draw_data(), "×", 1);
  ASSERT_TRUE(cross);
  t.gui.click(*cross, [&] { draw_notification_popups(t.f.app, t.f.clock.now()); });
  ASSERT_EQ(t.f.app.notes.popups.size(), 2u);
  EXPECT_EQ(t.f.app.notes.popups[1].id, 3u);
  // Closing a popup touches neither the live list nor the unread count; only the tap further down
  // marks as read.
  EXPECT_EQ(t.f.app.notes.live.size(), 3u);
  EXPECT_EQ(t.f.app.notes.unread_count, 3u);
  t.frame();
  EXPECT_NEAR(t.top_of("summary3") - t.top_of("summary1"), 108, 0.5) << "the ones below move up";

  auto body = test::drawn_text_centre(t.gui.draw_data(), "summary3");
  ASSERT_TRUE(body);
  t.gui.click(*body, [&] { draw_notification_popups(t.f.app, t.f.clock.now()); });
  ASSERT_EQ(t.f.app.notes.popups.size(), 1u);
  EXPECT_EQ(t.f.jobs->last("activate").after_id, 3u);
  EXPECT_TRUE(t.f.app.notes.read_ids.count(3));
}

}  // namespace
}  // namespace vtl
