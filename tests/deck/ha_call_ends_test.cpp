// How a card meets the end of its call to an own server that does not take
// it: a call that never reached the server shows the server's state again
// in the frame its error is toasted, while one that timed out after it was
// sent may have been carried out and keeps showing what was asked.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "ha/ha_jobs.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_frames.hpp"
#include "support/draw_text_probe.hpp"
#include "support/fake_home_assistant.hpp"
#include "support/ha_entity_sample.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::DeckFrames;
using test::FakeHomeAssistant;
using test::FakeMode;

DeckConfig own_server(const std::string& address) {
  DeckConfig c = test::AppFixture::with_host();
  c.lang = "en";
  c.ha_instances = {HaInstance{"s1", "home", address, FakeHomeAssistant::kToken}};
  c.ha_active = "s1";
  return c;
}

TEST(HaCallEnds, ACallThatNeverLeftShowsTheServersStateWithItsToast) {
  FakeHomeAssistant stalled;
  stalled.server().set_mode("POST", "/api/services/homeassistant/turn_off", FakeMode::Stall, 5s);
  struct Case {
    const char* what;
    std::string address;
    bool never_left;
  } cases[] = {
      {"a closed port", "http://127.0.0.1:9", true},
      {"a name that does not resolve", "http://no-such-host.invalid:8123", true},
      {"no reply in time after the request was sent", stalled.base(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeckFrames d(own_server(c.address));
    d.f.app.lang = UiLang::English;
    d.show(Page::Ha);
    HaStates s;
    s.entities = {test::ha_entity("switch.kettle", "on", {{"friendly_name", "Kettle"}})};
    s.fetched_ms = 5;
    s.connected = true;
    d.f.apply(JobMsg::HaStates{std::nullopt, s, d.f.app.ha.source});
    d.frames(2);
    const auto pill = control_rect("switch.kettle pill");
    ASSERT_TRUE(pill);
    ASSERT_TRUE(test::find_drawn_text(d.ui.draw_data(), "turn off"));
    d.tap(pill->GetCenter());
    ASSERT_EQ(d.f.jobs->ha_calls.size(), 1u);
    ASSERT_EQ(d.f.app.ha.pending.states.count("switch.kettle"), 1u);
    ASSERT_TRUE(test::find_drawn_text(d.ui.draw_data(), "turn on")) << "shows what was asked";

    // The job as the app started it, with a limit a test can wait for.
    const HaClient& made = d.f.jobs->ha_clients.back();
    const HaClient client(made.base(), made.token(), made.lang(), 300ms);
    const HaCallResult end = run_ha_call_direct(client, d.f.jobs->ha_calls.back());
    ASSERT_FALSE(end.ok());
    d.f.apply(JobMsg::HaCall{d.f.jobs->ha_call_numbers.back(), end});
    d.frame();
    ASSERT_TRUE(d.f.app.toast);
    EXPECT_EQ(d.f.app.toast->text, end.error());
    EXPECT_EQ(d.f.app.ha.pending.states.count("switch.kettle"), c.never_left ? 0u : 1u) << end.error();
    EXPECT_TRUE(test::find_drawn_text(d.ui.draw_data(), c.never_left ? "turn off" : "turn on"))
        << "in the frame of the toast";
  }
}

}  // namespace
}  // namespace vtl
