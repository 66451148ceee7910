/*
 * Joins the input threads to the frame. Start-up makes the channels, scans once and hands the
 * receiving ends and the scan's state to two threads. After that a frame drains the event queue,
 * holding touchscreen gestures back and passing the rest on to the binds.
 */
#include "input/input.hpp"

#include "app/deck_app.hpp"
#include "binds/bind_match.hpp"
#include "input/coordinator.hpp"

namespace vtl {

void apply_input_event(DeckApp& app, const InputEvent& event, Instant now) {
  InputState& in = app.input;
  if (apply_input_feed(in.feed, event, now)) in.last_deck_input_at = now;
  if (auto* d = std::get_if<InputEvent::Devices>(&event.v)) in.hidraw_active = hidraw_in_use(d->labels);
}

void take_input_events(DeckApp& app, Instant now) {
  // The cap keeps a flood of events from stalling a frame; what is left waits in the channel for
  // the next one.
  for (std::size_t i = 0; i < kInputEventsPerFrame; ++i) {
    auto ev = app.input_events.try_recv();
    if (!ev) break;
    if (hold_device_gesture(app.input.touch_sources, *ev, now)) continue;
    handle_input_event(app, *ev, now);
  }
  // Runs after the drain and outside its cap, and also releases gestures held in earlier frames
  // once they are due.
  for (const GestureSpec& g : take_device_gestures(app.input.touch_sources, now))
    handle_input_event(app, InputEvent{InputEvent::Gesture{g}}, now);
}

void start_input_threads(DeckApp& app, const ScanEnv& env) {
  auto [device_tx, device_rx] = make_channel<DeviceEvent>();
  auto [control_tx, control_rx] = make_channel<PadStreamControl>();
  auto [event_tx, event_rx] = make_channel<InputEvent>();
  app.pad_commands = std::move(control_tx);
  app.input_events = std::move(event_rx);

  InputScanState state;
  // The channels exist by now, so readers started by this scan can send before the coordinator
  // runs.
  InputScan first = scan_input_devices(env, device_tx, state);
  app.input.input_status_codes = first.statuses;

  // The coordinator lives while a device sender does: the rescan thread
  // keeps one. The senders are captured as named copies: clang takes no
  // structured binding in a capture list.
  env.spawn("vtl-input-coordinator",
            [event_tx = event_tx, device_rx = std::make_shared<Receiver<DeviceEvent>>(std::move(device_rx)),
             control_rx = std::make_shared<Receiver<PadStreamControl>>(std::move(control_rx)),
             labels = first.labels, has_gamepad = first.has_gamepad]() mutable {
              // Moves the receivers out of their shared pointers, so this body can run only once.
              run_input_coordinator(event_tx, std::move(*device_rx), std::move(*control_rx), std::move(labels),
                                    has_gamepad);
            });
  // The state goes along so that the rescan knows the readers already started and does not start
  // them twice.
  env.spawn("vtl-input-scan", [env, device_tx = device_tx, event_tx = event_tx, state = std::move(state)]() mutable {
    rescan_input_devices(env, device_tx, event_tx, std::move(state));
  });
}

}  // namespace vtl
