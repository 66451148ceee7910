/*
 * Drives an AppFixture's app frame by frame from made-up touch events. send passes events to the
 * pump, and frame moves the clock on and runs one toolkit frame, whose two callbacks lead into the
 * app at that clock's time. Taps, page changes and waiting are built from these two steps. The
 * seed functions skip the input path and put state into the app directly or as a job message.
 */
#include "support/deck_frames.hpp"

#include "app/input/hook.hpp"
#include "app/update.hpp"
#include "support/ha_home_fixture.hpp"
#include "theme/style.hpp"

namespace vtl::test {

using namespace std::chrono_literals;

namespace {

// SDL gives touch positions as fractions of the window, so x = 640 in a 1280 wide window becomes
// 0.5. Neither side of the window may be zero.
SDL_Event finger_event(Uint32 type, ImVec2 pos, ImVec2 window, SDL_FingerID id) {
  SDL_Event ev{};
  ev.type = type;
  ev.tfinger.touchId = 1;
  ev.tfinger.fingerId = id;
  ev.tfinger.x = pos.x / window.x;
  ev.tfinger.y = pos.y / window.y;
  ev.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
  return ev;
}

}  // namespace

SDL_Event second_finger_event(Uint32 type, ImVec2 pos, ImVec2 window) { return finger_event(type, pos, window, 2); }

std::vector<SDL_Event> finger_events(Uint32 type, ImVec2 pos, ImVec2 window) {
  std::vector<SDL_Event> out{finger_event(type, pos, window, 1)};

  SDL_Event mouse{};
  // The motion comes before the button, so the pointer is already in place when the press arrives.
  // A lift sends no motion, only the finger event and the release.
  if (type == SDL_FINGERDOWN || type == SDL_FINGERMOTION) {
    mouse.type = SDL_MOUSEMOTION;
    mouse.motion.which = SDL_TOUCH_MOUSEID;
    mouse.motion.x = static_cast<int>(pos.x);
    mouse.motion.y = static_cast<int>(pos.y);
    out.push_back(mouse);
  }
  if (type == SDL_FINGERMOTION) return out;
  mouse = SDL_Event{};
  mouse.type = type == SDL_FINGERDOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  mouse.button.which = SDL_TOUCH_MOUSEID;
  mouse.button.button = SDL_BUTTON_LEFT;
  mouse.button.state = type == SDL_FINGERDOWN ? SDL_PRESSED : SDL_RELEASED;
  mouse.button.clicks = 1;
  mouse.button.x = static_cast<int>(pos.x);
  mouse.button.y = static_cast<int>(pos.y);
  out.push_back(mouse);
  return out;
}

DeckFrames::DeckFrames(DeckConfig config) : f(std::move(config)) {
  apply_theme(ui.context(), true);
  f.app.config.style.animations = false;
  f.app.applied_zoom = 1.0f;
  f.app.sys.levels_in_flight = true;
  set_ui_zoom(1.0f);
  window_px_ = ImGui::GetIO().DisplaySize;
  pump_ = std::make_unique<InputPump>(ui.context(), window_px_);
  // Both callbacks read the clock when they run, not here, so they see the time frame() has just
  // set.
  runner_.input_hook = [this](RawInput& raw) { preprocess_raw_input(f.app, raw, f.clock.now()); };
  runner_.frame = [this] { return update_frame(f.app, f.clock.now()); };
}

void DeckFrames::frame() {
  // The app's clock gains 16 ms while the toolkit is told 1/60 s: after 60 frames that is 960 ms
  // against one second.
  f.clock.advance(16ms);
  ImGui::SetCurrentContext(ui.context());
  next_ms = run_toolkit_frame(runner_, *pump_, 1.0f / 60.0f);
}

void DeckFrames::resize(ImVec2 window_px) {
  // The old pump is destroyed before the new one is built, so two never share the context.
  pump_.reset();
  pump_ = std::make_unique<InputPump>(ui.context(), window_px);
  window_px_ = window_px;
}

void DeckFrames::frames(int n) {
  for (int i = 0; i < n; ++i) frame();
}

bool DeckFrames::frames_until(const std::function<bool()>& done, int limit) {
  // The condition is tested before each frame and once after the last, so one that already holds
  // costs no frame.
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    frame();
  }
  return done();
}

void DeckFrames::send(const std::vector<SDL_Event>& events) {
  for (const SDL_Event& ev : events) send(ev);
}

void DeckFrames::send(const SDL_Event& ev) { pump_->event(ev); }

void DeckFrames::finger_tap(ImVec2 p) {
  send(finger_events(SDL_FINGERDOWN, p, window_px_));
  send(finger_events(SDL_FINGERUP, p, window_px_));
}

void DeckFrames::tap(ImVec2 p) {
  send(finger_events(SDL_FINGERDOWN, p, window_px_));
  frame();
  send(finger_events(SDL_FINGERUP, p, window_px_));
  frame();
  // A tap takes 3 to 23 frames, or 48 to 368 ms of the app's clock: one down, one up, up to 20
  // waiting and a last one.
  frames_until([] { return !toolkit_input_pending(); }, 20);
  frame();
}

void DeckFrames::show(Page page) {
  open_page(f.app, page, f.clock.now());
  frames(3);
}

void seed_home_assistant(DeckFrames& d) { seed_home_assistant(d, test::ha_home_entities()); }

void seed_home_assistant(DeckFrames& d, std::vector<HaEntity> entities) {
  d.f.app.link.computer_status = DaemonStatus{};
  d.f.app.link.computer_status->ha.configured = true;
  d.f.app.link.computer_status->ha.connected = true;
  HaStates s;
  s.entities = std::move(entities);
  s.fetched_ms = 5;
  s.connected = true;
  // The message carries the app's current origin and source, as an answer to its latest state
  // would.
  d.f.apply(JobMsg::HaStates{d.f.origin(), s, d.f.app.ha.source});
}

void seed_media(DeckFrames& d, MediaState m) {
  d.f.online();
  d.f.app.media.media = std::move(m);
  d.f.app.media.requested_at = d.f.clock.now();
}

}  // namespace vtl::test
