#pragma once
// JobMsg: the one message a job thread sends back, and apply_job_msg, the
// one entry point that hands each result to the subsystem it belongs to.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "addons/addons_state.hpp"
#include "api/daemon_error.hpp"
#include "api/records.hpp"
#include "discovery/discovery_response.hpp"
#include "ha/entity_list.hpp"
#include "ha/ha_client.hpp"
#include "input/input_messages.hpp"
#include "sys/sys_state.hpp"
#include "util/result.hpp"

namespace vtl {

struct DeckApp;

// Which computer a job was started for. A result whose origin is no longer
// the active computer (or an older generation of it) is not applied, so a
// late reply can never touch the computer that replaced it.
struct JobOrigin {
  std::string host_id;
  std::uint64_t generation = 0;
  std::uint64_t seq = 0;  // status jobs: the request number
};

struct JobMsg {
  struct Status {
    JobOrigin origin;
    Result<DaemonStatus> result;
  };
  struct Paired {
    std::string address;
    Result<PairResponse> result;
  };
  struct Discovered {
    Result<std::vector<DiscoveryResponse>> result;
  };
  struct PadCreated {
    JobOrigin origin;
    Result<vtl::PadCreated> result;
  };
  // The gamepad stream's target once its host name is looked up; `request`
  // is the number of the target worked out (GamepadState::target_request).
  struct PadTargetFound {
    std::uint64_t request = 0;
    std::string host;
    std::optional<PadTarget> target;
  };
  struct MonitorStarted {
    JobOrigin origin;
    Result<MonitorStatus> result;
  };
  struct MonitorStopped {
    JobOrigin origin;
    Result<MonitorStatus> result;
  };
  struct Notifications {
    JobOrigin origin;
    Result<std::vector<Notification>> result;
  };
  struct NotificationLog {
    JobOrigin origin;
    Result<std::vector<Notification>> result;
  };
  struct HaStates {
    // Set when the states came through a computer; an own server has none.
    std::optional<JobOrigin> origin;
    Result<vtl::HaStates> result;
    std::uint64_t source = 0;  // the Home Assistant source the job was started for
    // The facts of the entities, worked out on the job thread; none from
    // a job that did not (the page works them out then).
    std::shared_ptr<const HaEntityIndex> index;
  };
  // A Home Assistant service call's end; `call` is its number, which ties
  // it to the pending changes it made.
  struct HaCall {
    std::uint64_t call = 0;
    HaCallResult result;
  };
  struct Media {
    JobOrigin origin;
    Result<MediaState> result;
  };
  struct MediaArt {
    JobOrigin origin;
    std::string art_id;
    Result<std::string> bytes;
  };
  // Replies to saves on the computer: which computer and which save.
  struct HaCategories {
    Result<std::vector<HaCategory>> result;
    std::optional<JobOrigin> origin;
    std::uint64_t seq = 0;
  };
  struct HaPresets {
    Result<std::vector<HaPreset>> result;
    std::optional<JobOrigin> origin;
    std::uint64_t seq = 0;
  };
  struct UpdateCheck {
    Result<FoundRelease> result;
  };
  struct UpdateDownloaded {
    Result<std::string> result;  // the downloaded file's path
    std::string version;         // of the release it belongs to
  };
  struct UpdateInstalled {
    Result<std::string> result;
  };
  struct ComponentsInstalled {
    Result<std::string> result;
  };
  struct AudioState {
    JobOrigin origin;
    Result<AudioStatus> result;
  };
  struct AudioSources {
    JobOrigin origin;
    Result<std::vector<AudioApp>> result;
  };
  struct Spectrum {
    JobOrigin origin;
    Result<vtl::Spectrum> result;
  };
  struct TextResult {
    Result<std::string> result;
  };
  struct Battery {
    std::optional<HeadsetBattery> headset;
  };
  struct AddonStore {
    std::vector<CatalogEntry> entries;
    std::string errors;  // joined with "; "
  };
  struct AddonInstalled {
    struct Done {
      InstalledAddon addon;
      std::string computer_note;  // the computer's error; empty when it took the package or none is active
    };
    Result<Done> result;
  };
  struct Apps {
    JobOrigin origin;
    Result<std::vector<AppEntry>> result;
  };
  struct AppIcon {
    JobOrigin origin;
    std::string id;
    Result<std::string> bytes;
  };
  struct Bluetooth {
    JobOrigin origin;
    DaemonResult<BluetoothStatus> result;  // a failure keeps its kind: a time-out is worded
  };
  struct BluetoothAction {
    JobOrigin origin;
    Result<std::pair<std::string, bool>> result;  // text, and whether it goes on on the computer
  };
  struct MuteToggled {
    Result<bool> result;
  };
  struct DeckLevels {
    std::optional<std::uint8_t> brightness;
    std::uint8_t volume = 0;
    std::optional<bool> muted;  // present when the volume was read
  };
  struct NotificationActivated {
    JobOrigin origin;
    std::uint64_t id = 0;
    vtl::Status result;
  };
  struct DeckFrameSent {
    JobOrigin origin;
    DaemonResult<std::pair<std::uint32_t, std::uint32_t>> result;  // a failure keeps its kind
  };
  struct DeckWant {
    JobOrigin origin;
    Result<bool> result;
  };
  struct PcVolume {
    JobOrigin origin;
    std::optional<std::uint8_t> percent;  // none: the read failed
  };

  using Variant =
      std::variant<Status, Paired, Discovered, PadCreated, PadTargetFound, MonitorStarted, MonitorStopped, Notifications,
                   NotificationLog, HaStates, HaCall, Media, MediaArt, HaCategories, HaPresets, UpdateCheck,
                   UpdateDownloaded, UpdateInstalled, ComponentsInstalled, AudioState, AudioSources, Spectrum,
                   TextResult, Battery, AddonStore, AddonInstalled, Apps, AppIcon, Bluetooth, BluetoothAction,
                   MuteToggled, DeckLevels, NotificationActivated, DeckFrameSent, DeckWant, PcVolume>;
  Variant value;

  template <class T>
    requires(!std::is_same_v<std::decay_t<T>, JobMsg>)
  JobMsg(T v) : value(std::move(v)) {}
};

// Applies one result on the UI thread. `now` stamps whatever the message
// times (status age, poll spacing, toasts).
void apply_job_msg(DeckApp& app, JobMsg msg, std::chrono::steady_clock::time_point now);

// The origin is still the active computer of the same generation.
bool is_current_origin(const DeckApp& app, const JobOrigin& origin);

}  // namespace vtl
