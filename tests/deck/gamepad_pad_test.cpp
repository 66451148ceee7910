// The virtual pad's life cycle against a fake daemon on 127.0.0.1: the
// stream address and pad number rules, the order of the coordinator's
// messages, creation and removal with their failures, and host names
// looked up off the UI thread.
#include <gtest/gtest.h>

#include <netdb.h>
#include <sys/socket.h>

#include <future>

#include "gamepad/gamepad.hpp"
#include "link/computer_link.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/fake_daemon.hpp"
#include "support/job_wait.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;
using test::drain;
using test::FakeDaemon;

// An accepted address gives its host without the http scheme, path or brackets, and the port one
// above its own. 9000 becomes 9001, and an address without a port gets 47831.
TEST(PadStreamEndpoint, AddressRules) {
  using Want = std::optional<StreamEndpoint>;
  // The edges: 65535 stays as it is instead of wrapping to 0, while 0 still gives 1. Port text
  // that is no 16-bit number is dropped after a bracket but stays part of a plain host, as in
  // "desk.lan:65536". A bracket left open gives no endpoint, yet an empty address gives an empty
  // host.
  const std::pair<const char*, Want> cases[] = {
      {"http://192.168.1.20:47830/", StreamEndpoint{"192.168.1.20", 47831}},
      {"192.168.1.20", StreamEndpoint{"192.168.1.20", 47831}},
      {"[fe80::1]:9000", StreamEndpoint{"fe80::1", 9001}},
      {"[fe80::1]", StreamEndpoint{"fe80::1", 47831}},
      {"[::1]:abc", StreamEndpoint{"::1", 47831}},
      {"[::1", std::nullopt},
      {"desk.lan:65535", StreamEndpoint{"desk.lan", 65535}},
      {"desk.lan:0", StreamEndpoint{"desk.lan", 1}},
      {"desk.lan:+9000", StreamEndpoint{"desk.lan", 9001}},
      {"desk.lan:abc", StreamEndpoint{"desk.lan:abc", 47831}},
      {"desk.lan:65536", StreamEndpoint{"desk.lan:65536", 47831}},
      {"  https://desk.lan:5000/api/v1//  ", StreamEndpoint{"desk.lan", 5001}},
      {"ftp://desk.lan", StreamEndpoint{"ftp:", 47831}},
      {"https://", StreamEndpoint{"https:", 47831}},
      {"", StreamEndpoint{"", 47831}},
  };
  for (const auto& [address, want] : cases) EXPECT_EQ(pad_stream_endpoint(address), want) << '"' << address << '"';
}

TEST(PadStreamEndpoint, PadNumbers) {
  // Ids are read as hexadecimal into 32 bits: "1f" is 1 * 16 + 15 = 31. One leading plus and
  // leading zeros are accepted. A value beyond 32 bits, a second plus, a minus or a "0x" prefix
  // makes the id no number at all.
  const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
      {"1f", 31u},        {"+ff", 255u},         {"0000000001", 1u},    {"FFFFFFFF", 4294967295u},
      {"1ffffffff", {}},  {"", {}},              {"+", {}},             {"0x1", {}},
      {"-1", {}},         {"pad-1", {}},         {"++1", {}},
  };
  for (const auto& [id, want] : cases) EXPECT_EQ(pad_number(id), want) << '"' << id << '"';
}

// Puts a channel of the test's own in place of the app's pad commands, so what the app would tell
// the coordinator can be drained and compared. The first host points at the fake daemon, which
// answers pad creation with a fixed pad.
struct PadFixture : AppFixture {
  FakeDaemon daemon;
  Receiver<PadStreamControl> pad_rx;

  // The config needs at least one host, because hosts[0] is written without a check.
  explicit PadFixture(DeckConfig config = with_host()) : AppFixture(std::move(config)) {
    auto [tx, rx] = make_channel<PadStreamControl>();
    app.pad_commands = std::move(tx);
    pad_rx = std::move(rx);
    // The tests compare toasts as English text, and the device name goes into the default pad
    // name.
    app.lang = UiLang::English;
    app.config.device_name = "deck";
    app.config.hosts[0].url = daemon.base();
    // The reply does not depend on the request: the pad is "deck · Xbox 360" with id 1f even when
    // another kind or name was asked for.
    daemon.reply_json("POST", "/api/v1/pads",
                      R"({"pad":{"id":"1f","name":"deck · Xbox 360","kind":"xbox360","bus_id":1,"dev_id":"1-1",)"
                      R"("created_at":1,"connected":true,"last_input_ms":0,"rumble":[0,0],"error":""},)"
                      R"("udp_secret":"k"})");
  }
  // Fills both places that hold the pad, the host's saved entry and the active pad, without a
  // request to the daemon or a message on the channel. The secret "k" has to match the one in
  // target().
  void give_pad(std::string id = "1f") {
    DeckPad pad{std::move(id), "deck · Xbox 360", PadKind::Xbox360, "k", 1};
    app.config.hosts[0].pad = pad;
    app.gamepad.active_pad = pad;
  }
  // No toast reads as an empty string, and toast_kind() then says Info, so a test that expects an
  // Error also fails when nothing was shown.
  std::string toast() const { return app.toast ? app.toast->text : ""; }
  ToastKind toast_kind() const { return app.toast ? app.toast->kind : ToastKind::Info; }
  // The target the fake's address and pad 0x1f stream to.
  PadStreamControl target() const {
    // The port is the daemon's plus one, by the rule of pad_stream_endpoint, and 31 is the id "1f"
    // as a number. The address is a literal, so building it needs no lookup.
    return {PadStreamControl::Target{PadTarget{*literal_socket_address("127.0.0.1", daemon.port() + 1), 31, "k"}}};
  }
};

PadStreamControl live(bool on) { return {PadStreamControl::Live{on}}; }
// A target message with nothing in it differs from sending no message: it is what the coordinator
// gets when the old target must no longer be used.
const PadStreamControl kNoTarget{PadStreamControl::Target{std::nullopt}};

// The whole drained sequence is compared, so a missing, extra or swapped message fails the case.
TEST(VirtualPad, MessagesReachTheCoordinatorInOrder) {
  struct Case {
    const char* what;
    std::function<void(PadFixture&)> act;
    // A function rather than a fixed list, because the fake daemon's port is known only once the
    // case's fixture exists.
    std::function<std::vector<PadStreamControl>(const PadFixture&)> want;
  };
  // Going live sends the live flag both before and after the target, while going off sends the
  // flag alone and leaves the target as it was.
  const Case cases[] = {
      {"on", [](PadFixture& f) { set_gamepad_live(f.app, true, f.clock.now()); },
       [](const PadFixture& f) { return std::vector{live(true), f.target(), live(true)}; }},
      {"off", [](PadFixture& f) { set_gamepad_live(f.app, false, f.clock.now()); },
       [](const PadFixture&) { return std::vector{live(false)}; }},
      {"created",
       [](PadFixture& f) {
         // The active pad is taken away so that the reply brings a new one. The live flag set by
         // the loop below stays on, which is why live(true) follows the target.
         f.app.gamepad.active_pad.reset();
         f.apply(JobMsg::PadCreated{f.origin(), vtl::PadCreated{{"1f", "deck · Xbox 360", PadKind::Xbox360}, "k"}});
       },
       [](const PadFixture& f) { return std::vector{f.target(), live(true)}; }},
      {"removed", [](PadFixture& f) { remove_virtual_pad(f.app, f.clock.now()); },
       [](const PadFixture&) { return std::vector{live(false), kNoTarget}; }},
      {"lost",
       [](PadFixture& f) {
         // A status that lists no pads means the active one is gone from the computer, and the
         // coordinator hears the same two messages as for a removal.
         f.app.link.computer_status = DaemonStatus{};
         check_virtual_pad_exists(f.app, f.clock.now());
       },
       [](const PadFixture&) { return std::vector{live(false), kNoTarget}; }},
      {"computer switched",
       [](PadFixture& f) {
         // The second computer has a pad of its own, so its target follows the cleared one: port
         // 9000 + 1 and pad number 2. The closing live(false) shows that streaming does not carry
         // over to it.
         HostConfig other = test::test_host("pc2", "laptop");
         other.url = "http://127.0.0.1:9000";
         other.pad = DeckPad{"2", "other", PadKind::DualSense, "s2", 1};
         f.app.config.hosts.push_back(other);
         select_active_computer(f.app, "pc2", f.clock.now());
       },
       [](const PadFixture&) {
         const PadTarget t{*literal_socket_address("127.0.0.1", 9001), 2, "s2"};
         return std::vector{live(false), kNoTarget, PadStreamControl{PadStreamControl::Target{t}}, live(false)};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PadFixture f;
    f.give_pad();
    f.app.link.pad_live = true;
    c.act(f);
    EXPECT_EQ(drain(f.pad_rx), c.want(f));
  }
}

TEST(VirtualPad, CreateFromTheFieldAndTheKindChoice) {
  PadFixture f;
  f.app.gamepad.pad_kind_choice = PadKind::DualShock4;
  create_virtual_pad(f.app, f.clock.now());
  create_virtual_pad(f.app, f.clock.now());  // tapped twice: one request
  EXPECT_EQ(f.toast(), "creating the virtual pad…");
  // Until this reply is applied a further create adds no request, as the second tap shows.
  test::apply_next_job_result(f);
  f.app.gamepad.pad_name_field = "  couch pad ";
  f.app.gamepad.active_pad.reset();
  create_virtual_pad(f.app, f.clock.now());
  test::apply_next_job_result(f);

  std::vector<std::string> bodies;
  for (const auto& r : f.daemon.requests())
    if (r.method == "POST" && r.path == "/api/v1/pads") bodies.push_back(r.body);
  // Three calls, two requests: the repeated tap must not have reached the daemon.
  ASSERT_EQ(bodies.size(), 2u);
  // With the name field empty the name is made of the device name and the chosen kind's label.
  EXPECT_EQ(nlohmann::json::parse(bodies[0]), nlohmann::json({{"name", "deck · DualShock 4"}, {"kind", "dual_shock4"}}));
  // The typed name is sent without the spaces around it.
  EXPECT_EQ(nlohmann::json::parse(bodies[1])["name"], "couch pad");
  // The toast names the pad as the daemon returned it, not as the field asked for it.
  EXPECT_EQ(f.toast(), "pad created: «deck · Xbox 360»");
  EXPECT_EQ(f.app.config.hosts[0].pad, f.app.gamepad.active_pad);
  EXPECT_TRUE(f.app.link.pad_live);
  ASSERT_FALSE(f.saves.empty());
  // The new pad must also be in the saved config, not just in memory.
  EXPECT_EQ(f.saves.back().hosts[0].pad->id, "1f");
}

TEST(VirtualPad, CreationFailures) {
  {
    // Without an active computer the request is refused before the creating flag is set; a flag
    // left on here would have no reply to clear it.
    PadFixture f;
    f.app.config.active_host.reset();
    create_virtual_pad(f.app, f.clock.now());
    EXPECT_EQ(f.toast(), "connect a computer first");
    EXPECT_FALSE(f.app.gamepad.pad_creating);
  }
  struct Case {
    int status;
    std::string body;
    std::string toast;
  };
  // The daemon's own error text is shown with the HTTP status after it, and an empty body falls
  // back to a general message. An empty toast in a case means that its text is not compared.
  const Case cases[] = {
      {500, R"({"error":"uinput is not available"})", "uinput is not available (HTTP 500)"},
      {403, "", "сервер не ответил (HTTP 403)"},
      {200, R"({"pad":{}})", ""},  // a reply that is not a PadCreated: its parse error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    PadFixture f;
    f.daemon.reply_json("POST", "/api/v1/pads", c.body, c.status);
    // The flag is already on before the call, so finding it off at the end proves that a failed
    // creation stops the stream.
    f.app.link.pad_live = true;
    // There is no pad yet, so going live is what sends the creation request.
    set_gamepad_live(f.app, true, f.clock.now());
    test::apply_next_job_result(f);
    EXPECT_EQ(f.toast_kind(), ToastKind::Error);
    if (!c.toast.empty()) { EXPECT_EQ(f.toast(), c.toast); }
    EXPECT_FALSE(f.app.gamepad.active_pad);
    EXPECT_FALSE(f.app.gamepad.pad_creating);
    EXPECT_FALSE(f.app.link.pad_live);
    EXPECT_FALSE(f.app.config.hosts[0].pad);
  }
}

TEST(VirtualPad, RemovalForgetsThePadWhateverTheReply) {
  const std::pair<int, std::string> cases[] = {{200, "pad removed"}, {404, "no such pad (HTTP 404)"},
                                               {500, "no such pad (HTTP 500)"}};
  for (const auto& [status, toast] : cases) {
    SCOPED_TRACE(status);
    PadFixture f;
    f.daemon.reply_json("DELETE", "/api/v1/pads/*", status == 200 ? "{}" : R"({"error":"no such pad"})", status);
    f.give_pad();
    f.app.link.pad_live = true;
    remove_virtual_pad(f.app, f.clock.now());
    // These checks run before the daemon's reply is applied: the pad is forgotten and saved as
    // gone at once, and the reply decides only the toast.
    EXPECT_FALSE(f.app.gamepad.active_pad);
    EXPECT_FALSE(f.app.config.hosts[0].pad);
    EXPECT_FALSE(f.app.link.pad_live);
    ASSERT_EQ(f.saves.size(), 1u);
    EXPECT_FALSE(f.saves[0].hosts[0].pad);
    test::apply_next_job_result(f);
    EXPECT_EQ(f.toast(), toast);
    EXPECT_EQ(f.toast_kind(), status == 200 ? ToastKind::Info : ToastKind::Error);
    // The canned reply matches any pad id, so the exact path is checked here.
    auto request = f.daemon.last("DELETE", "/api/v1/pads/1f");
    EXPECT_TRUE(request);
    // The status no longer matters for the removed pad.
    f.app.link.computer_status = DaemonStatus{};
    f.apply(JobMsg::TextResult{std::string()});
    check_virtual_pad_exists(f.app, f.clock.now());
    // With no active pad left, a status without pads is not a loss to report, and the removal's
    // toast must still stand.
    EXPECT_EQ(f.toast(), toast);
  }
  PadFixture idle;  // no pad: nothing to delete
  remove_virtual_pad(idle.app, idle.clock.now());
  EXPECT_TRUE(idle.daemon.requests().empty());
}

TEST(VirtualPad, UnusableTargetsSayWhyWhileLive) {
  struct Case {
    const char* url;
    const char* pad_id;
    bool live;
    std::string toast;
  };
  // An address that cannot be parsed is quoted whole, while a bad pad number or an empty host
  // shows the host alone, which for the empty one leaves nothing after the colon.
  const Case cases[] = {
      {"http://[::1:47830", "1f", true, "no address for the gamepad stream: http://[::1:47830"},
      {"http://127.0.0.1:47830", "pad-1", true, "no address for the gamepad stream: 127.0.0.1"},
      {"http://:47830", "1f", true, "no address for the gamepad stream: "},
      {"http://127.0.0.1:47830", "pad-1", false, ""},  // paused: nothing to say
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    PadFixture f;
    f.app.config.hosts[0].url = c.url;
    f.give_pad(c.pad_id);
    f.app.link.pad_live = c.live;
    send_pad_stream_target(f.app, f.clock.now());
    // The target is cleared in all four cases, paused or not; only the toast depends on the live
    // flag.
    EXPECT_EQ(drain(f.pad_rx), std::vector{kNoTarget});
    EXPECT_EQ(f.toast(), c.toast);
  }
}

TEST(VirtualPad, NamesAreLookedUpOffTheUiThread) {
  PadFixture f;
  f.app.config.hosts[0].url = "http://desk.lan:47830";
  f.give_pad();
  std::promise<void> release;
  // Shared because the lambda is stored in a std::function, which needs a callable that can be
  // copied, and a plain future cannot be.
  std::shared_future<void> released = release.get_future().share();
  std::vector<std::string> asked;
  f.app.services.resolve_stream_host = [released, &asked](const std::string& host, std::uint16_t port) {
    released.wait();  // a lookup that hangs until the test lets it go
    asked.push_back(host + ":" + std::to_string(port));
    return literal_socket_address("127.0.0.1", port);
  };
  set_gamepad_live(f.app, true, f.clock.now());
  f.tick();  // frames go on while the lookup blocks
  f.tick();
  // Just the first live flag has gone out, since the target has to wait for the lookup.
  EXPECT_EQ(drain(f.pad_rx), std::vector{live(true)});
  release.set_value();
  test::apply_next_job_result(f);
  const PadTarget t{*literal_socket_address("127.0.0.1", 47831), 31, "k"};
  // The answer brings the rest of the sequence that a literal address sends in one go: the target,
  // then live again.
  EXPECT_EQ(drain(f.pad_rx), (std::vector{PadStreamControl{PadStreamControl::Target{t}}, live(true)}));
  // The resolver is asked for the stream port, one above the address's 47830, and only once in
  // spite of the extra frames.
  EXPECT_EQ(asked, std::vector<std::string>{"desk.lan:47831"});

  // A lookup overtaken by a removal, a newer request or a computer switch
  // is dropped.
  const std::function<void(PadFixture&)> overtakers[] = {
      [](PadFixture& g) { remove_virtual_pad(g.app, g.clock.now()); },
      [](PadFixture& g) {
        // A literal address needs no lookup, so this newer request puts no second job in the way
        // of the late one.
        g.app.config.hosts[0].url = "http://127.0.0.1:47830";
        send_pad_stream_target(g.app, g.clock.now());
      },
      [](PadFixture& g) {
        g.app.config.hosts.push_back(test::test_host("pc2", "laptop"));
        select_active_computer(g.app, "pc2", g.clock.now());
      },
  };
  for (const auto& overtake : overtakers) {
    PadFixture g;
    g.app.config.hosts[0].url = "http://desk.lan:47830";
    g.give_pad();
    g.app.link.pad_live = true;
    // This lookup does not block, but its answer takes effect only when the test applies the job
    // result, which is after the overtaking step.
    g.app.services.resolve_stream_host = [](const std::string&, std::uint16_t port) {
      return literal_socket_address("127.0.0.1", port);
    };
    send_pad_stream_target(g.app, g.clock.now());
    overtake(g);
    // Throws away the messages of the overtaking step itself, so that whatever is found after the
    // late answer comes from that answer.
    drain(g.pad_rx);
    test::apply_next_job_result(g);
    EXPECT_TRUE(drain(g.pad_rx).empty()) << "a late answer changed the target";
  }
}

TEST(VirtualPad, TheSystemResolver) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found_localhost = nullptr;
  // The resolver is not replaced in this test, so it depends on the machine: one that cannot look
  // up localhost skips it instead of failing.
  if (::getaddrinfo("localhost", nullptr, &hints, &found_localhost) != 0)
    GTEST_SKIP() << "the system resolver has no address for \"localhost\" here (no /etc/hosts?)";
  ::freeaddrinfo(found_localhost);
  // The .invalid domain is reserved and never resolves, which makes it a sure failure.
  const std::pair<const char*, bool> cases[] = {{"http://localhost:47830", true},
                                                {"http://no-such-host.invalid:47830", false}};
  for (const auto& [url, found] : cases) {
    SCOPED_TRACE(url);
    PadFixture f;
    f.app.config.hosts[0].url = url;
    f.give_pad();
    f.app.link.pad_live = true;
    send_pad_stream_target(f.app, f.clock.now());
    // A real lookup may take long to give up, hence the generous limit.
    test::apply_next_job_result(f, 30s);
    const auto sent = drain(f.pad_rx);
    ASSERT_FALSE(sent.empty());
    const auto* t = std::get_if<PadStreamControl::Target>(&sent[0].v);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->target.has_value(), found);
    // Only the port is compared, since localhost may resolve to an IPv4 or an IPv6 address.
    if (found) { EXPECT_EQ(t->target->addr.port(), 47831); }
    if (!found) { EXPECT_EQ(f.toast(), "no address for the gamepad stream: no-such-host.invalid"); }
  }
}

}  // namespace
}  // namespace vtl
