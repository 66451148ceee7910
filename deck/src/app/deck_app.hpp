#pragma once
// DeckApp: the one application state. Only the UI thread touches it; the
// background threads reach it through the queues it holds.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "addons/addons_state.hpp"
#include "api/daemon_client.hpp"
#include "app/clock.hpp"
#include "app/control_centre.hpp"
#include "app/input/hook_state.hpp"
#include "app/job_msg.hpp"
#include "app/jobs.hpp"
#include "app/osk.hpp"
#include "app/pages.hpp"
#include "app/toast.hpp"
#include "app/transition.hpp"
#include "audio/audio_state.hpp"
#include "binds/binds_state.hpp"
#include "bluetooth/bluetooth_state.hpp"
#include "config/deck_config.hpp"
#include "control/control_state.hpp"
#include "discovery/udp_probe.hpp"
#include "gamepad/gamepad_state.hpp"
#include "ha/ha_client.hpp"
#include "ha/ha_state.hpp"
#include "ha/service_calls.hpp"
#include "i18n/tr.hpp"
#include "input/input_state.hpp"
#include "link/link_state.hpp"
#include "media/media_state.hpp"
#include "notifications/notifications_state.hpp"
#include "pages/look_model.hpp"
#include "pages/settings_state.hpp"
#include "screen/screen_state.hpp"
#include "sys/sys_state.hpp"
#include "sys/updates.hpp"
#include "theme/sound.hpp"
#include "timers/timers_state.hpp"
#include "util/result.hpp"
#include "viz/viz_state.hpp"

struct ImGuiContext;

namespace vtl {

// What the periodic work of the tick starts. The real one spawns job threads;
// tests hand in a recorder. Each returns false when no thread could start.
class JobLauncher {
 public:
  virtual ~JobLauncher() = default;
  virtual bool status(const HostConfig& host, const JobOrigin& origin) = 0;
  virtual bool spectrum(const HostConfig& host, const JobOrigin& origin) = 0;
  virtual bool deck_want(const HostConfig& host, const JobOrigin& origin) = 0;
  virtual bool pc_volume(const HostConfig& host, const JobOrigin& origin) = 0;
  virtual bool notifications(const HostConfig& host, const JobOrigin& origin, std::uint64_t after_id) = 0;
  virtual bool battery_levels() = 0;
  virtual bool media(const HostConfig& host, const JobOrigin& origin) = 0;
  // Home Assistant: states, service calls and the lists kept on the computer.
  // `source` stamps the states with the source they were asked of.
  virtual bool ha_states(const HostConfig& host, const JobOrigin& origin, std::uint64_t source) = 0;
  virtual bool ha_states_direct(const HaClient& client, std::uint64_t source) = 0;
  // `number` comes back with the call's end (JobMsg::HaCall).
  virtual bool ha_call(const HostConfig& host, const HaServiceCall& call, std::uint64_t number) = 0;
  virtual bool ha_call_direct(const HaClient& client, const HaServiceCall& call, std::uint64_t number) = 0;
  virtual bool ha_save_presets(const HostConfig& host, const JobOrigin& origin, std::vector<HaPreset> presets,
                               std::uint64_t seq) = 0;
  virtual bool ha_save_categories(const HostConfig& host, const JobOrigin& origin,
                                  std::vector<HaCategory> categories, std::uint64_t seq) = 0;
  virtual bool ha_save_favorites(const HostConfig& host, std::vector<std::string> favorites) = 0;
  // The cover at `url`, answered under its art id.
  virtual bool media_art(const HostConfig& host, const JobOrigin& origin, const std::string& url,
                         const std::string& art_id) = 0;
  // The "vtl-stream" thread: JPEG frames of the computer's screen into
  // `frames` until `stop` is raised or the receiver is gone.
  virtual bool screen_frames(const HostConfig& host, Sender<std::string> frames,
                             std::shared_ptr<std::atomic<bool>> stop) = 0;
  // The "vtl-share" thread: the window's picture as JPEG to the computer.
  virtual bool deck_frame(const HostConfig& host, const JobOrigin& origin, const DeckFrameRequest& request,
                          RgbaImage image) = 0;
  virtual bool dismiss_notification(const HostConfig& host, std::uint64_t id) = 0;
  virtual bool activate_notification(const HostConfig& host, const JobOrigin& origin, std::uint64_t id) = 0;
  // A one-shot request of a subsystem: `body` runs on a job thread with a
  // client of `host` and the message it returns, if any, is sent. `kind`
  // names the request for tests.
  using DaemonJobBody = std::function<std::optional<JobMsg>(const DaemonClient&)>;
  virtual bool daemon_job(const HostConfig& host, const char* kind, DaemonJobBody body) = 0;
  // Release updates and helper components (sys/updates.hpp).
  virtual bool update_check(const UpdateSource& source) = 0;
  virtual bool update_download(UpdateDownload download) = 0;
  virtual bool update_install(const UpdateInstall& install) = 0;
  virtual bool components_install(std::vector<std::string> missing, std::string password, UiLang lang) = 0;
};

// Job threads that send their result on `tx`; the update jobs reach the
// release host with `update_http`.
std::shared_ptr<JobLauncher> make_thread_jobs(Sender<JobMsg> tx, UpdateHttp update_http = {});

// Side effects that tests replace: the sound cue player, the settings save,
// and the stores of process-wide subsystems.
struct AppServices {
  std::function<void(const DeckConfig&, SoundCue)> play_cue;
  std::function<Status(const DeckConfig&)> save_config;
  std::function<std::vector<ComponentCheck>()> check_components;
  // Where a LAN scan sends its probe; called on the scan's thread. Tests
  // point it at a loopback responder.
  std::function<ProbeOptions()> discovery_probe;
  // The deck's address on the local network (the phone page's address);
  // tests hand in loopback.
  std::function<std::optional<std::string>()> lan_address;
  // Time limits of the pairing requests.
  DaemonLimits daemon_limits;
  // Creates (existing 0) or refills a texture with linear filtering; 0 when
  // there is no renderer.
  std::function<std::uint64_t(const RgbaImage&, std::uint64_t existing)> upload_texture;
  std::function<void(std::uint64_t)> release_texture;
  // The local wall-clock time of the clock face and of export names;
  // nothing when the conversion fails. Unset: the system's.
  std::function<std::optional<std::tm>()> local_time;
  // Looks up the gamepad stream's host on a worker thread; empty: the
  // system's resolver.
  std::function<std::optional<SocketAddress>(const std::string& host, std::uint16_t port)> resolve_stream_host;
  // Runs a matched bind's action; empty: run_action.
  std::function<void(DeckApp&, const Action&, Instant)> run_action;
};
AppServices default_services();

struct DeckApp {
  DeckConfig config;
  UiLang lang = UiLang::Russian;
  bool dark = true;
  bool applied_dark = true;
  float applied_zoom = 0;
  DeckViewCfg deck_view;
  StreamForm stream_form;
  std::optional<Instant> save_due_at;

  Sender<JobMsg> job_tx;
  Receiver<JobMsg> job_rx;
  Receiver<InputEvent> input_events;
  Sender<PadStreamControl> pad_commands;

  NavState nav;
  PageMotion motion;
  ControlCentreState cc;
  InputHookState hook;
  PadAxes pad_axes;  // the controller's sticks and d-pad, read before each frame
  KeyboardState keyboard;

  std::optional<Toast> toast;
  std::string clock_text;
  Instant clock_text_at;
  Instant last_frame_at;  // this frame's time, for drawing that is handed none

  LinkState link;
  GamepadState gamepad;
  NotificationState notes;
  AppListState apps;
  BluetoothState bt;
  MediaUiState media;
  SpectrumState spectrum;
  std::shared_ptr<LocalSpectrum> local_spectrum;
  ShareState share;
  SoundState sound;
  HaState ha;
  TimersState timers;
  SystemState sys;
  AddonStoreState addons;
  BindState binds;
  InputState input;
  LookState look;
  SettingsState settings;

  AppServices services;
  std::shared_ptr<JobLauncher> jobs;
};

// The paired computer whose id is the active_host setting.
const HostConfig* active_host(const DeckConfig& config);
HostConfig* active_host(DeckConfig& config);
// The origin stamp handed to a job started now for the active computer.
JobOrigin current_origin(const DeckApp& app);

// A page change with everything that goes with it: the start page is stored
// and saved, the cue plays, the polls of the new page are brought forward.
void open_page(DeckApp& app, Page target, Instant now);
// The back action: the first of the back chain that applies.
void handle_back(DeckApp& app, Instant now);

// ui_scale clamped to the zoom range of the machine.
float clamp_ui_scale(float ui_scale, bool handheld);
bool is_handheld();

// Builds the state without the toolkit (fonts, theme) or threads; time
// points are taken relative to `now`. Tests use it directly.
DeckApp make_deck_app(DeckConfig config, Instant now, AppServices services);
// The whole construction: fonts, theme, zoom, channels, input threads,
// language packs, helper check, startup cue.
std::unique_ptr<DeckApp> new_deck_app(ImGuiContext* ctx, DeckConfig config, Instant now);

struct WindowOptions;
// Opens the window, builds DeckApp in it and runs frames until it closes.
// Scripted runs (tests): called once the state is built, and after every
// frame; `now` is the app's clock (the real one when unset), so that a
// script can make a gesture last its frames however slow the machine is.
struct DeckRunHooks {
  std::function<void(DeckApp&)> started;
  std::function<void(DeckApp&)> frame_done;
  std::function<Instant()> now;
};
int run_deck(const WindowOptions& options, DeckConfig config, const DeckRunHooks& hooks = {});

}  // namespace vtl
