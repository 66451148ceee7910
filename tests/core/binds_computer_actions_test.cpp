// Launch, remote and Home Assistant actions against the fake daemon.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "binds/computer_actions.hpp"
#include "support/fake_daemon.hpp"
#include "support/loopback_http.hpp"

namespace vtl {
namespace {

using test::FakeDaemon;

TEST(LaunchFallback, ChosenFromTheTarget) {
  struct Case {
    std::string target;
    std::optional<std::string> command;
  } cases[] = {
      {"calc.desktop", "launch:calc"},
      {"org.kde.kate", "launch:org.kde.kate"},
      {"my_app-2", "launch:my_app-2"},
      {"My App", std::nullopt},
      {".desktop", std::nullopt},
      {"calc.DESKTOP", "launch:calc.DESKTOP"},
      {"app.desktop.desktop", "launch:app.desktop"},
      {"steam://run/570", "open:steam://run/570"},
      {"https://example.org/a b", "open:https://example.org/a b"},
      {"http://x", "open:http://x"},
      {"HTTP://x", std::nullopt},
      {"приложение", std::nullopt},
      {"a/b", std::nullopt},
      {std::string(200, 'a'), "launch:" + std::string(200, 'a')},
      {std::string(201, 'a'), std::nullopt},
      {"steam://" + std::string(193, 'x'), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(launch_fallback_command(c.target), c.command) << c.target;
}

// The fake daemon must be declared before the client: members are built in that order, and the
// client's address comes from fake.base().
struct Computer {
  FakeDaemon fake;
  DaemonClient client;
  Computer() : client(new_daemon_client(fake.base(), "tok")) { fake.require_token("tok"); }
  // Returns the bodies sent to one path, in the order the fake lists its requests. An empty result
  // shows that the path was not called.
  std::vector<std::string> bodies(const std::string& path) const {
    std::vector<std::string> out;
    for (const auto& r : fake.requests())
      if (r.path == path) out.push_back(r.body);
    return out;
  }
};

std::string text_of(const Result<std::string>& r) { return r.ok() ? "ok: " + r.value() : "error: " + r.error(); }

// The target goes to the launch endpoint first. Only when that fails and the target has a fallback
// command does a second request go to the remote endpoint, whose outcome then decides the result.
// Without a fallback, as for "My App", the launch error is returned.
TEST(LaunchAction, StartedOrFallbackOrError) {
  struct Case {
    std::string target;
    int launch_status;
    std::string launch_reply;
    int remote_status;
    std::string remote_reply;
    UiLang lang;
    // Left empty in rows where no fallback may be sent, so a needless remote call fails the
    // comparison too.
    std::vector<std::string> remote_bodies;
    // The label in the message is cut to 48 characters including the ellipsis: 60 letters become
    // 47 and "…". It keeps the target as given, so "calc.desktop" is not shortened to "calc".
    std::string result;
  } cases[] = {
      {"calc", 200, "{}", 200, "{}", UiLang::English, {}, "ok: calc: started"},
      {"calc", 200, "{}", 200, "{}", UiLang::Russian, {}, "ok: calc: запущено"},
      {std::string(60, 'a'), 200, "{}", 200, "{}", UiLang::English, {}, "ok: " + std::string(47, 'a') + "…: started"},
      {"calc.desktop", 404, R"({"error":"unknown app"})", 200, "{}", UiLang::English,
       {R"({"command":"launch:calc"})"}, "ok: calc.desktop: started"},
      {"My App", 404, R"({"error":"unknown app"})", 200, "{}", UiLang::English, {}, "error: unknown app"},
      {"steam://run/570", 500, R"({"error":"no launcher"})", 200, "{}", UiLang::English,
       {R"({"command":"open:steam://run/570"})"}, "ok: steam://run/570: started"},
      {"calc", 404, R"({"error":"unknown app"})", 403, R"({"error":"remote commands are off"})", UiLang::English,
       {R"({"command":"launch:calc"})"}, "error: remote commands are off"},
      // A blank error says nothing, so the fallback's reply itself is its message.
      {"calc", 404, R"({"error":"unknown app"})", 500, R"({"error":""})", UiLang::English,
       {R"({"command":"launch:calc"})"}, R"(error: {"error":""})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // A new daemon for each row keeps requests recorded for one row out of the counts of the next.
    Computer pc;
    pc.fake.reply_json("POST", "/api/v1/apps/launch", c.launch_reply, c.launch_status);
    pc.fake.reply_json("POST", "/api/v1/remote", c.remote_reply, c.remote_status);
    EXPECT_EQ(text_of(run_launch_action(pc.client, c.target, c.lang)), c.result);
    const auto launches = pc.bodies("/api/v1/apps/launch");
    ASSERT_EQ(launches.size(), 1u);
    // Parsed values are compared, so spacing in the body does not matter. The id is the full
    // target, with any ".desktop" suffix still on it.
    EXPECT_EQ(json::read<JsonValue>(launches[0]).value(), (JsonValue{{"id", c.target}}));
    std::vector<JsonValue> remote, want;
    for (const auto& b : pc.bodies("/api/v1/remote")) remote.push_back(json::read<JsonValue>(b).value());
    for (const auto& b : c.remote_bodies) want.push_back(json::read<JsonValue>(b).value());
    EXPECT_EQ(remote, want);
  }
}

TEST(RemoteAction, CommandAsStoredAndDaemonErrors) {
  Computer pc;
  // The spaces around the command must survive both in the request and in the message; trimming
  // here would change what the user stored.
  EXPECT_EQ(text_of(run_remote_action(pc.client, " addon:tiles:run ")), "ok: пк:  addon:tiles:run ");
  EXPECT_EQ(json::read<JsonValue>(pc.bodies("/api/v1/remote").at(0)).value(),
            (JsonValue{{"command", " addon:tiles:run "}}));

  // Remote errors carry the HTTP status after the daemon's text, unlike the launch errors above,
  // which give the text alone.
  pc.fake.reply_json("POST", "/api/v1/remote", R"({"error":"not allowed"})", 403);
  EXPECT_EQ(text_of(run_remote_action(pc.client, "lock")), "error: not allowed (HTTP 403)");

  // The 403 reply set above is still in place, yet a wrong token gets 401, so the fake checks the
  // token before it uses a set reply.
  const DaemonClient wrong_token = new_daemon_client(pc.fake.base(), "other");
  EXPECT_EQ(text_of(run_remote_action(wrong_token, "lock")), "error: unauthorized (HTTP 401)");

  // Nothing listens on this port, so there is no HTTP reply and the error must not claim a status.
  const DaemonClient nobody =
      new_daemon_client("http://127.0.0.1:" + std::to_string(test::closed_loopback_port()), "tok");
  auto r = run_remote_action(nobody, "lock");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().find("(HTTP"), std::string::npos) << r.error();
}

// Only an entirely empty entity gives a null target; a single space still counts as an entity id.
// The data may be any JSON value, including an array, a string or null, and is passed on without
// being wrapped in an object.
TEST(HaAction, TargetFromTheEntityAndDataUnchanged) {
  struct Case {
    std::string entity;
    JsonValue data;
    JsonValue target;
  } cases[] = {
      {"light.desk", JsonValue{{"brightness", 80}}, JsonValue{{"entity_id", "light.desk"}}},
      {"", JsonValue{{"brightness", 80}}, nullptr},
      {" ", JsonValue::array({1, "two", nullptr}), JsonValue{{"entity_id", " "}}},
      {"", "text", nullptr},
      {"", 1.5, nullptr},
      {"", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    Computer pc;
    const HaCallRequest call = ha_call_for(Action::Ha{{}, "light", "turn_on", c.entity, c.data});
    EXPECT_EQ(call.target, c.target);
    EXPECT_EQ(call.data, c.data);
    EXPECT_EQ(text_of(run_ha_action(pc.client, call)), "ok: home assistant");
    const JsonValue sent = json::read<JsonValue>(pc.bodies("/api/v1/ha/call").at(0)).value();
    // The target and data keys are expected in the body even when their values are null.
    EXPECT_EQ(sent, (JsonValue{{"domain", "light"}, {"service", "turn_on"}, {"target", c.target}, {"data", c.data}}));
  }
}

TEST(HaAction, DaemonErrorText) {
  Computer pc;
  // The message is taken from "detail" here, where the other endpoints' replies used "error".
  pc.fake.reply_json("POST", "/api/v1/ha/call", R"({"detail":"home assistant is not configured"})", 409);
  EXPECT_EQ(text_of(run_ha_action(pc.client, ha_call_for(Action::Ha{{}, "light", "toggle", "", nullptr}))),
            "error: home assistant is not configured (HTTP 409)");
}

}  // namespace
}  // namespace vtl
