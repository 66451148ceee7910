/*
 * Holds decoded daemon messages as plain value structs and declares the lookup functions that tie
 * each one to its wire table. Small records nest by value in larger ones, up to DaemonStatus, so a
 * decoded reply owns its data and can be copied or compared as a unit. The json_record overloads
 * differ only in json::Tag<T>; since T lives in vtl, argument-dependent lookup finds them from
 * generic code elsewhere. A member added to a struct joins operator== at once, but reaches the
 * wire only when its table in records.cpp lists it too.
 */
#pragma once
// The records of the daemon's replies and the two request bodies that are
// records. Member initialisers are the defaults of the lenient fields;
// fields without a default are required on the wire.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/wire_words.hpp"
#include "config/deck_config.hpp"
#include "json/json.hpp"

namespace vtl {

// --- pairing ---------------------------------------------------------------

struct Ping {
  std::string name;
  std::string version;
  // The initialiser gives a default-built Ping a defined value. It does not make the key lenient:
  // the table marks protocol as required, and that mark decides.
  std::uint32_t protocol = 0;
  std::string daemon_id;
  bool setup_done = false;
  bool auth_required = false;
  std::string platform;
  // Compares the members in declaration order and stops at the first difference. Vectors in the
  // records below compare element by element, so the same items in another order are unequal.
  bool operator==(const Ping&) const = default;
};

struct PairResponse {
  std::string token;
  std::string daemon_name;
  std::string daemon_id;
  std::string version;
  // Sixteen bits cover exactly the range of port numbers, 0 to 65535.
  std::uint16_t api_port = 0;
  bool operator==(const PairResponse&) const = default;
};

// --- virtual gamepad -------------------------------------------------------

struct PadInfo {
  std::string id;
  std::string name;
  PadKind kind = PadKind::Xbox360;
  std::uint32_t bus_id = 0;
  std::string dev_id;
  std::uint64_t created_at = 0;
  bool connected = false;
  std::uint64_t last_input_ms = 0;
  // The braces zero both values. The size is part of the type, so the reader in records.cpp has to
  // turn away a third value instead of growing the list.
  std::array<std::uint8_t, 2> rumble{};
  std::string error;
  bool operator==(const PadInfo&) const = default;
};

struct PadCreated {
  PadInfo pad;
  std::string udp_secret;
  bool operator==(const PadCreated&) const = default;
};

// --- media and applications ------------------------------------------------

struct MediaState {
  bool available = false;
  std::string player;
  std::vector<std::string> players;
  std::string status;
  std::string title;
  std::string artist;
  std::string album;
  std::string art_url;
  std::string art_id;
  // Floating-point members compare exactly, and a NaN would make a MediaState unequal even to its
  // own copy.
  double position = 0;
  double length = 0;
  // Empty means that no value was given, which is different from 0.0. Test it before use.
  std::optional<double> player_volume;
  std::uint8_t volume = 0;
  bool muted = false;
  std::string sink;
  std::vector<std::string> sinks;
  std::string error;
  // Takes part in operator==, so two snapshots that differ only in this time are unequal. To
  // detect a visible change, compare the members of interest.
  std::uint64_t updated_ms = 0;
  bool operator==(const MediaState&) const = default;
};

// The order is tied to the word list in json_enum, which matches by position. Reordering here
// without reordering there would swap the meanings on the wire.
enum class AppKind : std::uint8_t { Gui, Terminal };

struct AppEntry {
  std::string id;
  std::string name;
  std::string comment;
  // The value an entry keeps when the wire has no kind.
  AppKind kind = AppKind::Gui;
  std::string source;
  bool has_icon = false;
  bool operator==(const AppEntry&) const = default;
};

// --- screen and sound ------------------------------------------------------

struct DisplayOutput {
  std::string name;
  std::string description;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float refresh = 0;
  // Signed, unlike width and height, so an output can lie to the left of or above the origin.
  std::int32_t x = 0;
  std::int32_t y = 0;
  float scale = 0;
  bool primary = false;
  bool virtual_output = false;
  bool enabled = false;
  bool operator==(const DisplayOutput&) const = default;
};

struct ToolStatus {
  std::string name;
  bool installed = false;
  std::string path;
  std::string purpose;
  std::string install_hint;
  bool operator==(const ToolStatus&) const = default;
};

struct MonitorStatus {
  bool running = false;
  MonitorMode mode = MonitorMode::Extend;
  // This default does reach decoded data, as position is lenient. Those of mode and backend beside
  // it do not, because both keys are required.
  MonitorPosition position = MonitorPosition::Auto;
  MonitorBackend backend = MonitorBackend::Auto;
  std::string backend_label;
  std::string compositor;
  std::string output;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::uint8_t quality = 0;
  // Changes between snapshots just as frames does, and both count in operator==, so two statuses
  // of the same running monitor will usually differ.
  std::uint64_t frame_age_ms = 0;
  std::uint64_t frames = 0;
  std::vector<DisplayOutput> outputs;
  std::vector<ToolStatus> tools;
  std::string config_hint;
  std::string config_file;
  std::string last_error;
  std::string note;
  std::string vm;
  bool vkms = false;
  bool niri_virtual = false;
  bool vkms_loaded = false;
  std::uint64_t started_at = 0;
  bool operator==(const MonitorStatus&) const = default;
};

struct AudioStatus {
  bool available = false;
  std::string backend;
  bool running = false;
  std::string source;
  std::vector<std::string> apps;
  std::uint32_t rate = 0;
  std::uint8_t channels = 0;
  // Needs 64 bits: at 48000 Hz, 2 channels and 2 bytes a sample, 192000 bytes pass each second,
  // and a 32-bit count would wrap after about 6.2 hours.
  std::uint64_t bytes = 0;
  std::uint64_t seconds = 0;
  std::string error;
  bool operator==(const AudioStatus&) const = default;
};

struct AudioApp {
  std::string name;
  std::string binary;
  std::uint32_t index = 0;
  std::string media;
  bool operator==(const AudioApp&) const = default;
};

// Body of POST /api/v1/monitor/start.
struct MonitorStartRequest {
  MonitorMode mode = MonitorMode::Extend;
  MonitorBackend backend = MonitorBackend::Auto;
  MonitorPosition position = MonitorPosition::Auto;
  std::string output;
  // Zero is also what an omitted key leaves behind, and the same goes for height, fps and quality.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::uint8_t quality = 0;
  std::string sudo_password;
  bool operator==(const MonitorStartRequest&) const = default;
};

// --- notifications, Bluetooth, spectrum ------------------------------------

struct Notification {
  std::uint64_t id = 0;
  std::string app;
  std::string summary;
  std::string body;
  std::string icon;
  std::string image;
  std::uint8_t urgency = 0;
  std::uint64_t ts = 0;
  bool has_actions = false;
  bool operator==(const Notification&) const = default;
};

struct BluetoothDevice {
  std::string address;
  std::string name;
  std::string icon;
  bool paired = false;
  bool connected = false;
  bool trusted = false;
  bool blocked = false;
  // Starts as true, unlike the other flags here, so a device whose data lacks this key counts as
  // available.
  bool available = true;
  // An empty value means unknown and must not be shown as a charge of 0.
  std::optional<std::uint8_t> battery;
  // Signed because received signal strength is commonly given in dBm, where usual values are
  // negative, such as -60.
  std::optional<std::int32_t> rssi;
  bool operator==(const BluetoothDevice&) const = default;
};

struct BluetoothStatus {
  bool available = false;
  bool powered = false;
  bool discovering = false;
  std::string adapter;
  std::vector<BluetoothDevice> devices;
  std::string error;
  std::uint64_t action_seq = 0;
  bool action_running = false;
  bool action_ok = false;
  std::string action_message;
  bool operator==(const BluetoothStatus&) const = default;
};

struct Spectrum {
  std::uint64_t seq = 0;
  bool active = false;
  std::string source;
  std::vector<float> bands;
  bool operator==(const Spectrum&) const = default;
};

// --- Home Assistant through the daemon --------------------------------------

struct HaEntity {
  std::string entity_id;
  std::string state;
  nlohmann::json attributes;  // null when absent
  std::string last_changed;
  std::string last_updated;
  std::string area;
  // The attributes compare by JSON value, so nested objects and arrays are walked in full; on
  // large entities this is the costly part.
  bool operator==(const HaEntity&) const = default;
};

struct HaView {
  std::string title;
  std::string path;
  std::string icon;
  std::vector<std::string> entities;
  bool operator==(const HaView&) const = default;
};

struct HaCategory {
  std::string id;
  std::string name;
  std::vector<std::string> entities;
  bool operator==(const HaCategory&) const = default;
};

struct HaPresetAction {
  std::string entity_id;
  // The one string here with a default that is not empty. It applies to a missing key; an empty
  // string that is sent would replace it.
  std::string service = "turn_on";
  // Default-constructed nlohmann::json is null, not an empty object. Check with is_object() before
  // looking up keys.
  nlohmann::json data;
  bool operator==(const HaPresetAction&) const = default;
};

struct HaPreset {
  std::string id;
  std::string name;
  std::string icon;
  std::vector<HaPresetAction> actions;
  bool operator==(const HaPreset&) const = default;
};

struct HaStates {
  std::vector<HaEntity> entities;
  std::uint64_t fetched_ms = 0;
  // Changes with time even if no entity does, so whole-record equality is not a test for changed
  // states.
  std::uint64_t age_ms = 0;
  bool connected = false;
  std::string error;
  std::vector<std::string> areas;
  std::vector<HaView> views;
  std::vector<HaCategory> categories;
  std::vector<HaPreset> presets;
  bool operator==(const HaStates&) const = default;
};

// Body of POST /api/v1/ha/call.
struct HaCallRequest {
  std::string domain;
  std::string service;
  // Null until it is set, as is data below, so a call without a target is distinct from one with
  // an empty object.
  nlohmann::json target;
  nlohmann::json data;
  bool operator==(const HaCallRequest&) const = default;
};

// --- the daemon's status ------------------------------------------------------

struct ViiperStatus {
  bool installed = false;
  bool running = false;
  std::string version;
  std::string api_addr;
  std::string usb_addr;
  bool password_set = false;
  std::string key_path;
  bool system_service = false;
  bool usbip_installed = false;
  bool auto_start = false;
  std::string error;
  bool operator==(const ViiperStatus&) const = default;
};

struct NotificationStatus {
  bool enabled = false;
  bool listening = false;
  std::uint32_t count = 0;
  std::uint32_t unread = 0;
  std::string backend;
  std::string error;
  std::vector<Notification> recent;
  bool operator==(const NotificationStatus&) const = default;
};

struct HaStatus {
  bool configured = false;
  bool connected = false;
  std::string url;
  // A count, in contrast to the vector of the same name in HaStates.
  std::uint64_t entities = 0;
  std::uint64_t last_sync_ms = 0;
  std::string error;
  std::vector<std::string> favorites;
  bool operator==(const HaStatus&) const = default;
};

struct AddonActionInfo {
  std::string id;
  std::string label;
  std::string description;
  bool confirm = false;
  bool operator==(const AddonActionInfo&) const = default;
};

struct AddonInfo {
  std::string id;
  std::string name;
  std::string version;
  std::string description;
  std::string scope;
  bool enabled = false;
  std::vector<AddonActionInfo> actions;
  std::uint32_t tiles = 0;
  bool has_theme = false;
  bool has_clock = false;
  bool operator==(const AddonInfo&) const = default;
};

struct LogEntry {
  std::uint64_t ts = 0;
  std::string level;
  std::string message;
  bool operator==(const LogEntry&) const = default;
};

struct DaemonStatus {
  std::string name;
  std::string hostname;
  std::string version;
  std::string daemon_id;
  std::string platform;
  // Grows while the daemon runs, so two statuses taken at different times are normally unequal
  // even when nothing else has changed.
  std::uint64_t uptime_secs = 0;
  std::uint16_t api_port = 0;
  std::vector<std::string> addresses;
  bool setup_done = false;
  std::uint32_t connected_clients = 0;
  // Held by value like the other parts, so none of them can be null; a default-built status
  // contains default-built parts.
  ViiperStatus viiper;
  MonitorStatus monitor;
  NotificationStatus notifications;
  HaStatus ha;
  std::vector<PadInfo> pads;
  AudioStatus audio;
  std::vector<AddonInfo> addons;
  std::string config_dir;
  std::vector<LogEntry> log_tail;
  bool operator==(const DaemonStatus&) const = default;
};

// Wire forms, declared once per record (object or array form, both read).
const json::Enum& json_enum(json::Tag<AppKind>);
// Each overload returns a table shared by the whole program. A struct used as a member or list
// element of another record needs its own overload here, as PadInfo has for PadCreated and
// DaemonStatus.
const json::Record<Ping>& json_record(json::Tag<Ping>);
const json::Record<PairResponse>& json_record(json::Tag<PairResponse>);
const json::Record<PadInfo>& json_record(json::Tag<PadInfo>);
const json::Record<PadCreated>& json_record(json::Tag<PadCreated>);
const json::Record<MediaState>& json_record(json::Tag<MediaState>);
const json::Record<AppEntry>& json_record(json::Tag<AppEntry>);
const json::Record<DisplayOutput>& json_record(json::Tag<DisplayOutput>);
const json::Record<ToolStatus>& json_record(json::Tag<ToolStatus>);
const json::Record<MonitorStatus>& json_record(json::Tag<MonitorStatus>);
const json::Record<AudioStatus>& json_record(json::Tag<AudioStatus>);
const json::Record<AudioApp>& json_record(json::Tag<AudioApp>);
const json::Record<MonitorStartRequest>& json_record(json::Tag<MonitorStartRequest>);
const json::Record<Notification>& json_record(json::Tag<Notification>);
const json::Record<BluetoothDevice>& json_record(json::Tag<BluetoothDevice>);
const json::Record<BluetoothStatus>& json_record(json::Tag<BluetoothStatus>);
const json::Record<Spectrum>& json_record(json::Tag<Spectrum>);
const json::Record<HaEntity>& json_record(json::Tag<HaEntity>);
const json::Record<HaView>& json_record(json::Tag<HaView>);
const json::Record<HaCategory>& json_record(json::Tag<HaCategory>);
const json::Record<HaPresetAction>& json_record(json::Tag<HaPresetAction>);
const json::Record<HaPreset>& json_record(json::Tag<HaPreset>);
const json::Record<HaStates>& json_record(json::Tag<HaStates>);
const json::Record<HaCallRequest>& json_record(json::Tag<HaCallRequest>);
const json::Record<ViiperStatus>& json_record(json::Tag<ViiperStatus>);
const json::Record<NotificationStatus>& json_record(json::Tag<NotificationStatus>);
const json::Record<HaStatus>& json_record(json::Tag<HaStatus>);
const json::Record<AddonActionInfo>& json_record(json::Tag<AddonActionInfo>);
const json::Record<AddonInfo>& json_record(json::Tag<AddonInfo>);
const json::Record<LogEntry>& json_record(json::Tag<LogEntry>);
// Declared together with the rest so that the order of the definitions in records.cpp does not
// matter, even for records that nest others.
const json::Record<DaemonStatus>& json_record(json::Tag<DaemonStatus>);

}  // namespace vtl
