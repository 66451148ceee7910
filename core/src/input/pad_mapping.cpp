/*
 * Folds each device message into a controller state and gesture trackers that the caller keeps
 * between calls. Messages are dispatched by type first and then by device kind, because axis codes
 * mean different things on different devices. Key and trackpad messages can append events for the
 * UI, while axis and touchscreen messages only update what is kept. Order matters, since later
 * messages overwrite earlier values.
 */
#include "input/pad_mapping.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vtl {

namespace {

// NaN is caught first because clamp would let it through and converting it to an integer is
// undefined. 40000 becomes 32767 and -1.7 becomes -1.
std::int16_t motion_value(float v) {
  if (std::isnan(v)) return 0;
  return static_cast<std::int16_t>(std::trunc(std::clamp(v, -32768.0f, 32767.0f)));
}

void set_bit(std::uint32_t& buttons, std::uint32_t bit, bool on) {
  if (on) buttons |= bit;
  else buttons &= ~bit;
}

InputEvent key_event(const DeviceEvent::Key& k) {
  return InputEvent{InputEvent::Key{control_name(k.code), k.device, k.code, k.value != 0}};
}

// Any nonzero value counts as pressed, so a repeat (2) keeps the bit set and still appends another
// key event.
void apply_key(const DeviceEvent::Key& k, PadState& s, InputTrackers& tr, std::vector<InputEvent>& out) {
  switch (k.kind) {
    case DeviceKind::Gamepad:
    case DeviceKind::DeckGamepad: {
      if (k.code == 0) return;
      const bool pressed = k.value != 0;
      if (const std::uint32_t bit = button_bit_for_code(k.code)) set_bit(s.buttons, bit, pressed);
      // A trigger sent as a key is either fully pulled or released. It shares lt with the axis
      // messages, so the last one to arrive wins.
      if (k.code == 312) s.lt = pressed ? 1.0f : 0.0f;
      if (k.code == 313) s.rt = pressed ? 1.0f : 0.0f;
      // A pad click goes to that pad's tracker as well as out as a key event.
      if (k.kind == DeviceKind::DeckGamepad && (k.code == 289 || k.code == 290))
        trackpad_click(tr.pads[k.code == 289 ? 0 : 1], pressed);
      out.push_back(key_event(k));
      return;
    }
    case DeviceKind::Keys:
      if (k.code == 0) {
        out.push_back(InputEvent{InputEvent::ReaderNotice{k.device}});
        return;
      }
      out.push_back(key_event(k));
      return;
    case DeviceKind::Touch:
      out.push_back(key_event(k));
      return;
    case DeviceKind::Motion:
      return;
  }
}

void apply_axis(const DeviceEvent::Axis& a, PadState& s) {
  const float v = a.value;
  switch (a.kind) {
    case DeviceKind::Gamepad:
      switch (a.code) {
        case 0: s.lx = v; break;
        // The device's y axis grows downwards and PadState's upwards, so -1 from the device is
        // stored as 1.
        case 1: s.ly = -v; break;
        case 3: s.rx = v; break;
        case 4: s.ry = -v; break;
        case 2: case 9: s.lt = v; break;
        case 5: case 10: s.rt = v; break;
        // One hat axis drives two opposite bits. Writing both each time lets 0 clear them and lets
        // a jump from -1 to 1 release left while pressing right.
        case 16:
          set_bit(s.buttons, pad_button::DpadLeft, v < -0.5f);
          set_bit(s.buttons, pad_button::DpadRight, v > 0.5f);
          break;
        case 17:
          set_bit(s.buttons, pad_button::DpadUp, v < -0.5f);
          set_bit(s.buttons, pad_button::DpadDown, v > 0.5f);
          break;
        default: break;
      }
      return;
    case DeviceKind::DeckGamepad:
      switch (a.code) {
        case 0: s.lx = v; break;
        case 1: s.ly = -v; break;
        case 3: s.rx = v; break;
        case 4: s.ry = -v; break;
        // Here 21 is the left trigger and 20 the right, matching the order of
        // kDeckReportAxisCodes.
        case 21: s.lt = v; break;
        case 20: s.rt = v; break;
        default: break;
      }
      return;
    case DeviceKind::Motion:
      // Codes 0 to 2 are the accelerometer's x, y, z and 3 to 5 the gyro's, so code 4 lands in
      // gyro[1]. The bounds keep higher codes out of the arrays.
      if (a.code <= 2) s.accel[a.code] = motion_value(v);
      else if (a.code <= 5) s.gyro[a.code - 3] = motion_value(v);
      return;
    case DeviceKind::Touch:
    case DeviceKind::Keys:
      return;
  }
}

}  // namespace

void apply_device_event(const DeviceEvent& event, PadState& state, InputTrackers& trackers, InputInstant now,
                        std::vector<InputEvent>& out) {
  std::visit(
      [&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, DeviceEvent::Key>) {
          apply_key(m, state, trackers, out);
        } else if constexpr (std::is_same_v<M, DeviceEvent::Axis>) {
          apply_axis(m, state);
        } else if constexpr (std::is_same_v<M, DeviceEvent::TrackpadSample>) {
          // Any nonzero side counts as right, which keeps the index within the two trackers.
          const std::uint8_t side = m.side ? 1 : 0;
          TrackpadTracker& t = trackers.pads[side];
          auto gesture = trackpad_sample(t, side ? PadSide::Right : PadSide::Left, m.touch, m.x, m.y_down, now);
          // t.touching must be read after trackpad_sample has updated the tracker. The sample goes
          // out before the gesture it completes.
          out.push_back(InputEvent{InputEvent::Trackpad{side, m.x, m.y_down, m.pressure, t.touching, m.touch}});
          if (gesture) out.push_back(InputEvent{InputEvent::Gesture{*gesture}});
        } else if constexpr (std::is_same_v<M, DeviceEvent::TouchPoint>) {
          touch_point(trackers.touch, m, now);
        } else {
          touch_contact(trackers.touch, m.down, now);
        }
      },
      event.v);
}

}  // namespace vtl
