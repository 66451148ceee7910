// One finger reaches the window twice: SDL reports its touch and the pointer
// it makes of it (mouse events whose `which` is SDL_TOUCH_MOUSEID). Through
// the input pump, the whole hook and the toolkit it must act once: one press
// and one release for the toolkit, one key typed, one card flung.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/control_centre.hpp"
#include "app/osk.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_frames.hpp"
#include "theme/hand.hpp"

namespace vtl {
namespace {

using test::DeckFrames;

// SDL sends the pointer events it makes of a touch before the touch itself;
// the order must not matter.
struct Order {
  const char* name;
  bool pointer_first;
};

std::vector<SDL_Event> finger(Uint32 type, ImVec2 at, const Order& order) {
  std::vector<SDL_Event> events = test::finger_events(type, at);
  if (order.pointer_first) std::rotate(events.begin(), events.begin() + 1, events.end());
  return events;
}

// Presses and releases of the primary button the toolkit took, over frames.
struct ToolkitClicks {
  int presses = 0, releases = 0;
  bool touch_source = false;
  void frame(DeckFrames& d) {
    d.frame();
    const ImGuiIO& io = ImGui::GetIO();
    presses += io.MouseClicked[0] ? 1 : 0;
    releases += io.MouseReleased[0] ? 1 : 0;
    touch_source = touch_source || ((io.MouseClicked[0] || io.MouseReleased[0]) &&
                                    io.MouseSource == ImGuiMouseSource_TouchScreen);
  }
  void settle(DeckFrames& d) {
    for (int i = 0; i < 8; ++i) frame(d);
  }
};

// A finger down, a frame, the finger up, and frames until all is taken.
ToolkitClicks finger_tap(DeckFrames& d, ImVec2 at, const Order& order) {
  ToolkitClicks clicks;
  d.send(finger(SDL_FINGERDOWN, at, order));
  clicks.frame(d);
  d.send(finger(SDL_FINGERUP, at, order));
  clicks.settle(d);
  return clicks;
}

class FingerOnce : public ::testing::TestWithParam<Order> {
 protected:
  void SetUp() override { d.f.app.lang = UiLang::English; }
  DeckFrames d;
  const Order& order = GetParam();
};

TEST_P(FingerOnce, ATapIsOnePressAndOneReleaseForTheToolkit) {
  d.show(Page::Clock);
  const ToolkitClicks clicks = finger_tap(d, control_rect("dock media")->GetCenter(), order);
  EXPECT_EQ(clicks.presses, 1);
  EXPECT_EQ(clicks.releases, 1);
  EXPECT_TRUE(clicks.touch_source) << "the toolkit is told the press is a finger's";
  EXPECT_EQ(d.f.app.nav.page, Page::Media);
  EXPECT_FALSE(d.f.app.binds.last_gesture) << "a one-finger tap is no gesture for the binds";
  EXPECT_TRUE(d.f.app.hook.touch.current.empty());
}

TEST_P(FingerOnce, AKeyTappedByAFingerTypesOnce) {
  d.show(Page::Addons);
  d.tap(control_rect("##addon-import")->GetCenter());
  ASSERT_TRUE(d.frames_until([&] { return d.f.app.keyboard.open && !d.f.app.keyboard.hits.empty(); }));
  d.frames(2);
  const std::string before = d.f.app.addons.import_path_input;
  const std::vector<KeyHit>& hits = d.f.app.keyboard.hits;
  const auto key = std::find_if(hits.begin(), hits.end(), [](const KeyHit& h) { return h.out.text == "s"; });
  ASSERT_NE(key, hits.end());
  const ToolkitClicks clicks = finger_tap(d, key->rect.GetCenter(), order);
  EXPECT_EQ(d.f.app.addons.import_path_input, before + "s");
  EXPECT_EQ(clicks.presses, 0) << "the toolkit never sees a press on the panel";
}

TEST_P(FingerOnce, ACardSwipedByAFingerFliesOnce) {
  for (std::uint64_t id = 1; id <= 2; ++id)
    d.f.app.notes.live.push_back(Notification{.id = id, .app = "app", .summary = "title", .body = "body"});
  d.f.app.notes.unread_count = 2;
  set_control_centre_open(d.f.app, true, d.f.clock.now());
  d.frames(2);
  ASSERT_EQ(d.f.app.hook.swipe_cards.size(), 2u);
  const SwipeCard card = d.f.app.hook.swipe_cards.back();
  const ImVec2 from(card.rect.min.x + 40, (card.rect.min.y + card.rect.max.y) / 2);
  const float reach = card.rect.width() * 0.7f;
  d.send(finger(SDL_FINGERDOWN, from, order));
  d.frame();
  for (int step = 1; step <= 4; ++step) {
    d.send(finger(SDL_FINGERMOTION, ImVec2(from.x + reach * step / 4, from.y), order));
    d.frame();
  }
  d.send(finger(SDL_FINGERUP, ImVec2(from.x + reach, from.y), order));
  d.frame();
  ASSERT_EQ(d.f.app.hook.card_swipes.size(), 1u);
  EXPECT_EQ(d.f.app.hook.card_swipes[0].id, card.id);
  EXPECT_EQ(d.f.app.hook.card_swipes[0].direction, 1);
  EXPECT_EQ(held_by_hand().owner, HandOwner::CardSwipe) << "the card took the press";
  EXPECT_FALSE(held_by_hand().down) << "its release ended it";
  d.f.clock.advance(std::chrono::milliseconds(200));
  d.frame();
  ASSERT_EQ(d.f.app.notes.live.size(), 1u) << "one card dismissed";
  EXPECT_NE(d.f.app.notes.live[0].id, card.id);
}

INSTANTIATE_TEST_SUITE_P(BothOrders, FingerOnce,
                         ::testing::Values(Order{"PointerFirstAsSdlSendsThem", true}, Order{"TouchFirst", false}),
                         [](const ::testing::TestParamInfo<Order>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vtl
