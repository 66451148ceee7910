#include "input/coordinator.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace vtl {

namespace {

using namespace std::chrono_literals;
constexpr auto kWait = 6ms;
constexpr auto kPacketGap = 16ms;
constexpr auto kIdleSnapshot = 50ms;
constexpr int kMoreEvents = 128;

// A reading earlier than `since` counts as no time passed.
bool passed(InputInstant now, InputInstant since, std::chrono::nanoseconds gap) { return now >= since && now - since >= gap; }

}  // namespace

InputCoordinator::InputCoordinator(Sender<InputEvent> events, Receiver<DeviceEvent> devices,
                                   Receiver<PadStreamControl> control, Now now)
    : events_(std::move(events)), devices_(std::move(devices)), control_(std::move(control)), now_(std::move(now)) {
  const InputInstant t = now_();
  last_packet_ = last_snapshot_ = t - 1s;
  // Stream control ends an idle wait at once.
  control_.set_on_send(devices_.waker());
}

InputCoordinator::~InputCoordinator() {
  if (sock4_ >= 0) ::close(sock4_);
  if (sock6_ >= 0) ::close(sock6_);
}

void InputCoordinator::start(std::vector<std::string> labels, bool has_gamepad) {
  events_.send(InputEvent{InputEvent::Devices{std::move(labels), has_gamepad}});
}

int InputCoordinator::socket_for(int family) {
  int& sock = family == AF_INET6 ? sock6_ : sock4_;
  if (sock >= 0) return sock;
  // Made when a target of this family first arrives, so an IPv6 computer is
  // reached too; without one no packets go out and all else works.
  const int fd = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (family == AF_INET) {
    sockaddr_in any{};
    any.sin_family = AF_INET;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
      ::close(fd);
      return -1;
    }
  }
  sock = fd;
  return sock;
}

void InputCoordinator::take_control(InputInstant now) {
  while (auto msg = control_.try_recv()) {
    if (auto* t = std::get_if<PadStreamControl::Target>(&msg->v)) {
      target_ = t->target;
      if (target_) {
        digest_ = secret_digest(target_->secret);
        socket_for(target_->addr.family());
      }
    } else {
      live_ = std::get<PadStreamControl::Live>(msg->v).on;
    }
    last_packet_ = now - 1s;
  }
}

void InputCoordinator::send_packet(InputInstant now) {
  if (!live_ || !target_) return;
  const int sock = socket_for(target_->addr.family());
  if (sock < 0) return;
  if (!passed(now_(), last_packet_, kPacketGap)) return;
  last_sent_ = state_;
  ++seq_;
  const PadPacket packet = build_pad_packet(last_sent_, target_->pad, seq_, digest_);
  ::sendto(sock, packet.data(), packet.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&target_->addr.storage),
           target_->addr.len);
  last_packet_ = now;
}

void InputCoordinator::flush() {
  for (InputEvent& ev : out_) events_.send(std::move(ev));
  out_.clear();
}

bool InputCoordinator::pass() {
  // Not streaming, a pass without input has nothing to do before the next
  // idle snapshot is due: the wait stretches to it, so an idle deck does not
  // wake every 6 ms. Input and stream control end the wait at once.
  std::chrono::nanoseconds wait = kWait;
  if (!(live_ && target_)) {
    const InputInstant t = now_();
    const InputInstant due = last_snapshot_ + kIdleSnapshot;
    if (due > t) wait = std::clamp<std::chrono::nanoseconds>(due - t, kWait, kIdleSnapshot);
  }
  bool got = false;
  if (auto first = devices_.recv_until(std::chrono::steady_clock::now() + wait)) {
    got = true;
    apply_device_event(*first, state_, trackers_, now_(), out_);
    for (int i = 0; i < kMoreEvents; ++i) {
      auto more = devices_.try_recv();
      if (!more) break;
      apply_device_event(*more, state_, trackers_, now_(), out_);
    }
    flush();
  } else if (devices_.closed()) {
    return false;
  }
  take_control(now_());
  const InputInstant now = now_();
  send_packet(now);
  const bool changed = !(state_ == last_sent_);
  if (changed || (got && passed(now, last_snapshot_, kPacketGap)) || (!got && passed(now, last_snapshot_, kIdleSnapshot))) {
    events_.send(InputEvent{InputEvent::Snapshot{state_}});
    last_sent_ = state_;
    last_snapshot_ = now;
  }
  // A panel that reports only its slots ends its gesture here; the UI
  // thread holds it back while the window's own touches may have made it.
  TouchscreenTracker& touch = trackers_.touch;
  if (touch.fingers_down == 0 && !touch.contact && touch.gesture_start) {
    if (auto g = classify_touch_gesture(touch, now)) events_.send(InputEvent{InputEvent::Gesture{*g}});
  }
  return true;
}

void run_input_coordinator(Sender<InputEvent> events, Receiver<DeviceEvent> devices,
                           Receiver<PadStreamControl> control, std::vector<std::string> labels, bool has_gamepad) {
  InputCoordinator c(std::move(events), std::move(devices), std::move(control));
  c.start(std::move(labels), has_gamepad);
  while (c.pass()) {
  }
}

}  // namespace vtl
