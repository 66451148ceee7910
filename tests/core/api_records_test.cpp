/*
 * Checks how daemon records are read from JSON, with exact error messages. Most cases take a
 * sample from the fake daemon, change one thing in it as a JSON value, write it back to text and
 * read that as a record; the rest are short literals. Successful reads go through read_ok, which
 * returns the record for comparison, while tables of cases go through check and run, which compare
 * a single string. A new required field, a changed default or a new field order in a record shows
 * up here.
 */
#include <gtest/gtest.h>

#include <functional>

#include "api/daemon_api.hpp"
#include "discovery/discovery_response.hpp"
#include "support/fake_daemon.hpp"

namespace vtl {
namespace {

using test::FakeDaemon;

// The last match is cut, so the same words earlier in a message survive. Without a match rfind
// gives npos and the message stays whole.
std::string strip_position(const std::string& e) { return e.substr(0, e.rfind(" at line ")); }

// "ok" or the reader's message without its position.
template <class T>
std::string check(std::string_view text) {
  auto r = json::read<T>(text);
  return r ? "ok" : strip_position(r.error());
}

template <class T>
T read_ok(std::string_view text) {
  auto r = json::read<T>(text);
  // A failed EXPECT does not end the test, so a default record is returned for the caller to go on
  // with; T must therefore be default constructible.
  EXPECT_TRUE(r.ok()) << r.error() << "\n" << text;
  return r ? std::move(r).value() : T{};
}

// A sample with one change made to it as a JSON value.
std::string edit(const std::string& sample_name, const std::function<void(JsonValue&)>& change) {
  JsonValue v = json::read<JsonValue>(FakeDaemon::sample(sample_name)).value();
  change(v);
  return json::write(v, false);
}
auto drop(std::initializer_list<const char*> keys) {
  // Capturing an initializer_list does not copy its elements. The returned function has to be
  // called within the full expression that made it, as the uses here do; kept in a variable, it
  // would point at a dead array.
  return [keys](JsonValue& v) {
    for (const char* k : keys) v.erase(k);
  };
}
auto set(const char* key, JsonValue value) {
  return [key, value](JsonValue& v) { v[key] = value; };
}

struct Case {
  std::string text;
  // A std::function lets one table mix record types, since check for one type and check for
  // another become the same kind of value.
  std::function<std::string(std::string_view)> check;
  std::string expect;
};

void run(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(c.check(c.text), c.expect) << c.text;
}

TEST(StatusRecord, SampleReadsAndAudioDefaults) {
  const auto s = read_ok<DaemonStatus>(FakeDaemon::sample("status"));
  EXPECT_EQ(s.monitor.outputs.at(0).x, 0);
  EXPECT_EQ(s.notifications.recent.at(0).id, 7u);
  EXPECT_EQ(s.addons.at(0).actions.at(0).id, "greet");
  const auto no_audio = read_ok<DaemonStatus>(edit("status", drop({"audio"})));
  EXPECT_EQ(no_audio.audio, AudioStatus{});
  const auto no_service = read_ok<DaemonStatus>(edit("status", [](JsonValue& v) {
    // A missing system_service reads as false, and unknown keys are skipped whatever they hold,
    // here a nested object with a null and a mixed array.
    v["viiper"].erase("system_service");
    v["viiper"]["extra"] = {{"nested", {1, 2, {{"x", nullptr}}}}};
    v["unknown"] = JsonValue::array({1, "two"});
  }));
  EXPECT_FALSE(no_service.viiper.system_service);
  EXPECT_TRUE(read_ok<DaemonStatus>(edit("status", set("pads", JsonValue::array()))).pads.empty());
}

TEST(StatusRecord, Failures) {
  auto status = check<DaemonStatus>;
  // When several required fields are gone, one is named: without hostname, name and log_tail the
  // message is about `name`. A whole number outside the range is an invalid value, such as 70000
  // for a u16 that ends at 65535, but 2.5 for an integer is an invalid type. The duplicate is
  // spliced in as text, because setting a key on a JSON value replaces the old one; substr(1)
  // drops the sample's opening brace.
  run({
      {edit("status", drop({"log_tail"})), status, "missing field `log_tail`"},
      {edit("status", drop({"hostname", "name", "log_tail"})), status, "missing field `name`"},
      {edit("status", [](JsonValue& v) { v["viiper"].erase("error"); }), status, "missing field `error`"},
      {edit("status", set("api_port", 70000)), status, "invalid value: integer `70000`, expected u16"},
      {edit("status", set("api_port", -1)), status, "invalid value: integer `-1`, expected u16"},
      {edit("status", set("connected_clients", 2.5)), status, "invalid type: floating point `2.5`, expected u32"},
      {edit("status", set("pads", nullptr)), status, "invalid type: null, expected a sequence"},
      {edit("status", set("audio", 5)), status, "invalid type: integer `5`, expected struct AudioStatus"},
      {"{\"name\":\"a\"," + FakeDaemon::sample("status").substr(1), status, "duplicate field `name`"},
      {"5", status, "invalid type: integer `5`, expected struct DaemonStatus"},
      {"[\"a\"]", status, "invalid length 1, expected struct DaemonStatus with 19 elements"},
  });
}

TEST(StatusRecord, LogEntryForms) {
  // A record may also come as an array, matched by position: 5, info and hi are ts, level and
  // message. Reordering the fields of such a record would change what its arrays mean.
  EXPECT_EQ(read_ok<LogEntry>(R"([5,"info","hi"])"), read_ok<LogEntry>(R"({"message":"hi","ts":5,"level":"info"})"));
  run({
      {R"([5,"info"])", check<LogEntry>, "invalid length 2, expected struct LogEntry with 3 elements"},
      {R"([5,"info","hi","more"])", check<LogEntry>, "trailing characters"},
  });
}

TEST(PadRecords, KindsRumbleAndRequiredFields) {
  auto pad = [](const char* key, JsonValue value) { return edit("pad", set(key, std::move(value))); };
  const std::string kinds = "expected one of `xbox360`, `dual_shock4`, `dual_sense`, `switch_pro`";
  // Names must match exactly, so neither a capital nor an extra underscore passes. A rumble pair
  // that is too short fails by its length, one that is too long by what follows the second number.
  // The last case reads a PadCreated from an array that holds a whole pad object and then the
  // secret.
  run({
      {pad("kind", "xbox360"), check<PadInfo>, "ok"},
      {pad("kind", "Xbox360"), check<PadInfo>, "unknown variant `Xbox360`, " + kinds},
      {pad("kind", "xbox_360"), check<PadInfo>, "unknown variant `xbox_360`, " + kinds},
      {pad("kind", 1), check<PadInfo>, "invalid type: integer `1`, expected enum PadKind"},
      {pad("rumble", {0, 255}), check<PadInfo>, "ok"},
      {pad("rumble", {0, 256}), check<PadInfo>, "invalid value: integer `256`, expected u8"},
      {pad("rumble", {1}), check<PadInfo>, "invalid length 1, expected an array of length 2"},
      {pad("rumble", {1, 2, 3}), check<PadInfo>, "trailing characters"},
      {pad("rumble", nullptr), check<PadInfo>, "invalid type: null, expected an array of length 2"},
      {edit("pad", drop({"error"})), check<PadInfo>, "missing field `error`"},
      {pad("whatever", {{"a", 1}}), check<PadInfo>, "ok"},
      {edit("status", [](JsonValue& v) { v["pads"][0]["kind"] = "gamecube"; }), check<DaemonStatus>,
       "unknown variant `gamecube`, " + kinds},
      {edit("pad_created", drop({"udp_secret"})), check<PadCreated>, "missing field `udp_secret`"},
      {"[" + FakeDaemon::sample("pad") + ",\"s\"]", check<PadCreated>, "ok"},
  });
  for (PadKind k : {PadKind::Xbox360, PadKind::DualShock4, PadKind::DualSense, PadKind::SwitchPro}) {
    EXPECT_EQ(json::read<PadKind>(json::write(k)).value(), k);
    // The written kind is a quoted JSON string; reading it as a string first takes the quotes off,
    // so the name lookup gets the bare name. Both ways back must agree.
    EXPECT_EQ(pad_kind_from_name(json::read<std::string>(json::write(k)).value()).value(), k);
  }
  EXPECT_EQ(pad_kind_from_name("xbox").error(), "unknown variant `xbox`, " + kinds);
}

TEST(MediaRecords, VolumesPositionsAndApps) {
  // A missing player_volume and a null one both read as no value, so a sender may use either.
  EXPECT_EQ(read_ok<MediaState>(edit("media", drop({"player_volume"}))).player_volume, std::nullopt);
  EXPECT_EQ(read_ok<MediaState>(edit("media", set("player_volume", nullptr))).player_volume, std::nullopt);
  EXPECT_EQ(read_ok<MediaState>(edit("media", set("player_volume", 0.5))).player_volume, 0.5);
  // A field for a fraction takes a whole number too; the reverse does not hold, as 50.5 for the
  // volume below shows.
  EXPECT_EQ(read_ok<MediaState>(edit("media", set("position", 12))).position, 12.0);
  EXPECT_EQ(read_ok<MediaState>(edit("media", set("position", 12.25))).position, 12.25);
  auto media = check<MediaState>;
  // With both keys dropped the message names updated_ms, since player_volume is optional.
  run({
      {edit("media", drop({"updated_ms", "player_volume"})), media, "missing field `updated_ms`"},
      {edit("media", set("volume", 100)), media, "ok"},
      {edit("media", set("volume", 256)), media, "invalid value: integer `256`, expected u8"},
      {edit("media", set("volume", -1)), media, "invalid value: integer `-1`, expected u8"},
      {edit("media", set("volume", 50.5)), media, "invalid type: floating point `50.5`, expected u8"},
  });

  const auto app = read_ok<AppEntry>(R"({"id":"a","name":"b"})");
  EXPECT_EQ(app, (AppEntry{"a", "b", "", AppKind::Gui, "", false}));
  // An array may stop early once the required fields are filled: id and name are enough and the
  // rest take defaults. With id alone the read fails below with length 1, and a seventh element is
  // one too many.
  EXPECT_EQ(read_ok<AppEntry>(R"(["a","b"])"), app);
  auto apps = check<std::vector<AppEntry>>;
  run({
      {R"([{"id":"a","name":"b","kind":"terminal"}])", apps, "ok"},
      {R"([{"id":"a","name":"b"},{"id":"c","name":"d","kind":"cli"}])", apps,
       "unknown variant `cli`, expected `gui` or `terminal`"},
      {R"([["a"]])", apps, "invalid length 1, expected struct AppEntry with 6 elements"},
      {R"([["a","b","",  "gui","",true,1]])", apps, "trailing characters"},
      {R"([{"name":"b"}])", apps, "missing field `id`"},
      {"[]", apps, "ok"},
  });
}

TEST(ScreenRecords, MonitorStatus) {
  const auto m = read_ok<MonitorStatus>(edit("monitor", drop({"note", "vm", "vkms", "niri_virtual", "vkms_loaded", "position"})));
  EXPECT_EQ(m.position, MonitorPosition::Auto);
  EXPECT_FALSE(m.niri_virtual);
  // A variant without data may also be written as an object with the name as its key and null as
  // its value, which must read like the plain string.
  EXPECT_EQ(read_ok<MonitorStatus>(edit("monitor", set("backend", {{"vdd", nullptr}}))).backend, MonitorBackend::Vdd);
  auto out = [](const char* key, JsonValue value) {
    return edit("monitor", [=](JsonValue& v) { v["outputs"][0][key] = value; });
  };
  auto monitor = check<MonitorStatus>;
  // Dropping last_error with mode reports just mode. An output may have a negative x, as for a
  // screen left of the origin, while a width may not be negative. In the last case many required
  // fields are missing too, yet the duplicate is reported, because it is met during reading and
  // missing fields are known only at the end of the object.
  run({
      {edit("monitor", drop({"started_at"})), monitor, "missing field `started_at`"},
      {edit("monitor", drop({"last_error", "mode"})), monitor, "missing field `mode`"},
      {edit("monitor", set("position", "middle")), monitor,
       "unknown variant `middle`, expected one of `auto`, `right`, `left`, `above`, `below`"},
      {edit("monitor", set("backend", "X11")), monitor,
       "unknown variant `X11`, expected one of `auto`, `hyprland`, `niri_virtual`, `vkms`, `krfb`, `mirror`, "
       "`x11`, `gdigrab`, `vdd`"},
      {edit("monitor", set("quality", 256)), monitor, "invalid value: integer `256`, expected u8"},
      {edit("monitor", set("width", -1)), monitor, "invalid value: integer `-1`, expected u32"},
      {edit("monitor", set("fps", 30.5)), monitor, "invalid type: floating point `30.5`, expected u32"},
      {out("refresh", 59.94), monitor, "ok"},
      {out("refresh", 60), monitor, "ok"},
      {out("x", -1920), monitor, "ok"},
      {edit("monitor", [](JsonValue& v) { v["outputs"][0].erase("enabled"); }), monitor, "ok"},
      {edit("monitor", [](JsonValue& v) { v["outputs"][0].erase("virtual_output"); }), monitor,
       "missing field `virtual_output`"},
      {edit("monitor", [](JsonValue& v) { v["tools"][0].erase("install_hint"); }), monitor,
       "missing field `install_hint`"},
      {R"({"running":true,"running":false})", monitor, "duplicate field `running`"},
  });
  // The array form must put its last element, false, into enabled, and not the true before it.
  EXPECT_EQ(read_ok<DisplayOutput>(R"(["a","b",1,2,60,-5,0,1.5,true,false])").enabled, false);
}

TEST(ScreenRecords, SoundRecordsAreLenient) {
  // With a default for each field, an empty object and an empty array both give the default
  // record. A default covers an absent key but not a null, as the table below shows.
  EXPECT_EQ(read_ok<AudioStatus>("{}"), AudioStatus{});
  EXPECT_EQ(read_ok<AudioStatus>("[]"), AudioStatus{});
  EXPECT_TRUE(read_ok<std::vector<AudioApp>>("[]").empty());
  EXPECT_EQ(read_ok<AudioApp>(R"({"name":"x"})"), (AudioApp{"x", "", 0, ""}));
  EXPECT_EQ(read_ok<AudioApp>(R"(["n","b",3,"m"])"), read_ok<AudioApp>(R"({"media":"m","index":3,"binary":"b","name":"n"})"));
  run({
      {R"({"error":null})", check<AudioStatus>, "invalid type: null, expected a string"},
      {R"({"apps":null})", check<AudioStatus>, "invalid type: null, expected a sequence"},
  });
}

TEST(NotifyRecords, NotificationsBluetoothSpectrum) {
  auto note = [](const std::function<void(JsonValue&)>& change) {
    return "[" + edit("notification", change) + "]";
  };
  auto list = check<std::vector<Notification>>;
  EXPECT_EQ(read_ok<std::vector<Notification>>(note(drop({"image"}))).at(0).image, "");
  // This is 2^64 - 1, the largest unsigned 64-bit number; going through a signed integer or a
  // double on the way would change it.
  EXPECT_EQ(read_ok<std::vector<Notification>>(note(set("id", 18446744073709551615u))).at(0).id,
            18446744073709551615u);
  // The array case holds five elements, yet the message says 6: an optional field takes its
  // default when the input runs out, and the count stops at the next required one.
  run({
      {note(drop({"has_actions"})), list, "missing field `has_actions`"},
      {note(drop({"ts", "app"})), list, "missing field `app`"},
      {note(set("urgency", 256)), list, "invalid value: integer `256`, expected u8"},
      {note(set("urgency", -1)), list, "invalid value: integer `-1`, expected u8"},
      {"[]", list, "ok"},
      {R"([[1,"a","s","b","i"]])", list, "invalid length 6, expected struct Notification with 9 elements"},
      {R"([{"id":1,"id":2}])", list, "duplicate field `id`"},
  });

  EXPECT_EQ(read_ok<BluetoothStatus>("{}"), BluetoothStatus{});
  const auto dev = read_ok<BluetoothDevice>(R"({"address":"AA"})");
  // A device that leaves the key out counts as available, unlike paired, which starts as false.
  EXPECT_TRUE(dev.available);
  EXPECT_FALSE(dev.paired);
  EXPECT_EQ(dev.battery, std::nullopt);
  // Null means no value for these two numbers, but for the device name below it is an error.
  const auto nulls = read_ok<BluetoothDevice>(R"({"battery":null,"rssi":null})");
  EXPECT_EQ(nulls.battery, std::nullopt);
  EXPECT_EQ(nulls.rssi, std::nullopt);
  // The battery is held to the range of a u8 and not to a percentage: 101 reads, 300 does not.
  EXPECT_EQ(read_ok<BluetoothDevice>(R"({"rssi":-67,"battery":101})").rssi, -67);
  auto bt = check<BluetoothStatus>;
  run({
      {R"({"devices":[{"battery":300}]})", bt, "invalid value: integer `300`, expected u8"},
      {R"({"devices":[{"name":null}]})", bt, "invalid type: null, expected a string"},
  });

  EXPECT_EQ(read_ok<Spectrum>("{}"), Spectrum{});
  const auto sp = read_ok<Spectrum>(FakeDaemon::sample("spectrum"));
  // ASSERT ends the test here on a wrong size, before the index below could reach past the end.
  ASSERT_EQ(sp.bands.size(), 24u);
  EXPECT_EQ(sp.bands[1], 0.5f);
}

TEST(HaRecords, DefaultsAndRequiredKeys) {
  const auto states = read_ok<HaStates>(R"({"entities":[],"fetched_ms":5})");
  EXPECT_EQ(states, (HaStates{{}, 5}));
  const auto entity = read_ok<HaEntity>(R"({"entity_id":"a.b","state":"on","context":{"id":"x"}})");
  // Missing attributes stay a JSON null rather than an empty object, so code that looks inside has
  // to expect that.
  EXPECT_TRUE(entity.attributes.is_null());
  EXPECT_EQ(entity.area, "");
  const auto nested = read_ok<HaEntity>(R"({"entity_id":"a.b","state":"on","attributes":{"l":[[1],{"k":null}]}})");
  // Attributes are kept as free JSON, and writing them again must give the same text, nesting and
  // null included.
  EXPECT_EQ(json::write(nested.attributes, false), R"({"l":[[1],{"k":null}]})");
  EXPECT_EQ(read_ok<HaPresetAction>(R"({"entity_id":"a.b"})"), (HaPresetAction{"a.b", "turn_on", nullptr}));
  EXPECT_EQ(read_ok<HaPresetAction>(R"(["a.b"])").service, "turn_on");
  // The default turn_on stands in for an absent key; an empty string that was sent is kept.
  EXPECT_EQ(read_ok<HaPresetAction>(R"({"entity_id":"a.b","service":""})").service, "");
  EXPECT_EQ(read_ok<HaPreset>(R"({"id":"p","name":"n"})"), (HaPreset{"p", "n", "", {}}));
  EXPECT_EQ(read_ok<HaCategory>(R"(["c","n"])"), (HaCategory{"c", "n", {}}));
  EXPECT_EQ(read_ok<HaView>("{}"), HaView{});
  EXPECT_EQ(read_ok<HaView>("[]"), HaView{});
  auto st = check<HaStates>;
  // An entity may leave out its area but may not send null for it. Errors inside an entity surface
  // with the same wording as at the top level.
  run({
      {R"({"entities":[]})", st, "missing field `fetched_ms`"},
      {R"({"fetched_ms":1})", st, "missing field `entities`"},
      {R"({"entities":[{"entity_id":"a.b"}],"fetched_ms":1})", st, "missing field `state`"},
      {R"({"entities":[{"entity_id":"a.b","state":"on","area":null}],"fetched_ms":1})", st,
       "invalid type: null, expected a string"},
      {R"({"entities":[{"entity_id":"a","entity_id":"b"}],"fetched_ms":1})", st, "duplicate field `entity_id`"},
      {R"(["c"])", check<HaCategory>, "invalid length 1, expected struct HaCategory with 3 elements"},
      {R"([[],1,2,false,"",[],[],[],[],9])", st, "trailing characters"},
  });
}

TEST(DiscoveryRecord, RequiredFieldsAndAddress) {
  // The address is optional and reads as empty. Port 47830 lies above 32767, so a signed 16-bit
  // field could not hold it. The reader does not compare the magic, since a plain m passes below;
  // a caller that cares has to check it.
  const auto d = read_ok<DiscoveryResponse>(
      R"({"magic":"VANTILANE1?","name":"n","daemon_id":"d","version":"1","port":47830,"setup_done":false,"x":[]})");
  EXPECT_EQ(d.address, "");
  EXPECT_EQ(d.port, 47830);
  auto disc = check<DiscoveryResponse>;
  run({
      {R"({"magic":"m","name":"n","daemon_id":"d","version":"1","port":1})", disc, "missing field `setup_done`"},
      {R"({"magic":"m","name":"n","daemon_id":"d","version":"1","setup_done":true})", disc, "missing field `port`"},
      {R"(["m","n","d","1",1,true,"10.0.0.2"])", disc, "ok"},
      {R"({"name":"n","name":"n"})", disc, "duplicate field `name`"},
  });
}

TEST(Records, DeepNestingIsAnErrorNotACrash) {
  // The 5000 nested arrays sit under an unknown key, so skipping a value needs a depth limit as
  // much as reading one does; unbounded recursion could use up the stack. The wording of the error
  // is left open.
  const std::string deep = R"({"unknown":)" + std::string(5000, '[') + std::string(5000, ']') + "}";
  EXPECT_NE(check<Spectrum>(deep), "ok");
  // The error text helper gets the same input and must still return something to show.
  EXPECT_NE(daemon_error_text(deep), "");
}

}  // namespace
}  // namespace vtl
