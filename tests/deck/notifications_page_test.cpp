// The notifications page drawn headless: both tabs, the toolbar, the search,
// the error line, the empty states, grouped cards, taps and swipes through
// the input queue, and the cards' read look.
#include <gtest/gtest.h>

#include "app/input/hook.hpp"
#include "app/input/toolkit_feed.hpp"
#include "app/top_bar.hpp"
#include "notifications/notifications_page.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/draw_readback.hpp"
#include "support/draw_text_probe.hpp"
#include "support/imgui_headless.hpp"
#include "support/page_frames.hpp"
#include "theme/style.hpp"
#include "theme/widgets.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::find_drawn_text;

// Runs the notifications page in headless frames and checks both what it draws and which jobs its
// controls start. Each test seeds the app through the apply path, draws, then acts by tapping
// drawn text or by sending raw events through the input hook. Results are read from the draw data,
// from the app's notification state and from the launched jobs, which are recorded so that a test
// can count them. Because taps look for text in the last frame, a change of state needs a new
// frame before it can be probed.
Notification note(std::uint64_t id, std::string app = "Mail", std::string summary = {}, std::uint8_t urgency = 0) {
  Notification n;
  n.id = id;
  n.app = std::move(app);
  n.summary = summary.empty() ? "summary " + std::to_string(id) : std::move(summary);
  n.body = "body " + std::to_string(id);
  n.urgency = urgency;
  return n;
}

// The page as update_frame runs it: the frame start, then the body.
class NotificationsPage : public test::PageFrames {
 public:
  // The swipes are settled before the body runs, so a card whose fly-out has ended is already gone
  // when the same frame draws the list. Animations are off so that colours and places are final at
  // once.
  NotificationsPage()
      : PageFrames(
            [](DeckApp& app, const Palette& p, Instant now) {
              settle_card_swipes(app, now);
              notifications_page(app, p, now);
            },
            ImVec2(1280, 1400)) {
    f.app.nav.page = Page::Notifications;
    f.app.config.style.animations = false;
  }
  void seed(std::vector<Notification> list) {
    f.apply(JobMsg::Notifications{f.origin(), std::move(list)});
    // Forgets whatever the seeding launched, so job counts in a test start at zero.
    f.jobs->launched.clear();
  }
  // A frame with raw input through the input hook, as the window feeds it.
  void raw_frame(RawInput raw) {
    // The hook sees the events before the toolkit does; with the order reversed it could not keep
    // a swipe from also counting as a tap.
    preprocess_raw_input(f.app, raw, f.clock.now());
    feed_toolkit_input(raw.events, ImGui::GetIO());
    ui.frame(drawer());
  }
  // A drag of dx from p, one move per frame, released at the end.
  void drag(ImVec2 p, float dx, int steps = 4) {
    RawInput down;
    down.events = {RawEvent::moved(p), RawEvent::button_event(p, MouseButton::Primary, true)};
    raw_frame(std::move(down));
    // With dx 300 and 4 steps the pointer moves to 75, 150, 225 and 300 px, 10 ms apart. The
    // release follows at the last place with no further time passing.
    for (int i = 1; i <= steps; ++i) {
      f.clock.advance(10ms);
      RawInput move;
      move.events = {RawEvent::moved(ImVec2(p.x + dx * i / steps, p.y))};
      raw_frame(std::move(move));
    }
    RawInput up;
    up.events = {RawEvent::button_event(ImVec2(p.x + dx, p.y), MouseButton::Primary, false)};
    raw_frame(std::move(up));
  }
  Palette palette() { return palette_for_mode(ui.context()); }
  // Vertices of `c` inside the box around a drawn text, grown by `grow`.
  std::size_t vertices_near(std::string_view text, Colour c, ImVec2 grow = {0, 0}) {
    auto box = find_drawn_text(ui.draw_data(), text);
    // Text that is not drawn also gives 0, so an expected 0 says something only where the text is
    // known to be on screen.
    if (!box) return 0;
    box->Expand(grow);
    std::size_t n = 0;
    for (ImVec2 v : test::vertices_of_colour(ui.draw_data(), im_colour(c))) n += box->Contains(v);
    return n;
  }
};

TEST(NotificationsPageFrames, LiveCardsNewestFirstReadOnesDimmedWithoutADot) {
  NotificationsPage t;
  t.seed({note(1), note(2), note(3, "", "disk full", 2)});
  t.f.app.notes.read_ids.insert(1);
  // read_ids was written directly, past the operations that keep unread_count in step, so the
  // count is made anew.
  count_unread_notifications(t.f.app);
  t.frames(2);
  for (const char* text : {"notifications", "live 3", "history 3", "refresh", "test", "read all", "clear", "system",
                           "urgent", "summary 1", "summary 2", "disk full", "body 2"})
    EXPECT_TRUE(t.shows(text)) << text;
  EXPECT_LT(find_drawn_text(t.ui.draw_data(), "disk full")->Min.y,
            find_drawn_text(t.ui.draw_data(), "summary 1")->Min.y)
      << "newest first";
  const Palette p = t.palette();
  EXPECT_GT(t.vertices_near("summary 1", at_strength(p.strong, 0.6f)), 0u) << "read: 60 %";
  EXPECT_EQ(t.vertices_near("summary 2", at_strength(p.strong, 0.6f)), 0u);
  // The unread dot sits in the header line above the summary.
  EXPECT_GT(t.vertices_near("summary 2", p.accent, ImVec2(0, 22)), 0u);
  EXPECT_EQ(t.vertices_near("summary 1", p.accent, ImVec2(0, 22)), 0u);
  // The page fills this list as it draws, one entry for each of the three cards.
  EXPECT_EQ(t.f.app.hook.swipe_cards.size(), 3u) << "every card can be swiped";

  // In the history the same read notification is drawn plainly.
  t.tap_text("history 3");
  t.frames(1);
  EXPECT_TRUE(t.f.app.notes.show_history);
  EXPECT_EQ(t.vertices_near("summary 1", at_strength(p.strong, 0.6f)), 0u);
}

TEST(NotificationsPageFrames, ToolbarButtonsAndTheMirroringChip) {
  struct Case {
    const char* what;
    std::function<void(NotificationsPage&)> setup;
    std::vector<std::string> shown, hidden;
  };
  auto status = [](bool listening, bool enabled) {
    // Captures by copy, because the returned setup runs after status() and its parameters are
    // gone.
    return [=](NotificationsPage& t) {
      DaemonStatus s;
      s.notifications.listening = listening;
      s.notifications.enabled = enabled;
      t.f.app.link.computer_status = s;
    };
  };
  // The chip follows two flags: listening gives "listening", enabled without listening gives "no
  // daemon", neither gives "disabled". Without any computer status, as in the first row, none of
  // them is drawn.
  const std::vector<Case> cases = {
      {"nothing yet", [](NotificationsPage&) {}, {"live 0", "history 0", "all quiet"},
       {"read all", "clear", "listening", "no daemon", "disabled"}},
      {"all read", [](NotificationsPage& t) {
         // Reading everything takes away "read all" but leaves "clear", since the card is still in
         // the list.
         t.seed({note(1)});
         mark_all_notifications_read(t.f.app, t.f.clock.now());
       },
       {"clear", "summary 1"}, {"read all"}},
      {"listening", status(true, true), {"listening"}, {"no daemon"}},
      {"enabled, no listener", status(false, true), {"no daemon"}, {"listening"}},
      {"off", status(false, false), {"disabled"}, {"listening"}},
  };
  for (const Case& c : cases) {
    NotificationsPage t;
    c.setup(t);
    t.frames(2);
    for (const auto& s : c.shown) EXPECT_TRUE(t.shows(s)) << c.what << ": " << s;
    for (const auto& s : c.hidden) EXPECT_FALSE(t.shows(s)) << c.what << ": " << s;
  }
}

TEST(NotificationsPageFrames, ToolbarTapsReadAllClearTestAndRefresh) {
  NotificationsPage t;
  t.seed({note(1), note(2)});
  t.frames(2);
  t.tap("read all");
  EXPECT_EQ(t.f.app.notes.unread_count, 0u);
  t.tap("test");
  EXPECT_EQ(t.f.jobs->count("notifications_test"), 1);
  t.f.clock.advance(1s);
  t.tap("refresh");
  // The tap on refresh starts no poll itself; the job is launched by the next tick.
  t.f.tick();
  EXPECT_EQ(t.f.jobs->count("notifications"), 1) << "polls in the next frame";
  t.tap("clear");
  EXPECT_EQ(t.f.jobs->count("notifications_clear"), 1);
  // The live list empties at the tap, without waiting for the job's answer.
  EXPECT_TRUE(t.f.app.notes.live.empty());
  t.frames(1);
  EXPECT_TRUE(t.shows("all quiet"));
  EXPECT_FALSE(t.shows("clear"));
}

TEST(NotificationsPageFrames, HistoryFetchesItsLogSearchesAndShowsTheError) {
  NotificationsPage t;
  t.seed({note(1, "Mail", "Invoice"), note(2, "Chat", "hello"), note(3, "Build", "done")});
  t.f.app.notes.show_history = true;
  t.frames(2);
  // Two frames have been drawn with the history open, yet the fetch in flight keeps the second
  // from starting another.
  EXPECT_EQ(t.f.jobs->count("notification_log"), 1) << "once, while it runs";
  EXPECT_TRUE(t.shows("search the history"));
  t.f.apply(JobMsg::NotificationLog{t.f.origin(), err("boom (HTTP 500)")});
  // The query is trimmed and compared without regard to case, and it matches the source: "MAIL"
  // finds the card of app "Mail", whose summary is "Invoice".
  t.f.app.notes.history_query = "  MAIL ";
  t.frames(1);
  EXPECT_TRUE(t.shows("boom (HTTP 500)"));
  // The history already holds what the live poll brought, so a failed log fetch shows its error
  // above a list that still works.
  EXPECT_TRUE(t.shows("Invoice"));
  EXPECT_FALSE(t.shows("hello"));
  t.frames(3);
  EXPECT_EQ(t.f.jobs->count("notification_log"), 1) << "a failed log is not fetched again every frame";
  t.tap("refresh");
  EXPECT_EQ(t.f.jobs->count("notification_log"), 2);
  EXPECT_TRUE(t.f.app.notes.log_error.empty()) << "until the next fetch starts";
  t.f.app.notes.history_query = "nothing like it";
  t.frames(1);
  EXPECT_TRUE(t.shows("the history is empty"));
  EXPECT_FALSE(t.shows("all quiet"));
}

TEST(NotificationsPageFrames, ScreenshotNoticesMergeIntoOneCardWithTheirCount) {
  NotificationsPage t;
  auto shot = [](std::uint64_t id) { return note(id, "Spectacle", "Screenshot saved"); };
  t.seed({shot(1), shot(2), shot(3), note(4)});
  t.frames(2);
  // The three notices share app and summary and become one card; note 4 differs and is not counted
  // in.
  EXPECT_TRUE(t.shows("×3"));
  EXPECT_FALSE(t.shows("Screenshot saved", 1)) << "one card";
  EXPECT_FALSE(t.shows("×2"));
}

TEST(NotificationsPageFrames, ATapOpensTheCloseButtonDismisses) {
  NotificationsPage t;
  t.seed({note(1), note(2)});
  t.frames(2);
  t.tap_text("summary 2");
  EXPECT_EQ(t.f.jobs->last("activate").after_id, 2u);
  EXPECT_TRUE(t.f.app.notes.read_ids.count(2));
  // Opening leaves the card in the live list, so both cards are still there for the next tap.
  EXPECT_EQ(t.f.jobs->count("dismiss"), 0);

  t.tap_text(glyph_utf8(0xE5CD), 1);  // the second card's close button: id 1
  EXPECT_EQ(t.f.jobs->last("dismiss").after_id, 1u);
  ASSERT_EQ(t.f.app.notes.live.size(), 1u);
  EXPECT_EQ(t.f.app.notes.live[0].id, 2u);
}

TEST(NotificationsPageFrames, ASwipeFliesTheCardOutAndDismissesIt) {
  NotificationsPage t;
  t.seed({note(1), note(2)});
  t.frames(2);
  const ImVec2 at = *test::drawn_text_centre(t.ui.draw_data(), "summary 1");
  t.drag(at, 300);
  // The release only records the swipe with its direction, 1 for rightwards; the card stays in the
  // list until the fly-out is over.
  ASSERT_EQ(t.f.app.hook.card_swipes.size(), 1u);
  EXPECT_EQ(t.f.app.hook.card_swipes[0].direction, 1);
  t.frames(1);
  // Compares the text's left edge with its former centre, so the card must have moved by more than
  // half the text's width.
  EXPECT_GT(find_drawn_text(t.ui.draw_data(), "summary 1")->Min.x, at.x) << "flying out";
  EXPECT_EQ(t.f.jobs->count("dismiss"), 0) << "only once the fly-out ends";
  EXPECT_EQ(t.f.jobs->count("activate"), 0) << "a swipe is no tap";
  t.f.clock.advance(200ms);
  t.frames(1);
  EXPECT_EQ(t.f.jobs->last("dismiss").after_id, 1u);
  EXPECT_FALSE(t.shows("summary 1"));

  // A short slow drag springs back and dismisses nothing.
  const ImVec2 other = *test::drawn_text_centre(t.ui.draw_data(), "summary 2");
  t.f.clock.advance(1s);
  t.drag(other, 40, 1);
  t.f.clock.advance(1s);
  t.frames(2);
  // Still the one dismissal of the first swipe.
  EXPECT_EQ(t.f.jobs->count("dismiss"), 1);
  EXPECT_TRUE(t.shows("summary 2"));
}

TEST(NotificationsPageFrames, WhileTheControlCentreIsOpenCardsTakeNoSwipe) {
  NotificationsPage t;
  t.seed({note(1)});
  t.f.app.cc.open = true;
  t.frames(2);
  // No card is offered to the hook while the control centre is open, so the drag below finds
  // nothing to swipe.
  EXPECT_TRUE(t.f.app.hook.swipe_cards.empty());
  const ImVec2 at = *test::drawn_text_centre(t.ui.draw_data(), "summary 1");
  t.drag(at, 300);
  EXPECT_TRUE(t.f.app.hook.card_swipes.empty());
}

}  // namespace
}  // namespace vtl
