/*
 * Runs the app's logic against recorders and lets a test play the outside world. AppFixture builds
 * the DeckApp with services that append to its vectors, then puts a RecordingJobs in place as the
 * launcher. Launching a job here only stores what was asked for; a result reaches the app when the
 * test hands a JobMsg to apply. tick, apply and online read the same clock, so the test decides
 * how much time lies between them.
 */
#pragma once
// A DeckApp built without a window: a recording job launcher, recorded
// sound cues and saves, and a manual clock.
#include <stdexcept>
#include <string>
#include <vector>

#include "app/deck_app.hpp"
#include "app/tick.hpp"
#include "support/manual_clock.hpp"
#include "notifications/notifications.hpp"

namespace vtl::test {

// One entry per launch, refused ones included. origin and host_id stay empty for jobs launched
// without them, such as the battery job.
struct LaunchedJob {
  std::string kind;  // "status", "spectrum", ...
  JobOrigin origin;
  std::string host_id;
  std::uint64_t after_id = 0;  // notification polls: after which id; dismiss/activate: the id
};

// Overrides store their arguments and log an entry whether or not fail is set; fail only turns the
// result to false. A test can therefore check what was attempted as well as what was started.
class RecordingJobs : public JobLauncher {
 public:
  std::vector<LaunchedJob> launched;
  bool fail = false;  // pretend the system refuses threads

  bool status(const HostConfig& h, const JobOrigin& o) override { return add("status", h, o); }
  bool spectrum(const HostConfig& h, const JobOrigin& o) override { return add("spectrum", h, o); }
  bool deck_want(const HostConfig& h, const JobOrigin& o) override { return add("deck_want", h, o); }
  bool pc_volume(const HostConfig& h, const JobOrigin& o) override { return add("pc_volume", h, o); }
  bool notifications(const HostConfig& h, const JobOrigin& o, std::uint64_t after) override {
    // The entry is pushed even when fail is set, so launched.back() on the next line is this job
    // and not an earlier one. The result is worked out again at the end because add's return value
    // is not kept.
    add("notifications", h, o);
    launched.back().after_id = after;
    return !fail;
  }
  bool battery_levels() override {
    launched.push_back({"battery", {}, {}, 0});
    return !fail;
  }
  bool media(const HostConfig& h, const JobOrigin& o) override { return add("media", h, o); }
  bool ha_states(const HostConfig& h, const JobOrigin& o, std::uint64_t source) override {
    // Shared with ha_states_direct, so the sources of both kinds of states job stand in one list,
    // in launch order.
    ha_sources.push_back(source);
    return add("ha", h, o);
  }
  bool ha_states_direct(const HaClient& c, std::uint64_t source) override {
    ha_sources.push_back(source);
    ha_clients.push_back(c);
    return add("ha_direct", {}, {});
  }
  bool ha_call(const HostConfig& h, const HaServiceCall& call, std::uint64_t number) override {
    ha_calls.push_back(call);
    // ha_calls and ha_call_numbers grow together in both call variants, so the same index in each
    // means the same call. ha_clients does not line up with them: calls through a host add no
    // client, and direct states jobs add one.
    ha_call_numbers.push_back(number);
    return add("ha_call", h, {});
  }
  bool ha_call_direct(const HaClient& c, const HaServiceCall& call, std::uint64_t number) override {
    ha_clients.push_back(c);
    ha_calls.push_back(call);
    ha_call_numbers.push_back(number);
    return add("ha_call_direct", {}, {});
  }
  bool ha_save_presets(const HostConfig& h, const JobOrigin& o, std::vector<HaPreset> presets,
                       std::uint64_t seq) override {
    saved_presets.push_back(std::move(presets));
    // Preset and category saves share this list. After one preset save and one category save, the
    // category's number is at index 1 here while its contents are at index 0 of saved_categories.
    launched_seq.push_back(seq);
    return add("ha_presets", h, o);
  }
  bool ha_save_categories(const HostConfig& h, const JobOrigin& o, std::vector<HaCategory> categories,
                          std::uint64_t seq) override {
    saved_categories.push_back(std::move(categories));
    launched_seq.push_back(seq);
    return add("ha_categories", h, o);
  }
  bool ha_save_favorites(const HostConfig& h, std::vector<std::string> favorites) override {
    saved_favorites.push_back(std::move(favorites));
    return add("ha_favorites", h, {});
  }
  std::vector<std::vector<std::string>> saved_favorites;
  std::vector<std::uint64_t> ha_sources;  // of each states job
  std::vector<HaClient> ha_clients;
  std::vector<HaServiceCall> ha_calls;
  std::vector<std::uint64_t> ha_call_numbers;  // of each call, as its end will carry it
  std::vector<std::vector<HaPreset>> saved_presets;
  std::vector<std::vector<HaCategory>> saved_categories;
  std::vector<std::uint64_t> launched_seq;
  bool media_art(const HostConfig& h, const JobOrigin& o, const std::string& url, const std::string& art_id) override {
    art_urls.push_back(url);
    art_ids.push_back(art_id);
    return add("media_art", h, o);
  }
  bool screen_frames(const HostConfig& h, Sender<std::string> frames, std::shared_ptr<std::atomic<bool>> stop) override {
    // One stream is held at a time: a second launch replaces both the sender and the stop flag of
    // the first.
    screen_tx = std::move(frames);
    screen_stop = std::move(stop);
    return add("screen", h, {});
  }
  bool deck_frame(const HostConfig& h, const JobOrigin& o, const DeckFrameRequest& r, RgbaImage) override {
    // The image argument is dropped; a test sees the request only.
    frame_requests.push_back(r);
    return add("deck_frame", h, o);
  }
  std::vector<DeckFrameRequest> frame_requests;
  std::vector<std::string> art_urls;
  std::vector<std::string> art_ids;
  Sender<std::string> screen_tx;  // the test plays the stream thread
  std::shared_ptr<std::atomic<bool>> screen_stop;

  bool dismiss_notification(const HostConfig& h, std::uint64_t id) override {
    add("dismiss", h, {});
    launched.back().after_id = id;
    return !fail;
  }
  bool activate_notification(const HostConfig& h, const JobOrigin& o, std::uint64_t id) override {
    add("activate", h, o);
    launched.back().after_id = id;
    return !fail;
  }
  // Daemon jobs of the subsystems, with their bodies so that a test can run
  // one against a fake daemon.
  bool daemon_job(const HostConfig& h, const char* kind, DaemonJobBody body) override {
    // The body is stored without being run, so the job has no effect until a test fetches it with
    // body() and calls it.
    bodies.emplace_back(kind, std::move(body));
    return add(kind, h, {});
  }
  std::vector<std::pair<std::string, DaemonJobBody>> bodies;
  // The body of the latest job of that kind.
  const DaemonJobBody& body(const std::string& kind) const {
    // The search runs from the back, so a repeated kind gives its newest body. The reference
    // points into the vector, and another daemon_job may move the elements, so use it before
    // launching more.
    for (auto it = bodies.rbegin(); it != bodies.rend(); ++it)
      if (it->first == kind) return it->second;
    throw std::logic_error("no " + kind + " job");
  }
  bool update_check(const UpdateSource& source) override {
    update_sources.push_back(source);
    return add("update_check", {}, {});
  }
  bool update_download(UpdateDownload d) override {
    downloads.push_back(std::move(d));
    return add("update_download", {}, {});
  }
  bool update_install(const UpdateInstall& install) override {
    installs.push_back(install);
    return add("update_install", {}, {});
  }
  bool components_install(std::vector<std::string> missing, std::string password, UiLang) override {
    component_installs.push_back({std::move(missing), std::move(password)});
    return add("components_install", {}, {});
  }
  std::vector<UpdateSource> update_sources;
  std::vector<UpdateDownload> downloads;
  std::vector<UpdateInstall> installs;
  struct ComponentsInstall {
    std::vector<std::string> missing;
    std::string password;
  };
  std::vector<ComponentsInstall> component_installs;

  // Returns the newest entry of the kind and throws when there is none, so a test stops there with
  // the kind named. The reference may dangle after the next launch, as the vector can grow.
  const LaunchedJob& last(const std::string& kind) const {
    for (auto it = launched.rbegin(); it != launched.rend(); ++it)
      if (it->kind == kind) return *it;
    throw std::logic_error("no " + kind + " job");
  }
  int count(const std::string& kind) const {
    int n = 0;
    for (const auto& j : launched) n += j.kind == kind;
    return n;
  }

 private:
  // The common end of the overrides, apart from battery_levels, which pushes its own entry.
  // after_id starts at 0, and the notification overrides fill it in afterwards.
  bool add(const char* kind, const HostConfig& h, const JobOrigin& o) {
    launched.push_back({kind, o, h.id, 0});
    return !fail;
  }
};

// The token follows from the id, "pc1" giving "t-pc1", so hosts with different ids can be told
// apart by token although they share one URL.
inline HostConfig test_host(const std::string& id, const std::string& name = "pc") {
  HostConfig h;
  h.id = id;
  h.name = name;
  h.url = "http://127.0.0.1:47830";
  h.token = "t-" + id;
  return h;
}

// The services given to the app capture this fixture's address, so it must stay where it was
// built: in a copy or a moved fixture, the app would still write to the old object's vectors.
struct AppFixture {
  ManualClock clock;
  std::vector<SoundCue> cues;
  std::vector<DeckConfig> saves;
  std::string save_error;  // non-empty: saves fail with it
  std::vector<RgbaImage> uploads;
  std::vector<std::uint64_t> released;
  std::shared_ptr<RecordingJobs> jobs = std::make_shared<RecordingJobs>();
  // Keep this the last member. Its initialiser calls build, which reads clock and jobs and hands
  // out callbacks to the vectors, and members are initialised in the order they are declared.
  DeckApp app;

  explicit AppFixture(DeckConfig config = with_host()) : app(build(std::move(config))) {}

  static DeckConfig with_host() {
    DeckConfig c;
    c.last_page = "home";
    c.hosts.push_back(test_host("pc1", "desk"));
    c.active_host = "pc1";
    return c;
  }

  // The machine's own power-supply files stay out of the tests.
  void tick(TickIo io = {}) {
    // Only the root "/" is replaced, so a test that sets up a device tree of its own keeps its
    // path.
    if (io.sys_root == "/") io.sys_root = "/nonexistent-sys-root";
    frame_tick(app, clock.now(), io);
  }
  void apply(JobMsg msg) { apply_job_msg(app, std::move(msg), clock.now()); }
  JobOrigin origin() const { return current_origin(app); }
  // The active computer's status arrived just now.
  void online(DaemonStatus status = {}) {
    app.link.computer_status = std::move(status);
    app.link.status_received_at = clock.now();
  }

 private:
  DeckApp build(DeckConfig config) {
    AppServices s;
    s.play_cue = [this](const DeckConfig&, SoundCue c) { cues.push_back(c); };
    s.save_config = [this](const DeckConfig& c) -> Status {
      // A failed save leaves no entry in saves, so that list holds successful saves only.
      if (!save_error.empty()) return err(save_error);
      saves.push_back(c);
      return {};
    };
    // A fixed answer, independent of what is installed on the machine running the test.
    s.check_components = [] { return std::vector<ComponentCheck>{{"player", "/usr/bin/pw-play", true}}; };
    s.upload_texture = [this](const RgbaImage& img, std::uint64_t existing) {
      uploads.push_back(img);
      // An upload over texture 12 returns 12, while each new texture gets 77. Two new textures
      // therefore share an id, and a test cannot tell them apart by it.
      return existing ? existing : std::uint64_t{77};
    };
    s.release_texture = [this](std::uint64_t id) { released.push_back(id); };
    DeckApp a = make_deck_app(std::move(config), clock.now(), std::move(s));
    // The launcher is shared: the app launches through it while the test reads the same object
    // through the fixture's jobs.
    a.jobs = jobs;
    return a;
  }
};

// Everything waiting on a channel, oldest first.
template <class T>
std::vector<T> drain(Receiver<T>& rx) {
  std::vector<T> out;
  while (auto v = rx.try_recv()) out.push_back(std::move(*v));
  return out;
}

}  // namespace vtl::test
