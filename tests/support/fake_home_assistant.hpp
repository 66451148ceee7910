#pragma once
// A fake Home Assistant on 127.0.0.1: /api/states, /api/states/{id},
// /api/services/{domain}/{service} and /api/template (the areas rendered
// from a fixture), behind a bearer token. It is the fake daemon's server
// with Home Assistant's routes, so every misbehaviour of FakeMode applies.
// Service calls pass Home Assistant's own checks (ha_service_schema.hpp):
// a body its schema refuses gets a 400 with the message; a service an
// entity of the states list does not support (by its supported_features,
// none when absent; the homeassistant domain's services by the entity's own
// domain), a select given an option it does not offer, a number given a
// value outside its min and max, or any call on an entity whose device does
// not answer gets the web server's plain 500 page, as a real server answers
// it; an input_number given a value outside its bounds gets the API's bare
// 400. A value off the entity's step is taken, as the server stores it.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "support/fake_daemon.hpp"

namespace vtl::test {

struct FakeHaArea {
  std::string id;
  std::string name;  // empty: the server prints the id
  std::vector<std::string> entities;
};

class FakeHomeAssistant {
 public:
  static constexpr const char* kToken = "ha-long-lived-token";
  // The body of the server's reply to a call that raised.
  static constexpr const char* kServerTrouble = "500 Internal Server Error\n\nServer got itself in trouble";

  FakeHomeAssistant();

  std::string base() const { return server_.base(); }
  FakeDaemon& server() { return server_; }
  std::vector<RecordedRequest> requests() const { return server_.requests(); }

  // The body of GET /api/states; its entities' features decide which
  // services they take.
  void set_states(std::string json);
  // GET /api/states/{id} answers {"entity_id": id, "state": state}.
  void set_entity_state(const std::string& entity_id, const std::string& state);
  void set_areas(const std::vector<FakeHaArea>& areas);
  // The entity's device stopped answering: its integration raises on every
  // call, and the server answers each with its 500 page.
  void set_unreachable(const std::string& entity_id);

  // What the template renderer prints for these areas.
  static std::string render_areas(const std::vector<FakeHaArea>& areas);
  // A states reply of `count` lights "light.l{i}" with a few attributes.
  static std::string sample_states(std::size_t count);

 private:
  // The states served and each entity's supported_features, read on the
  // server's thread. Declared first: that thread reads it until the server
  // stops.
  struct Home {
    std::mutex mutex;
    std::string states;
    std::map<std::string, std::uint64_t> features;
    std::set<std::string> unreachable;
  };
  std::shared_ptr<Home> home_ = std::make_shared<Home>();
  FakeDaemon server_{false};
};

}  // namespace vtl::test
