// Bind matching per key press against 500 binds (target under 20 µs), and
// one headless frame of the gamepad page with a control selected that 20
// binds use (target under 0.5 ms).
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/deck_app.hpp"
#include "binds/bind_match.hpp"
#include "gamepad/gamepad_page.hpp"
#include "page_stage.hpp"

namespace {

using namespace vtl;

// Buttons, combos and gestures in a mix; a few match the pressed code.
std::vector<Bind> many_binds(std::size_t n) {
  // The kind follows i % 3, so the 500 binds of the benchmark below split into 167 buttons, 167
  // combos and 166 gestures. The buttons use codes 700 to 739, which the benchmark never sends.
  std::vector<Bind> binds;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string id = std::to_string(i);
    Trigger t;
    switch (i % 3) {
      case 0: t = Trigger::Button{"steam deck", std::to_string(700 + i % 40), ""}; break;
      // The second code is 311 only where i % 20 is 11. Together with i % 3 == 1 that gives i =
      // 31, 91, 151 and so on up to 451: eight of 500 combos name both 310 and 311.
      case 1: t = Trigger::Combo{{"310", std::to_string(300 + i % 20)}, ""}; break;
      default: t = Trigger::Gesture{GestureSpec{GestureKind::Tap, 1, std::nullopt, PadSide::Right, PadZone{1, 2, 1}}};
    }
    binds.push_back(Bind{id, "bind " + id, t, Action::Mute{}, true});
  }
  return binds;
}

void BM_BindMatchPerKeyPress(benchmark::State& state) {
  bench::PageStage stage;
  DeckApp* app = stage.app.get();
  // Stands in for the real action runner, so an action started through it costs one call here and
  // has no effect.
  app->services.run_action = [](DeckApp&, const Action& a, Instant) { benchmark::DoNotOptimize(&a); };
  app->config.binds = many_binds(500);
  const InputEvent press{InputEvent::Key{"RB", "deck", 311, true}};
  const InputEvent release{InputEvent::Key{"RB", "deck", 311, false}};
  // Sent once and never released, so 310 counts as held when each timed 311 press arrives.
  handle_input_event(*app, InputEvent{InputEvent::Key{"LB", "deck", 310, true}}, std::chrono::steady_clock::now());
  for (auto _ : state) {
    const auto now = std::chrono::steady_clock::now();
    // One iteration covers a press and its release, so the reported time is for both events.
    handle_input_event(*app, press, now);
    handle_input_event(*app, release, now);
    // Emptied in each pass, or codes queued by the events could pile up over the iterations.
    app->hook.nav_code_queue.clear();
  }
}
BENCHMARK(BM_BindMatchPerKeyPress)->Unit(benchmark::kMicrosecond);

void BM_GamepadPageFrameWithSelection(benchmark::State& state) {
  bench::PageStage stage;
  DeckApp* app = stage.app.get();
  for (int i = 0; i < 20; ++i)
    app->config.binds.push_back(Bind{std::to_string(i), "bind " + std::to_string(i),
                                     Trigger::Button{"steam deck", "310", "LB"}, Action::Mute{}, i % 2 == 0});
  app->gamepad.selected_control = 8;  // LB
  app->input.feed.input_device_names = {"Steam Deck (hidraw) · /dev/hidraw2"};
  app->input.feed.input_snapshot.buttons = 0x11;
  // Two untimed frames, so that what the first draws set up stays out of the measured ones.
  stage.frame(draw_gamepad_page);
  stage.frame(draw_gamepad_page);
  for (auto _ : state) stage.frame(draw_gamepad_page);
}
BENCHMARK(BM_GamepadPageFrameWithSelection)->Unit(benchmark::kMicrosecond);

}  // namespace
