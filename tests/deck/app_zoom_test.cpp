// Frames at an interface zoom of 1.5 the way the window runs them: SDL
// input in window pixels through the input pump, the toolkit in points.
// What the hook places (the controller's pointer) and what it hit-tests
// (swipeable cards) must agree with where the toolkit draws and clicks.
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/control_centre.hpp"
#include "app/input/pump.hpp"
#include "app/input/raw_event.hpp"
#include "app/input/sdl_events.hpp"
#include "app/input/hook.hpp"
#include "app/input/hook_state.hpp"
#include "app/update.hpp"
#include "app/window.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/draw_readback.hpp"
#include "support/imgui_headless.hpp"
#include "theme/palette.hpp"
#include "theme/style.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;

constexpr float kZoom = 1.5f;

class Zoomed : public ::testing::Test {
 protected:
  void SetUp() override {
    apply_theme(ui.context(), true);
    f.app.config.style.animations = false;
    f.app.config.ui_scale = kZoom;  // the tick keeps the zoom where it is
    f.app.applied_zoom = kZoom;
    f.app.sys.levels_in_flight = true;
    set_ui_zoom(kZoom);
    runner.input_hook = [this](RawInput& raw) { preprocess_raw_input(f.app, raw, f.clock.now()); };
    runner.frame = [this] { return update_frame(f.app, f.clock.now()); };
  }
  void TearDown() override { set_ui_zoom(1.0f); }

  void frame() {
    f.clock.advance(16ms);
    run_toolkit_frame(runner, pump, 1.0f / 60.0f);
  }
  void send(const SDL_Event& ev) {
    if (!pump.event(ev)) FAIL() << "event " << ev.type << " did not become input";
  }
  // Window pixels, as SDL reports the mouse.
  void mouse_button(ImVec2 px, bool down) {
    SDL_Event ev{};
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.x = static_cast<Sint32>(px.x);
    ev.button.y = static_cast<Sint32>(px.y);
    send(ev);
  }
  void mouse_motion(ImVec2 px) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.x = static_cast<Sint32>(px.x);
    ev.motion.y = static_cast<Sint32>(px.y);
    send(ev);
  }
  // Fingers come as fractions of the window.
  void finger(Uint32 type, ImVec2 px) {
    SDL_Event ev{};
    ev.type = type;
    ev.tfinger.fingerId = 1;
    ev.tfinger.x = px.x / kWindow.x;
    ev.tfinger.y = px.y / kWindow.y;
    send(ev);
  }

  static constexpr ImVec2 kWindow{1280, 800};
  test::ImGuiHeadless ui{test::ImGuiHeadless::ThemedFonts{}, kWindow};
  test::AppFixture f;
  InputPump pump{ui.context(), kWindow};
  WindowApp runner;
};

// SDL's events as they come in: places from window pixels to points, the
// wheel in its own steps.
TEST(ZoomInput, PlacesScaleTheWheelDoesNot) {
  SDL_Event motion{}, button{}, finger{}, wheel{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 300;
  motion.motion.y = 150;
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.button = SDL_BUTTON_LEFT;
  button.button.x = 300;
  button.button.y = 150;
  finger.type = SDL_FINGERMOTION;
  finger.tfinger.x = 300.0f / 1280;
  finger.tfinger.y = 150.0f / 800;
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.preciseX = 1;
  wheel.wheel.preciseY = -2;
  const struct {
    const SDL_Event& event;
    ImVec2 want;
  } cases[] = {{motion, {200, 100}}, {button, {200, 100}}, {finger, {200, 100}}, {wheel, {-1, -2}}};
  for (const auto& c : cases) {
    RawEvent got;
    ASSERT_TRUE(raw_event_from_sdl(c.event, WindowPoints{{1280, 800}, kZoom}, got)) << c.event.type;
    EXPECT_FLOAT_EQ(got.pos.x, c.want.x) << c.event.type;
    EXPECT_FLOAT_EQ(got.pos.y, c.want.y) << c.event.type;
  }
}

TEST_F(Zoomed, ControllerPointerMarkerSitsUnderThePointer) {
  frame();
  // The first A shows the pointer at the middle of the window and clicks there.
  queue_pointer_button(f.app.hook, btn::A);
  frame();
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  EXPECT_NEAR(pointer.x * kZoom, kWindow.x / 2, 1.0f);
  EXPECT_NEAR(pointer.y * kZoom, kWindow.y / 2, 1.0f);
  const auto marker = test::bounds_of_colour(ui.draw_data(), im_colour(Colour{0, 0, 0, 150}));
  ASSERT_TRUE(marker);
  // The toolkit floors the pointer to whole points.
  EXPECT_NEAR(marker->GetCenter().x, pointer.x, 1.0f);
  EXPECT_NEAR(marker->GetCenter().y, pointer.y, 1.0f);
  EXPECT_NEAR(marker->GetWidth(), 20.0f, 0.5f) << "drawn in points like the rest";
}

TEST_F(Zoomed, CardSwipeStartsOnTheCardWhereItIsDrawn) {
  struct Case {
    const char* input;
    bool touch;
  } cases[] = {{"mouse", false}, {"finger", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    f.app.notes.live.clear();
    for (std::uint64_t id = 1; id <= 2; ++id)
      f.app.notes.live.push_back(Notification{.id = id, .app = "app", .summary = "title", .body = "body"});
    f.app.notes.unread_count = 2;
    set_control_centre_open(f.app, true, f.clock.now());
    frame();
    frame();
    ASSERT_EQ(f.app.hook.swipe_cards.size(), f.app.notes.unread_count);
    const SwipeCard card = f.app.hook.swipe_cards.back();  // the lower one
    const ImVec2 at(card.rect.min.x + 40, (card.rect.min.y + card.rect.max.y) / 2);
    // A fling to the right across more than half the card, in window pixels.
    const ImVec2 px(at.x * kZoom, at.y * kZoom);
    const float reach = card.rect.width() * 0.7f * kZoom;
    if (c.touch) {
      finger(SDL_FINGERDOWN, px);
    } else {
      mouse_motion(px);
      mouse_button(px, true);
    }
    frame();
    for (int step = 1; step <= 4; ++step) {
      const ImVec2 to(px.x + reach * step / 4, px.y);
      c.touch ? finger(SDL_FINGERMOTION, to) : mouse_motion(to);
      frame();
    }
    const ImVec2 end(px.x + reach, px.y);
    c.touch ? finger(SDL_FINGERUP, end) : mouse_button(end, false);
    frame();
    ASSERT_EQ(f.app.hook.card_swipes.size(), 1u);
    EXPECT_EQ(f.app.hook.card_swipes[0].id, card.id);
    EXPECT_EQ(f.app.hook.card_swipes[0].direction, 1);
    // Once settled the card goes.
    f.clock.advance(200ms);
    frame();
    ASSERT_EQ(f.app.notes.live.size(), 1u);
    EXPECT_NE(f.app.notes.live[0].id, card.id);
  }
}

}  // namespace
}  // namespace vtl
