#pragma once
// Every request the deck sends to vtl-daemon, one operation each. All block
// and run on job threads; the agent (and with it the time limit) is the one
// each endpoint is carried by unless the caller passes one.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/daemon_client.hpp"
#include "api/records.hpp"

namespace vtl {

using JsonValue = nlohmann::json;

// --- the generic request -----------------------------------------------------

// One request whose 200 reply is parsed as one JSON value. POST and PATCH
// send `body` (or null) as pretty JSON; DELETE and anything else send none.
DaemonResult<JsonValue> daemon_request(const DaemonClient& client, const HttpAgent& agent,
                                       std::string_view method, std::string_view path,
                                       const std::optional<JsonValue>& body = std::nullopt);

// The "message" string of a reply object, when it has one.
std::optional<std::string> reply_message(const JsonValue& reply);

// --- computer, pairing and power -----------------------------------------------

// Before a token exists: own agents, no Authorization header.
DaemonResult<Ping> ping_daemon(std::string_view base, const DaemonLimits& limits = {});
DaemonResult<PairResponse> pair_with_daemon(std::string_view base, std::string_view password,
                                            std::string_view client_name,
                                            std::string_view client_id,
                                            const DaemonLimits& limits = {});

DaemonResult<DaemonStatus> fetch_daemon_status(const DaemonClient& client);
// `action` is one of "lock", "sleep", "reboot", "shutdown", "screen_off".
DaemonResult<JsonValue> send_power_command(const DaemonClient& client, std::string_view action);

// --- virtual gamepad ---------------------------------------------------------------

DaemonResult<PadCreated> create_virtual_pad(const DaemonClient& client, std::string_view name,
                                            PadKind kind);
DaemonResult<JsonValue> remove_virtual_pad(const DaemonClient& client, std::string_view pad_id);

// --- the computer's screen ------------------------------------------------------------

DaemonResult<MonitorStatus> post_monitor_command(const DaemonClient& client, std::string_view path,
                                                 const std::optional<JsonValue>& body);
DaemonResult<MonitorStatus> start_monitor_stream(const DaemonClient& client,
                                                 const MonitorStartRequest& request);
DaemonResult<MonitorStatus> stop_monitor_stream(const DaemonClient& client);
// One JPEG frame, at most 10 MiB.
DaemonResult<std::string> fetch_monitor_frame(const DaemonClient& client);

// --- the computer's sound --------------------------------------------------------------

DaemonResult<std::vector<AudioApp>> fetch_audio_sources(const DaemonClient& client);
DaemonResult<AudioStatus> post_audio_command(const DaemonClient& client, const HttpAgent& agent,
                                             std::string_view path,
                                             const std::optional<JsonValue>& body);
DaemonResult<AudioStatus> start_computer_audio(const DaemonClient& client, std::string_view source,
                                               const std::vector<std::string>& apps,
                                               std::uint32_t rate);
DaemonResult<AudioStatus> stop_computer_audio(const DaemonClient& client);
// Raw PCM handed to `on_pcm` as it arrives, with no time limit, until the
// daemon ends it, `on_pcm` returns false or `stop` turns true.
DaemonResult<DaemonDone> stream_computer_audio(const DaemonClient& client,
                                               const std::function<bool(std::string_view)>& on_pcm,
                                               const std::atomic<bool>* stop = nullptr);

// --- media ------------------------------------------------------------------------------

DaemonResult<MediaState> fetch_media_state(const DaemonClient& client, const HttpAgent& agent);
DaemonResult<JsonValue> send_media_control(const DaemonClient& client, std::string_view action,
                                           std::string_view player, double value);
// Cover art bytes, at most 10 MiB.
DaemonResult<std::string> fetch_media_art(const DaemonClient& client, std::string_view art_url);

// --- the deck's screen and sound on the computer -----------------------------------------

// The "want" flag; false unless the reply is an object holding true.
DaemonResult<bool> fetch_deck_want(const DaemonClient& client);

struct DeckFrameInfo {
  std::string device;   // the deck's client_id
  std::string name;     // its device_name
  std::string page;     // the page shown, or the open overlay
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
DaemonResult<JsonValue> send_deck_frame(const DaemonClient& client, const DeckFrameInfo& info,
                                        const std::string& jpeg);
// One chunk of 48 kHz stereo signed 16-bit PCM.
DaemonResult<JsonValue> send_deck_audio(const DaemonClient& client, const std::string& pcm);

// --- notifications ------------------------------------------------------------------------

DaemonResult<std::vector<Notification>> fetch_notifications(const DaemonClient& client,
                                                            const HttpAgent& agent,
                                                            std::string_view path);
std::string notifications_after_path(std::uint64_t after_id);
inline constexpr const char* kNotificationLogPath = "/api/v1/notifications/log";
DaemonResult<JsonValue> dismiss_notification(const DaemonClient& client, std::uint64_t id);
DaemonResult<JsonValue> activate_notification(const DaemonClient& client, std::uint64_t id);
DaemonResult<JsonValue> clear_notifications(const DaemonClient& client);
DaemonResult<JsonValue> request_test_notification(const DaemonClient& client);

// --- applications, remote commands, Bluetooth -------------------------------------------------

DaemonResult<std::vector<AppEntry>> fetch_apps(const DaemonClient& client);
DaemonResult<std::string> fetch_app_icon(const DaemonClient& client, std::string_view app_id);
DaemonResult<JsonValue> launch_app_on_computer(const DaemonClient& client, std::string_view app_id);
DaemonResult<JsonValue> send_remote_command(const DaemonClient& client, std::string_view command);
DaemonResult<BluetoothStatus> fetch_bluetooth(const DaemonClient& client);
// On an agent of its own with the Bluetooth time limit (90 s).
DaemonResult<JsonValue> send_bluetooth_action(const DaemonClient& client, std::string_view action,
                                              std::string_view address);

// --- Home Assistant through the computer -----------------------------------------------------

DaemonResult<HaStates> fetch_ha_states_from_daemon(const DaemonClient& client);
DaemonResult<JsonValue> call_ha_service_via_daemon(const DaemonClient& client,
                                                   const HaCallRequest& call);
DaemonResult<std::vector<HaPreset>> post_ha_presets_to_daemon(const DaemonClient& client,
                                                              const std::vector<HaPreset>& presets);
DaemonResult<std::vector<HaCategory>> post_ha_categories_to_daemon(
    const DaemonClient& client, const std::vector<HaCategory>& categories);
DaemonResult<JsonValue> post_ha_favorites_to_daemon(const DaemonClient& client,
                                                    const std::vector<std::string>& favorites);

// --- spectrum and addons -----------------------------------------------------------------------

DaemonResult<Spectrum> fetch_spectrum(const DaemonClient& client);
DaemonResult<JsonValue> install_addon_on_computer(const DaemonClient& client, std::string_view url);

}  // namespace vtl
