#pragma once
// DeckApp: the one application state. Only the UI thread touches it; the
// background threads reach it through the queues it holds.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/jobs.hpp"
#include "app/control_centre.hpp"
#include "app/input_hook.hpp"
#include "app/osk.hpp"
#include "app/pages.hpp"
#include "app/transition.hpp"
#include "app/job_msg.hpp"
#include "app/stand_ins.hpp"
#include "config/deck_config.hpp"
#include "api/daemon_client.hpp"
#include "discovery/udp_probe.hpp"
#include "link/power.hpp"
#include "i18n/tr.hpp"
#include "pages/look_model.hpp"
#include "theme/sound.hpp"
#include "app/toast.hpp"
#include "util/result.hpp"

struct ImGuiContext;

namespace vtl {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;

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

// What the periodic work of the tick starts. The real one spawns job threads;
// tests hand in a recorder. Each returns false when no thread could start.
struct RgbaImage;
// What goes with a picture of the deck's screen to the computer.
struct DeckFrameRequest {
  std::string client_id;
  std::string device_name;
  std::string shown;  // the page or full-window view
  int quality = 62;   // JPEG, 30..95
};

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
  // Home Assistant states through the computer's daemon.
  virtual bool ha_states(const HostConfig& host, const JobOrigin& origin) = 0;
  virtual bool media_art(const HostConfig& host, const JobOrigin& origin, const std::string& url) = 0;
  // The "vtl-stream" thread: JPEG frames of the computer's screen into
  // `frames` until `stop` is raised or the receiver is gone.
  virtual bool screen_frames(const HostConfig& host, Sender<std::string> frames,
                             std::shared_ptr<std::atomic<bool>> stop) = 0;
  // The "vtl-share" thread: the window's picture as JPEG to the computer.
  virtual bool deck_frame(const HostConfig& host, const JobOrigin& origin, const DeckFrameRequest& request,
                          RgbaImage image) = 0;
  virtual bool dismiss_notification(const HostConfig& host, std::uint64_t id) = 0;
  virtual bool activate_notification(const HostConfig& host, const JobOrigin& origin, std::uint64_t id) = 0;
};

// The deck's picture as JPEG at `quality` (1..100).
Result<std::string> encode_jpeg_rgba(const RgbaImage& image, int quality);

// Job threads that send their result on `tx`.
std::shared_ptr<JobLauncher> make_thread_jobs(Sender<JobMsg> tx);

// ---- state of the subsystems, one record each ----

// The active computer, pairing and discovery.
struct LinkState {
  std::optional<DaemonStatus> computer_status;
  std::string status_error;
  bool status_in_flight = false;
  Instant status_requested_at;
  Instant status_received_at;
  // Bumped whenever the active computer changes; results of jobs started
  // for an earlier generation are not applied.
  std::uint64_t generation = 1;
  std::uint64_t status_seq = 0;          // last status job started
  std::uint64_t status_seq_applied = 0;  // last status reply applied
  std::optional<DeckPad> current_pad;
  bool pad_live = false;
  bool pad_create_in_flight = false;
  std::string pair_message;
  std::string pair_address;
  std::string pair_name;  // starts as the deck's name
  std::string pair_password;
  bool pair_show_password = false;
  std::vector<DiscoveryResponse> found_computers;
  bool pair_in_flight = false;
  bool scan_in_flight = false;
  bool pair_form_open = false;
  // Waits for "yes, do it" or "cancel"; outlives the control page.
  std::optional<PowerAction> pending_power_action;
};

struct NotificationPopup {
  std::string app;
  std::string summary;
  std::string body;
  std::string image;
  Instant shown_at;
  std::uint64_t id = 0;
  std::uint8_t urgency = 0;
};

struct NotificationState {
  std::vector<Notification> live;  // sorted by id, newest last
  std::vector<Notification> log;
  bool log_loaded = false;
  std::string log_error;
  std::uint64_t after_id = 0;
  std::uint32_t unread_count = 0;
  std::vector<NotificationPopup> popups;
  std::set<std::uint64_t> read_ids;
  std::set<std::uint64_t> image_ids;  // decoded images, keyed by notification
  Instant requested_at;
  bool in_flight = false;
  bool log_in_flight = false;
};

struct AppListState {
  std::vector<AppEntry> apps;
  std::string error;
  bool in_flight = false;
  std::optional<Instant> requested_at;
  std::map<std::string, std::string> icon_bytes;
  std::set<std::string> icons_requested;
  std::set<std::string> icons_failed;
};

struct BluetoothState {
  std::optional<BluetoothStatus> status;
  std::string message;
  std::optional<Instant> action_at;  // a running Bluetooth action
  bool in_flight = false;
  std::optional<Instant> requested_at;
  std::uint64_t seq_shown = 0;
};

struct MediaUiState {
  std::optional<MediaState> media;
  std::string error;
  bool in_flight = false;
  std::optional<double> position_hold;
  std::string art_url;
  std::optional<std::pair<std::string, std::string>> art;  // address, bytes
  std::string art_error;
  Instant requested_at;
  std::uint8_t pc_volume = 0;
  std::optional<Instant> pc_volume_at;
};

struct SpectrumState {
  std::optional<std::vector<float>> bands;
  Instant bands_at;
  std::optional<Instant> due_at;
  bool in_flight = false;
};

// The deck-side spectrum written by the reader of the computer's sound.
struct LocalSpectrum {
  std::mutex mu;
  std::optional<std::vector<float>> bands;
  Instant at;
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

// A decoded image as the renderer takes it.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// The computer's screen and sound on the deck, the deck's on the computer.
struct ShareState {
  std::optional<ScreenStream> screen_stream;
  std::uint64_t screen_texture = 0;  // 0: none
  std::string screen_stream_error;
  Instant screen_frame_at;
  std::uint64_t screen_frames = 0;
  bool screen_full_view = false;
  Instant deck_want_requested_at;
  Instant deck_frame_sent_at;
  std::pair<std::uint32_t, std::uint32_t> deck_frame_size{0, 0};
  std::uint64_t deck_frames_sent = 0;
  bool deck_frame_in_flight = false;
  bool deck_wanted = false;
  std::string share_error;
  std::string share_sound_error;
  bool player = false;  // the local player of the computer's sound runs
  std::string sound_error;
  bool sound_in_flight = false;
  std::vector<AudioApp> audio_sources;
  std::optional<Instant> audio_sources_at;
  std::uint8_t sound_confirmations_left = 0;
};

struct HaState {
  std::vector<HaEntity> entities;
  std::vector<std::string> areas;
  std::vector<HaView> views;
  std::vector<HaCategory> categories;
  std::vector<HaPreset> presets;
  std::string text;  // the reply's own error
  std::string error;
  Instant requested_at;
  std::uint64_t age_ms = 0;
  bool connected = false;
  bool loaded = false;
  bool in_flight = false;
};

struct CountdownState {
  double total = 0;
  double remaining = 0;
  bool running = false;
  bool finished = false;
};
enum class PomodoroPhase : std::uint8_t { Work, ShortBreak, LongBreak };
struct PomodoroState {
  double total = 0;
  double remaining = 0;
  std::uint32_t rounds_done = 0;
  PomodoroPhase phase = PomodoroPhase::Work;
  bool running = false;
  bool waiting = false;
};
struct TimersState {
  CountdownState countdown;
  double stopwatch = 0;
  bool stopwatch_running = false;
  PomodoroState pomodoro;
};

// The deck's own levels, the release check and the helper programs.
struct SystemState {
  std::optional<std::uint8_t> volume;
  bool muted = false;
  std::optional<std::uint8_t> brightness;
  std::optional<std::uint8_t> battery;
  std::optional<Instant> levels_requested_at;
  bool levels_in_flight = false;
  Instant battery_file_at;
  Instant battery_job_at;
  HeadsetLevels headset_levels;
  Instant release_checked_at;
  std::optional<FoundRelease> update_release;
  std::string update_error;
  bool update_check_in_flight = false;
  bool update_announced = false;
  bool update_download_in_flight = false;
  bool update_installed = false;
  std::string update_file;
  std::uint64_t update_size = 0;
  std::uint64_t download_bytes = 0;
  std::uint64_t download_total = 0;
  double download_speed = 0;
  std::optional<double> download_eta;
  std::optional<std::pair<Instant, std::uint64_t>> download_sample;
  std::vector<ComponentCheck> components;
  std::string components_text;
  std::string components_password;
  bool components_install_in_flight = false;
};

struct AddonStoreState {
  std::vector<CatalogEntry> store;
  std::vector<std::string> store_errors;
  bool store_in_flight = false;
  std::optional<std::string> installing_addon;
};

struct BindState {
  bool editor_open = false;
  bool capture_mode = false;
  std::optional<Instant> capture_started_at;
  std::optional<std::string> bind_to_open;
  bool bind_to_open_shell = false;
};

struct InputState {
  Instant last_deck_input_at;
  bool hidraw_active = false;
  bool escape_pressed = false;  // this frame held an Escape key press
};

// Side effects that tests replace: the sound cue player, the settings save,
// and the stores of process-wide subsystems.
struct AppServices {
  std::function<void(const DeckConfig&, SoundCue)> play_cue;
  std::function<Status(const DeckConfig&)> save_config;
  std::function<std::vector<ComponentCheck>()> check_components;
  // Where a LAN scan sends its probe; called on the scan's thread. Tests
  // point it at a loopback responder.
  std::function<ProbeOptions()> discovery_probe;
  // Time limits of the pairing requests.
  DaemonLimits daemon_limits;
  // Creates (existing 0) or refills a texture with linear filtering; 0 when
  // there is no renderer.
  std::function<std::uint64_t(const RgbaImage&, std::uint64_t existing)> upload_texture;
  std::function<void(std::uint64_t)> release_texture;
};
AppServices default_services();

// The helper programs of the deck, looked up on PATH (never run).
std::vector<ComponentCheck> check_deck_components();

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
  Instant last_frame_at;

  LinkState link;
  NotificationState notes;
  AppListState apps;
  BluetoothState bt;
  MediaUiState media;
  SpectrumState spectrum;
  std::shared_ptr<LocalSpectrum> local_spectrum;
  ShareState share;
  HaState ha;
  TimersState timers;
  SystemState sys;
  AddonStoreState addons;
  BindState binds;
  InputState input;
  LookState look;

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

// Forgets a notification on the deck (lists, popups, read mark) and asks the
// active computer to dismiss it too.
void dismiss_notification(DeckApp& app, std::uint64_t id, Instant now);
// Asks the active computer to open a notification; "no active computer"
// when there is none.
void open_notification_on_computer(DeckApp& app, std::uint64_t id, Instant now);

// The controller stream's destination for a computer's address: its host
// and API port plus one (47831 without a port); none when it has no host
// or its port leaves no room.
std::optional<std::pair<std::string, std::uint16_t>> pad_stream_address(std::string_view url);
// Starts the Home Assistant states job unless one runs. Without an own
// server chosen the states come through the active computer.
void refresh_ha_states(DeckApp& app, Instant now);

// Tells the input coordinator where the controller stream goes.
void send_pad_stream_target(DeckApp& app);
// Forgets the deck's pad when the computer no longer lists it.
void check_virtual_pad_exists(DeckApp& app, Instant now);

// VTL_BIND: "<id>" or "<id>:shell".
struct BindToOpen {
  std::string id;
  bool shell = false;
};
std::optional<BindToOpen> parse_vtl_bind(const char* value);
// ui_scale clamped to the zoom range of the machine.
float clamp_ui_scale(float ui_scale, bool handheld);
bool is_handheld();

// Builds the state without the toolkit (fonts, theme) or threads; time
// points are taken relative to `now`. Tests use it directly.
DeckApp make_deck_app(DeckConfig config, Instant now, AppServices services);
// The whole construction: fonts, theme, zoom, channels, input threads,
// language packs, helper check, startup cue.
std::unique_ptr<DeckApp> new_deck_app(ImGuiContext* ctx, DeckConfig config);

struct WindowOptions;
// Opens the window, builds DeckApp in it and runs frames until it closes.
// Scripted runs (tests): called once the state is built, and after every
// frame.
struct DeckRunHooks {
  std::function<void(DeckApp&)> started;
  std::function<void(DeckApp&)> frame_done;
};
int run_deck(const WindowOptions& options, DeckConfig config, const DeckRunHooks& hooks = {});

}  // namespace vtl
