#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/clock.hpp"

namespace vtl {

// A helper program of the deck, looked up on PATH.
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
// A connected headset's battery.
struct HeadsetBattery {
  std::string name;
  std::uint8_t percent = 0;
  bool operator==(const HeadsetBattery&) const = default;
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
  std::optional<HeadsetBattery> headset_battery;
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
  bool components_expanded = false;  // the settings card shows the feature list
  std::string components_text;
  std::string components_password;
  bool components_install_in_flight = false;
};

}  // namespace vtl
