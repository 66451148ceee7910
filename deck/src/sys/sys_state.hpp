#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/clock.hpp"
#include "update/release.hpp"

namespace vtl {

// A helper program of the deck, looked up on PATH.
struct ComponentCheck {
  std::string id;
  std::string program;
  bool present = false;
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
  // The release check.
  Instant last_update_check;
  std::optional<FoundRelease> found_release;
  std::string update_error;
  bool update_check_running = false;
  bool update_notified = false;
  // The download and the install.
  bool update_downloading = false;
  std::shared_ptr<std::atomic<std::uint64_t>> download_counter = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::uint64_t download_total = 0;
  DownloadRate download_rate;
  std::string downloaded_update_path;
  std::string downloaded_update_version;  // its release's, which the new file must name
  bool update_installed = false;
  bool update_installing = false;  // presses of "install" are ignored meanwhile
  // The helper components.
  std::vector<ComponentCheck> components;
  bool components_expanded = false;
  bool components_installing = false;
  std::string admin_password;  // typed by the user; wiped, never saved
  std::string components_output;
};

}  // namespace vtl
