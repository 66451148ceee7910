/*
 * Maps each daemon operation to a method, a path under "/api/v1", an HTTP agent and a reply type.
 * Most calls go through request_as, which sends the request with daemon_exchange and decodes the
 * JSON reply; images come back as raw bytes, and frames and sound go up as raw bodies. The agent
 * chosen decides the time limit, so the polling, command and one-off agents are not
 * interchangeable. Pinging and pairing work without a token, while the live audio stream drives
 * its agent directly because its data must be delivered as it arrives.
 */
#include "api/daemon_api.hpp"

#include <cmath>

#include "util/text.hpp"

namespace vtl {

namespace {

std::string api(std::string_view rest) { return "/api/v1" + std::string(rest); }

// A 200 reply's text read into T; a misfit is a decoding error with 200.
template <class T>
DaemonResult<T> decode(DaemonResult<std::string> text) {
  // The error is passed on whole, so its status and curl code still reach the caller. Only a reply
  // that did arrive can turn into the decoding error below.
  if (!text) return text.error();
  Result<T> value = json::read<T>(text.value());
  if (!value) return DaemonError{value.error(), 200};
  return std::move(value).value();
}

// `body` is sent as it stands: records are written by the JSON writer,
// which keeps their declared key order (a plain JSON value sorts its keys).
template <class T>
DaemonResult<T> request_as(const DaemonClient& c, const HttpAgent& agent, std::string_view method,
                           std::string_view path, std::optional<std::string> body = std::nullopt) {
  // The path goes out as given, so callers must include the "/api/v1" prefix, normally through
  // api().
  WireRequest request{std::string(method), std::string(path), std::move(body)};
  return decode<T>(daemon_exchange(c.base, c.token, agent, request));
}

std::optional<std::string> written(const std::optional<JsonValue>& body) {
  // No body stays distinct from a body holding JSON null, which would be written out as text.
  if (!body) return std::nullopt;
  return json::write(*body);
}

// {"key": value}, the value laid out as the writer lays out a whole body.
template <class T>
std::string one_member(std::string_view key, const T& value) {
  // Used where the value is made of records: putting them in a JsonValue would lose their declared
  // key order. With key "presets" and two presets the result is an object whose one member is an
  // array of two.
  json::Writer w;
  w.begin_object();
  w.key(key);
  json::write_value(w, value);
  w.end_object();
  return w.take();
}

// A word of an enumeration as a plain JSON value.
template <class T>
JsonValue as_json(const T& word) {
  // Goes through text because the enumeration's words are known to the record writer, not to the
  // plain JSON type. value() is taken unchecked, which relies on the writer producing valid JSON.
  return json::read<JsonValue>(json::write(word, false)).value();
}

// Shorthand for a POST on the command agent whose reply has no record type. An operation needing
// another time limit has to use daemon_request with its own agent.
DaemonResult<JsonValue> command(const DaemonClient& c, std::string_view path,
                                const std::optional<JsonValue>& body = std::nullopt) {
  return request_as<JsonValue>(c, c.command_agent, "POST", path, written(body));
}

// Skips decode, since the reply is binary and must be neither parsed as JSON nor treated as text.
DaemonResult<std::string> fetch_bytes(const DaemonClient& c, const HttpAgent& agent,
                                      std::string path) {
  return daemon_exchange(c.base, c.token, agent,
                         WireRequest{"GET", std::move(path), std::nullopt, "", true, ReplyKind::Bytes});
}

// The body is sent as raw bytes under the given content type, but the answer is still JSON and is
// decoded like any other.
DaemonResult<JsonValue> upload(const DaemonClient& c, std::string path, const std::string& bytes,
                               const char* content_type) {
  return decode<JsonValue>(daemon_exchange(
      c.base, c.token, c.command_agent,
      WireRequest{"POST", std::move(path), bytes, content_type, true, ReplyKind::Upload}));
}

}  // namespace

DaemonResult<JsonValue> daemon_request(const DaemonClient& client, const HttpAgent& agent,
                                       std::string_view method, std::string_view path,
                                       const std::optional<JsonValue>& body) {
  return request_as<JsonValue>(client, agent, method, path, written(body));
}

std::optional<std::string> reply_message(const JsonValue& reply) {
  // Each type is checked before use because get<std::string>() throws on a value that is not a
  // string. A missing or differently typed "message" gives nullopt, not an error.
  if (!reply.is_object()) return std::nullopt;
  auto it = reply.find("message");
  if (it == reply.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// --- computer, pairing and power ---------------------------------------------

DaemonResult<Ping> ping_daemon(std::string_view base, const DaemonLimits& limits) {
  // There is no DaemonClient yet to lend an agent, so one lives for this call with the ping limit.
  // The empty token goes with the final `false`, which leaves out the Authorization header.
  HttpAgent agent(limits.ping);
  return decode<Ping>(
      daemon_exchange(base, "", agent, WireRequest{"GET", api("/ping"), std::nullopt, "", false}));
}

DaemonResult<PairResponse> pair_with_daemon(std::string_view base, std::string_view password,
                                            std::string_view client_name,
                                            std::string_view client_id,
                                            const DaemonLimits& limits) {
  // This body keeps its own key order.
  json::Writer w;
  // Written by hand because a JsonValue would sort the keys and put "client_id" first.
  w.begin_object();
  w.key("password");
  w.string(password);
  w.key("client_name");
  w.string(client_name);
  w.key("client_id");
  w.string(client_id);
  w.end_object();
  HttpAgent agent(limits.pair);
  // Kept in a named variable so that the body can still be reached and overwritten after the
  // exchange.
  WireRequest request{"POST", api("/pair"), w.take(), kJsonContentType, false};
  auto reply = daemon_exchange(base, "", agent, request);
  // Done before decoding and whatever the outcome of the exchange, so a failed pairing wipes this
  // copy too. Dereferencing is valid because the body was set above.
  wipe_secret(*request.body);  // it holds the password
  return decode<PairResponse>(std::move(reply));
}

DaemonResult<DaemonStatus> fetch_daemon_status(const DaemonClient& client) {
  return request_as<DaemonStatus>(client, client.poll_agent, "GET", api("/status"));
}

DaemonResult<JsonValue> send_power_command(const DaemonClient& client, std::string_view action) {
  return command(client, api("/power"), JsonValue{{"action", action}});
}

// --- virtual gamepad -------------------------------------------------------------

DaemonResult<PadCreated> create_virtual_pad(const DaemonClient& client, std::string_view name,
                                            PadKind kind) {
  // `kind` needs as_json to become its word; `name` is already a string. The body is a plain JSON
  // value, so its keys are sent sorted, "kind" before "name".
  JsonValue body{{"name", name}, {"kind", as_json(kind)}};
  return request_as<PadCreated>(client, client.command_agent, "POST", api("/pads"), json::write(body));
}

DaemonResult<JsonValue> remove_virtual_pad(const DaemonClient& client, std::string_view pad_id) {
  // The id becomes part of the path, so it goes through path_segment; values placed in a query use
  // percent_encode instead.
  return daemon_request(client, client.command_agent, "DELETE", api("/pads/" + path_segment(pad_id)));
}

// --- the computer's screen ----------------------------------------------------------

DaemonResult<MonitorStatus> post_monitor_command(const DaemonClient& client, std::string_view path,
                                                 const std::optional<JsonValue>& body) {
  // `path` must be complete, prefix included, as stop_monitor_stream passes it.
  return request_as<MonitorStatus>(client, client.command_agent, "POST", path, written(body));
}

DaemonResult<MonitorStatus> start_monitor_stream(const DaemonClient& client,
                                                 const MonitorStartRequest& request) {
  // Does not use post_monitor_command, which takes a plain JSON value: the request is a record,
  // and writing it directly keeps its key order.
  return request_as<MonitorStatus>(client, client.command_agent, "POST", api("/monitor/start"),
                                   json::write(request));
}

DaemonResult<MonitorStatus> stop_monitor_stream(const DaemonClient& client) {
  return post_monitor_command(client, api("/monitor/stop"), std::nullopt);
}

DaemonResult<std::string> fetch_monitor_frame(const DaemonClient& client) {
  // Uses the command agent although it is a GET, so a frame is subject to that agent's time limit
  // and not the polling one.
  return fetch_bytes(client, client.command_agent, api("/monitor/frame"));
}

// --- the computer's sound ---------------------------------------------------------------

DaemonResult<std::vector<AudioApp>> fetch_audio_sources(const DaemonClient& client) {
  return request_as<std::vector<AudioApp>>(client, client.command_agent, "GET", api("/audio/sources"));
}

DaemonResult<AudioStatus> post_audio_command(const DaemonClient& client, const HttpAgent& agent,
                                             std::string_view path,
                                             const std::optional<JsonValue>& body) {
  // The agent is a parameter so that a caller can choose the time limit; the start and stop calls
  // below both use the command agent.
  return request_as<AudioStatus>(client, agent, "POST", path, written(body));
}

DaemonResult<AudioStatus> start_computer_audio(const DaemonClient& client, std::string_view source,
                                               const std::vector<std::string>& apps,
                                               std::uint32_t rate) {
  // The channel count is fixed at stereo, while the sample rate is the caller's choice. A consumer
  // of stream_computer_audio should therefore expect two interleaved channels after this call.
  JsonValue body{{"source", source}, {"apps", apps}, {"rate", rate}, {"channels", 2}};
  return post_audio_command(client, client.command_agent, api("/audio/start"), body);
}

DaemonResult<AudioStatus> stop_computer_audio(const DaemonClient& client) {
  return post_audio_command(client, client.command_agent, api("/audio/stop"), std::nullopt);
}

// Blocks for the whole life of the stream. It builds its own request instead of using
// daemon_exchange, so it has to join the URL, add the authorization header and sort out the errors
// itself.
DaemonResult<DaemonDone> stream_computer_audio(const DaemonClient& client,
                                               const std::function<bool(std::string_view)>& on_pcm,
                                               const std::atomic<bool>* stop) {
  // Zero means no time limit; any finite one would cut off a healthy stream.
  HttpAgent agent(std::chrono::milliseconds(0));
  HttpRequest http;
  http.url = join_daemon_url(client.base, api("/audio/stream"));
  auto header = authorization_header(client.token);
  // Fails before anything is sent when no header can be made from the token.
  if (!header) return header.error();
  http.headers.push_back(std::move(header).value());
  http.on_data = on_pcm;
  // The flag is held by pointer, so it must outlive this call. Null means the stream has no
  // outside stop signal.
  http.stop = stop;
  HttpReply reply = agent.perform(http);
  // Tested first, because a deliberate stop also ends the transfer early and would otherwise be
  // reported as a failure.
  if (reply.stopped) return DaemonDone{};
  // No HTTP status arrived, so the curl code is kept to tell the caller what went wrong with the
  // connection.
  if (reply.status == 0) return DaemonError{reply.error_text(), 0, reply.curl_code};
  if (reply.status != 200) {
    // The daemon's own explanation is used only when its body arrived whole and is valid UTF-8;
    // otherwise the error text is made without it.
    const bool readable = !reply.failed() && is_valid_utf8(reply.body);
    return DaemonError{daemon_error_text(readable ? std::string_view(reply.body) : ""), reply.status};
  }
  // Broken mid-way: the stream's 200 is no part of what went wrong.
  if (reply.failed()) return DaemonError{reply.error, 0, reply.curl_code};
  return DaemonDone{};
}

// --- media ------------------------------------------------------------------------------

DaemonResult<MediaState> fetch_media_state(const DaemonClient& client, const HttpAgent& agent) {
  // The caller supplies the agent, and with it the time limit for this read.
  return request_as<MediaState>(client, agent, "GET", api("/media"));
}

DaemonResult<JsonValue> send_media_control(const DaemonClient& client, std::string_view action,
                                           std::string_view player, double value) {
  // "value" is always present in the body. A NaN or infinite argument leaves it null, since JSON
  // has no such numbers; this is how a caller sends an action that takes no value. 0.5 is sent as
  // 0.5.
  JsonValue body{{"action", action}, {"player", player}, {"value", nullptr}};
  if (std::isfinite(value)) body["value"] = value;
  return command(client, api("/media/control"), body);
}

DaemonResult<std::string> fetch_media_art(const DaemonClient& client, std::string_view art_url) {
  // The art address is itself a URL, so its "?" and "&" must be encoded or they would be read as
  // part of this request's query.
  return fetch_bytes(client, client.command_agent, api("/media/art?url=" + percent_encode(art_url)));
}

// --- the deck's screen and sound on the computer ------------------------------------------

DaemonResult<bool> fetch_deck_want(const DaemonClient& client) {
  auto reply = daemon_request(client, client.poll_agent, "GET", api("/deck/want"));
  // A failed request stays an error and is not turned into false, so callers can tell an
  // unreachable daemon from one that wants nothing.
  if (!reply) return reply.error();
  const JsonValue& v = reply.value();
  if (!v.is_object()) return false;
  auto it = v.find("want");
  // The type test has to come before get<bool>(), which throws on anything but a boolean. A "want"
  // of 1 or "true" therefore counts as false.
  return it != v.end() && it->is_boolean() && it->get<bool>();
}

DaemonResult<JsonValue> send_deck_frame(const DaemonClient& client, const DeckFrameInfo& info,
                                        const std::string& jpeg) {
  // The body is taken up by the JPEG, so the description travels in the query. The texts are
  // encoded because a device name may hold spaces or "&"; the numbers need no encoding.
  std::string path = api("/deck/frame?device=" + percent_encode(info.device) +
                         "&name=" + percent_encode(info.name) + "&page=" + percent_encode(info.page) +
                         "&version=" + percent_encode(VTL_VERSION) + "&width=" +
                         std::to_string(info.width) + "&height=" + std::to_string(info.height));
  return upload(client, std::move(path), jpeg, "image/jpeg");
}

DaemonResult<JsonValue> send_deck_audio(const DaemonClient& client, const std::string& pcm) {
  // Rate and channel count are fixed in the path and not checked against `pcm`, so the caller must
  // supply samples in exactly that format.
  return upload(client, api("/deck/audio?rate=48000&channels=2"), pcm, "application/octet-stream");
}

// --- notifications ------------------------------------------------------------------------

DaemonResult<std::vector<Notification>> fetch_notifications(const DaemonClient& client,
                                                            const HttpAgent& agent,
                                                            std::string_view path) {
  // Serves both the list after a given id and the log: the caller passes the result of
  // notifications_after_path or kNotificationLogPath, each already carrying the prefix.
  return request_as<std::vector<Notification>>(client, agent, "GET", path);
}

std::string notifications_after_path(std::uint64_t after_id) {
  // An id of 41 gives "/api/v1/notifications?after_id=41".
  return api("/notifications?after_id=" + std::to_string(after_id));
}

DaemonResult<JsonValue> dismiss_notification(const DaemonClient& client, std::uint64_t id) {
  // The id in the path says everything, so no body is passed; the other notification commands
  // below do the same.
  return command(client, api("/notifications/" + std::to_string(id) + "/dismiss"));
}

DaemonResult<JsonValue> activate_notification(const DaemonClient& client, std::uint64_t id) {
  return command(client, api("/notifications/" + std::to_string(id) + "/activate"));
}

DaemonResult<JsonValue> clear_notifications(const DaemonClient& client) {
  return command(client, api("/notifications/clear"));
}

DaemonResult<JsonValue> request_test_notification(const DaemonClient& client) {
  return command(client, api("/notifications/test"));
}

// --- applications, remote commands, Bluetooth -------------------------------------------------

DaemonResult<std::vector<AppEntry>> fetch_apps(const DaemonClient& client) {
  return request_as<std::vector<AppEntry>>(client, client.poll_agent, "GET", api("/apps"));
}

DaemonResult<std::string> fetch_app_icon(const DaemonClient& client, std::string_view app_id) {
  // Uses the polling agent like the application list, whereas the other byte downloads here use
  // the command agent.
  return fetch_bytes(client, client.poll_agent, api("/apps/" + path_segment(app_id) + "/icon"));
}

DaemonResult<JsonValue> launch_app_on_computer(const DaemonClient& client, std::string_view app_id) {
  return command(client, api("/apps/launch"), JsonValue{{"id", app_id}});
}

DaemonResult<JsonValue> send_remote_command(const DaemonClient& client, std::string_view text) {
  // The text is sent under the key "command" and is escaped by the JSON writer, so quotes and line
  // breaks in it need no preparation.
  return command(client, api("/remote"), JsonValue{{"command", text}});
}

DaemonResult<BluetoothStatus> fetch_bluetooth(const DaemonClient& client) {
  return request_as<BluetoothStatus>(client, client.poll_agent, "GET", api("/bluetooth"));
}

DaemonResult<JsonValue> send_bluetooth_action(const DaemonClient& client, std::string_view action,
                                              std::string_view address) {
  // command() is tied to the client's command agent, so this call makes its own agent to get the
  // separate Bluetooth limit.
  HttpAgent agent(client.limits.bluetooth);
  return daemon_request(client, agent, "POST", api("/bluetooth/action"),
                        JsonValue{{"action", action}, {"address", address}});
}

// --- Home Assistant through the computer -----------------------------------------------------

DaemonResult<HaStates> fetch_ha_states_from_daemon(const DaemonClient& client) {
  return request_as<HaStates>(client, client.command_agent, "GET", api("/ha/states"));
}

DaemonResult<JsonValue> call_ha_service_via_daemon(const DaemonClient& client,
                                                   const HaCallRequest& call) {
  // The call is a record and is written directly, which keeps its declared key order.
  return request_as<JsonValue>(client, client.command_agent, "POST", api("/ha/call"), json::write(call));
}

DaemonResult<std::vector<HaPreset>> post_ha_presets_to_daemon(const DaemonClient& client,
                                                              const std::vector<HaPreset>& presets) {
  // Sends the list wrapped in an object, but the reply is read as a bare array of presets. The
  // categories call below is built the same way.
  return request_as<std::vector<HaPreset>>(client, client.command_agent, "POST", api("/ha/presets"),
                                           one_member("presets", presets));
}

DaemonResult<std::vector<HaCategory>> post_ha_categories_to_daemon(
    const DaemonClient& client, const std::vector<HaCategory>& categories) {
  return request_as<std::vector<HaCategory>>(client, client.command_agent, "POST",
                                             api("/ha/categories"),
                                             one_member("categories", categories));
}

DaemonResult<JsonValue> post_ha_favorites_to_daemon(const DaemonClient& client,
                                                    const std::vector<std::string>& favorites) {
  // Plain strings have no key order to lose, so an ordinary JSON value is enough here, unlike the
  // presets and categories.
  return command(client, api("/ha/favorites"), JsonValue{{"favorites", favorites}});
}

// --- spectrum and addons -----------------------------------------------------------------------

DaemonResult<Spectrum> fetch_spectrum(const DaemonClient& client) {
  return request_as<Spectrum>(client, client.poll_agent, "GET", api("/spectrum"));
}

DaemonResult<JsonValue> install_addon_on_computer(const DaemonClient& client, std::string_view url) {
  // Sends just the package's address; no package bytes pass through this call.
  return command(client, api("/addons/install"), JsonValue{{"url", url}});
}

}  // namespace vtl
