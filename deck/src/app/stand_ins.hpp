#pragma once
// Records of neighbouring subsystems that the shell holds or receives but
// that are not in the tree yet. Each block goes away when its owner lands.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/deck_config.hpp"

namespace vtl {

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
  PadKind kind = PadKind::Xbox360;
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
  std::string program;
  bool present = false;
};
struct FoundRelease {
  std::string current;
  std::string version;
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
