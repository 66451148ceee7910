// The real app with its real input threads: without any readable input
// device it reports "no-devices", and the gamepad switched live from the
// home page's computer card streams to the computer's port + 1 until it is
// switched off, over IPv4 and IPv6.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "config/config_json.hpp"
#include "gamepad/gamepad.hpp"
#include "link/computer_link.hpp"
#include "pages/page_kit.hpp"
#include "support/fake_daemon.hpp"
#include "support/pad_listener.hpp"
#include "support/temp_env.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::PadListener;

bool devices_readable() {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/dev/input", ec))
    if (e.path().filename().string().starts_with("event") && ::access(e.path().c_str(), R_OK) == 0) return true;
  return false;
}

DeckConfig config_for(const std::string& url) {
  DeckConfig c = default_deck_config();
  c.lang = "en";
  c.last_page = "home";
  HostConfig h;
  h.id = "pc1";
  h.name = "desk";
  h.url = url;
  h.token = "tok";
  h.pad = DeckPad{"1f", "deck", PadKind::Xbox360, "s3cret", 1};
  c.hosts.push_back(h);
  c.active_host = "pc1";
  return c;
}

// Runs the app: `live` switches the gamepad on once it can, then packets
// must come and stop after it is switched off.
void stream_once(const DeckConfig& config, PadListener& listener, const std::function<bool(DeckApp&)>& live) {
  enum { Starting, Streaming, Stopped, Done } phase = Starting;
  int packets = 0, after_off = 0;
  std::chrono::steady_clock::time_point phase_at = std::chrono::steady_clock::now();
  const auto deadline = phase_at + 30s;
  std::vector<std::string> status_codes;
  WindowOptions opts;
  DeckRunHooks hooks;
  hooks.started = [&](DeckApp& app) { status_codes = app.input.input_status_codes; };
  hooks.frame_done = [&](DeckApp& app) {
    const auto now = std::chrono::steady_clock::now();
    if (now > deadline) return request_close();
    request_repaint_after(20);
    switch (phase) {
      case Starting:
        if (live(app)) {
          phase = Streaming;
          phase_at = now;
        }
        return;
      case Streaming:
        packets += listener.take();
        if (packets >= 5) {
          set_gamepad_live(app, false, now);
          phase = Stopped;
          phase_at = now;
        }
        return;
      case Stopped:
        // What was under way when it stopped may still land; then nothing.
        if (now - phase_at < 100ms) listener.take();
        else after_off += listener.take();
        if (now - phase_at > 400ms) {
          phase = Done;
          request_close();
        }
        return;
      case Done:
        return;
    }
  };
  ASSERT_EQ(run_deck(opts, config, hooks), 0);
  if (!devices_readable()) { EXPECT_EQ(status_codes, std::vector<std::string>{"no-devices"}); }
  EXPECT_EQ(phase, Done) << "packets seen: " << packets;
  EXPECT_EQ(after_off, 0);
}

TEST(InputEndToEnd, GamepadStreamsFromTheHomeCardOverIpv4) {
  test::TempHome home;
  test::FakeDaemon daemon;
  std::string status = test::FakeDaemon::sample("status");
  for (std::size_t at; (at = status.find("\"pad-1\"")) != std::string::npos;) status.replace(at, 7, "\"1f\"");
  daemon.reply_json("GET", "/api/v1/status", status);
  PadListener listener(AF_INET, static_cast<std::uint16_t>(daemon.port() + 1));
  if (listener.fd < 0) GTEST_SKIP() << "port " << daemon.port() + 1 << " is taken";

  stream_once(config_for(daemon.base()), listener, [](DeckApp&) {
    auto card = control_rect("gamepad on");
    if (!card) return false;
    const ImVec2 at = card->GetCenter();
    for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event ev{};
      ev.type = type;
      if (type == SDL_MOUSEMOTION) {
        ev.motion.x = static_cast<int>(at.x);
        ev.motion.y = static_cast<int>(at.y);
      } else {
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        ev.button.clicks = 1;
        ev.button.x = static_cast<int>(at.x);
        ev.button.y = static_cast<int>(at.y);
      }
      SDL_PushEvent(&ev);
    }
    return true;
  });
}

TEST(InputEndToEnd, GamepadStreamsToAnIpv6Computer) {
  test::TempHome home;
  PadListener listener(AF_INET6);
  if (listener.fd < 0) GTEST_SKIP() << "no IPv6 loopback";
  // Nothing answers HTTP there; the stream does not need it.
  const std::string url = "http://[::1]:" + std::to_string(listener.port - 1);
  stream_once(config_for(url), listener, [](DeckApp& app) {
    set_gamepad_live(app, true, std::chrono::steady_clock::now());
    return app.link.pad_live;
  });
}

}  // namespace
}  // namespace vtl
