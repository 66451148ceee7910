// The toolkit never frees a window or a table it has seen, so the whole app,
// driven headless through many page changes with the slide's outgoing page
// drawn next to the incoming one, must keep using the same few: after every
// page has been shown once in each scroll slot, nothing new is created.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "app/pages.hpp"
#include "notifications/notifications.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_frames.hpp"
#include "support/ha_home_fixture.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::DeckFrames;
using test::seed_home_assistant;

struct ToolkitCounts {
  int windows = 0;
  int tables = 0;
  bool operator==(const ToolkitCounts&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ToolkitCounts& c) {
  return os << c.windows << " windows, " << c.tables << " tables";
}

ToolkitCounts toolkit_counts() { return {GImGui->Windows.Size, GImGui->Tables.GetMapSize()}; }

// Animations on, so each change draws the outgoing page beside the new one;
// a computer with Home Assistant tiles and notifications, so those pages
// draw their lists.
class PageWindows : public ::testing::Test {
 protected:
  PageWindows() {
    d.f.app.config.style.animations = true;
    seed_home_assistant(d);
    std::vector<Notification> list;
    for (std::uint64_t id = 1; id <= 12; ++id)
      list.push_back(Notification{.id = id, .app = "chat", .summary = "message " + std::to_string(id)});
    d.f.apply(JobMsg::Notifications{notification_origin(d.f.app), list});
  }

  void visit(Page page) {
    open_page(d.f.app, page, d.f.clock.now());
    d.frames(2);
  }
  // Every page once; three rounds put each page in each scroll slot.
  void round() {
    for (Page page : all_pages()) visit(page);
  }

  DeckFrames d;
};

TEST_F(PageWindows, FiveHundredChangesThroughEveryPageCreateNoWindow) {
  for (int i = 0; i < 3; ++i) round();
  const ToolkitCounts warm = toolkit_counts();
  ASSERT_TRUE(d.f.app.nav.page_ghost) << "the outgoing page is drawn too";
  for (int change = 0; change < 500; ++change) visit(all_pages()[static_cast<std::size_t>(change) % kPageCount]);
  EXPECT_EQ(toolkit_counts(), warm);
}

TEST_F(PageWindows, FiftyVisitsOfTheHomeAssistantTilesCreateNoTable) {
  for (int i = 0; i < 3; ++i) {
    visit(Page::Ha);
    ASSERT_TRUE(control_rect("ha search")) << "the tiles page is drawn";
    visit(Page::Home);
  }
  const ToolkitCounts warm = toolkit_counts();
  for (int i = 0; i < 50; ++i) {
    visit(Page::Ha);
    visit(Page::Home);
  }
  EXPECT_EQ(toolkit_counts(), warm);
}

TEST_F(PageWindows, PopupsOfNewNotificationsReuseTheirWindows) {
  std::uint64_t id = 100;
  auto arrive = [&] {
    ++id;
    d.f.apply(JobMsg::Notifications{notification_origin(d.f.app),
                                    std::vector<Notification>{{.id = id, .app = "chat", .summary = "new"}}});
    d.frames(2);
    d.f.clock.advance(2s);
  };
  for (int i = 0; i < 6; ++i) arrive();
  const ToolkitCounts warm = toolkit_counts();
  ASSERT_FALSE(d.f.app.notes.popups.empty());
  for (int i = 0; i < 40; ++i) arrive();
  EXPECT_EQ(toolkit_counts(), warm);
}

}  // namespace
}  // namespace vtl
