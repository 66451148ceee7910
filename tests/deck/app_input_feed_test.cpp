// How much of the window's input one frame takes, and that what waits asks
// for the next frame: a modifier let go right after a key pressed under it
// waits, so that the frame sees the key with the modifiers it was pressed
// with.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <vector>

#include "app/input/pump.hpp"
#include "app/input/toolkit_feed.hpp"
#include "support/deck_frames.hpp"

namespace vtl {
namespace {

constexpr KeyMods kNone{}, kCtrl{.ctrl = true}, kShift{.shift = true}, kCtrlShift{.ctrl = true, .shift = true};

RawEvent key(ImGuiKey k, bool down, KeyMods mods) { return RawEvent::key_event(k, down, mods); }

// The batch ends before an event that changes the modifiers once a key has been pressed under the
// old ones. In the first case ctrl goes down and A is pressed under it, so ctrl's release at index
// 2 stops the batch: two events are taken and ctrl counts as still held. Modifier changes with no
// key press before them do not stop it, as the case with ctrl and shift alone shows.
TEST(FrameBatch, AModifierChangedAfterAKeyPressedUnderItWaits) {
  const struct {
    const char* what;
    KeyMods held;
    std::vector<RawEvent> events;
    std::size_t taken;
    KeyMods held_after;
  } cases[] = {
      {"ctrl+a in one poll: ctrl's release waits",
       kNone,
       {key(ImGuiKey_LeftCtrl, true, kCtrl), key(ImGuiKey_A, true, kCtrl), key(ImGuiKey_LeftCtrl, false, kNone),
        key(ImGuiKey_A, false, kNone)},
       2,
       kCtrl},
      {"what waited goes whole in the next frame",
       kCtrl,
       {key(ImGuiKey_LeftCtrl, false, kNone), key(ImGuiKey_A, false, kNone)},
       2,
       kNone},
      {"ctrl taken a frame before", kCtrl, {key(ImGuiKey_A, true, kCtrl), key(ImGuiKey_LeftCtrl, false, kNone)}, 1, kCtrl},
      {"modifiers alone go together",
       kNone,
       {key(ImGuiKey_LeftCtrl, true, kCtrl), key(ImGuiKey_LeftShift, true, kCtrlShift),
        key(ImGuiKey_LeftShift, false, kCtrl), key(ImGuiKey_LeftCtrl, false, kNone)},
       4,
       kNone},
      {"keys under unchanged modifiers go together",
       kNone,
       {key(ImGuiKey_End, true, kNone), key(ImGuiKey_End, false, kNone), key(ImGuiKey_Home, false, kNone)},
       3,
       kNone},
      {"shift pressed after a plain key waits",
       kNone,
       {key(ImGuiKey_End, true, kNone), key(ImGuiKey_End, false, kNone), key(ImGuiKey_LeftShift, true, kShift),
        key(ImGuiKey_Home, true, kShift)},
       2,
       kNone},
      {"the own keyboard's keys count as pressed under what is held",
       kNone,
       {RawEvent::key_event(ImGuiKey_Backspace, true), RawEvent::key_event(ImGuiKey_Backspace, false),
        key(ImGuiKey_LeftCtrl, true, kCtrl)},
       2,
       kNone},
      {"pointer and text events do not hold anything back",
       kCtrl,
       {RawEvent::button_event({10, 10}, MouseButton::Primary, true), RawEvent::text_event("x"),
        key(ImGuiKey_LeftCtrl, false, kNone)},
       3,
       kNone},
  };
  for (const auto& c : cases) {
    // A copy, because the call moves `held` on to the modifiers after the last event taken. The
    // next frame's batch starts from that value, as the second case starts with the ctrl that the
    // first one leaves.
    KeyMods held = c.held;
    EXPECT_EQ(frame_batch_end(c.events, held), c.taken) << c.what;
    EXPECT_EQ(held, c.held_after) << c.what;
  }
}

SDL_Event sdl_key(SDL_Keycode k, bool down, Uint16 mods) {
  SDL_Event ev{};
  ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  ev.key.keysym.sym = k;
  ev.key.keysym.mod = mods;
  return ev;
}

// Whatever waits keeps the window drawing frames at once until it is fed.
TEST(FrameBatch, AQuickChordInOnePollKeepsItsCtrlAndAsksForTheNextFrame) {
  test::DeckFrames d;
  d.frame();
  // All four events arrive in one poll, each carrying its own modifier state: ctrl for the two
  // presses, none from ctrl's release on.
  d.send({sdl_key(SDLK_LCTRL, true, KMOD_LCTRL), sdl_key(SDLK_a, true, KMOD_LCTRL), sdl_key(SDLK_LCTRL, false, 0),
          sdl_key(SDLK_a, false, 0)});
  // This frame feeds the two presses alone, so ImGui shows ctrl and A held together.
  d.frame();
  EXPECT_TRUE(ImGui::GetIO().KeyCtrl);
  EXPECT_TRUE(ImGui::IsKeyDown(ImGuiKey_A));
  EXPECT_TRUE(toolkit_input_pending()) << "ctrl's release and a's wait";
  // The releases need further frames. The loop ends once nothing waits, and both keys must then be
  // up.
  ASSERT_TRUE(d.frames_until([] { return !toolkit_input_pending(); }, 5));
  EXPECT_FALSE(ImGui::GetIO().KeyCtrl);
  EXPECT_FALSE(ImGui::IsKeyDown(ImGuiKey_A));
}

}  // namespace
}  // namespace vtl
