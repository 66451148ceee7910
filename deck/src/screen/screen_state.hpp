#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/clock.hpp"
#include "picture/picture.hpp"
#include "app/jobs.hpp"
#include "config/deck_config.hpp"

namespace vtl {

// The screen page's working copy of the stream settings.
struct StreamForm {
  std::uint32_t width = 1280;
  std::uint32_t height = 800;
  std::uint32_t fps = 30;
  std::uint8_t quality = 70;
  MonitorMode mode = MonitorMode::Extend;
  MonitorBackend backend = MonitorBackend::Auto;
  MonitorPosition position = MonitorPosition::Auto;
};
StreamForm stream_form_from(const StreamCfg& cfg);
StreamCfg stream_cfg_from(const StreamForm& form);

// What goes with a picture of the deck's screen to the computer.
struct DeckFrameRequest {
  std::string client_id;
  std::string device_name;
  std::string shown;  // the page or full-window view
  int quality = 62;   // JPEG, 30..95
};

// The receiving end of the "vtl-stream" thread; dropping it raises the
// thread's stop flag.
struct ScreenStream {
  Receiver<std::string> frames;
  std::shared_ptr<std::atomic<bool>> stop;
  ScreenStream(Receiver<std::string> f, std::shared_ptr<std::atomic<bool>> s)
      : frames(std::move(f)), stop(std::move(s)) {}
  ScreenStream(ScreenStream&&) = default;
  ScreenStream& operator=(ScreenStream&&) = default;
  ~ScreenStream() {
    if (stop) stop->store(true);
  }
};

// The computer's screen on the deck, the deck's on the computer.
struct ShareState {
  std::optional<ScreenStream> screen_stream;
  std::uint64_t screen_texture = 0;  // 0: none
  std::uint32_t screen_texture_w = 0, screen_texture_h = 0;
  std::string screen_stream_error;
  Instant screen_frame_at;
  std::uint64_t screen_frames = 0;
  bool screen_full_view = false;
  Instant deck_want_requested_at;
  Instant deck_frame_sent_at;
  std::pair<std::uint32_t, std::uint32_t> share_last_size{0, 0};
  std::uint64_t share_frames_sent = 0;
  bool deck_frame_in_flight = false;
  bool deck_wanted = false;
  std::string share_frame_error;
};

}  // namespace vtl
