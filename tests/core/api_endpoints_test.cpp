/*
 * Checks the typed calls built on the daemon exchange, each against a fake daemon that records
 * requests and gives prepared replies. A table lists for the endpoints what must go over the wire
 * and one value that must come back, and a single loop runs it. The tests after it cover what the
 * table cannot show: the key order of bodies, replies that do not fit their record, which time
 * limit a call falls under, and the endless sound stream.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "api/daemon_api.hpp"
#include "support/fake_daemon.hpp"
#include "support/keepalive_http.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::FakeDaemon;
using test::FakeMode;

// Turns a result into one text so that calls with different reply types fit in one table. A
// failure becomes "error: " and its message, which then shows up in the failed comparison. Callers
// name T themselves, since it cannot be deduced from a lambda.
template <class T>
std::string outcome(const DaemonResult<T>& r, const std::function<std::string(const T&)>& show) {
  return r.ok() ? show(r.value()) : "error: " + r.error_text();
}

// One row of the table. Rows are filled by position, so a new field belongs at the end with a
// default, as token has, or all rows must change.
struct Endpoint {
  const char* name;
  std::function<std::string(const DaemonClient&)> call;  // what the reply read into
  std::string method;
  std::string path;  // raw, as sent
  std::string query;
  // No value means that no JSON body is expected. A value that is JSON null is something else: the
  // body must then be the word null.
  std::optional<JsonValue> json_body;  // JSON bodies compared as values
  std::string raw_body;                // other bodies compared as bytes
  std::string content_type;
  std::string expect;
  bool token = true;
};

// Writes the reply back as compact JSON, so that the spacing the daemon used does not matter to
// the comparison.
std::string ok_json(const DaemonResult<JsonValue>& r) {
  return outcome<JsonValue>(r, [](const JsonValue& v) { return json::write(v, false); });
}

const std::string kPcm(19200, '\x05');

// The records the rows send are local to this function, while the calls run after it has returned.
// The lambdas therefore capture them by value; a reference would dangle.
std::vector<Endpoint> endpoints() {
  // Calls that have nothing to say still POST a JSON null. The type is spelled out so that the
  // optional in the row holds a null and is not itself empty.
  const JsonValue null_body = nullptr;
  const auto ok = R"({"ok":true})";
  MonitorStartRequest start{MonitorMode::Mirror, MonitorBackend::NiriVirtual, MonitorPosition::Left,
                            "DP-2", 1280, 800, 60, 70, "hunter2"};
  HaCallRequest call{"light", "turn_on", JsonValue{{"entity_id", "light.kitchen"}},
                     JsonValue{{"brightness", 80}}};
  std::vector<HaPreset> presets{{"p1", "Evening", "", {{"light.kitchen", "turn_on", nullptr}}}};
  std::vector<HaCategory> categories{{"c1", "Lights", {"light.kitchen"}}};
  return {
      {"ping", [](const DaemonClient& c) {
         // Takes only the address and not the client, so there is no token to send; the row ends
         // in false for that reason.
         return outcome<Ping>(ping_daemon(c.base), [](const Ping& p) { return p.name; });
       }, "GET", "/api/v1/ping", "", std::nullopt, "", "", "studio", false},
      {"status", [](const DaemonClient& c) {
         return outcome<DaemonStatus>(fetch_daemon_status(c), [](const DaemonStatus& s) { return s.pads.at(0).id; });
       }, "GET", "/api/v1/status", "", std::nullopt, "", "", "pad-1"},
      {"power", [](const DaemonClient& c) {
         auto r = send_power_command(c, "screen_off");
         // The message in a reply is optional, and "-" stands in where there is none, so a missing
         // message cannot pass for the expected one.
         return r ? reply_message(r.value()).value_or("-") : r.error_text();
       }, "POST", "/api/v1/power", "", JsonValue{{"action", "screen_off"}}, "", "", "locked"},
      {"pad create", [](const DaemonClient& c) {
         return outcome<PadCreated>(create_virtual_pad(c, "deck pad", PadKind::DualSense),
                                    [](const PadCreated& p) { return p.udp_secret; });
       }, "POST", "/api/v1/pads", "", JsonValue{{"name", "deck pad"}, {"kind", "dual_sense"}}, "", "", "s3cret"},
      {"pad remove", [](const DaemonClient& c) { return ok_json(remove_virtual_pad(c, "a/b")); },
       "DELETE", "/api/v1/pads/a%2Fb", "", std::nullopt, "", "", ok},
      {"pad remove dots", [](const DaemonClient& c) { return ok_json(remove_virtual_pad(c, "..")); },
       "DELETE", "/api/v1/pads/%2E%2E", "", std::nullopt, "", "", ok},
      {"monitor start", [start](const DaemonClient& c) {
         // The enum values must go out as their lower case names with underscores, such as
         // NiriVirtual as "niri_virtual".
         return outcome<MonitorStatus>(start_monitor_stream(c, start), [](const MonitorStatus& m) { return m.output; });
       }, "POST", "/api/v1/monitor/start", "",
       JsonValue{{"mode", "mirror"}, {"backend", "niri_virtual"}, {"position", "left"}, {"output", "DP-2"},
                 {"width", 1280}, {"height", 800}, {"fps", 60}, {"quality", 70}, {"sudo_password", "hunter2"}},
       "", "", "HEADLESS-1"},
      {"monitor stop", [](const DaemonClient& c) {
         return outcome<MonitorStatus>(stop_monitor_stream(c), [](const MonitorStatus& m) { return m.backend_label; });
       }, "POST", "/api/v1/monitor/stop", "", null_body, "", "", "Automatic"},
      {"monitor frame", [](const DaemonClient& c) {
         // The image is reduced to a word, so a mismatch prints "other" and not a block of binary
         // data.
         return outcome<std::string>(fetch_monitor_frame(c), [](const std::string& b) {
           return b == FakeDaemon::sample_jpeg() ? "jpeg" : "other";
         });
       }, "GET", "/api/v1/monitor/frame", "", std::nullopt, "", "", "jpeg"},
      {"audio sources", [](const DaemonClient& c) {
         return outcome<std::vector<AudioApp>>(fetch_audio_sources(c), [](const auto& a) { return a.at(0).binary; });
       }, "GET", "/api/v1/audio/sources", "", std::nullopt, "", "", "firefox"},
      {"audio start", [](const DaemonClient& c) {
         // The number of channels is not an argument: the call itself adds the 2 that the expected
         // body holds.
         return outcome<AudioStatus>(start_computer_audio(c, "apps", {"firefox", "mpv"}, 44100),
                                     [](const AudioStatus& a) { return a.backend; });
       }, "POST", "/api/v1/audio/start", "",
       JsonValue{{"source", "apps"}, {"apps", {"firefox", "mpv"}}, {"rate", 44100}, {"channels", 2}}, "", "", "pipewire"},
      {"audio stop", [](const DaemonClient& c) {
         return outcome<AudioStatus>(stop_computer_audio(c), [](const AudioStatus& a) { return a.source; });
       }, "POST", "/api/v1/audio/stop", "", null_body, "", "", "default"},
      {"audio stream", [](const DaemonClient& c) {
         std::size_t bytes = 0;
         // Returning true asks for more, so here the stream runs until the server ends it, and the
         // sum shows that no chunk was lost or given twice.
         auto r = stream_computer_audio(c, [&](std::string_view chunk) {
           bytes += chunk.size();
           return true;
         });
         return r ? std::to_string(bytes) : r.error_text();
       }, "GET", "/api/v1/audio/stream", "", std::nullopt, "", "", "19200"},
      {"media", [](const DaemonClient& c) {
         return outcome<MediaState>(fetch_media_state(c, c.poll_agent), [](const MediaState& m) { return m.title; });
       }, "GET", "/api/v1/media", "", std::nullopt, "", "", "Song"},
      {"media control", [](const DaemonClient& c) { return ok_json(send_media_control(c, "volume", "", 40)); },
       "POST", "/api/v1/media/control", "", JsonValue{{"action", "volume"}, {"player", ""}, {"value", 40.0}}, "", "", ok},
      {"media control nan", [](const DaemonClient& c) {
         // JSON has no NaN, so the value must go out as null. Actions that need no value, like
         // play_pause, can use this.
         return ok_json(send_media_control(c, "play_pause", "spotify", std::nan("")));
       }, "POST", "/api/v1/media/control", "",
       JsonValue{{"action", "play_pause"}, {"player", "spotify"}, {"value", nullptr}}, "", "", ok},
      {"media art", [](const DaemonClient& c) {
         // The address travels as one query value, so its own space, "&" and "=" must be escaped.
         // Left as it is, the "&c=d.jpg" would read as a second parameter.
         return outcome<std::string>(fetch_media_art(c, "https://i.example/a b&c=d.jpg"),
                                     [](const std::string& b) { return std::to_string(b.size() > 0); });
       }, "GET", "/api/v1/media/art", "url=https%3A%2F%2Fi.example%2Fa%20b%26c%3Dd.jpg", std::nullopt, "", "", "1"},
      {"deck want", [](const DaemonClient& c) {
         return outcome<bool>(fetch_deck_want(c), [](bool w) { return w ? "yes" : "no"; });
       }, "GET", "/api/v1/deck/want", "", std::nullopt, "", "", "no"},
      {"deck frame", [](const DaemonClient& c) {
         // The version in the query is not part of the frame's description; the call adds it. The
         // image is the raw body, which leaves the query as the place for everything else.
         return ok_json(send_deck_frame(c, {"abc123", "My Deck", "home & away", 1280, 800}, FakeDaemon::sample_jpeg()));
       }, "POST", "/api/v1/deck/frame",
       "device=abc123&name=My%20Deck&page=home%20%26%20away&version=0.7.7&width=1280&height=800", std::nullopt,
       FakeDaemon::sample_jpeg(), "image/jpeg", ok},
      {"deck audio", [](const DaemonClient& c) { return ok_json(send_deck_audio(c, kPcm)); },
       "POST", "/api/v1/deck/audio", "rate=48000&channels=2", std::nullopt, kPcm, "application/octet-stream", ok},
      {"notifications", [](const DaemonClient& c) {
         return outcome<std::vector<Notification>>(
             fetch_notifications(c, c.command_agent, notifications_after_path(18446744073709551615u)),
             [](const auto& n) { return n.at(0).summary; });
       }, "GET", "/api/v1/notifications", "after_id=18446744073709551615", std::nullopt, "", "", "New mail"},
      {"notification log", [](const DaemonClient& c) {
         return outcome<std::vector<Notification>>(fetch_notifications(c, c.command_agent, kNotificationLogPath),
                                                   [](const auto& n) { return std::to_string(n.size()); });
       }, "GET", "/api/v1/notifications/log", "", std::nullopt, "", "", "1"},
      {"dismiss", [](const DaemonClient& c) { return ok_json(dismiss_notification(c, 42)); },
       "POST", "/api/v1/notifications/42/dismiss", "", null_body, "", "", ok},
      {"activate", [](const DaemonClient& c) { return ok_json(activate_notification(c, 7)); },
       "POST", "/api/v1/notifications/7/activate", "", null_body, "", "", ok},
      {"clear", [](const DaemonClient& c) { return ok_json(clear_notifications(c)); },
       "POST", "/api/v1/notifications/clear", "", null_body, "", "", ok},
      {"test notification", [](const DaemonClient& c) { return ok_json(request_test_notification(c)); },
       "POST", "/api/v1/notifications/test", "", null_body, "", "", ok},
      {"apps", [](const DaemonClient& c) {
         return outcome<std::vector<AppEntry>>(fetch_apps(c), [](const auto& a) {
           return a.at(1).name + (a.at(1).kind == AppKind::Terminal ? " terminal" : " gui");
         });
       }, "GET", "/api/v1/apps", "", std::nullopt, "", "", "htop terminal"},
      {"app icon", [](const DaemonClient& c) {
         // The slash and the space in the id are escaped, so the id stays one segment between
         // "apps" and "icon".
         return outcome<std::string>(fetch_app_icon(c, "org/x y"), [](const std::string& b) {
           return std::to_string(b == FakeDaemon::sample_jpeg());
         });
       }, "GET", "/api/v1/apps/org%2Fx%20y/icon", "", std::nullopt, "", "", "1"},
      {"launch", [](const DaemonClient& c) { return ok_json(launch_app_on_computer(c, "firefox.desktop")); },
       "POST", "/api/v1/apps/launch", "", JsonValue{{"id", "firefox.desktop"}}, "", "", ok},
      {"remote", [](const DaemonClient& c) { return ok_json(send_remote_command(c, "open:https://x")); },
       "POST", "/api/v1/remote", "", JsonValue{{"command", "open:https://x"}}, "", "", ok},
      {"bluetooth", [](const DaemonClient& c) {
         return outcome<BluetoothStatus>(fetch_bluetooth(c), [](const BluetoothStatus& b) {
           return std::to_string(*b.devices.at(0).rssi);
         });
       }, "GET", "/api/v1/bluetooth", "", std::nullopt, "", "", "-60"},
      {"bluetooth action", [](const DaemonClient& c) {
         auto r = send_bluetooth_action(c, "connect", "AA:BB");
         return r ? reply_message(r.value()).value_or("-") : r.error_text();
       }, "POST", "/api/v1/bluetooth/action", "", JsonValue{{"action", "connect"}, {"address", "AA:BB"}}, "", "", "connecting"},
      {"ha states", [](const DaemonClient& c) {
         return outcome<HaStates>(fetch_ha_states_from_daemon(c), [](const HaStates& h) {
           // The attributes have no fixed shape and are kept as JSON, so a nested list must come
           // through whole.
           return json::write(h.entities.at(0).attributes.at("rgb"), false);
         });
       }, "GET", "/api/v1/ha/states", "", std::nullopt, "", "", "[1,2,3]"},
      {"ha call", [call](const DaemonClient& c) { return ok_json(call_ha_service_via_daemon(c, call)); },
       "POST", "/api/v1/ha/call", "",
       JsonValue{{"domain", "light"}, {"service", "turn_on"}, {"target", {{"entity_id", "light.kitchen"}}},
                 {"data", {{"brightness", 80}}}}, "", "", ok},
      {"ha presets", [presets](const DaemonClient& c) {
         // The preset is sent with an empty icon and the reply has one. Reading the icon back
         // shows that the result is taken from the daemon's reply and is not the list that was
         // passed in.
         return outcome<std::vector<HaPreset>>(post_ha_presets_to_daemon(c, presets),
                                               [](const auto& p) { return p.at(0).icon; });
       }, "POST", "/api/v1/ha/presets", "",
       JsonValue{{"presets", {{{"id", "p1"}, {"name", "Evening"}, {"icon", ""},
                               {"actions", {{{"entity_id", "light.kitchen"}, {"service", "turn_on"}, {"data", nullptr}}}}}}}},
       "", "", "mdi:weather-night"},
      {"ha categories", [categories](const DaemonClient& c) {
         return outcome<std::vector<HaCategory>>(post_ha_categories_to_daemon(c, categories),
                                                 [](const auto& p) { return p.at(0).name; });
       }, "POST", "/api/v1/ha/categories", "",
       JsonValue{{"categories", {{{"id", "c1"}, {"name", "Lights"}, {"entities", {"light.kitchen"}}}}}}, "", "", "Lights"},
      {"ha favorites", [](const DaemonClient& c) { return ok_json(post_ha_favorites_to_daemon(c, {"a.b", "c.d"})); },
       "POST", "/api/v1/ha/favorites", "", JsonValue{{"favorites", {"a.b", "c.d"}}}, "", "", ok},
      {"spectrum", [](const DaemonClient& c) {
         return outcome<Spectrum>(fetch_spectrum(c), [](const Spectrum& s) { return std::to_string(s.bands.size()); });
       }, "GET", "/api/v1/spectrum", "", std::nullopt, "", "", "24"},
      {"addon install", [](const DaemonClient& c) { return ok_json(install_addon_on_computer(c, "https://a/x.vtladdon")); },
       "POST", "/api/v1/addons/install", "", JsonValue{{"url", "https://a/x.vtladdon"}}, "", "", ok},
  };
}

// The fake demands the token, so a call that leaves it out fails on its result as well as on the
// header check.
TEST(DaemonEndpoints, EachSendsItsRequestAndReadsItsReply) {
  FakeDaemon fake;
  fake.require_token("tok-1");
  const DaemonClient client = new_daemon_client(fake.base(), "tok-1");
  for (const auto& e : endpoints()) {
    SCOPED_TRACE(e.name);
    fake.clear_requests();
    EXPECT_EQ(e.call(client), e.expect);
    const auto reqs = fake.requests();
    // Each call must cost exactly one request. This is an ASSERT because the next line takes the
    // first element; a failure ends the whole test, with the row's name in the trace.
    ASSERT_EQ(reqs.size(), 1u);
    const auto& r = reqs[0];
    EXPECT_EQ(r.method, e.method);
    EXPECT_EQ(r.path, e.path);
    EXPECT_EQ(r.query, e.query);
    EXPECT_EQ(r.header("user-agent"), "vantilane/0.7.7");
    if (e.token) {
      EXPECT_EQ(r.header("authorization"), "Bearer tok-1");
    } else {
      EXPECT_FALSE(r.has_header("authorization"));
    }
    // JSON bodies are parsed before they are compared, so spacing and key order do not count here;
    // later tests pin both. Rows with neither kind of body must send nothing at all.
    if (e.json_body) {
      EXPECT_EQ(r.header("content-type"), "application/json; charset=utf-8");
      auto sent = json::read<JsonValue>(r.body);
      ASSERT_TRUE(sent.ok()) << r.body;
      EXPECT_EQ(sent.value(), *e.json_body) << r.body;
    } else if (!e.raw_body.empty()) {
      EXPECT_EQ(r.header("content-type"), e.content_type);
      // Compared inside EXPECT_TRUE so that a failure does not print the binary bodies.
      EXPECT_TRUE(r.body == e.raw_body);
    } else {
      EXPECT_EQ(r.body, "");
    }
  }
}

// Pins the exact bytes of a body built as a loose JSON value: two spaces of indent, one key per
// line and keys in alphabetical order. Bodies made from records follow another rule, tested below.
TEST(DaemonEndpoints, JsonBodiesArePrettyWithSortedKeys) {
  FakeDaemon fake;
  const DaemonClient client = new_daemon_client(fake.base(), "t");
  ASSERT_TRUE(send_media_control(client, "seek", "mpv", 1.5).ok());
  EXPECT_EQ(fake.last("POST", "/api/v1/media/control")->body,
            "{\n  \"action\": \"seek\",\n  \"player\": \"mpv\",\n  \"value\": 1.5\n}");
}

// The member names of every object in `text`, in document order, depth first.
std::vector<std::string> keys_in_order(std::string_view text) {
  std::vector<std::string> keys;
  // A std::function, because the lambda has to call itself by name. List elements have no key, so
  // they are only walked into, while members of an object are noted before their own children.
  std::function<void(const json::Node&)> walk = [&](const json::Node& n) {
    for (const json::Node& kid : n.kids) {
      if (n.kind == json::Node::Kind::Object) keys.push_back(kid.key);
      walk(kid);
    }
  };
  walk(json::parse(text).root);
  return keys;
}

// Records write their keys in the order the fields are declared, not sorted: "mode" comes before
// "backend". Moving a field in one of these records changes what is sent and fails here.
TEST(DaemonEndpoints, RecordBodiesReachTheDaemonInTheirDeclaredKeyOrder) {
  FakeDaemon fake;
  const DaemonClient client = new_daemon_client(fake.base(), "t");
  const MonitorStartRequest start{MonitorMode::Mirror, MonitorBackend::Auto, MonitorPosition::Auto, "", 1280, 800,
                                  60, 70, "pw"};
  ASSERT_TRUE(start_monitor_stream(client, start).ok());
  EXPECT_EQ(fake.last("POST", "/api/v1/monitor/start")->body,
            "{\n  \"mode\": \"mirror\",\n  \"backend\": \"auto\",\n  \"position\": \"auto\",\n  \"output\": \"\",\n"
            "  \"width\": 1280,\n  \"height\": 800,\n  \"fps\": 60,\n  \"quality\": 70,\n  \"sudo_password\": \"pw\"\n}");

  ASSERT_TRUE(call_ha_service_via_daemon(client, {"light", "turn_on", JsonValue{{"entity_id", "light.a"}}, nullptr}).ok());
  // The keys come depth first, so "entity_id" from inside the target stands between "target" and
  // "data". A null "data" is still written out.
  EXPECT_EQ(keys_in_order(fake.last("POST", "/api/v1/ha/call")->body),
            (std::vector<std::string>{"domain", "service", "target", "entity_id", "data"}));
  ASSERT_TRUE(post_ha_presets_to_daemon(client, {{"p1", "Evening", "", {{"light.a", "turn_on", nullptr}}}}).ok());
  EXPECT_EQ(keys_in_order(fake.last("POST", "/api/v1/ha/presets")->body),
            (std::vector<std::string>{"presets", "id", "name", "icon", "actions", "entity_id", "service", "data"}));
  ASSERT_TRUE(post_ha_categories_to_daemon(client, {{"c1", "Lights", {"light.a"}}}).ok());
  EXPECT_EQ(keys_in_order(fake.last("POST", "/api/v1/ha/categories")->body),
            (std::vector<std::string>{"categories", "id", "name", "entities"}));
}

// The password goes out with its spaces, since trimming would change it. Sorted keys would put
// "client_id" first and "password" last, so the expected text also shows that the declared order
// is kept.
TEST(DaemonEndpoints, PairKeepsItsKeyOrderAndTheUntrimmedPassword) {
  FakeDaemon fake;
  auto r = pair_with_daemon(fake.base(), "  pw ", "deck", "c0ffee");
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(r->token, "tok-secret");
  const auto req = fake.last("POST", "/api/v1/pair");
  ASSERT_TRUE(req);
  // Pairing is how a client gets its token, so the request can carry none.
  EXPECT_FALSE(req->has_header("authorization"));
  EXPECT_EQ(req->header("content-type"), "application/json; charset=utf-8");
  EXPECT_EQ(req->body,
            "{\n  \"password\": \"  pw \",\n  \"client_name\": \"deck\",\n  \"client_id\": \"c0ffee\"\n}");
}

TEST(DaemonEndpoints, TokenRefusalShowsTheDaemonsText) {
  FakeDaemon fake;
  fake.require_token("right");
  const DaemonClient client = new_daemon_client(fake.base(), "wrong");
  auto r = fetch_daemon_status(client);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "unauthorized (HTTP 401)");
  // Ping needs no token, so the daemon can be found even by a client whose token is refused.
  EXPECT_TRUE(ping_daemon(fake.base()).ok());
}

// The HTTP exchange went well, so the status is 200, and the message is the JSON reader's own with
// its position. In "{}x" that is column 3, the first character after the value; the missing field
// is noticed at column 88, the closing brace.
TEST(DaemonEndpoints, RepliesThatDoNotFitTheirRecordFailWith200) {
  FakeDaemon fake;
  const DaemonClient client = new_daemon_client(fake.base(), "t");
  struct Case {
    std::string path;
    std::string body;
    std::function<DaemonError(const DaemonClient&)> call;
    std::string shown;
  } cases[] = {
      {"/api/v1/power", "", [](const DaemonClient& c) { return send_power_command(c, "lock").error(); },
       "EOF while parsing a value at line 1 column 0 (HTTP 200)"},
      {"/api/v1/power", "{}x", [](const DaemonClient& c) { return send_power_command(c, "lock").error(); },
       "trailing characters at line 1 column 3 (HTTP 200)"},
      {"/api/v1/ping", R"({"name":"a","version":"1","protocol":1,"daemon_id":"d","setup_done":true,"platform":"p"})",
       [](const DaemonClient& c) { return ping_daemon(c.base).error(); },
       "missing field `auth_required` at line 1 column 88 (HTTP 200)"},
      {"/api/v1/apps", R"({"id":"a","name":"b"})",
       [](const DaemonClient& c) { return fetch_apps(c).error(); },
       "invalid type: map, expected a sequence at line 1 column 1 (HTTP 200)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + c.body);
    // The reply must be set for the method the call uses: ping and apps are read with GET, power
    // is a POST.
    fake.reply_json(c.path == "/api/v1/ping" || c.path == "/api/v1/apps" ? "GET" : "POST", c.path, c.body);
    const DaemonError e = c.call(client);
    EXPECT_EQ(e.status, 200);
    EXPECT_EQ(format_daemon_error(e), c.shown);
  }
}

// Other JSON, be it a text, a number, a list or an empty object, reads as "not wanted" and not as
// an error. Only a body that is no JSON at all, like the bare yes at the end, makes the call fail.
TEST(DaemonEndpoints, DeckWantIsTrueOnlyForABooleanTrue) {
  FakeDaemon fake;
  const DaemonClient client = new_daemon_client(fake.base(), "t");
  struct Case {
    const char* body;
    bool want;
  } cases[] = {
      {R"({"want":true})", true}, {R"({"want":false})", false}, {R"({"want":"yes"})", false},
      {R"([true])", false},       {R"({})", false},             {R"({"want":1})", false},
  };
  for (const auto& c : cases) {
    fake.reply_json("GET", "/api/v1/deck/want", c.body);
    auto r = fetch_deck_want(client);
    ASSERT_TRUE(r.ok()) << c.body;
    EXPECT_EQ(r.value(), c.want) << c.body;
  }
  fake.reply_json("GET", "/api/v1/deck/want", "yes");
  EXPECT_FALSE(fetch_deck_want(client).ok());
}

TEST(DaemonEndpoints, ImageRepliesTakeBytesAndErrorsAsText) {
  FakeDaemon fake;
  const DaemonClient client = new_daemon_client(fake.base(), "t");
  // The length is given because the first byte is zero and would otherwise end the text at once.
  // The 14 bytes include the literal's closing zero.
  const std::string binary("\x00\xff\xd8 not utf-8", 14);
  fake.reply("GET", "/api/v1/monitor/frame", {200, binary, "image/jpeg"});
  auto frame = fetch_monitor_frame(client);
  ASSERT_TRUE(frame.ok());
  EXPECT_EQ(frame.value(), binary);

  // The same bytes under a failing status are read as text. They are not valid UTF-8, so nothing
  // in them can be shown and the fixed text takes their place, with the status behind it.
  fake.reply("GET", "/api/v1/monitor/frame", {503, binary, "application/octet-stream"});
  EXPECT_EQ(fetch_monitor_frame(client).error_text(), "сервер не ответил (HTTP 503)");
  fake.reply_json("GET", "/api/v1/monitor/frame", R"({"error":"no frame yet"})", 404);
  EXPECT_EQ(fetch_monitor_frame(client).error_text(), "no frame yet (HTTP 404)");

  // Images may hold any bytes, but the size cap of text replies holds for them too.
  fake.set_mode("GET", "/api/v1/monitor/frame", FakeMode::Oversized, {}, kMaxReplyBytes + 1);
  auto big = fetch_monitor_frame(client);
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error().status, 200);
}

// Here a reply that is not UTF-8 counts as an empty body, not as a failure of its own. What
// follows depends on the status: with 200 the JSON reader finds nothing to parse, with 500 the
// fixed text is shown.
TEST(DaemonEndpoints, UploadsReadAnUnreadableReplyAsEmpty) {
  FakeDaemon fake;
  const DaemonClient client = new_daemon_client(fake.base(), "t");
  fake.reply("POST", "/api/v1/deck/audio", {200, std::string("\xff\xfe", 2), "text/plain"});
  EXPECT_EQ(send_deck_audio(client, kPcm).error_text(), "EOF while parsing a value at line 1 column 0 (HTTP 200)");
  fake.reply("POST", "/api/v1/deck/audio", {500, std::string("\xff\xfe", 2), "text/plain"});
  EXPECT_EQ(send_deck_audio(client, kPcm).error_text(), "сервер не ответил (HTTP 500)");
}

TEST(DaemonEndpoints, PollEndpointsUseThePollAgent) {
  FakeDaemon fake;
  // Commands may take 3000 ms and polls 150 ms. Each endpoint below stalls for 400 ms, so whether
  // the call succeeds tells which agent it went through.
  const DaemonClient client = new_daemon_client(fake.base(), "t", {3000ms, 150ms});
  struct Case {
    const char* method;
    const char* path;
    std::function<bool(const DaemonClient&)> call;
    bool polled;
  } cases[] = {
      {"GET", "/api/v1/status", [](const DaemonClient& c) { return fetch_daemon_status(c).ok(); }, true},
      {"GET", "/api/v1/apps", [](const DaemonClient& c) { return fetch_apps(c).ok(); }, true},
      {"GET", "/api/v1/apps/*/icon", [](const DaemonClient& c) { return fetch_app_icon(c, "x").ok(); }, true},
      {"GET", "/api/v1/bluetooth", [](const DaemonClient& c) { return fetch_bluetooth(c).ok(); }, true},
      {"GET", "/api/v1/spectrum", [](const DaemonClient& c) { return fetch_spectrum(c).ok(); }, true},
      {"GET", "/api/v1/deck/want", [](const DaemonClient& c) { return fetch_deck_want(c).ok(); }, true},
      {"GET", "/api/v1/ha/states", [](const DaemonClient& c) { return fetch_ha_states_from_daemon(c).ok(); }, false},
      {"GET", "/api/v1/monitor/frame", [](const DaemonClient& c) { return fetch_monitor_frame(c).ok(); }, false},
      {"POST", "/api/v1/power", [](const DaemonClient& c) { return send_power_command(c, "lock").ok(); }, false},
  };
  for (const auto& c : cases) {
    fake.set_mode(c.method, c.path, FakeMode::Stall, 400ms);
    // A polled call must fail and the others must succeed, so moving an endpoint to the other
    // agent is noticed in either direction.
    EXPECT_EQ(c.call(client), !c.polled) << c.path;
  }
}

// These two run without a client and so without its agents; their limits are passed in. Both
// replies stall for 400 ms, which is too long for the ping at 150 ms and fine for the pairing at
// 3000 ms.
TEST(DaemonEndpoints, PingAndPairHaveTheirOwnLimits) {
  FakeDaemon fake;
  fake.set_mode("GET", "/api/v1/ping", FakeMode::Stall, 400ms);
  fake.set_mode("POST", "/api/v1/pair", FakeMode::Stall, 400ms);
  DaemonLimits limits;
  limits.ping = 150ms;
  limits.pair = 3000ms;
  auto ping = ping_daemon(fake.base(), limits);
  ASSERT_FALSE(ping.ok());
  EXPECT_EQ(ping.error().status, 0);
  EXPECT_TRUE(pair_with_daemon(fake.base(), "pw", "deck", "id", limits).ok());
}

TEST(DaemonEndpoints, SoundStreamRunsUntilStopped) {
  FakeDaemon fake;
  const DaemonClient client = new_daemon_client(fake.base(), "t", {100ms, 100ms});
  // Longer than any agent's limit: the stream has none.
  fake.set_mode("GET", "/api/v1/audio/stream", FakeMode::Flood);
  std::size_t bytes = 0;
  auto flood = stream_computer_audio(client, [&](std::string_view chunk) {
    bytes += chunk.size();
    // Returning false ends the stream, and that counts as success. Three times the reply cap has
    // passed by then, so the cap of ordinary replies does not apply to the stream.
    return bytes < 3 * kMaxReplyBytes;
  });
  EXPECT_TRUE(flood.ok()) << flood.error_text();
  EXPECT_GE(bytes, 3 * kMaxReplyBytes);

  fake.set_mode("GET", "/api/v1/audio/stream", FakeMode::Hang);
  std::atomic<bool> stop{false};
  // With no data coming the callback is not called and cannot end the stream, so the flag has to
  // be noticed while the call waits. It is set after 300 ms, past both agents' limits of 100 ms,
  // so a stream bound by those would have failed first.
  std::thread stopper([&] {
    std::this_thread::sleep_for(300ms);
    stop = true;
  });
  auto hung = stream_computer_audio(client, [](std::string_view) { return true; }, &stop);
  // Joined before the flag goes out of scope, since the thread writes to it.
  stopper.join();
  EXPECT_TRUE(hung.ok());

  // A failing status is handled as for other calls: its body becomes the error text and not sound.
  fake.reply_json("GET", "/api/v1/audio/stream", R"({"error":"not started"})", 409);
  EXPECT_EQ(stream_computer_audio(client, [](std::string_view) { return true; }).error_text(),
            "not started (HTTP 409)");
}

// A peer that answers with a few bytes that are no reply and hangs up:
// every failure still says what failed, the transport's text or, where it
// has none, that the server did not answer.
TEST(DaemonEndpoints, ABrokenReplyStillSaysWhatFailed) {
  const struct {
    const char* bytes;
    std::string shown;  // empty: the transport's own text, whatever it is
  } cases[] = {
      {"HTTP/20\n", kNoAnswerText},
      {"", ""},
      {"HTTP/1.1 503 Unavailable\r\n\r\n", std::string(kNoAnswerText) + " (HTTP 503)"},
      {"HTTP/1.1 503 Unavailable\r\nContent-Length: 40\r\n\r\n{\"error\":", ""},
  };
  for (const auto& c : cases) {
    // Printed in escaped form, so that line breaks and an empty reply can be seen in the trace.
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    test::KeepAliveHttp peer({c.bytes}, true);
    const DaemonClient client = new_daemon_client(peer.url(""), "t", {2000ms, 2000ms});
    const auto stream = stream_computer_audio(client, [](std::string_view) { return true; });
    const auto request = fetch_daemon_status(client);
    // The stream and the ordinary request read replies in different ways, so both are checked. A
    // call that succeeded gives an empty text here and fails the next check, so an unexpected
    // success is caught as well.
    for (const std::string& shown : {stream.ok() ? "" : stream.error_text(), request.ok() ? "" : request.error_text()}) {
      EXPECT_FALSE(shown.empty());
      if (!c.shown.empty()) {
        EXPECT_EQ(shown, c.shown);
      }
    }
  }
}

}  // namespace
}  // namespace vtl
