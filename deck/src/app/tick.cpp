#include "app/tick.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include <turbojpeg.h>

#include "api/image_header.hpp"
#include "app/deck_app.hpp"
#include "util/text.hpp"

namespace vtl {

using namespace std::chrono_literals;
using std::chrono::duration_cast;
using std::chrono::seconds;

std::optional<std::chrono::steady_clock::duration> elapsed(TickInstant then, TickInstant now) {
  if (now < then) return std::nullopt;
  return now - then;
}

bool at_least(TickInstant then, TickInstant now, std::chrono::steady_clock::duration d) {
  auto e = elapsed(then, now);
  return e && *e >= d;
}

bool more_than(TickInstant then, TickInstant now, std::chrono::steady_clock::duration d) {
  auto e = elapsed(then, now);
  return e && *e > d;
}

bool whole_secs_at_least(TickInstant then, TickInstant now, std::int64_t secs) {
  auto e = elapsed(then, now);
  return e && duration_cast<seconds>(*e).count() >= secs;
}

float compute_zoom(float ui_scale, std::optional<float> native_ppp, bool handheld) {
  const float native = native_ppp ? std::max(*native_ppp, 0.1f) : 1.0f;
  const float scale = clamp_ui_scale(ui_scale, handheld);
  const float wanted = handheld ? scale : native * scale;
  return std::clamp(wanted / native, 0.5f, 3.0f);
}

std::string local_clock_text(std::time_t t) {
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return "00:00";
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", tm.tm_hour, tm.tm_min);
  return buf;
}

std::optional<std::uint8_t> parse_capacity(std::string_view text) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

std::optional<std::uint8_t> read_battery_capacity(const std::filesystem::path& sys_root) {
  for (const char* name : {"BAT1", "BAT0", "battery"}) {
    std::ifstream in(sys_root / "sys/class/power_supply" / name / "capacity");
    if (!in) continue;
    std::stringstream ss;
    ss << in.rdbuf();
    if (auto v = parse_capacity(ss.str())) return v;
  }
  return std::nullopt;
}

std::optional<RgbaImage> decode_jpeg_rgba(std::string_view jpeg) {
  auto header = check_image_header(jpeg);
  if (!header || header->format != ImageFormat::Jpeg) return std::nullopt;
  tjhandle tj = tjInitDecompress();
  if (!tj) return std::nullopt;
  RgbaImage img;
  img.width = header->width;
  img.height = header->height;
  img.pixels.resize(static_cast<std::size_t>(img.width) * img.height * 4);
  const int rc = tjDecompress2(tj, reinterpret_cast<const unsigned char*>(jpeg.data()),
                               static_cast<unsigned long>(jpeg.size()), img.pixels.data(), static_cast<int>(img.width),
                               0, static_cast<int>(img.height), TJPF_RGBA, TJFLAG_FASTDCT);
  tjDestroy(tj);
  if (rc != 0) return std::nullopt;
  return img;
}

bool viz_strip_visible(const DeckApp& app) {
  const VizCfg& viz = app.config.viz;
  return (viz.nav && !app.share.screen_full_view) || (viz.shade && app.cc.open) ||
         (viz.clock && (app.nav.page == Page::Clock || app.nav.fullscreen_clock)) || app.nav.page == Page::Visualizer ||
         app.nav.page == Page::Audio || app.nav.fullscreen_visualizer;
}

namespace {

// The shell's own motion: the page slide, the outgoing page, the control
// centre. Each asks for the next frame while it moves.
void advance_motion(DeckApp& app, TickInstant now, const TickIo& io) {
  if (app.motion.slide.running) {
    advance_page_slide(app.motion, app.nav, now, [&](Page p) { open_page(app, p, now); });
    if (io.request_repaint) io.request_repaint(0);
  } else if (!app.hook.deck_press && app.hook.touch.current.empty()) {
    app.motion.page_offset = 0;
  }
  if (app.nav.page_ghost) {
    if (more_than(app.nav.page_ghost->at, now, std::chrono::milliseconds(200)))
      app.nav.page_ghost.reset();
    else if (io.request_repaint)
      io.request_repaint(0);
  }
  if (app.cc.animating && advance_cc_slide(app.cc, now) && io.request_repaint) io.request_repaint(0);
}

void refresh_clock_text(DeckApp& app, TickInstant now) {
  if (!whole_secs_at_least(app.clock_text_at, now, 1)) return;
  app.clock_text_at = now;
  app.clock_text = local_clock_text(std::time(nullptr));
}

void refresh_battery(DeckApp& app, TickInstant now, const std::filesystem::path& sys_root) {
  if (whole_secs_at_least(app.sys.battery_file_at, now, 30)) {
    app.sys.battery_file_at = now;
    app.sys.battery = read_battery_capacity(sys_root);
  }
  if (whole_secs_at_least(app.sys.battery_job_at, now, 60)) {
    app.sys.battery_job_at = now;
    if (app.jobs) app.jobs->battery_levels();
  }
}

void take_input_events(DeckApp& app) {
  for (std::size_t i = 0; i < kInputEventsPerFrame; ++i) {
    auto ev = app.input_events.try_recv();
    if (!ev) break;
    // The binds and the controller pointer consume these once they exist;
    // until then an event only proves that the deck's controls are read.
  }
}

void poll_status(DeckApp& app, const HostConfig& host, TickInstant now) {
  LinkState& l = app.link;
  if (l.status_in_flight || !whole_secs_at_least(l.status_requested_at, now, 1)) return;
  l.status_requested_at = now;
  l.status_in_flight = true;
  JobOrigin origin = current_origin(app);
  origin.seq = ++l.status_seq;
  if (!app.jobs->status(host, origin)) {
    l.status_in_flight = false;
    show_spawn_failure(app, now);
  }
}

void poll_spectrum(DeckApp& app, const HostConfig* host, TickInstant now) {
  const VizCfg& viz = app.config.viz;
  SpectrumState& s = app.spectrum;
  if (!viz.enabled || !viz.pc) {
    s.bands.reset();
    return;
  }
  if (!viz_strip_visible(app)) return;
  // A clock that went back counts the status as fresh.
  const auto age = elapsed(app.link.status_received_at, now);
  const bool fresh = !age || duration_cast<seconds>(*age).count() < 3;
  if (!app.link.computer_status || !fresh || s.in_flight || !host) return;
  if (s.due_at && now < *s.due_at) return;
  s.in_flight = true;
  s.due_at = now + spectrum_interval(viz.fps);
  if (!app.jobs->spectrum(*host, current_origin(app))) {
    s.in_flight = false;
    show_spawn_failure(app, now);
  }
}

void poll_deck_want(DeckApp& app, const HostConfig* host, TickInstant now) {
  if (!app.config.mirror_deck || !at_least(app.share.deck_want_requested_at, now, 1500ms)) return;
  if (!host) {
    app.share.deck_wanted = false;
    return;
  }
  app.share.deck_want_requested_at = now;
  app.jobs->deck_want(*host, current_origin(app));
  if (app.share.player) app.jobs->pc_volume(*host, current_origin(app));
}

void poll_notifications(DeckApp& app, const HostConfig* host, TickInstant now) {
  NotificationState& n = app.notes;
  if (n.in_flight || !host || !at_least(n.requested_at, now, 1800ms)) return;
  n.requested_at = now;
  n.in_flight = true;
  if (!app.jobs->notifications(*host, current_origin(app), n.after_id)) {
    n.in_flight = false;
    show_spawn_failure(app, now);
  }
}

void poll_media(DeckApp& app, const HostConfig* host, TickInstant now) {
  const Page page = app.nav.page;
  const bool media_shown = page == Page::Media || (app.config.clock.show_media &&
                                                   (page == Page::Clock || app.nav.fullscreen_clock));
  const bool viz_media = app.config.viz.enabled && app.config.viz.media;
  if ((!media_shown && !viz_media) || !host) return;
  MediaUiState& m = app.media;
  if (!m.in_flight && at_least(m.requested_at, now, 900ms)) {
    m.in_flight = true;
    m.requested_at = now;
    if (!app.jobs->media(*host, current_origin(app))) {
      m.in_flight = false;
      show_spawn_failure(app, now);
    }
  }
  // Cover art only where it is shown.
  if (media_shown && m.media && m.media->art_url != m.art_url) {
    m.art_url = m.media->art_url;
    m.art.reset();
    if (!m.art_url.empty()) app.jobs->media_art(*host, current_origin(app), m.art_url);
  }
}

void expire_toast_and_capture(DeckApp& app, TickInstant now) {
  if (app.toast && more_than(app.toast->shown_at, now, 4s)) app.toast.reset();
  BindState& b = app.binds;
  if (b.capture_mode && b.capture_started_at && more_than(*b.capture_started_at, now, 12s)) {
    b.capture_mode = false;
    b.capture_started_at.reset();
    show_toast(app, tr(app.lang, "запись отменена: ничего не распознано", "capture cancelled: nothing recognised"), ToastKind::Error, now);
  }
}

}  // namespace

void drain_job_results(DeckApp& app, TickInstant now) {
  while (auto msg = app.job_rx.try_recv()) apply_job_msg(app, std::move(*msg), now);
}

void expire_stale_flags(DeckApp& app, TickInstant now) {
  if (app.link.status_in_flight && more_than(app.link.status_requested_at, now, 8s))
    app.link.status_in_flight = false;
  if (app.bt.in_flight && app.bt.requested_at && more_than(*app.bt.requested_at, now, 8s))
    app.bt.in_flight = false;
  if (app.bt.action_at && more_than(*app.bt.action_at, now, 90s)) app.bt.action_at.reset();
  if (app.apps.in_flight && app.apps.requested_at && more_than(*app.apps.requested_at, now, 8s))
    app.apps.in_flight = false;
  // The levels job runs local programs without a time limit; one that never
  // answers must not keep the control centre from asking again.
  if (app.sys.levels_in_flight && app.sys.levels_requested_at && more_than(*app.sys.levels_requested_at, now, 8s))
    app.sys.levels_in_flight = false;
}

void start_periodic_jobs(DeckApp& app, TickInstant now) {
  if (!app.jobs) return;
  const HostConfig* host = active_host(app.config);
  if (host) poll_status(app, *host, now);
  poll_spectrum(app, host, now);
  poll_deck_want(app, host, now);
  poll_notifications(app, host, now);
  poll_media(app, host, now);
  if (app.nav.page == Page::Ha && more_than(app.ha.requested_at, now, 4s)) refresh_ha_states(app, now);
}

void drop_screen_stream(DeckApp& app) {
  app.share.screen_stream.reset();
  if (app.share.screen_texture && app.services.release_texture) app.services.release_texture(app.share.screen_texture);
  app.share.screen_texture = 0;
}

void keep_screen_stream(DeckApp& app, TickInstant now) {
  ShareState& sh = app.share;
  if (app.nav.page != Page::Screen) {
    if (sh.screen_stream || sh.screen_texture) drop_screen_stream(app);
    return;
  }
  const HostConfig* host = active_host(app.config);
  if (!sh.screen_stream && host && app.jobs) {
    auto [tx, rx] = make_channel<std::string>(2);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    // A thread that cannot start simply delivers nothing.
    app.jobs->screen_frames(*host, std::move(tx), stop);
    sh.screen_stream.emplace(std::move(rx), std::move(stop));
    sh.screen_stream_error.clear();
    sh.screen_frame_at = now;
  }
  if (!sh.screen_stream) return;
  std::optional<std::string> newest;
  while (auto frame = sh.screen_stream->frames.try_recv()) newest = std::move(frame);
  if (!newest) return;
  auto image = decode_jpeg_rgba(*newest);
  if (!image) {
    sh.screen_stream_error = tr(app.lang, "не удалось декодировать кадр", "could not decode the frame");
    return;
  }
  if (app.services.upload_texture) sh.screen_texture = app.services.upload_texture(*image, sh.screen_texture);
  ++sh.screen_frames;
  sh.screen_frame_at = now;
  sh.screen_stream_error.clear();
}

void frame_tick(DeckApp& app, TickInstant now, const TickIo& io) {
  if (app.dark != app.applied_dark) {
    if (io.apply_theme) io.apply_theme(app.dark);
    app.applied_dark = app.dark;
  }
  const float zoom = compute_zoom(app.config.ui_scale, io.native_ppp, is_handheld());
  if (std::fabs(app.applied_zoom - zoom) > 0.005f) {
    app.applied_zoom = zoom;
    if (io.set_zoom) io.set_zoom(zoom);
  }
  advance_motion(app, now, io);
  refresh_clock_text(app, now);
  refresh_battery(app, now, io.sys_root);
  drain_job_results(app, now);
  take_input_events(app);
  expire_stale_flags(app, now);
  start_periodic_jobs(app, now);
  keep_screen_stream(app, now);
  expire_toast_and_capture(app, now);
  if (io.escape_pressed) handle_back(app, now);
}

}  // namespace vtl
