/*
 * Builds the application state, ties it to the window loop and carries out page changes and the
 * back action. run_deck hands a set of callbacks to run_window: the start callback calls
 * new_deck_app, and each frame callback passes the state to update_frame. new_deck_app sets up
 * theme and fonts, takes the plain state from make_deck_app, then adds input threads, wake hooks
 * and the job launcher, in that order. Side effects such as cues, saves and textures go through
 * AppServices, so the same state can be built without them.
 */
#include "app/deck_app.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <utility>

#include "app/input/hook.hpp"
#include "app/tick.hpp"
#include "app/update.hpp"
#include "app/window.hpp"
#include "input/input.hpp"
#include "sys/sys.hpp"
#include "timers/timers.hpp"
#include "config/config_json.hpp"
#include "discovery/discovery.hpp"
#include "i18n/packs.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/style.hpp"
#include "util/process.hpp"
#include "util/text.hpp"

namespace vtl {



// An id that matches no entry in hosts gives nullptr just as an unset one does, so callers must
// check. The result points into config.hosts and dies when that vector reallocates or the entry is
// removed.
const HostConfig* active_host(const DeckConfig& config) {
  if (!config.active_host) return nullptr;
  for (const auto& h : config.hosts)
    if (h.id == *config.active_host) return &h;
  return nullptr;
}

HostConfig* active_host(DeckConfig& config) {
  // Casting const away is sound here because the caller's config was not const to begin with.
  return const_cast<HostConfig*>(active_host(static_cast<const DeckConfig&>(config)));
}

// go_to_page decides whether the page changes at all; when it does not, no cue plays and nothing
// is saved.
void open_page(DeckApp& app, Page target, Instant now) {
  NavEnv env;
  env.now = now;
  env.animations = app.config.style.animations;
  env.bind_editor_open = app.binds.bind_editor.has_value();
  const PageChange change = go_to_page(app.nav, target, env);
  if (!change.changed) return;
  // Moving the time of the last request back makes the poll look overdue, so the new page gets
  // fresh data without waiting out the interval.
  if (change.refresh_media) app.media.requested_at = now - std::chrono::seconds(5);
  if (change.refresh_ha) app.ha.requested_at = now - std::chrono::seconds(60);
  if (change.cue) app.services.play_cue(app.config, *change.cue == NavCue::Back ? SoundCue::Back : SoundCue::Navigate);
  // Must be stored before the save below, which writes the config as it stands.
  app.config.last_page = std::string(page_id(target));
  sync_and_save_config(app, now);
}

void handle_back(DeckApp& app, Instant now) {
  BackInputs in;
  in.cc_open = app.cc.open;
  in.fullscreen_visualizer = app.nav.fullscreen_visualizer;
  in.fullscreen_clock = app.nav.fullscreen_clock;
  in.screen_full_view = app.share.screen_full_view;
  in.keyboard_open = app.keyboard.open;
  in.capture_mode = app.binds.capture_mode;
  in.bind_editor_open = app.binds.bind_editor.has_value();
  in.page = app.nav.page;
  // back_step picks a single step from the snapshot taken above, so one press undoes one layer and
  // the next press sees the state this one left.
  switch (back_step(in)) {
    case BackStep::CloseControlCentre:
      set_control_centre_open(app.cc, false, app.config.style.animations, now);
      break;
    case BackStep::CloseVisualizer: app.nav.fullscreen_visualizer = false; break;
    case BackStep::CloseClock: app.nav.fullscreen_clock = false; break;
    case BackStep::LeaveScreenFullView:
      app.share.screen_full_view = false;
      // The window's own fullscreen mode goes with the view; clearing the flag alone would leave
      // the window fullscreen.
      set_window_fullscreen(false);
      break;
    case BackStep::HideKeyboard: app.keyboard.open = false; break;
    case BackStep::CancelCapture:
      app.binds.capture_mode = false;
      app.binds.capture_started_at.reset();
      break;
    case BackStep::CloseBindEditor:
      app.binds.bind_editor.reset();
      app.binds.capture_mode = false;
      break;
    case BackStep::GoHome: open_page(app, Page::Home, now); break;
    case BackStep::Nothing: break;
  }
}




// With no active computer host_id keeps its default, while the link generation is stamped either
// way.
JobOrigin current_origin(const DeckApp& app) {
  JobOrigin o;
  if (app.config.active_host) o.host_id = *app.config.active_host;
  o.generation = app.link.generation;
  return o;
}


// The lower bound is applied first, then the machine's upper one: 1.6 becomes 1.5 on a handheld
// and stays 1.6 elsewhere, and 0.5 becomes 0.75 on both.
float clamp_ui_scale(float ui_scale, bool handheld) {
  return std::min(std::max(ui_scale, 0.75f), handheld ? 1.5f : 1.7f);
}

// Worked out on the first call and kept for the life of the process. Only the presence of the
// variable counts, so an empty value also means handheld.
bool is_handheld() {
  static const bool handheld = std::getenv("GAMESCOPE_WAYLAND_DISPLAY") != nullptr || is_steam_deck();
  return handheld;
}


// local_time, resolve_stream_host and run_action stay empty here, which selects their built-in
// fallbacks.
AppServices default_services() {
  AppServices s;
  s.play_cue = [](const DeckConfig& config, SoundCue cue) { play_sound_cue(config.sound, cue); };
  s.save_config = [](const DeckConfig& config) { return save_deck_config(config); };
  s.check_components = check_deck_components;
  s.upload_texture = [](const RgbaImage& img, std::uint64_t existing) {
    return upload_rgba_texture(img.pixels.data(), static_cast<int>(img.width), static_cast<int>(img.height), existing);
  };
  s.release_texture = [](std::uint64_t id) { release_texture(id); };
  // The function itself is stored, not its result, so the options are worked out when a scan asks
  // for them.
  s.discovery_probe = default_probe_options;
  s.lan_address = local_ipv4_address;
  return s;
}

DeckApp make_deck_app(DeckConfig config, Instant now, AppServices services) {
  using std::chrono::seconds;
  DeckApp app;
  app.services = std::move(services);

  // The first paired computer becomes active in memory; the next save
  // writes it.
  if (!config.active_host && !config.hosts.empty()) config.active_host = config.hosts.front().id;
  // Read after the default host is chosen above, so a first computer picked just now also brings
  // its pad setting.
  if (const HostConfig* h = active_host(config)) app.gamepad.active_pad = h->pad;
  // Without a paired computer the stored page is ignored and the deck opens where one can be
  // paired.
  app.nav.page = config.hosts.empty() ? Page::Computers : parse_page_name(config.last_page);

  // Both start equal because new_deck_app has already applied the theme for config.dark by the
  // time this runs.
  app.dark = app.applied_dark = config.dark;
  app.look.css_edit_text = config.style.css;
  app.deck_view = config.deck_view;
  app.stream_form = stream_form_from(config.stream);
  app.link.pair_name = config.device_name;
  app.settings.deck_name_input = config.device_name;

  // The state keeps both ends: the receiver for the UI thread, and the sender as the source of the
  // copy given to the job launcher.
  auto [job_tx, job_rx] = make_channel<JobMsg>();
  app.job_tx = std::move(job_tx);
  app.job_rx = std::move(job_rx);
  // Without the input threads (tests) nothing reads the pad commands and
  // no input event arrives; start_input_threads makes these anew with them.
  auto [pad_tx, pad_rx] = make_channel<PadStreamControl>();
  app.pad_commands = std::move(pad_tx);
  auto [input_tx, input_rx] = make_channel<InputEvent>();
  app.input_events = std::move(input_rx);

  // Periodic work starts in the past so that the first frames run it.
  app.link.status_requested_at = now - seconds(5);
  app.link.status_received_at = now - seconds(60);
  app.notes.requested_at = now - seconds(5);
  app.media.requested_at = now - seconds(60);
  app.ha.requested_at = now - seconds(60);
  app.share.deck_want_requested_at = now - seconds(10);
  app.share.deck_frame_sent_at = now - seconds(10);
  app.share.screen_frame_at = now - seconds(10);
  app.sys.battery_file_at = now - seconds(60);
  app.sys.battery_job_at = now - seconds(60);
  app.sys.last_update_check = now - seconds(86400);
  app.input.last_deck_input_at = now - seconds(10);
  app.hook.pointer_active_at = now - seconds(10);
  app.cc.anim_at = now;
  app.nav.page_changed_at = now;
  app.last_frame_at = now;
  app.local_spectrum = std::make_shared<LocalSpectrum>();
  app.local_spectrum->at = now - seconds(10);
  app.sound.confirmations_text = std::to_string(config.audio.confirmations);

  app.timers = fresh_timers(config.timers, now);

  if (auto bind = parse_vtl_bind(std::getenv("VTL_BIND"))) {
    // Only notes which bind to open; nothing is opened while the state is being built.
    app.binds.bind_to_open = bind->id;
    app.binds.bind_to_open_shell = bind->shell;
  }
  if (app.services.check_components) app.sys.components = app.services.check_components();
  app.clock_text = local_clock_text(std::time(nullptr));
  app.clock_text_at = now;

  // Moved last, since the lines above still read hosts, timers and texts from config.
  app.config = std::move(config);
  return app;
}

namespace {

// The raster the first frame wants, before there is a context: the zoom
// and the theme's font factor, as wanted_font_raster gives them once the
// theme is applied.
FontRaster start_font_raster(const DeckConfig& config) {
  // Has to agree with wanted_font_raster; an atlas prepared for another raster does not fit what
  // new_deck_app asks for.
  return {clamp_ui_scale(config.ui_scale, is_handheld()), theme_font_factor(config.style.font_scale)};
}

}  // namespace

std::unique_ptr<DeckApp> new_deck_app(ImGuiContext* ctx, DeckConfig config, Instant now) {
  ImGui::SetCurrentContext(ctx);
  install_theme(config.style);
  apply_theme(ctx, config.dark);
  // The atlas is baked for the zoom and the theme's text scale, unless it
  // was made for them while the window came up.
  const float zoom = clamp_ui_scale(config.ui_scale, is_handheld());
  // Asked for after install_theme, because the raster includes the theme's font factor.
  const FontRaster raster = wanted_font_raster(ctx, zoom);
  // When no prepared atlas fits, the fonts are installed here instead, which delays the first
  // frame but gives the same raster.
  if (!use_prepared_fonts(ctx, raster)) install_fonts(ctx, raster, font_atlas_cache_path());
  set_ui_zoom(zoom);

  AppServices services = default_services();
  // config is moved away here; below this line the settings are read from app->config.
  auto app = std::make_unique<DeckApp>(make_deck_app(std::move(config), now, std::move(services)));
  // Comes before the wake hook below: it replaces the input channel, and a hook set earlier would
  // stay on the discarded receiver.
  start_input_threads(*app);
  // An idle snapshot like the one before does not wake the frame loop, so an
  // idle desktop keeps its slow repaint pace.
  app->input_events.set_on_send(wake_ui, [last = std::optional<PadState>()](const InputEvent& ev) mutable {
    return input_event_wakes(ev, last);
  });
  reload_lang_packs();
  app->lang = lang_from_setting(app->config.lang);
  // Zero lies below the 0.75 floor of clamp_ui_scale, so it cannot equal a real zoom and marks the
  // zoom as not yet applied.
  app->applied_zoom = 0;
  // Set before the launcher exists, so that even the first job result wakes the UI.
  app->job_rx.set_on_send(wake_ui_for_result);
  app->jobs = make_thread_jobs(app->job_tx);
  app->services.play_cue(app->config, SoundCue::Startup);
  return app;
}

int run_deck(const WindowOptions& options, DeckConfig config, const DeckRunHooks& hooks) {
  const std::function<Instant()> now = hooks.now ? hooks.now : [] { return Clock::now(); };
  std::unique_ptr<DeckApp> app;
  WindowApp runner;
  // The font atlas is baked or read back while the window and GL come up;
  // what it needs from the environment is read here, before.
  struct Prepared {
    ImFontAtlas* atlas = nullptr;
    // Frees an atlas that was prepared but never handed over, for instance when the window did not
    // come up.
    ~Prepared() {
      if (atlas) IM_DELETE(atlas);
    }
  } prepared;
  const FontRaster raster = start_font_raster(config);
  const std::filesystem::path atlas_cache = font_atlas_cache_path();
  runner.prepare = [&] { prepared.atlas = prepare_font_atlas(raster, atlas_cache); };
  // Passes ownership to the caller and leaves null behind, so the destructor of Prepared does not
  // delete the atlas a second time.
  runner.font_atlas = [&] { return std::exchange(prepared.atlas, nullptr); };
  runner.start = [&](ImGuiContext* ctx) {
    // Moves config out of run_deck's parameter, so this callback can do its work only once.
    app = new_deck_app(ctx, std::move(config), now());
    if (hooks.started) hooks.started(*app);
  };
  runner.frame = [&] {
    const int next = update_frame(*app, now());
    if (hooks.frame_done) hooks.frame_done(*app);
    return next;
  };
  // ImGui locks the font atlas between NewFrame and EndFrame, so a new zoom or text scale can
  // rebuild it only here.
  runner.between_frames = [&] {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    return update_fonts(ctx, wanted_font_raster(ctx, ui_zoom()));
  };
  runner.input_hook = [&](RawInput& raw) {
    // Raw input may arrive before the start callback has built the state.
    if (app) preprocess_raw_input(*app, raw, now());
  };
  const int status = run_window(options, std::move(runner));
  // A save that is scheduled but not yet due would otherwise be lost on exit. app is still null
  // when the start callback never ran.
  if (app) flush_pending_save(*app, now());
  // Job threads may still hold senders; they find the receiver gone.
  app.reset();
  return status;
}

}  // namespace vtl
