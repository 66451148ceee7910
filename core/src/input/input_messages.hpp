#pragma once
// The messages of the deck's input threads and the controller state they
// carry. Readers send DeviceEvents to the coordinator, the coordinator (and
// the rescan thread) sends InputEvents to the UI thread, and the UI thread
// steers the gamepad stream with PadStreamControl.
#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "binds/bind.hpp"

namespace vtl {

enum class DeviceKind : std::uint8_t { Gamepad, DeckGamepad, Motion, Touch, Keys };

struct DeviceEvent {
  struct Key {
    DeviceKind kind = DeviceKind::Keys;
    std::uint16_t code = 0;
    std::int32_t value = 0;  // 0 released, 1 pressed, 2 repeat; -1 with code 0: a notice
    std::string device;
    bool operator==(const Key&) const = default;
  };
  struct Axis {
    DeviceKind kind = DeviceKind::Gamepad;
    std::uint16_t code = 0;
    float value = 0;
    bool operator==(const Axis&) const = default;
  };
  // Exactly one of x, y and tracking id is set.
  struct TouchPoint {
    std::uint8_t slot = 0;
    std::optional<float> x;
    std::optional<float> y;
    std::optional<std::int32_t> tracking_id;
    bool operator==(const TouchPoint&) const = default;
  };
  struct TouchContact {
    bool down = false;
    bool operator==(const TouchContact&) const = default;
  };
  struct TrackpadSample {
    std::uint8_t side = 0;  // 0 left, 1 right
    bool touch = false;
    std::uint16_t pressure = 0;
    float x = 0;
    float y_down = 0;  // -1 the pad's top edge, 1 its bottom
    bool operator==(const TrackpadSample&) const = default;
  };
  using Variant = std::variant<Key, Axis, TouchPoint, TouchContact, TrackpadSample>;
  Variant v;
  bool operator==(const DeviceEvent&) const = default;
};

// A reader's text line rides on a key message that no real key can be.
DeviceEvent reader_notice_event(std::string text);

// Button bits of PadState::buttons.
namespace pad_button {
inline constexpr std::uint32_t A = 0x0001, B = 0x0002, X = 0x0004, Y = 0x0008, LB = 0x0010, RB = 0x0020,
                               View = 0x0040, Menu = 0x0080, Steam = 0x0100, L3 = 0x0200, R3 = 0x0400,
                               DpadUp = 0x0800, DpadDown = 0x1000, DpadLeft = 0x2000, DpadRight = 0x4000;
}
// The bit of an input code; 0 for codes without one.
std::uint32_t button_bit_for_code(std::uint16_t code);

struct PadState {
  std::uint32_t buttons = 0;
  float lt = 0, rt = 0;
  float lx = 0, ly = 0;  // y positive upwards
  float rx = 0, ry = 0;
  std::array<std::int16_t, 3> gyro{};
  std::array<std::int16_t, 3> accel{};
  bool operator==(const PadState&) const = default;
};

struct InputEvent {
  struct Snapshot {
    PadState state;
    bool operator==(const Snapshot&) const = default;
  };
  struct Trackpad {
    std::uint8_t side = 0;
    float x = 0, y_down = 0;  // as the sample's
    std::uint16_t pressure = 0;
    bool touching = false;  // the tracker's state after this sample
    bool touch = false;     // the sample's own flag
    bool operator==(const Trackpad&) const = default;
  };
  struct Gesture {
    GestureSpec spec;
    bool operator==(const Gesture&) const = default;
  };
  struct Key {
    std::string label;
    std::string device;
    std::uint16_t code = 0;
    bool pressed = false;
    bool operator==(const Key&) const = default;
  };
  struct Devices {
    std::vector<std::string> labels;
    bool has_gamepad = false;
    bool operator==(const Devices&) const = default;
  };
  struct ReaderNotice {
    std::string text;
    bool operator==(const ReaderNotice&) const = default;
  };
  using Variant = std::variant<Snapshot, Trackpad, Gesture, Key, Devices, ReaderNotice>;
  Variant v;
  bool operator==(const InputEvent&) const = default;
};

// A resolved socket address, IPv4 or IPv6 (scope id kept).
struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t len = 0;
  int family() const { return storage.ss_family; }
  std::uint16_t port() const;
  bool operator==(const SocketAddress& o) const;
};
// A literal IPv4 or IPv6 address (brackets allowed, "%scope" kept) with a
// port; no name lookup.
std::optional<SocketAddress> literal_socket_address(const std::string& host, std::uint16_t port);
// A literal address, else the first address of the system's name lookup
// (blocks for the lookup's time).
std::optional<SocketAddress> resolve_socket_address(const std::string& host, std::uint16_t port);

struct PadTarget {
  SocketAddress addr;
  std::uint32_t pad = 0;
  std::string secret;
  bool operator==(const PadTarget&) const = default;
};

struct PadStreamControl {
  struct Target {
    std::optional<PadTarget> target;
    bool operator==(const Target&) const = default;
  };
  struct Live {
    bool on = false;
    bool operator==(const Live&) const = default;
  };
  using Variant = std::variant<Target, Live>;
  Variant v;
  bool operator==(const PadStreamControl&) const = default;
};

// The display name of an input code ("A", "Volume −", else "KEY_{code}").
std::string control_name(std::uint16_t code);

}  // namespace vtl
