#pragma once
// Records of neighbouring subsystems that the shell holds or receives but
// that are not in the tree yet. Each block goes away when its owner lands.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vtl {

// ---- settings ----
struct DeckPad {
  std::string id;
  std::string name;
  std::string kind;
  std::string secret;
  std::uint64_t created_ms = 0;
};

struct HostConfig {
  std::string id;
  std::string name;
  std::string url;
  std::string token;
  std::uint64_t last_seen_ms = 0;
  bool auto_connect = false;
  std::optional<DeckPad> pad;
};

struct SoundCfg {
  bool enabled = true;
};
struct ThemeCfg {
  std::vector<std::string> pages;
  bool animations = true;
  bool arrows = true;
  float arrow_size = 48;
  bool dock = true;
  bool dock_top = false;
  float dock_icon = 17;
  bool labels = false;
  float nav_scale = 1;
  std::string css;
};
struct DeckViewCfg {
  float scale = 1;
  bool labels = true;
  bool glow = true;
  bool sticks = true;
  bool operator==(const DeckViewCfg&) const = default;
};
struct StreamCfg {
  std::string mode = "virtual";
  std::string backend = "auto";
  std::string position = "auto";
  std::uint32_t width = 1280;
  std::uint32_t height = 800;
  std::uint32_t fps = 30;
  std::uint8_t quality = 70;
};
struct AudioDeckCfg {
  std::uint8_t confirmations = 0;
};
struct VizCfg {
  bool enabled = true;
  bool nav = true;
  bool shade = true;
  bool clock = false;
  bool media = true;
  bool pc = true;
  std::uint8_t fps = 30;
};
struct ClockCfg {
  bool show_media = false;
};
struct TimerCfg {
  std::uint32_t countdown_secs = 300;
  std::uint32_t work_secs = 1500;
  bool sound = true;
};
struct AddonsCfg {
  std::vector<std::string> enabled;
};

struct DeckConfig {
  std::string device_name = "Steam Deck";
  std::string client_id;
  std::vector<HostConfig> hosts;
  std::optional<std::string> active_host;
  float ui_scale = 1.0f;
  std::string last_page = "home";
  std::string lang = "ru";
  bool dark = true;
  bool notify_popup = true;
  bool notify_fullscreen = false;
  bool mirror_deck = true;
  std::uint32_t mirror_fps = 60;
  std::uint8_t mirror_quality = 62;
  bool mirror_sound = true;
  ThemeCfg style;
  SoundCfg sound;
  DeckViewCfg deck_view;
  ClockCfg clock;
  StreamCfg stream;
  AudioDeckCfg audio;
  VizCfg viz;
  AddonsCfg addons;
  TimerCfg timers;
};

// ---- look and feel ----
enum class SoundCue { Click, Navigate, Open, Back, Notify, Error, Startup };

// ---- localisation ----
enum class UiLang { Ru = 0, En = 1, Uk = 2, Custom = 3 };
inline std::string tr(UiLang lang, std::string_view ru, std::string_view en) {
  return std::string(lang == UiLang::En || lang == UiLang::Custom ? en : ru);
}

// ---- daemon records ----
struct MonitorStatus {
  bool running = false;
  std::string backend_label;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string note;
};
struct AudioStatus {
  bool running = false;
};
struct PadInfo {
  std::string id;
  std::string name;
  std::string kind;
};
struct PadCreated {
  PadInfo pad;
  std::string udp_secret;
};
struct DaemonStatus {
  std::string name;
  std::uint64_t uptime_secs = 0;
  MonitorStatus monitor;
  std::vector<PadInfo> pads;
  AudioStatus audio;
};
struct PairResponse {
  std::string token;
  std::string daemon_name;
  std::string daemon_id;
  std::string version;
  std::uint16_t api_port = 0;
};
inline std::string normalize_daemon_url(std::string_view address) {
  std::string url(address);
  if (url.find("://") == std::string::npos) url = "http://" + url;
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}
struct DiscoveryResponse {
  std::string id;
  std::string name;
  std::string addr;
};
struct Notification {
  std::uint64_t id = 0;
  std::string app;
  std::string summary;
  std::string body;
  std::string image;
  std::uint8_t urgency = 0;
};
struct MediaState {
  bool available = false;
  double position = 0;
  std::string error;
};
struct AudioApp {
  std::string name;
};
struct AppEntry {
  std::string id;
  std::string name;
};
struct BluetoothStatus {
  std::string error;
  std::uint64_t action_seq = 0;
  bool action_running = false;
  bool action_ok = false;
  std::string action_message;
};
struct Spectrum {
  std::vector<float> bands;
};
struct HaEntity {
  std::string entity_id;
};
struct HaView {
  std::string title;
};
struct HaCategory {
  std::string id;
};
struct HaPreset {
  std::string id;
};
struct HaStates {
  std::vector<HaEntity> entities;
  std::uint64_t fetched_ms = 0;
  std::uint64_t age_ms = 0;
  bool connected = false;
  std::string error;
  std::vector<std::string> areas;
  std::vector<HaView> views;
  std::vector<HaCategory> categories;
  std::vector<HaPreset> presets;
};

// ---- deck input ----
struct InputEvent {
  int code = 0;
};
struct PadStreamControl {
  enum class Kind { Target, NoTarget, Live } kind = Kind::NoTarget;
  bool live = false;
};

}  // namespace vtl

namespace vtl {

// ---- deck system services and updates ----
struct ComponentCheck {
  std::string id;
  std::optional<std::string> program;
  bool present = false;
};
struct FoundRelease {
  std::string current_version;
  std::string tag;
  bool newer = false;
};
struct HeadsetLevel {
  std::string name;
  std::uint8_t percent = 0;
};
struct HeadsetLevels {
  std::optional<std::vector<HeadsetLevel>> levels;
  bool charging = false;
};

// ---- addons ----
struct CatalogEntry {
  std::string id;
  std::string name;
};

}  // namespace vtl
