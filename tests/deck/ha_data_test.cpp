// Home Assistant data on the deck: which source the jobs go to, the 4 s
// poll, calls, the saves of the lists kept on the computer and how the
// replies are applied, on a manual clock with a recording job launcher.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <map>

#include "support/ha_entity_sample.hpp"

#include "ha/ha.hpp"
#include "support/deck_app_fixture.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;

// Holds both a computer and an own server, with ha_active choosing the server, so a test can tell
// that the choice wins over the computer. The blanks, the closing slash and the newline are there
// to be trimmed before a client is built.
DeckConfig with_own_server() {
  DeckConfig c = AppFixture::with_host();
  c.ha_instances = {HaInstance{"s1", "home", " http://ha.lan:8123/ ", " tok \n"}};
  c.ha_active = "s1";
  return c;
}

// Names neither a computer nor a server, so jobs have no place to go.
DeckConfig without_anything() {
  DeckConfig c;
  c.last_page = "home";
  return c;
}

using test::ha_entity;

// Builds a successful reply stamped with the source the app has at this moment, so it is accepted
// unless the source changes before it is applied. The origin is present only for a reply from the
// computer, and that is what later allows the lists to be saved. Every reply carries one category
// and one preset.
JobMsg states_reply(AppFixture& f, std::vector<HaEntity> entities, bool from_computer = true,
                    std::uint64_t fetched_ms = 5) {
  vtl::HaStates s;
  s.entities = std::move(entities);
  s.fetched_ms = fetched_ms;
  s.connected = true;
  s.categories = {HaCategory{"c1", "Lights", {"light.a"}}};
  s.presets = {HaPreset{"p1", "Evening", "", {}}};
  return JobMsg::HaStates{from_computer ? std::optional<JobOrigin>(f.origin()) : std::nullopt, s, f.app.ha.source};
}

TEST(HaData, RefreshGoesToTheChosenSourceOneAtATime) {
  struct Case {
    const char* name;
    DeckConfig config;
    const char* kind;  // nullptr: nothing starts
  } cases[] = {
      {"own server", with_own_server(), "ha_direct"},
      {"the computer", AppFixture::with_host(), "ha"},
      {"nothing", without_anything(), nullptr},
  };
  // Each row gets a fresh app, because a request left in flight would block the next one.
  for (Case& c : cases) {
    AppFixture f(c.config);
    refresh_ha_states(f.app, f.clock.now());
    // The second request comes before any reply, so it must start nothing; that is why one job is
    // expected and not two.
    refresh_ha_states(f.app, f.clock.now());
    EXPECT_EQ(f.jobs->launched.size(), c.kind ? 1u : 0u) << c.name;
    EXPECT_EQ(f.app.ha.in_flight, c.kind != nullptr) << c.name;
    EXPECT_FALSE(f.app.toast) << c.name;
    if (!c.kind) continue;
    EXPECT_EQ(f.jobs->launched[0].kind, c.kind) << c.name;
    // The job carries the number of the source it asks, by which its reply is later accepted or
    // dropped.
    EXPECT_EQ(f.jobs->ha_sources[0], f.app.ha.source) << c.name;
    EXPECT_EQ(f.app.ha.requested_at, f.clock.now()) << c.name;
  }
  AppFixture f(with_own_server());
  refresh_ha_states(f.app, f.clock.now());
  ASSERT_EQ(f.jobs->ha_clients.size(), 1u);
  // The configured address had blanks around it and a slash at its end, and the token a newline;
  // the client gets both without them.
  EXPECT_EQ(f.jobs->ha_clients[0].base(), "http://ha.lan:8123");
  EXPECT_EQ(f.jobs->ha_clients[0].token(), "tok");
}

TEST(HaData, PollEveryFourSecondsWhileThePageIsShown) {
  AppFixture f;
  f.app.nav.page = Page::Ha;
  f.app.ha.requested_at = f.clock.now();
  // Drops what starting the app launched, so the counts below belong to the poll alone.
  f.jobs->launched.clear();
  poll_ha(f.app, f.clock.now() + 4s);
  EXPECT_EQ(f.jobs->count("ha"), 0) << "exactly 4 s is not enough";
  poll_ha(f.app, f.clock.now() + 4001ms);
  EXPECT_EQ(f.jobs->count("ha"), 1);
  poll_ha(f.app, f.clock.now() + 9s);
  EXPECT_EQ(f.jobs->count("ha"), 1) << "never two at once";
  // The reply clears the running flag. Without it the next check would pass merely because a
  // request is still out, whatever page is shown.
  f.clock.advance(9s);
  f.apply(states_reply(f, {ha_entity("light.a", "on")}));
  f.app.nav.page = Page::Home;
  poll_ha(f.app, f.clock.now() + 60s);
  EXPECT_EQ(f.jobs->count("ha"), 1) << "not off the page";
  f.app.nav.page = Page::Ha;
  // The time since this stamp is negative, minus 5 seconds, and has to be compared as such and not
  // wrap into a long wait.
  f.app.ha.requested_at = f.clock.now() + 10s;
  poll_ha(f.app, f.clock.now() + 5s);
  EXPECT_EQ(f.jobs->count("ha"), 1) << "a stamp in the future never counts as passed";
}

TEST(HaData, CallsGoToTheSourceOrAreDroppedSilently) {
  // The step is a service of the deck's own making, as the cover's single button sends it, and
  // carries no data.
  const HaServiceCall call = new_ha_service_call("cover.blind", "step", nullptr);
  struct Case {
    DeckConfig config;
    const char* kind;
  } cases[] = {{with_own_server(), "ha_call_direct"}, {AppFixture::with_host(), "ha_call"}, {without_anything(), nullptr}};
  for (Case& c : cases) {
    AppFixture f(c.config);
    send_ha_service_call(f.app, call, f.clock.now());
    // Stops the test on a mismatch, since the checks below index the first recorded job.
    ASSERT_EQ(f.jobs->launched.size(), c.kind ? 1u : 0u);
    EXPECT_FALSE(f.app.toast);
    if (!c.kind) continue;
    EXPECT_EQ(f.jobs->launched[0].kind, c.kind);
    EXPECT_EQ(f.jobs->ha_calls[0], call) << "the step goes out unchanged";
  }
  AppFixture f;
  // Makes the recording launcher refuse the job. Unlike a missing source, which passes in silence,
  // this failure must reach the user.
  f.jobs->fail = true;
  send_ha_service_call(f.app, call, f.clock.now());
  ASSERT_TRUE(f.app.toast) << "a thread the system refuses is said";
}

TEST(HaData, ListsAreSavedOnlyOnceTheyCameFromTheComputer) {
  AppFixture f;
  // An edit made before any reply arrived. Saving it would overwrite the computer's list with one
  // that was never based on it.
  f.app.ha.categories = {HaCategory{"mine", "edited", {}}};
  save_ha_categories(f.app, f.clock.now());
  save_ha_presets(f.app, f.clock.now());
  EXPECT_EQ(f.jobs->count("ha_categories") + f.jobs->count("ha_presets"), 0);
  ASSERT_TRUE(f.app.toast);
  EXPECT_EQ(f.app.toast->text, "ещё не загружено с компьютера — ничего не сохранено");
  EXPECT_EQ(f.app.ha.categories.size(), 1u) << "the edit stays";

  // From this reply on the lists are known to come from the computer, and the same two saves go
  // through.
  f.apply(states_reply(f, {ha_entity("light.a", "on")}));
  f.app.ha.categories.edit().push_back(HaCategory{"new", "Hall", {}});
  save_ha_categories(f.app, f.clock.now());
  save_ha_presets(f.app, f.clock.now());
  ASSERT_EQ(f.jobs->count("ha_categories"), 1);
  // The category from the reply and the one just added.
  EXPECT_EQ(f.jobs->saved_categories[0].size(), 2u);
  EXPECT_EQ(f.jobs->count("ha_presets"), 1);

  // A source change, or a reply of an own server, forgets where the lists came from.
  reset_ha_data(f.app, f.clock.now());
  save_ha_categories(f.app, f.clock.now());
  // Still one, the save from before the reset: the lists themselves stay, but the right to save
  // them is gone until the computer replies again.
  EXPECT_EQ(f.jobs->count("ha_categories"), 1);
  f.apply(states_reply(f, {ha_entity("light.a", "on")}, true));
  // The computer's reply permits saving and the own server's reply withdraws it, so the order of
  // these two matters.
  f.apply(states_reply(f, {ha_entity("light.a", "on")}, false));
  save_ha_presets(f.app, f.clock.now());
  EXPECT_EQ(f.jobs->count("ha_presets"), 1);

  // Favourites are not shown back from a list, so they go as they are.
  save_ha_favorites(f.app, {"light.a"}, f.clock.now());
  ASSERT_EQ(f.jobs->saved_favorites, (std::vector<std::vector<std::string>>{{"light.a"}}));

  // Without a computer the lists have nowhere to go and say so; the
  // favourites go nowhere silently.
  AppFixture none(without_anything());
  // The two kinds of save differ on purpose here: this one stays silent, the next one raises a
  // toast, and neither starts a job.
  save_ha_favorites(none.app, {"light.a"}, none.clock.now());
  EXPECT_FALSE(none.app.toast);
  save_ha_categories(none.app, none.clock.now());
  ASSERT_TRUE(none.app.toast);
  EXPECT_EQ(none.app.toast->text, "нет компьютера");
  EXPECT_TRUE(none.jobs->launched.empty());
}

TEST(HaData, OnlyTheNewestSaveReplyReplacesTheList) {
  AppFixture f;
  f.apply(states_reply(f, {ha_entity("light.a", "on")}));
  save_ha_categories(f.app, f.clock.now());
  save_ha_categories(f.app, f.clock.now());
  // Each save takes the next number, and its reply brings that number back.
  ASSERT_EQ(f.jobs->launched_seq, (std::vector<std::uint64_t>{1, 2}));
  // The replies arrive in the wrong order. Number 2 is the newest save, so its list is taken, and
  // number 1, arriving later, must not put the older list back.
  f.apply(JobMsg::HaCategories{std::vector<HaCategory>{{"new", "second", {}}}, f.origin(), 2});
  f.apply(JobMsg::HaCategories{std::vector<HaCategory>{{"old", "first", {}}}, f.origin(), 1});
  ASSERT_EQ(f.app.ha.categories.size(), 1u);
  EXPECT_EQ(f.app.ha.categories[0].name, "second");

  // A failed save shows the server's own words and leaves the list as it is.
  f.apply(JobMsg::HaCategories{err("disk full (HTTP 500)"), f.origin(), 3});
  ASSERT_TRUE(f.app.toast);
  EXPECT_EQ(f.app.toast->text, "disk full (HTTP 500)");
  EXPECT_EQ(f.app.ha.categories[0].name, "second") << "the local list stays";

  JobOrigin old = f.origin();
  // The save number below is the current one, so the outdated generation is the sole reason for
  // dropping this reply.
  old.generation = 0;
  f.apply(JobMsg::HaPresets{std::vector<HaPreset>{{"x"}}, old, f.app.ha.presets_save_seq});
  EXPECT_EQ(f.app.ha.presets[0].id, "p1") << "another computer's reply";
}

TEST(HaData, StatesReplies) {
  AppFixture f;
  // Set by hand in place of a launched request, to see that a failed reply clears it as well.
  f.app.ha.in_flight = true;
  f.app.ha.form_message = "the address and the token are needed";
  f.apply(JobMsg::HaStates{f.origin(), err("no route (HTTP 502)"), f.app.ha.source});
  EXPECT_FALSE(f.app.ha.in_flight);
  EXPECT_EQ(f.app.ha.states_error, "no route (HTTP 502)");
  EXPECT_EQ(f.app.ha.form_message, "the address and the token are needed") << "the form keeps its own line";
  EXPECT_FALSE(f.app.ha.loaded);
  // A poll repeats every few seconds, so its failure is kept as a line on the page and not raised
  // as a toast.
  EXPECT_FALSE(f.app.toast);

  f.apply(states_reply(f, {ha_entity("light.a", "on"), ha_entity("sensor.t", "20")}));
  EXPECT_TRUE(f.app.ha.loaded);
  EXPECT_TRUE(f.app.ha.states_error.empty());
  EXPECT_EQ(f.app.ha.form_message, "the address and the token are needed") << "a poll does not wipe it";
  EXPECT_EQ(f.app.ha.entities.size(), 2u);
  EXPECT_EQ(f.app.ha.categories.size(), 1u);

  // Nothing new from a daemon without data: the lists stay, the flags move.
  vtl::HaStates empty;
  // The fetch itself succeeded here and the trouble lies between the daemon and its server. So
  // this text arrives inside the states, and not as the failed result used above.
  empty.error = "home assistant unreachable";
  f.apply(JobMsg::HaStates{f.origin(), empty, f.app.ha.source});
  EXPECT_EQ(f.app.ha.entities.size(), 2u);
  EXPECT_FALSE(f.app.ha.connected);
  EXPECT_EQ(f.app.ha.text, "home assistant unreachable");

  // Asked of a source that has since been replaced.
  const std::uint64_t old_source = f.app.ha.source;
  // Filled in again so that the reset has something to clear; joining the two texts checks both at
  // once.
  f.app.ha.states_error = "no route (HTTP 502)";
  reset_ha_data(f.app, f.clock.now());
  EXPECT_EQ(f.app.ha.states_error + f.app.ha.form_message, "") << "a new source starts with neither";
  f.app.ha.in_flight = true;
  JobMsg late = states_reply(f, {ha_entity("light.z", "on")});
  // The helper stamps the current source, so the former one is put in its place to make the reply
  // outdated.
  std::get<JobMsg::HaStates>(late.value).source = old_source;
  f.apply(std::move(late));
  // Were the flag left set, no further refresh could start, because a refresh does nothing while
  // one is running.
  EXPECT_FALSE(f.app.ha.in_flight) << "its running flag is still cleared";
  EXPECT_TRUE(f.app.ha.entities.empty());
  EXPECT_FALSE(f.app.ha.loaded);
}

TEST(HaData, RepliesExpirePendingChangesAndKeepColoursShown) {
  AppFixture f;
  // Two calls from one frame: the light leaves a state, a brightness and a colour pending, the
  // switch just a state. The true argument asks for an early look at the result, which shows in
  // the request stamp below.
  send_ha_page_calls(f.app,
                     {{new_ha_service_call("light.a", "turn_on", {{"brightness_pct", 50}, {"color_temp_kelvin", 2700}}),
                       "light.a", "on", {.brightness = 50, .kelvin = 2700}},
                      {new_ha_switch_call("switch.b", false), "switch.b", "off"}},
                     true, f.clock.now());
  EXPECT_EQ(f.jobs->count("ha_call"), 2);
  // The stamp is moved back by one poll interval, so the next poll falls due as soon as any time
  // passes.
  EXPECT_EQ(f.app.ha.requested_at, f.clock.now() - 4s);
  EXPECT_EQ(f.app.ha.pending.states.size(), 2u);

  f.clock.advance(2s);
  // Contradicts the call in state and temperature but confirms the brightness, since 128 of 255
  // rounds to 50 percent. Each kind of pending change is settled by itself.
  f.apply(states_reply(f, {ha_entity("light.a", "off", {{"brightness", 128}, {"color_temp_kelvin", 4000}}),
                           ha_entity("switch.b", "on")}));
  EXPECT_EQ(f.app.ha.pending.states.count("light.a"), 1u) << "still off: stays";
  EXPECT_EQ(f.app.ha.pending.states.count("switch.b"), 1u);
  EXPECT_EQ(f.app.ha.pending.brightness.count("light.a"), 0u) << "128 is 50 %: confirmed";
  const auto& attrs = f.app.ha.entities[0].attributes;
  // A light may report its former colour for a while, so the pending one is written over the
  // reply's attributes, along with the mode that belongs to it.
  EXPECT_EQ(attrs.value("color_temp_kelvin", 0), 2700) << "the temperature asked for, not the reply's";
  EXPECT_EQ(attrs.value("color_mode", ""), "color_temp");
  EXPECT_FALSE(attrs.contains("rgb_color"));

  f.clock.advance(4s);
  f.apply(states_reply(f, {ha_entity("light.a", "off", {{"color_temp_kelvin", 2700}}), ha_entity("switch.b", "off")}));
  EXPECT_TRUE(f.app.ha.pending.states.empty()) << "6 s old, and switch.b confirmed";
  // Colours outlast states: at 6 seconds the entry is still held although this reply already
  // reports 2700. It goes at 8 seconds, after which the reply's own attributes are shown.
  EXPECT_EQ(f.app.ha.pending.colours.size(), 1u);
  f.clock.advance(2s);
  f.apply(states_reply(f, {ha_entity("light.a", "off", {{"color_temp_kelvin", 2700}})}));
  EXPECT_TRUE(f.app.ha.pending.colours.empty());
  EXPECT_TRUE(f.app.ha.entities[0].attributes.contains("color_temp_kelvin"));

  f.apply(JobMsg::HaStates{f.origin(), err("down"), f.app.ha.source});
  EXPECT_EQ(f.app.ha.entities.size(), 1u) << "a failed fetch keeps the data";
  EXPECT_FALSE(f.app.ha.connected) << "but the server no longer counts as connected";
}

// What each call left pending, by kind: the state, brightness, colour and
// level maps, and which call number made each entry.
struct PendingLeft {
  // Each maps an entity id to the number of the call that made its entry.
  std::map<std::string, std::uint64_t> states, brightness, colours, levels;
  // Lets a test compare all four maps at once, so an entry wrongly kept or dropped in any of them
  // is noticed.
  bool operator==(const PendingLeft&) const = default;
};
// Keeps the call numbers and leaves out the values and times, which these tests do not compare.
PendingLeft pending_left(const PendingHaChange& p) {
  PendingLeft left;
  for (const auto& [id, e] : p.states) left.states[id] = e.call;
  for (const auto& [id, e] : p.brightness) left.brightness[id] = e.call;
  for (const auto& [id, e] : p.colours) left.colours[id] = e.call;
  for (const auto& [id, e] : p.levels) left.levels[id] = e.call;
  return left;
}

// Four calls in one frame: 1 dims light.a (state and brightness), 2 colours
// light.b (state and colour), 3 sets the player's volume (a level), 4 turns
// light.a off again (its state, made later than call 1's). Then one call
// ends. A refusal changed nothing on the server: what that call made goes,
// of every kind, and nothing a later call made, as it is when the call
// never reached the server; a call without a reply may have been carried
// out, and keeps everything.
TEST(HaData, ARefusedCallTakesBackExactlyWhatItMadePending) {
  const std::vector<QueuedHaCall> calls = {
      {new_ha_service_call("light.a", "turn_on", {{"brightness_pct", 40}}), "light.a", "on", {.brightness = 40}},
      {new_ha_service_call("light.b", "turn_on", {{"rgb_color", {255, 0, 0}}}), "light.b", "on",
       {.rgb = HaRgb{255, 0, 0}}},
      {new_ha_service_call("media_player.tv", "volume_set", {{"volume_level", 0.3}}), "media_player.tv",
       std::nullopt, {.level = 30}},
      {new_ha_switch_call("light.a", false), "light.a", "off"},
  };
  // The off, call 4, took over light.a's state entry from call 1, while the brightness entry still
  // belongs to call 1. One light can thus hold entries from two calls.
  const PendingLeft all = {{{"light.a", 4}, {"light.b", 2}}, {{"light.a", 1}}, {{"light.b", 2}}, {{"media_player.tv", 3}}};
  // The first argument is the HTTP status and the second curl's code. A status of 500 means the
  // server answered and declined.
  const HaCallResult refused = HaCallResult::failed(500, 0, "Home Assistant: HTTP 500: 500 Internal Server Error");
  // No status, and curl gave up waiting. The request may have arrived, so nothing can be taken
  // back.
  const HaCallResult timed_out = HaCallResult::failed(0, CURLE_OPERATION_TIMEDOUT, "Operation timed out");
  // Also without a status, but here no connection was made, so the call cannot have been carried
  // out. Curl's code is what separates this from the time-out.
  const HaCallResult not_sent =
      HaCallResult::failed(0, CURLE_COULDNT_CONNECT, "Failed to connect to ha.lan port 8123: Couldn't connect to server");
  struct Case {
    const char* name;
    std::uint64_t call;
    HaCallResult end;
    // Success removes nothing either: the entries stay until a states reply confirms them or they
    // expire.
    PendingLeft left;
  } cases[] = {
      {"light.a's dimming refused: its brightness goes, the later off stays", 1, refused,
       {{{"light.a", 4}, {"light.b", 2}}, {}, {{"light.b", 2}}, {{"media_player.tv", 3}}}},
      {"the colour refused: light.b's state and colour go", 2, refused,
       {{{"light.a", 4}}, {{"light.a", 1}}, {}, {{"media_player.tv", 3}}}},
      {"the volume refused", 3, refused, {{{"light.a", 4}, {"light.b", 2}}, {{"light.a", 1}}, {{"light.b", 2}}, {}}},
      {"the off refused", 4, refused, {{{"light.b", 2}}, {{"light.a", 1}}, {{"light.b", 2}}, {{"media_player.tv", 3}}}},
      {"the off never reached the server", 4, not_sent,
       {{{"light.b", 2}}, {{"light.a", 1}}, {{"light.b", 2}}, {{"media_player.tv", 3}}}},
      {"a gateway's time-out says nothing of the call", 2, HaCallResult::failed(504, 0, "Gateway Timeout (HTTP 504)"),
       all},
      {"no reply in time", 1, timed_out, all},
      {"done", 2, HaCallResult(), all},
  };
  // The same outcome is required whether calls go straight to the server or through the computer.
  for (const DeckConfig& config : {with_own_server(), AppFixture::with_host()}) {
    for (const Case& c : cases) {
      AppFixture f(config);
      send_ha_page_calls(f.app, calls, false, f.clock.now());
      // The table names calls by these numbers, so the test stops if the numbering differs.
      ASSERT_EQ(f.jobs->ha_call_numbers, (std::vector<std::uint64_t>{1, 2, 3, 4}));
      ASSERT_EQ(pending_left(f.app.ha.pending), all);
      f.apply(JobMsg::HaCall{c.call, c.end});
      EXPECT_EQ(pending_left(f.app.ha.pending), c.left) << c.name;
      // A toast appears for every failure, including those that keep their entries, and for no
      // success.
      ASSERT_EQ(f.app.toast.has_value(), !c.end.ok()) << c.name;
      if (f.app.toast) {
        EXPECT_EQ(f.app.toast->text, c.end.error()) << c.name;
      }
    }
  }
}

// A call that never leaves (no source to send it to) leaves nothing shown;
// numbering goes on across a restarted daemon's reset of the pending
// changes, so a late refusal of an older call never meets a newer one.
TEST(HaData, CallsThatNeverLeaveAndLateRefusalsLeaveNothingBehind) {
  const QueuedHaCall on{new_ha_switch_call("switch.b", true), "switch.b", "on"};
  AppFixture nowhere(without_anything());
  send_ha_page_calls(nowhere.app, {on}, false, nowhere.clock.now());
  // Had the change stayed, the switch would read on for some seconds though nothing was sent.
  EXPECT_TRUE(nowhere.app.ha.pending.empty());
  EXPECT_FALSE(nowhere.app.toast);

  AppFixture f;
  send_ha_page_calls(f.app, {on}, false, f.clock.now());
  // Clears the pending changes but not the counter, so the same press made again becomes call 2.
  forget_ha_data(f.app, f.clock.now());
  send_ha_page_calls(f.app, {on}, false, f.clock.now());
  // The refusal belongs to the call made before the reset. With a counter starting over, its
  // number 1 would match the new entry and wrongly remove it.
  f.apply(JobMsg::HaCall{1, HaCallResult::failed(502, 0, "no route (HTTP 502)")});
  EXPECT_EQ(pending_left(f.app.ha.pending), (PendingLeft{{{"switch.b", 2}}, {}, {}, {}}));
}

TEST(HaData, ResetForgetsFetchedDataButKeepsTheUsersWork) {
  AppFixture f;
  f.apply(states_reply(f, {ha_entity("light.a", "on")}));
  f.app.ha.search = "kit";
  f.app.ha.view_index = 3;
  // Placed directly and without a call, just to see that a reset leaves pending changes alone.
  f.app.ha.pending.states["light.a"] = {"off", f.clock.now()};
  reset_ha_data(f.app, f.clock.now());
  EXPECT_TRUE(f.app.ha.entities.empty());
  EXPECT_FALSE(f.app.ha.loaded);
  // The view goes back to the first one, while the search text and the categories are kept.
  EXPECT_EQ(f.app.ha.view_index, 0u);
  EXPECT_EQ(f.app.ha.search, "kit");
  EXPECT_EQ(f.app.ha.categories.size(), 1u);
  EXPECT_EQ(f.app.ha.pending.states.size(), 1u);
  // Far more than the poll's 4 seconds, so the new source is asked at the next poll on the page
  // and not after a full wait.
  EXPECT_EQ(f.app.ha.requested_at, f.clock.now() - 60s);
}

}  // namespace
}  // namespace vtl
