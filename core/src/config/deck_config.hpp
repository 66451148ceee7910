#pragma once
// The settings record kept in "deck.json" and every section it holds.
// Member initialisers are the field defaults: the value a key takes when a
// present object lacks it. Where the record default (the whole section
// missing) differs, DeckConfig's own initialiser says so (`sound`).
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "binds/bind.hpp"

namespace vtl {

// The built-in Grid theme sheet, the default `css` of ThemeCfg.
const std::string& grid_theme_css();

struct ThemeCfg {
  std::string css = grid_theme_css();
  float radius = 0.0f;
  bool grid = true;
  float grid_step = 32.0f;
  float grid_alpha = 9.0f;
  float density = 1.0f;
  float font_scale = 1.0f;
  float tile_height = 176.0f;
  std::uint32_t tile_columns = 3;
  bool arrows = true;
  float arrow_size = 48.0f;
  float nav_scale = 1.0f;
  bool dock = true;
  float dock_icon = 17.0f;
  bool dock_top = false;
  bool labels = false;
  bool glyphs = true;
  bool animations = true;
  bool compact = false;
  std::vector<std::string> pages;
  std::vector<std::string> home_tiles;
  bool operator==(const ThemeCfg&) const = default;
};

struct SoundCfg {
  bool enabled = true;  // field default; the record default is false
  std::uint8_t volume = 70;
  std::string pack = "grid";
  std::string click;
  std::string navigate;
  std::string open;
  std::string back;
  std::string notify;
  std::string error;
  std::string startup;
  bool operator==(const SoundCfg&) const = default;
};

struct DeckViewCfg {
  float scale = 1.0f;
  bool labels = false;
  bool glow = true;
  bool sticks = true;
  bool operator==(const DeckViewCfg&) const = default;
};

struct ClockCfg {
  std::string style = "grid";
  bool seconds = true;
  bool date = true;
  bool weekday = true;
  bool battery = true;
  bool animate = true;
  std::string anim = "drift";
  float speed = 1.0f;
  bool mono = false;
  bool h24 = true;
  float font_scale = 1.0f;
  std::string accent;
  std::string bg_top;
  std::string bg_bottom;
  std::string caption;
  bool show_headset = true;
  bool show_notifications = true;
  std::string position = "left";
  std::string font = "auto";
  bool follow_theme = true;
  std::string icon;
  bool viz = false;
  bool show_media = false;
  bool media_cover = true;
  bool media_title = true;
  std::string media_place = "tr";
  std::uint8_t media_size = 96;
  std::int16_t media_offset_x = 0;
  std::int16_t media_offset_y = 0;
  std::uint8_t media_opacity = 100;
  bool operator==(const ClockCfg&) const = default;
};

// Screen settings sent to the computer; stored by their text forms.
enum class MonitorMode : std::uint8_t { Extend, Mirror };
enum class MonitorBackend : std::uint8_t { Auto, Hyprland, NiriVirtual, Vkms, Krfb, Mirror, X11, Gdigrab, Vdd };
enum class MonitorPosition : std::uint8_t { Auto, Right, Left, Above, Below };

struct StreamCfg {
  MonitorMode mode = MonitorMode::Extend;
  MonitorBackend backend = MonitorBackend::Auto;
  MonitorPosition position = MonitorPosition::Auto;
  std::uint32_t width = 1280;
  std::uint32_t height = 800;
  std::uint32_t fps = 15;
  std::uint8_t quality = 75;
  bool operator==(const StreamCfg&) const = default;
};

struct AudioDeckCfg {
  std::uint8_t volume = 80;
  std::uint8_t confirmations = 1;
  std::string source = "system";
  std::vector<std::string> apps;
  std::uint32_t rate = 48000;
  bool operator==(const AudioDeckCfg&) const = default;
};

struct VizCfg {
  std::uint8_t rev = 2;
  bool enabled = true;
  bool nav = true;
  bool shade = true;
  bool clock = true;
  bool media = true;
  bool pc = true;
  std::uint8_t bars = 16;
  std::uint8_t height = 22;
  std::uint16_t width = 148;
  std::uint8_t gap = 1;
  std::uint8_t opacity = 100;
  std::uint8_t gain = 100;
  std::string style = "bars";
  bool mirror = false;
  bool peak = false;
  std::string color;
  std::string anchor = "bl";
  std::int16_t offset_x = 0;
  std::int16_t offset_y = 0;
  std::uint8_t fps = 30;
  std::string nav_side = "left";
  std::uint8_t stage_scale = 70;
  std::string stage_place = "mc";
  std::int16_t stage_offset_x = 0;
  std::int16_t stage_offset_y = 0;
  std::string stage_bg = "theme";
  bool stage_grid = true;
  bool operator==(const VizCfg&) const = default;
};

struct AddonsCfg {
  std::vector<std::string> enabled;
  // values[addon id][setting key]; both levels in byte order of their keys.
  std::map<std::string, std::map<std::string, nlohmann::json>> values;
  std::vector<std::string> repos;
  bool operator==(const AddonsCfg&) const = default;
};

struct TimerCfg {
  std::uint32_t countdown_secs = 300;
  std::uint32_t work_secs = 1500;
  std::uint32_t short_secs = 300;
  std::uint32_t long_secs = 900;
  std::uint32_t rounds = 4;
  bool auto_start = true;
  bool sound = true;
  bool operator==(const TimerCfg&) const = default;
};

enum class PadKind : std::uint8_t { Xbox360, DualShock4, DualSense, SwitchPro };

// The virtual gamepad made for this deck on one computer; every field required.
struct DeckPad {
  std::string id;
  std::string name;
  PadKind kind = PadKind::Xbox360;
  std::string secret;
  std::uint64_t created_ms = 0;
  bool operator==(const DeckPad&) const = default;
};

// One paired computer; id, name and url are required in the file.
struct HostConfig {
  std::string id;
  std::string name;
  std::string url;
  std::string token;
  std::uint64_t last_seen_ms = 0;
  bool auto_connect = true;
  std::optional<DeckPad> pad;
  bool operator==(const HostConfig&) const = default;
};

struct HaInstance {
  std::string id;
  std::string name;
  std::string url;
  std::string token;
  bool operator==(const HaInstance&) const = default;
};

using Rgb = std::array<std::uint8_t, 3>;

// Field defaults as a settings object without the key reads them. A fresh
// record is default_deck_config(): new client id, input_rev 1, last_page "home".
struct DeckConfig {
  std::string device_name = "Steam Deck";
  std::string client_id;  // drawn by default_deck_config() / the reader
  std::vector<HostConfig> hosts;
  std::optional<std::string> active_host;
  std::vector<Bind> binds;
  std::uint32_t input_rev = 0;
  bool global_gestures = true;
  std::optional<std::string> gesture_device;
  std::string theme = "grid";
  std::uint32_t columns = 3;
  float ui_scale = 1.0f;
  std::string last_page;
  bool show_clock = true;
  bool onboarding_done = false;
  std::string lang = "ru";
  bool dark = true;
  bool notify_popup = true;
  bool notify_fullscreen = true;
  bool mirror_deck = true;
  std::uint32_t mirror_fps = 60;
  std::uint8_t mirror_quality = 62;
  bool mirror_sound = true;
  bool grid = true;
  ThemeCfg style;
  SoundCfg sound{.enabled = false};  // record default: sounds off
  DeckViewCfg deck_view;
  ClockCfg clock;
  StreamCfg stream;
  std::string ha_url;
  std::string ha_token;
  std::vector<HaInstance> ha_instances;
  std::string ha_active;
  bool cover_one_button = false;
  AudioDeckCfg audio;
  VizCfg viz;
  AddonsCfg addons;
  TimerCfg timers;
  std::string update_remote;
  std::vector<Rgb> light_colors;
  bool operator==(const DeckConfig&) const = default;
};

inline std::string default_lang() { return "ru"; }
inline std::string default_grid_name() { return "grid"; }
inline std::string default_stage_place() { return "mc"; }
inline std::string default_stage_bg() { return "theme"; }

inline ThemeCfg default_theme_cfg() { return ThemeCfg{}; }
inline SoundCfg default_sound_cfg() { return SoundCfg{.enabled = false}; }
inline ClockCfg default_clock_cfg() { return ClockCfg{}; }
inline AudioDeckCfg default_audio_deck_cfg() { return AudioDeckCfg{}; }
inline VizCfg default_viz_cfg() { return VizCfg{}; }

// The fresh record: every default, a new client id (random_hex(8)),
// input_rev 1 and last_page "home".
DeckConfig default_deck_config();

}  // namespace vtl
