/*
 * Serves HTTP requests on loopback from a table of routes, and answers UDP probes from a list of
 * datagrams. One handler takes the requests of the registered methods: it records the request,
 * checks the token, looks up the route and then plays that route's mode. The constructor fills the
 * table, starts the HTTP server and then the UDP thread; the destructor wakes whatever still waits
 * before it joins them. Tests may change routes, token and datagrams while the threads run,
 * because mutex_ guards that state. The mutex is not recursive, so a method that holds it must not
 * call another that takes it.
 */
#include "support/fake_daemon.hpp"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "support/ha_service_schema.hpp"

namespace vtl::test {

namespace {

std::string lower(std::string s) {
  // The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
  // char can hold.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> split_path(const std::string& path) {
  std::vector<std::string> out;
  std::size_t i = 0;
  // The bound is <=, so the piece after the last slash counts even when it is empty: "/a/b" gives
  // "", "a", "b" and "/a/" gives "", "a", "". A trailing slash therefore makes a different route.
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    out.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

bool matches(const std::vector<std::string>& pattern, const std::vector<std::string>& path) {
  if (pattern.size() != path.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == "*" ? path[i].empty() : pattern[i] != path[i]) return false;
  }
  return true;
}

// The most a streaming mode writes at once. It bounds the memory a huge reply needs and sets how
// often those modes look at stopped().
constexpr std::size_t kChunk = 64 * 1024;

const std::map<std::string, std::string>& samples() {
  // Built once, on first use. The order of the entries matters, since later ones embed earlier
  // ones: "status" needs "monitor", "notification", "pad" and "audio_idle" to be there already.
  // operator[] would insert an empty string for a missing name and leave the JSON around it
  // broken.
  static const std::map<std::string, std::string> m = [] {
    std::map<std::string, std::string> s;
    s["notification"] =
        R"({"id":7,"app":"Mail","summary":"New mail","body":"Hello","icon":"mail","image":"",)"
        R"("urgency":1,"ts":1700000000000,"has_actions":true})";
    s["pad"] =
        R"({"id":"pad-1","name":"deck","kind":"xbox360","bus_id":1,"dev_id":"1-1",)"
        R"("created_at":1700000000,"connected":true,"last_input_ms":0,"rumble":[0,0],"error":""})";
    s["monitor"] =
        R"({"running":true,"mode":"extend","position":"right","backend":"auto",)"
        R"("backend_label":"Automatic","compositor":"hyprland","output":"HEADLESS-1","width":1280,)"
        R"("height":800,"fps":60,"quality":80,"frame_age_ms":12,"frames":240,"outputs":[)"
        R"({"name":"DP-1","description":"Main","width":2560,"height":1440,"refresh":59.95,"x":0,)"
        R"("y":0,"scale":1.0,"primary":true,"virtual_output":false,"enabled":true}],"tools":[)"
        R"({"name":"grim","installed":true,"path":"/usr/bin/grim","purpose":"capture",)"
        R"("install_hint":"pacman -S grim"}],"config_hint":"","config_file":"","last_error":"",)"
        R"("note":"","vm":"","vkms":false,"niri_virtual":true,"vkms_loaded":false,"started_at":1700000000})";
    s["audio"] =
        R"({"available":true,"backend":"pipewire","running":true,"source":"default","apps":[],)"
        R"("rate":48000,"channels":2,"bytes":192000,"seconds":1,"error":""})";
    // What the computer reports while it captures nothing: its status, and the reply to a stop.
    s["audio_idle"] =
        R"({"available":true,"backend":"pipewire","running":false,"source":"default","apps":[],)"
        R"("rate":48000,"channels":2,"bytes":0,"seconds":0,"error":""})";
    s["ping"] =
        R"({"name":"studio","version":"0.7.7","protocol":1,"daemon_id":"d-1234","setup_done":true,)"
        R"("auth_required":true,"platform":"linux"})";
    s["pair"] =
        R"({"token":"tok-secret","daemon_name":"studio","daemon_id":"d-1234","version":"0.7.7",)"
        R"("api_port":47830})";
    s["status"] =
        R"({"name":"studio","hostname":"studio.local","version":"0.7.7","daemon_id":"d-1234",)"
        R"("platform":"linux","uptime_secs":3600,"api_port":47830,"addresses":["192.168.1.20"],)"
        R"("setup_done":true,"connected_clients":1,"viiper":{"installed":true,"running":true,)"
        R"("version":"1.2.0","api_addr":"127.0.0.1:3242","usb_addr":"127.0.0.1:3240",)"
        R"("password_set":false,"key_path":"/home/u/.config/viiper/key","system_service":false,)"
        R"("usbip_installed":true,"auto_start":true,"error":""},"monitor":)" +
        s["monitor"] +
        R"(,"notifications":{"enabled":true,"listening":true,"count":1,"unread":1,)"
        R"("backend":"dbus","error":"","recent":[)" +
        s["notification"] +
        R"(]},"ha":{"configured":false,"connected":false,"url":"","entities":0,"last_sync_ms":0,)"
        R"("error":"","favorites":[]},"pads":[)" +
        s["pad"] + R"(],"audio":)" + s["audio_idle"] +
        R"(,"addons":[{"id":"hello","name":"Hello","version":"1.0","description":"says hello",)"
        R"("scope":"both","enabled":true,"actions":[{"id":"greet","label":"Greet","description":"",)"
        R"("confirm":false}],"tiles":1,"has_theme":false,"has_clock":false}],)"
        R"("config_dir":"/home/u/.config/vtl-daemon","log_tail":[{"ts":1700000000000,)"
        R"("level":"info","message":"started"}]})";
    s["ok"] = R"({"ok":true})";
    s["power"] = R"({"ok":true,"message":"locked"})";
    s["pad_created"] = R"({"pad":)" + s["pad"] + R"(,"udp_secret":"s3cret"})";
    s["audio_sources"] = R"([{"name":"Firefox","binary":"firefox","index":42,"media":"YouTube"}])";
    s["media"] =
        R"({"available":true,"player":"spotify","players":["spotify"],"status":"Playing",)"
        R"("title":"Song","artist":"Artist","album":"Album","art_url":"https://i.example/a.jpg",)"
        R"("art_id":"a1","position":12.5,"length":200.0,"player_volume":0.8,"volume":40,)"
        R"("muted":false,"sink":"speakers","sinks":["speakers","headset"],"error":"",)"
        R"("updated_ms":1700000000000})";
    s["deck_want"] = R"({"want":false})";
    s["notifications"] = "[" + s["notification"] + "]";
    s["apps"] =
        R"([{"id":"firefox.desktop","name":"Firefox","comment":"Browser","kind":"gui",)"
        R"("source":"desktop","has_icon":true},{"id":"htop.desktop","name":"htop","kind":"terminal"}])";
    s["bluetooth"] =
        R"({"available":true,"powered":true,"discovering":false,"adapter":"hci0","devices":[)"
        R"({"address":"AA:BB:CC:DD:EE:FF","name":"Headphones","icon":"audio-headphones",)"
        R"("paired":true,"connected":true,"trusted":true,"blocked":false,"available":true,)"
        R"("battery":80,"rssi":-60}],"error":"","action_seq":0,"action_running":false,)"
        R"("action_ok":false,"action_message":""})";
    s["bluetooth_action"] = R"({"ok":true,"started":true,"message":"connecting"})";
    s["categories"] = R"([{"id":"c1","name":"Lights","entities":["light.kitchen"]}])";
    s["presets"] =
        R"([{"id":"p1","name":"Evening","icon":"mdi:weather-night","actions":[)"
        R"({"entity_id":"light.kitchen","service":"turn_on","data":{"brightness":80}}]}])";
    s["ha_states"] =
        R"({"entities":[{"entity_id":"light.kitchen","state":"on","attributes":{"friendly_name":)"
        R"("Kitchen","brightness":200,"rgb":[1,2,3]},"last_changed":"2026-01-01T00:00:00Z",)"
        R"("last_updated":"2026-01-01T00:00:00Z","area":"Kitchen"}],"fetched_ms":1700000000000,)"
        R"("age_ms":100,"connected":true,"error":"","areas":["Kitchen"],"views":[{"title":"Home",)"
        R"("path":"home","icon":"mdi:home","entities":["light.kitchen"]}],"categories":)" +
        s["categories"] + R"(,"presets":)" + s["presets"] + "}";
    std::string bands;
    // 24 bands, even indexes at 1.0 and odd ones at 0.5, with a comma before each but the first:
    // "1.000000,0.500000,1.000000" and so on.
    for (int i = 0; i < 24; ++i) bands += (i ? "," : "") + std::to_string(i % 2 ? 0.5 : 1.0);
    s["spectrum"] = R"({"seq":1,"active":true,"source":"default","bands":[)" + bands + "]}";
    return s;
  }();
  return m;
}

}  // namespace

bool RecordedRequest::has_header(const std::string& name) const {
  // Names are stored in lower case by the handler, so lowering the wanted name makes the lookup
  // ignore case.
  return headers.count(lower(name)) > 0;
}

std::string RecordedRequest::header(const std::string& name) const {
  auto it = headers.find(lower(name));
  return it == headers.end() ? std::string() : it->second;
}

std::string FakeDaemon::sample(const std::string& name) {
  auto it = samples().find(name);
  // An unknown name throws with that name in the message, so a typo in a test does not pass as an
  // empty reply.
  if (it == samples().end()) throw std::out_of_range("no sample " + name);
  return it->second;
}

const std::string& FakeDaemon::sample_jpeg() {
  static const std::string jpeg = [] {
    // A uniform grey image of 16 x 8 pixels with 3 bytes each, 384 bytes in all. The pitch of 0
    // passed below tells TurboJPEG that the rows are tightly packed.
    std::vector<unsigned char> pixels(16 * 8 * 3, 128);
    tjhandle h = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(h, pixels.data(), 16, 0, 8, TJPF_RGB, &out, &size, TJSAMP_444, 80, 0);
    // The bytes are copied out before tjFree, because TurboJPEG allocated the buffer and has to
    // release it.
    std::string bytes(reinterpret_cast<char*>(out), size);
    tjFree(out);
    tjDestroy(h);
    return bytes;
  }();
  return jpeg;
}

void FakeDaemon::install_samples() {
  auto json = [&](const char* m, const char* p, const std::string& name) {
    reply_json(m, p, sample(name));
  };
  json("GET", "/api/v1/ping", "ping");
  json("POST", "/api/v1/pair", "pair");
  json("GET", "/api/v1/status", "status");
  json("POST", "/api/v1/power", "power");
  json("POST", "/api/v1/pads", "pad_created");
  json("DELETE", "/api/v1/pads/*", "ok");
  json("POST", "/api/v1/monitor/start", "monitor");
  json("POST", "/api/v1/monitor/stop", "monitor");
  reply("GET", "/api/v1/monitor/frame", {200, sample_jpeg(), "image/jpeg"});
  json("GET", "/api/v1/audio/sources", "audio_sources");
  json("POST", "/api/v1/audio/start", "audio");
  json("POST", "/api/v1/audio/stop", "audio_idle");
  // A tenth of a second by the figures of the "audio" sample, which counts 192000 bytes for 1
  // second.
  reply("GET", "/api/v1/audio/stream", {200, std::string(19200, '\x01'), "application/octet-stream"});
  json("GET", "/api/v1/media", "media");
  json("POST", "/api/v1/media/control", "ok");
  reply("GET", "/api/v1/media/art", {200, sample_jpeg(), "image/jpeg"});
  json("GET", "/api/v1/deck/want", "deck_want");
  json("POST", "/api/v1/deck/frame", "ok");
  json("POST", "/api/v1/deck/audio", "ok");
  json("GET", "/api/v1/notifications", "notifications");
  json("GET", "/api/v1/notifications/log", "notifications");
  json("POST", "/api/v1/notifications/*/dismiss", "ok");
  json("POST", "/api/v1/notifications/*/activate", "ok");
  json("POST", "/api/v1/notifications/clear", "ok");
  json("POST", "/api/v1/notifications/test", "ok");
  json("GET", "/api/v1/apps", "apps");
  reply("GET", "/api/v1/apps/*/icon", {200, sample_jpeg(), "image/jpeg"});
  json("POST", "/api/v1/apps/launch", "ok");
  json("POST", "/api/v1/remote", "ok");
  json("GET", "/api/v1/bluetooth", "bluetooth");
  json("POST", "/api/v1/bluetooth/action", "bluetooth_action");
  json("GET", "/api/v1/ha/states", "ha_states");
  // The daemon hands the call to Home Assistant, whose refusal comes back.
  respond("POST", "/api/v1/ha/call", [ok = sample("ok")](const RecordedRequest& r) {
    // With exceptions turned off, a malformed body parses to a discarded value. That is not an
    // object, so it skips the check below and gets the plain "ok" reply.
    const nlohmann::json call = nlohmann::json::parse(r.body, nullptr, false);
    if (call.is_object()) {
      nlohmann::json body = nlohmann::json::object();
      // Flattens the call into one object for the check, with "data" merged last so that it wins
      // over "target" on a shared key. A target {"entity_id":"light.a"} and data {"brightness":80}
      // become {"entity_id":"light.a","brightness":80}. `call` is const, so a key must be known to
      // exist before operator[] reads it.
      for (const char* part : {"target", "data"})
        if (call.contains(part) && call[part].is_object()) body.update(call[part]);
      // Gives "" for a missing or non-string field, where a direct get<std::string>() would throw.
      const auto text = [&](const char* key) {
        return call.contains(key) && call[key].is_string() ? call[key].get<std::string>() : std::string();
      };
      if (auto refusal = ha_service_refusal(text("domain"), text("service"), body))
        return CannedReply{400, nlohmann::json{{"detail", *refusal}}.dump()};
    }
    return CannedReply{200, ok};
  });
  json("POST", "/api/v1/ha/presets", "presets");
  json("POST", "/api/v1/ha/categories", "categories");
  json("POST", "/api/v1/ha/favorites", "ok");
  json("GET", "/api/v1/spectrum", "spectrum");
  json("POST", "/api/v1/addons/install", "ok");
}

FakeDaemon::FakeDaemon(bool sample_replies, std::size_t requests_per_connection) : server_(std::make_unique<httplib::Server>()) {
  if (sample_replies) install_samples();

  // Runs on the server's worker threads, possibly several at once, so it touches shared members
  // only under mutex_ or through methods that lock it.
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    RecordedRequest rec;
    rec.method = req.method;
    const auto q = req.target.find('?');
    // Without a "?" q is npos and the whole target is the path. "/a?x=1" splits into "/a" and
    // "x=1".
    rec.path = req.target.substr(0, q);
    if (q != std::string::npos) rec.query = req.target.substr(q + 1);
    for (const auto& [k, v] : req.headers) rec.headers.emplace(lower(k), v);
    // A map holds one value per name, so emplace drops the later values of a repeated parameter;
    // the raw query still has them.
    for (const auto& [k, v] : req.params) rec.params.emplace(k, v);
    rec.body = req.body;
    rec.remote_port = req.remote_port;
    rec.at = std::chrono::steady_clock::now();

    std::optional<std::string> token;
    {
      std::lock_guard lock(mutex_);
      // Recorded before the token check and the route lookup, so requests() also shows what was
      // answered with 401 or 404. The token is copied under the same lock, which is released
      // before anything that may wait or call back into the test.
      requests_.push_back(rec);
      token = token_;
    }
    const bool open = rec.path == "/api/v1/ping" || rec.path == "/api/v1/pair";
    if (token && !open && rec.header("authorization") != "Bearer " + *token) {
      res.status = 401;
      res.set_content(R"({"error":"unauthorized"})", "application/json");
      return;
    }
    auto found = find(rec.method, rec.path);
    if (!found) {
      res.status = 404;
      res.set_content(R"({"error":"no such endpoint"})", "application/json");
      return;
    }
    // A copy of the route as it was at lookup. A test that changes the route while this request
    // stalls affects later requests only.
    const EndpointBehaviour b = *found;
    res.status = b.reply.status;
    switch (b.mode) {
      case FakeMode::Stall:
        // If the fake stops during the wait, the handler returns at once without a body, so that
        // shutdown need not sit out the delay.
        if (!wait_or_stop(b.delay)) return;
        [[fallthrough]];
      case FakeMode::Normal: {
        // A `respond` function takes precedence over the canned reply, here and after a stall. The
        // other modes do not call it. No lock is held during the call, so it may use the fake's
        // own methods.
        const CannedReply reply = b.respond ? b.respond(rec) : b.reply;
        res.status = reply.status;
        for (const auto& [k, v] : reply.headers) res.set_header(k, v);
        res.set_content(reply.body, reply.content_type.c_str());
        return;
      }
      case FakeMode::Garbage:
        res.status = 200;
        res.set_content(std::string("\xff\xfe<html>\x01garbage", 16), "text/html");
        return;
      case FakeMode::Drop: {
        // The body needs at least 2 bytes for its half not to be empty, so a shorter one is
        // replaced by 64 filler bytes, of which 32 are sent.
        const std::string body = b.reply.body.size() >= 2 ? b.reply.body : std::string(64, 'x');
        res.set_content_provider(body.size(), b.reply.content_type,
                                 [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                   // The full length was declared in the headers, so half the
                                   // bytes followed by false, which makes the server abort the
                                   // reply, look to the client like a connection lost mid-body.
                                   if (offset == 0) sink.write(body.data(), body.size() / 2);
                                   return false;
                                 });
        return;
      }
      case FakeMode::Oversized:
        res.status = 200;
        if (b.declare_length) {
          res.set_content_provider(
              b.size, "application/json",
              [this](std::size_t, std::size_t length, httplib::DataSink& sink) {
                // `length` is what remains of the declared size. A size of 150000 goes out as
                // 65536, 65536 and 18928 bytes.
                const std::string chunk(std::min(length, kChunk), ' ');
                return !stopped() && sink.write(chunk.data(), chunk.size());
              });
        } else {
          const std::size_t total = b.size;
          res.set_chunked_content_provider(
              "application/json", [this, total](std::size_t offset, httplib::DataSink& sink) {
                // No length is declared here, so the end has to be signalled with done().
                // Returning true without it would only make the server ask for more.
                if (offset >= total) {
                  sink.done();
                  return true;
                }
                const std::string chunk(std::min(total - offset, kChunk), ' ');
                return !stopped() && sink.write(chunk.data(), chunk.size());
              });
        }
        return;
      case FakeMode::Flood:
        res.status = 200;
        res.set_chunked_content_provider("application/octet-stream",
                                         [this](std::size_t, httplib::DataSink& sink) {
                                           const std::string chunk(kChunk, '\x02');
                                           // done() is never called, so the stream ends only when
                                           // the fake stops or a write fails, as when the client
                                           // has gone.
                                           return !stopped() && sink.write(chunk.data(), chunk.size());
                                         });
        return;
      case FakeMode::Hang:
        res.status = 200;
        res.set_chunked_content_provider("application/octet-stream",
                                         [this](std::size_t, httplib::DataSink&) {
                                           // Holds the reply open after its headers. Stopping the
                                           // fake ends the wait early; otherwise it gives up after
                                           // five minutes.
                                           wait_or_stop(std::chrono::minutes(5));
                                           return false;
                                         });
        return;
    }
  };
  // The catch-all pattern sends every path to the one handler, which does its own routing. Routes
  // can thus be added or replaced while the server runs.
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Patch(".*", handler);
  server_->Delete(".*", handler);
  server_->set_keep_alive_timeout(1);
  server_->set_keep_alive_max_count(requests_per_connection);

  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("fake daemon: cannot listen on 127.0.0.1");
  // listen_after_bind blocks until stop(), hence a thread of its own. The port is already bound,
  // so port_ is final before the thread starts.
  http_thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() is lost on a server that has not begun its loop yet.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  udp_fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  // sin_port stays 0, so the kernel picks a free port; getsockname below reads back which one.
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (udp_fd_ < 0 || ::bind(udp_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(udp_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    throw std::runtime_error("fake daemon: cannot open the discovery socket");
  }
  udp_port_ = ntohs(addr.sin_port);
  // The default answer carries the HTTP port, so it can only be built after the bind above. No
  // lock is needed, as the UDP thread does not run yet.
  udp_replies_.push_back(R"({"magic":"VANTILANE1?","name":"studio","daemon_id":"d-1234",)"
                         R"("version":"0.7.7","port":)" +
                         std::to_string(port_) + R"(,"setup_done":true})");
  udp_thread_ = std::thread([this] { udp_loop(); });
}

FakeDaemon::~FakeDaemon() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that a waiter in wait_or_stop cannot miss it between testing its
    // condition and going to sleep.
    stopping_ = true;
  }
  cv_.notify_all();
  // Comes after the wake-up: the server's loop waits for its workers when it ends, so a handler
  // still stalling or hanging would hold up the join below.
  server_->stop();
  if (http_thread_.joinable()) http_thread_.join();
  if (udp_thread_.joinable()) udp_thread_.join();
  // Closed only after the join, since udp_loop polls this descriptor until it ends.
  if (udp_fd_ >= 0) ::close(udp_fd_);
}

std::string FakeDaemon::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeDaemon::reply(const std::string& method, const std::string& path, CannedReply reply) {
  // Replaces the whole behaviour, so an earlier mode or `respond` function is gone. To serve a
  // given reply in a special mode, call reply first and set_mode after it.
  behave(method, path, EndpointBehaviour{std::move(reply)});
}

void FakeDaemon::reply_json(const std::string& method, const std::string& path, std::string json,
                            int status) {
  reply(method, path, CannedReply{status, std::move(json), "application/json"});
}

void FakeDaemon::respond(const std::string& method, const std::string& path,
                         std::function<CannedReply(const RecordedRequest&)> respond) {
  EndpointBehaviour b;
  b.respond = std::move(respond);
  behave(method, path, std::move(b));
}

void FakeDaemon::behave(const std::string& method, const std::string& path,
                        EndpointBehaviour behaviour) {
  std::lock_guard lock(mutex_);
  auto segments = split_path(path);
  for (auto& r : routes_) {
    if (r.method == method && r.segments == segments) {
      // An existing route is replaced in place and keeps its position, which matters because find
      // takes the first pattern that matches.
      r.behaviour = std::move(behaviour);
      return;
    }
  }
  routes_.push_back(Route{method, std::move(segments), std::move(behaviour)});
}

void FakeDaemon::set_mode(const std::string& method, const std::string& path, FakeMode mode,
                          std::chrono::milliseconds delay, std::size_t size, bool declare_length) {
  EndpointBehaviour b = find(method, path).value_or(EndpointBehaviour{});
  b.mode = mode;
  b.delay = delay;
  b.size = size;
  b.declare_length = declare_length;
  behave(method, path, std::move(b));
}

void FakeDaemon::require_token(std::string token) {
  std::lock_guard lock(mutex_);
  token_ = std::move(token);
}

std::optional<EndpointBehaviour> FakeDaemon::find(const std::string& method,
                                                  const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto segments = split_path(path);
  const Route* best = nullptr;
  for (const auto& r : routes_) {
    if (r.method != method) continue;
    if (r.segments == segments) return r.behaviour;
    // Only the first matching pattern is remembered, and the search goes on because an exact route
    // may still follow.
    if (!best && matches(r.segments, segments)) best = &r;
  }
  if (best) return best->behaviour;
  return std::nullopt;
}

std::vector<RecordedRequest> FakeDaemon::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::optional<RecordedRequest> FakeDaemon::last(const std::string& method,
                                                const std::string& path) const {
  std::lock_guard lock(mutex_);
  // Searches from the newest request back. The path is compared literally with the recorded one,
  // so "*" is no wildcard here.
  for (auto it = requests_.rbegin(); it != requests_.rend(); ++it) {
    if (it->method == method && it->path == path) return *it;
  }
  return std::nullopt;
}

void FakeDaemon::clear_requests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

bool FakeDaemon::stopped() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

bool FakeDaemon::wait_or_stop(std::chrono::milliseconds d) {
  std::unique_lock lock(mutex_);
  // wait_for returns the condition's value, so the negation gives true when the full time has
  // passed and false when the fake is stopping. If it is stopping already, this returns false
  // without waiting.
  return !cv_.wait_for(lock, d, [this] { return stopping_; });
}

void FakeDaemon::discovery_replies(std::vector<std::string> datagrams) {
  std::lock_guard lock(mutex_);
  // Replaces the default answer too. An empty list keeps discovery silent, while probes are still
  // recorded.
  udp_replies_ = std::move(datagrams);
}

std::vector<std::string> FakeDaemon::probes() const {
  std::lock_guard lock(mutex_);
  return probes_;
}

void FakeDaemon::udp_loop() {
  char buf[4096];
  while (!stopped()) {
    pollfd p{udp_fd_, POLLIN, 0};
    // The 50 ms limit lets the loop look at stopped() regularly; a bare recvfrom would block for
    // as long as no datagram came, and the destructor's join with it.
    if (::poll(&p, 1, 50) <= 0) continue;
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n =
        ::recvfrom(udp_fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) continue;
    std::vector<std::string> replies;
    {
      std::lock_guard lock(mutex_);
      // An empty datagram (n = 0) counts as a probe as well. One longer than the 4096-byte buffer
      // is recorded cut to that size.
      probes_.emplace_back(buf, static_cast<std::size_t>(n));
      // Copied so that the sends below run without the lock, and a test that swaps the replies
      // meanwhile does not disturb the loop.
      replies = udp_replies_;
    }
    for (const auto& r : replies) {
      ::sendto(udp_fd_, r.data(), r.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
    }
  }
}

}  // namespace vtl::test
