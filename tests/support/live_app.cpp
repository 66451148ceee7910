/*
 * Builds configurations that point at a fake daemon and an app to run them. live_deck_app() starts
 * from the default services, stubs out sound, saving and the component check, and then gives the
 * app real job threads.
 */
#include "support/live_app.hpp"

#include "config/config_json.hpp"

namespace vtl::test {

DeckConfig live_config(const FakeDaemon& daemon, const std::string& host_name) {
  DeckConfig c;
  c.last_page = "home";
  HostConfig h = test_host("pc1", host_name);
  h.url = daemon.base();
  h.token = "tok";
  c.hosts.push_back(h);
  // Refers to the host's id, not to its displayed name, which the caller chooses.
  c.active_host = "pc1";
  c.mirror_deck = false;
  return c;
}

DeckConfig window_config(const FakeDaemon& daemon, const char* page) {
  DeckConfig config = default_deck_config();
  config.lang = "en";
  config.last_page = page;
  config.hosts.push_back(HostConfig{.id = "desk", .name = "desk", .url = daemon.base()});
  config.active_host = "desk";
  return config;
}

DeckApp live_deck_app(const DeckConfig& config) {
  AppServices s = default_services();
  s.play_cue = [](const DeckConfig&, SoundCue) {};
  s.save_config = [](const DeckConfig&) { return Status(); };
  s.check_components = [] { return std::vector<ComponentCheck>{}; };
  DeckApp app = make_deck_app(config, Clock::now(), s);
  // The jobs send into the app's own queue, so they can be made only once the app exists.
  app.jobs = make_thread_jobs(app.job_tx);
  return app;
}

}  // namespace vtl::test
