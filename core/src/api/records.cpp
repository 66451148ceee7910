/*
 * Maps the daemon's JSON to the structs of records.hpp: each struct gets one table that pairs wire
 * keys with member pointers and says which keys must be present. The json layer picks a table by
 * overload on json::Tag<T>, so a nested type such as a pad inside a larger reply has a table of
 * its own. Tables are function-local statics, built on the first call and shared afterwards by
 * const reference. Entry order counts as well as the keys, because records can also arrive as
 * arrays, where a value is known only by its position. rumble_field() supplies the one entry with
 * its own reader.
 */
#include "api/records.hpp"

namespace vtl {

using json::field;
using json::Record;

// Selected by the type of the tag alone, which is why the parameter has no name. Unlike the
// structs below, an enum is described by a list of words and has no member pointers.
const json::Enum& json_enum(json::Tag<AppKind>) {
  // The words stand in enumerator order. No values are given, so position alone ties a word to
  // AppKind: index 0 is "gui" for AppKind::Gui, index 1 is "terminal" for AppKind::Terminal. A new
  // enumerator must take the same place in both lists.
  static const json::Enum e{"enum AppKind", {"gui", "terminal"}};
  // The static lives until the program ends, so a caller may keep this reference.
  return e;
}

// Every field named here without .required() takes the member's default.

const Record<Ping>& json_record(json::Tag<Ping>) {
  // C++ runs this initialiser once, on the first call, and makes other threads wait for it, so no
  // lock is needed here. In array form the entries are slots: ["den", "1.0", 3, "abc", true,
  // false, "linux"] puts 3 into protocol because protocol is the third entry. Inserting an entry
  // in the middle would shift the ones after it.
  static const Record<Ping> r = daemon_record<Ping>("struct Ping",
                              {
                                  field("name", &Ping::name).required(),
                                  field("version", &Ping::version).required(),
                                  field("protocol", &Ping::protocol).required(),
                                  field("daemon_id", &Ping::daemon_id).required(),
                                  field("setup_done", &Ping::setup_done).required(),
                                  field("auth_required", &Ping::auth_required).required(),
                                  field("platform", &Ping::platform).required(),
                              });
  // Callers share this one table and get it as const; a per-call change to a field would have to
  // be made on a copy.
  return r;
}

// Both this record and Ping carry daemon_id and version, but at different positions, so the two
// tables cannot stand in for each other in array form.
const Record<PairResponse>& json_record(json::Tag<PairResponse>) {
  using P = PairResponse;
  // The key strings are separate from the member names. Renaming a member in the header leaves the
  // wire unchanged, while editing a string here changes what is read from the daemon.
  static const Record<P> r = daemon_record<P>("struct PairResponse",
                           {
                               field("token", &P::token).required(),
                               field("daemon_name", &P::daemon_name).required(),
                               field("daemon_id", &P::daemon_id).required(),
                               field("version", &P::version).required(),
                               field("api_port", &P::api_port).required(),
                           });
  return r;
}

namespace {

// Exactly two levels; a third value is trailing, as in the record arrays.
json::Field<PadInfo> rumble_field() {
  // Starts from the ordinary field so that the key and the member pointer are set up as for any
  // other entry; only the read step is replaced below.
  auto f = field("rumble", &PadInfo::rumble);
  // The lambda captures nothing, which matters because it outlives this function inside the static
  // PadInfo table. It reports failure through cx and its bool result, and writes straight into the
  // pad it is given.
  f.read = [](const json::Node& n, PadInfo& pad, json::Ctx& cx) {
    // Anything but an overlong array goes to the normal reader, which deals with wrong types and
    // with arrays of two or fewer values. So [10, 20] is read there, and so are [10] and a plain
    // number. Past this test the node is an array with at least three values, which makes kids[0]
    // to kids[2] valid below.
    if (n.kind != json::Node::Kind::Array || n.kids.size() <= 2) {
      return json::read_value(n, pad.rumble, cx);
    }
    // The first two values are read before the surplus is reported, so an error in one of them
    // comes first. These reads write in place: if the second fails, rumble[0] has already been
    // overwritten, so a caller must not use the pad after a false result.
    for (std::size_t i = 0; i < 2; ++i) {
      if (!json::read_value(n.kids[i], pad.rumble[i], cx)) return false;
    }
    // The position is the end of the third value, however many follow. For [10, 20, 30, 40] the
    // first two are read and the failure is placed just after 30.
    return cx.fail("trailing characters", n.kids[2].end);
  };
  // f is a named variable, so it has to be moved to call required() on it as on the temporaries in
  // the tables. This must stay the last step, after read has been replaced, because f is given up
  // here.
  return std::move(f).required();
}

}  // namespace

// The sequence id, name, kind, bus_id, dev_id and so on must stay as it is for array form;
// rumble_field() takes the ninth slot, between last_input_ms and error.
const Record<PadInfo>& json_record(json::Tag<PadInfo>) {
  using P = PadInfo;
  // rumble_field() returns an entry that is already marked required, so it is listed without a
  // further .required(). It is the exception to the rule stated at the top about entries that lack
  // the call.
  static const Record<P> r = daemon_record<P>("struct PadInfo",
                           {
                               field("id", &P::id).required(),
                               field("name", &P::name).required(),
                               field("kind", &P::kind).required(),
                               field("bus_id", &P::bus_id).required(),
                               field("dev_id", &P::dev_id).required(),
                               field("created_at", &P::created_at).required(),
                               field("connected", &P::connected).required(),
                               field("last_input_ms", &P::last_input_ms).required(),
                               rumble_field(),
                               field("error", &P::error).required(),
                           });
  return r;
}

// Wraps a full PadInfo, so the rules of that table, including the two-value rumble, apply to the
// nested pad as well.
const Record<PadCreated>& json_record(json::Tag<PadCreated>) {
  // The pad sits under its own key and is not flattened: the object form is {"pad": {...},
  // "udp_secret": "..."}, with the id found inside pad and not beside it.
  static const Record<PadCreated> r = daemon_record<PadCreated>("struct PadCreated",
                                    {
                                        field("pad", &PadCreated::pad).required(),
                                        field("udp_secret", &PadCreated::udp_secret).required(),
                                    });
  return r;
}

// The strings for player, title and the rest must be present even when there is nothing to show,
// so a reply with available set to false still has to carry them.
const Record<MediaState>& json_record(json::Tag<MediaState>) {
  using M = MediaState;
  // player_volume uses required_in_array() where its neighbours use required(), and it is the only
  // entry in these tables to do so. Its member is a std::optional, so a missing value stays
  // distinct from a volume of 0. Keep its place between length and volume, as the slots after it
  // depend on it.
  static const Record<M> r = daemon_record<M>("struct MediaState",
                           {
                               field("available", &M::available).required(),
                               field("player", &M::player).required(),
                               field("players", &M::players).required(),
                               field("status", &M::status).required(),
                               field("title", &M::title).required(),
                               field("artist", &M::artist).required(),
                               field("album", &M::album).required(),
                               field("art_url", &M::art_url).required(),
                               field("art_id", &M::art_id).required(),
                               field("position", &M::position).required(),
                               field("length", &M::length).required(),
                               field("player_volume", &M::player_volume).required_in_array(),
                               field("volume", &M::volume).required(),
                               field("muted", &M::muted).required(),
                               field("sink", &M::sink).required(),
                               field("sinks", &M::sinks).required(),
                               field("error", &M::error).required(),
                               field("updated_ms", &M::updated_ms).required(),
                           });
  return r;
}

// Only id and name must be sent. An entry with just those two reads as kind Gui, with has_icon
// false.
const Record<AppEntry>& json_record(json::Tag<AppEntry>) {
  using A = AppEntry;
  // kind is read through the word list in json_enum above, so the wire carries "gui" or "terminal"
  // and not a number.
  static const Record<A> r = daemon_record<A>("struct AppEntry",
                           {
                               field("id", &A::id).required(),
                               field("name", &A::name).required(),
                               field("comment", &A::comment),
                               field("kind", &A::kind),
                               field("source", &A::source),
                               field("has_icon", &A::has_icon),
                           });
  return r;
}

// Used on its own and as the element type of MonitorStatus::outputs, so a change here also changes
// what a monitor status accepts.
const Record<DisplayOutput>& json_record(json::Tag<DisplayOutput>) {
  using D = DisplayOutput;
  // enabled is the one lenient entry. When it is left out the output reads as enabled == false, so
  // a false value does not prove that the daemon sent one.
  static const Record<D> r = daemon_record<D>("struct DisplayOutput",
                           {
                               field("name", &D::name).required(),
                               field("description", &D::description).required(),
                               field("width", &D::width).required(),
                               field("height", &D::height).required(),
                               field("refresh", &D::refresh).required(),
                               field("x", &D::x).required(),
                               field("y", &D::y).required(),
                               field("scale", &D::scale).required(),
                               field("primary", &D::primary).required(),
                               field("virtual_output", &D::virtual_output).required(),
                               field("enabled", &D::enabled),
                           });
  return r;
}

// Element type of MonitorStatus::tools. Every key is required, so path and install_hint must be
// sent whether installed is true or false.
const Record<ToolStatus>& json_record(json::Tag<ToolStatus>) {
  using T = ToolStatus;
  static const Record<T> r = daemon_record<T>("struct ToolStatus",
                           {
                               field("name", &T::name).required(),
                               field("installed", &T::installed).required(),
                               field("path", &T::path).required(),
                               field("purpose", &T::purpose).required(),
                               field("install_hint", &T::install_hint).required(),
                           });
  return r;
}

// Mixes required and lenient entries. A reply without position, note, vm, vkms, niri_virtual and
// vkms_loaded is still complete; the three flags then read as false and position as
// MonitorPosition::Auto.
const Record<MonitorStatus>& json_record(json::Tag<MonitorStatus>) {
  using M = MonitorStatus;
  // Lenient entries sit among the required ones, with started_at required at the very end. Do not
  // regroup them by kind: in array form that would move values into other members.
  static const Record<M> r = daemon_record<M>("struct MonitorStatus",
                           {
                               field("running", &M::running).required(),
                               field("mode", &M::mode).required(),
                               field("position", &M::position),
                               field("backend", &M::backend).required(),
                               field("backend_label", &M::backend_label).required(),
                               field("compositor", &M::compositor).required(),
                               field("output", &M::output).required(),
                               field("width", &M::width).required(),
                               field("height", &M::height).required(),
                               field("fps", &M::fps).required(),
                               field("quality", &M::quality).required(),
                               field("frame_age_ms", &M::frame_age_ms).required(),
                               field("frames", &M::frames).required(),
                               field("outputs", &M::outputs).required(),
                               field("tools", &M::tools).required(),
                               field("config_hint", &M::config_hint).required(),
                               field("config_file", &M::config_file).required(),
                               field("last_error", &M::last_error).required(),
                               field("note", &M::note),
                               field("vm", &M::vm),
                               field("vkms", &M::vkms),
                               field("niri_virtual", &M::niri_virtual),
                               field("vkms_loaded", &M::vkms_loaded),
                               field("started_at", &M::started_at).required(),
                           });
  return r;
}

// Nothing here is required, so an empty object is accepted and leaves available and running false.
// A misspelt key in this list would therefore show up as a default value and not as a
// missing-field error.
const Record<AudioStatus>& json_record(json::Tag<AudioStatus>) {
  using A = AudioStatus;
  // apps is a list of strings. The AudioApp record below is a separate type and is not nested
  // here.
  static const Record<A> r = daemon_record<A>("struct AudioStatus",
                           {
                               field("available", &A::available),
                               field("backend", &A::backend),
                               field("running", &A::running),
                               field("source", &A::source),
                               field("apps", &A::apps),
                               field("rate", &A::rate),
                               field("channels", &A::channels),
                               field("bytes", &A::bytes),
                               field("seconds", &A::seconds),
                               field("error", &A::error),
                           });
  return r;
}

// All entries are lenient, so an object that lacks index reads as index 0, the same as one that
// sends 0.
const Record<AudioApp>& json_record(json::Tag<AudioApp>) {
  using A = AudioApp;
  static const Record<A> r = daemon_record<A>("struct AudioApp",
                           {
                               field("name", &A::name),
                               field("binary", &A::binary),
                               field("index", &A::index),
                               field("media", &A::media),
                           });
  return r;
}

// A request body, described by the same kind of table as the replies. An empty object is valid and
// stands for mode Extend with backend and position Auto.
const Record<MonitorStartRequest>& json_record(json::Tag<MonitorStartRequest>) {
  using M = MonitorStartRequest;
  // The numbers have no marker for "not given": {} and {"width": 0} both lead to width == 0. Code
  // that uses the request has to treat the two alike. Note that backend comes before position
  // here, while MonitorStatus has them the other way round.
  static const Record<M> r = daemon_record<M>("struct MonitorStartRequest",
                           {
                               field("mode", &M::mode),
                               field("backend", &M::backend),
                               field("position", &M::position),
                               field("output", &M::output),
                               field("width", &M::width),
                               field("height", &M::height),
                               field("fps", &M::fps),
                               field("quality", &M::quality),
                               field("sudo_password", &M::sudo_password),
                           });
  return r;
}

// Element type of NotificationStatus::recent, so one notification in that list without a required
// key such as ts does not meet the rules of the status either.
const Record<Notification>& json_record(json::Tag<Notification>) {
  using N = Notification;
  // image is lenient although it stands between two required entries. In object form it can simply
  // be left out; its slot must not move.
  static const Record<N> r = daemon_record<N>("struct Notification",
                           {
                               field("id", &N::id).required(),
                               field("app", &N::app).required(),
                               field("summary", &N::summary).required(),
                               field("body", &N::body).required(),
                               field("icon", &N::icon).required(),
                               field("image", &N::image),
                               field("urgency", &N::urgency).required(),
                               field("ts", &N::ts).required(),
                               field("has_actions", &N::has_actions).required(),
                           });
  return r;
}

// No key is required, not even address, so code that identifies a device by address must be ready
// for one that was never sent.
const Record<BluetoothDevice>& json_record(json::Tag<BluetoothDevice>) {
  using B = BluetoothDevice;
  // available is the entry to watch: its member starts as true, so leaving out the key means
  // available, while leaving out paired, connected, trusted or blocked means false.
  static const Record<B> r = daemon_record<B>("struct BluetoothDevice",
                           {
                               field("address", &B::address),
                               field("name", &B::name),
                               field("icon", &B::icon),
                               field("paired", &B::paired),
                               field("connected", &B::connected),
                               field("trusted", &B::trusted),
                               field("blocked", &B::blocked),
                               field("available", &B::available),
                               field("battery", &B::battery),
                               field("rssi", &B::rssi),
                           });
  return r;
}

// Holds the adapter state, the device list and the state of an action in one record. An empty
// object gives no devices and available == false, the opposite of the default within a device.
const Record<BluetoothStatus>& json_record(json::Tag<BluetoothStatus>) {
  using B = BluetoothStatus;
  // The four action_ entries are lenient one by one. With action_ok left out it reads false, which
  // looks the same as a sent false, so check action_running and action_seq along with it.
  static const Record<B> r = daemon_record<B>("struct BluetoothStatus",
                           {
                               field("available", &B::available),
                               field("powered", &B::powered),
                               field("discovering", &B::discovering),
                               field("adapter", &B::adapter),
                               field("devices", &B::devices),
                               field("error", &B::error),
                               field("action_seq", &B::action_seq),
                               field("action_running", &B::action_running),
                               field("action_ok", &B::action_ok),
                               field("action_message", &B::action_message),
                           });
  return r;
}

// An empty object reads as an inactive spectrum with seq 0 and no bands, so readers must use
// bands.size() and not assume a fixed count.
const Record<Spectrum>& json_record(json::Tag<Spectrum>) {
  // bands is the last slot and is itself a list, so in array form the record looks like [7, true,
  // "mic", [0.1, 0.5]], with the levels nested and not spread over further slots.
  static const Record<Spectrum> r = daemon_record<Spectrum>("struct Spectrum",
                                  {
                                      field("seq", &Spectrum::seq),
                                      field("active", &Spectrum::active),
                                      field("source", &Spectrum::source),
                                      field("bands", &Spectrum::bands),
                                  });
  return r;
}

// Only entity_id and state are needed. attributes is kept as free-form JSON, so no table describes
// its inner keys and code that uses them has to check presence and type itself.
const Record<HaEntity>& json_record(json::Tag<HaEntity>) {
  using H = HaEntity;
  static const Record<H> r = daemon_record<H>("struct HaEntity",
                           {
                               field("entity_id", &H::entity_id).required(),
                               field("state", &H::state).required(),
                               field("attributes", &H::attributes),
                               field("last_changed", &H::last_changed),
                               field("last_updated", &H::last_updated),
                               field("area", &H::area),
                           });
  return r;
}

// entities is a list of strings, not of HaEntity records. All keys are lenient, so a view without
// a title or entities is accepted.
const Record<HaView>& json_record(json::Tag<HaView>) {
  static const Record<HaView> r = daemon_record<HaView>("struct HaView",
                                {
                                    field("title", &HaView::title),
                                    field("path", &HaView::path),
                                    field("icon", &HaView::icon),
                                    field("entities", &HaView::entities),
                                });
  return r;
}

// Differs from HaView in that id and name must be there. A category without the entities key is
// valid and reads as an empty list.
const Record<HaCategory>& json_record(json::Tag<HaCategory>) {
  static const Record<HaCategory> r = daemon_record<HaCategory>("struct HaCategory",
                                    {
                                        field("id", &HaCategory::id).required(),
                                        field("name", &HaCategory::name).required(),
                                        field("entities", &HaCategory::entities),
                                    });
  return r;
}

// One step of a preset. An action given as {"entity_id": "light.desk"} is complete: service falls
// back to the member's "turn_on" and data stays null.
const Record<HaPresetAction>& json_record(json::Tag<HaPresetAction>) {
  using H = HaPresetAction;
  static const Record<H> r = daemon_record<H>("struct HaPresetAction",
                           {
                               field("entity_id", &H::entity_id).required(),
                               field("service", &H::service),
                               field("data", &H::data),
                           });
  return r;
}

// actions is lenient, so a preset may have no steps; code that runs one must cope with an empty
// vector. Each step that is present still needs its entity_id.
const Record<HaPreset>& json_record(json::Tag<HaPreset>) {
  static const Record<HaPreset> r = daemon_record<HaPreset>("struct HaPreset",
                                  {
                                      field("id", &HaPreset::id).required(),
                                      field("name", &HaPreset::name).required(),
                                      field("icon", &HaPreset::icon),
                                      field("actions", &HaPreset::actions),
                                  });
  return r;
}

// entities and fetched_ms are the core of the reply. Areas, views, categories and presets may each
// be left out and then read as empty lists.
const Record<HaStates>& json_record(json::Tag<HaStates>) {
  using H = HaStates;
  // A missing age_ms reads as 0, which cannot be told from data that was fetched just now; a
  // missing connected reads as false.
  static const Record<H> r = daemon_record<H>("struct HaStates",
                           {
                               field("entities", &H::entities).required(),
                               field("fetched_ms", &H::fetched_ms).required(),
                               field("age_ms", &H::age_ms),
                               field("connected", &H::connected),
                               field("error", &H::error),
                               field("areas", &H::areas),
                               field("views", &H::views),
                               field("categories", &H::categories),
                               field("presets", &H::presets),
                           });
  return r;
}

// Accepts any subset of its keys, so the table does not guarantee a domain or a service. Code that
// needs them has to test for empty strings after reading.
const Record<HaCallRequest>& json_record(json::Tag<HaCallRequest>) {
  using H = HaCallRequest;
  static const Record<H> r = daemon_record<H>("struct HaCallRequest",
                           {
                               field("domain", &H::domain),
                               field("service", &H::service),
                               field("target", &H::target),
                               field("data", &H::data),
                           });
  return r;
}

// Nested in DaemonStatus under "viiper". password_set is a flag only; the table has no entry for a
// password itself.
const Record<ViiperStatus>& json_record(json::Tag<ViiperStatus>) {
  using V = ViiperStatus;
  // system_service is the one lenient entry and reads as false when absent. usbip_installed
  // follows it and is required, so the slot between key_path and usbip_installed has to stay.
  static const Record<V> r = daemon_record<V>("struct ViiperStatus",
                           {
                               field("installed", &V::installed).required(),
                               field("running", &V::running).required(),
                               field("version", &V::version).required(),
                               field("api_addr", &V::api_addr).required(),
                               field("usb_addr", &V::usb_addr).required(),
                               field("password_set", &V::password_set).required(),
                               field("key_path", &V::key_path).required(),
                               field("system_service", &V::system_service),
                               field("usbip_installed", &V::usbip_installed).required(),
                               field("auto_start", &V::auto_start).required(),
                               field("error", &V::error).required(),
                           });
  return r;
}

// recent must be sent even when there are no notifications; an empty list satisfies it, a missing
// key does not.
const Record<NotificationStatus>& json_record(json::Tag<NotificationStatus>) {
  using N = NotificationStatus;
  // count and unread are read as sent. Nothing here compares them with each other or with the
  // length of recent.
  static const Record<N> r = daemon_record<N>("struct NotificationStatus",
                           {
                               field("enabled", &N::enabled).required(),
                               field("listening", &N::listening).required(),
                               field("count", &N::count).required(),
                               field("unread", &N::unread).required(),
                               field("backend", &N::backend).required(),
                               field("error", &N::error).required(),
                               field("recent", &N::recent).required(),
                           });
  return r;
}

// Summary form of the Home Assistant data: entities is a number here, while HaStates uses the same
// key for the list of entities. The two tables are therefore not interchangeable.
const Record<HaStatus>& json_record(json::Tag<HaStatus>) {
  using H = HaStatus;
  static const Record<H> r = daemon_record<H>("struct HaStatus",
                           {
                               field("configured", &H::configured).required(),
                               field("connected", &H::connected).required(),
                               field("url", &H::url).required(),
                               field("entities", &H::entities).required(),
                               field("last_sync_ms", &H::last_sync_ms).required(),
                               field("error", &H::error).required(),
                               field("favorites", &H::favorites).required(),
                           });
  return r;
}

// Element type of AddonInfo::actions. confirm is required, so its false initialiser never stands
// in for a missing key.
const Record<AddonActionInfo>& json_record(json::Tag<AddonActionInfo>) {
  using A = AddonActionInfo;
  static const Record<A> r = daemon_record<A>("struct AddonActionInfo",
                           {
                               field("id", &A::id).required(),
                               field("label", &A::label).required(),
                               field("description", &A::description).required(),
                               field("confirm", &A::confirm).required(),
                           });
  return r;
}

// Reads actions as nested records but tiles as a plain number. An addon without actions still has
// to send an empty list.
const Record<AddonInfo>& json_record(json::Tag<AddonInfo>) {
  using A = AddonInfo;
  static const Record<A> r = daemon_record<A>("struct AddonInfo",
                           {
                               field("id", &A::id).required(),
                               field("name", &A::name).required(),
                               field("version", &A::version).required(),
                               field("description", &A::description).required(),
                               field("scope", &A::scope).required(),
                               field("enabled", &A::enabled).required(),
                               field("actions", &A::actions).required(),
                               field("tiles", &A::tiles).required(),
                               field("has_theme", &A::has_theme).required(),
                               field("has_clock", &A::has_clock).required(),
                           });
  return r;
}

// Element type of DaemonStatus::log_tail. level is read as a free string and not through an enum,
// so a word unknown to the program does not fail here.
const Record<LogEntry>& json_record(json::Tag<LogEntry>) {
  static const Record<LogEntry> r = daemon_record<LogEntry>("struct LogEntry",
                                  {
                                      field("ts", &LogEntry::ts).required(),
                                      field("level", &LogEntry::level).required(),
                                      field("message", &LogEntry::message).required(),
                                  });
  return r;
}

// The largest table, built from most of the small ones. A required key missing deep inside, such
// as one in a pad or an addon, breaks the rules for the whole status and not just for that part.
const Record<DaemonStatus>& json_record(json::Tag<DaemonStatus>) {
  using D = DaemonStatus;
  // audio is the only lenient entry. A status without it keeps a default AudioStatus, with
  // available == false. Its slot between pads and addons still counts in array form.
  static const Record<D> r = daemon_record<D>("struct DaemonStatus",
                           {
                               field("name", &D::name).required(),
                               field("hostname", &D::hostname).required(),
                               field("version", &D::version).required(),
                               field("daemon_id", &D::daemon_id).required(),
                               field("platform", &D::platform).required(),
                               field("uptime_secs", &D::uptime_secs).required(),
                               field("api_port", &D::api_port).required(),
                               field("addresses", &D::addresses).required(),
                               field("setup_done", &D::setup_done).required(),
                               field("connected_clients", &D::connected_clients).required(),
                               field("viiper", &D::viiper).required(),
                               field("monitor", &D::monitor).required(),
                               field("notifications", &D::notifications).required(),
                               field("ha", &D::ha).required(),
                               field("pads", &D::pads).required(),
                               field("audio", &D::audio),
                               field("addons", &D::addons).required(),
                               field("config_dir", &D::config_dir).required(),
                               field("log_tail", &D::log_tail).required(),
                           });
  return r;
}

}  // namespace vtl
