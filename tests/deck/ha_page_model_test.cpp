// The Home Assistant page's decisions without a window: the status line and
// source line, the servers panel's requests, the connection form and its
// store, the editors' list operations, scenario runs and captures, and the
// save of a name edit once typing pauses.
#include <gtest/gtest.h>

#include <regex>

#include "ha/ha.hpp"
#include "ha/page/categories.hpp"
#include "ha/page/ha_page.hpp"
#include "ha/page/name_edits.hpp"
#include "ha/page/page_cards.hpp"
#include "ha/page/phone_session.hpp"
#include "ha/page/scenarios.hpp"
#include "ha/page/server_form.hpp"
#include "ha/page/servers.hpp"
#include "ha/page/status.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/ha_entity_sample.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;
using test::ha_entity;

// Three own servers, with s1 the current one unless a test says otherwise. Their order matters to
// the delete test, which falls back to the first one left; s2 has no name.
DeckConfig own_servers(std::string active = "s1") {
  DeckConfig c = AppFixture::with_host();
  c.ha_instances = {HaInstance{"s1", "home", "http://ha.lan:8123", "tok1"},
                    HaInstance{"s2", "", "https://192.168.1.20:8123/x", "tok2"},
                    HaInstance{"s3", "cabin", "http://cabin:8123", "tok3"}};
  c.ha_active = std::move(active);
  return c;
}

// The computer's report uses an address, an error and a count of 42 that match nothing on the
// deck, so a status line shows by its values which source it was taken from.
DaemonStatus computer_with_ha(bool connected, std::vector<std::string> favorites = {}) {
  DaemonStatus s;
  s.ha.configured = true;
  s.ha.connected = connected;
  s.ha.url = "http://pc-ha:8123";
  s.ha.entities = 42;
  s.ha.error = "pc error";
  s.ha.favorites = std::move(favorites);
  return s;
}

// The lists as the computer sent them, so that saves may go out.
void lists_from_computer(AppFixture& f, std::vector<HaEntity> entities = {ha_entity("light.a", "on")}) {
  vtl::HaStates s;
  s.entities = std::move(entities);
  s.fetched_ms = 5;
  s.connected = true;
  s.categories = {HaCategory{"c1", "Lights", {"light.a"}}, HaCategory{"c2", "Hall", {}},
                  HaCategory{"c3", "Night", {"light.b", "switch.c"}}};
  s.presets = {HaPreset{"p1", "Evening", "", {}}, HaPreset{"p2", "Movie", "", {}}};
  // Goes in as a job's reply, marked with the current origin and source, and is not written into
  // the state directly. That is what lets later edits be saved: the last block of the capture test
  // fills the state by hand and gets no save.
  f.apply(JobMsg::HaStates{f.origin(), s, f.app.ha.source});
}

// No toast reads as empty text, so a comparison fails plainly where reading an empty optional
// would be undefined.
std::string toast_text(const AppFixture& f) { return f.app.toast ? f.app.toast->text : ""; }

// Takes the three situations in turn: an own server is chosen, only the computer reports, and
// neither is there.
TEST(HaPageModel, StatusLineFromTheOwnServerTheComputerOrNothing) {
  {
    AppFixture f(own_servers());
    f.app.link.computer_status = computer_with_ha(true, {"light.x"});
    f.app.ha.connected = true;
    f.app.ha.entities = {ha_entity("light.a", "on"), ha_entity("cover.b", "open")};
    f.app.ha.text = "reply error";
    // The count of 2 is the size of the deck's own entity list, and the error is the deck's own
    // text; the computer's 42 and "pc error" must not show through.
    EXPECT_EQ(ha_status_line(f.app), (HaStatusLine{true, true, "http://ha.lan:8123", "reply error", 2}))
        << "an own server ignores the computer's report";
    EXPECT_TRUE(ha_favorites(f.app).list.empty()) << "and its favourites";
    f.app.ha.form_message = "the address and the token are needed";
    EXPECT_EQ(ha_status_line(f.app).error, "reply error") << "the form's line is the form's own";
    f.app.ha.states_error = "fetch error";
    EXPECT_EQ(ha_status_line(f.app).error, "fetch error") << "a failed fetch comes first";
  }
  {
    AppFixture f;
    f.app.link.computer_status = computer_with_ha(false, {"light.x"});
    // With no own server the whole line comes from the computer's report, the count of 42
    // included, although the deck itself holds no entities here.
    EXPECT_EQ(ha_status_line(f.app), (HaStatusLine{true, false, "http://pc-ha:8123", "pc error", 42}));
    EXPECT_EQ(ha_favorites(f.app).list, std::vector<std::string>{"light.x"});
  }
  {
    AppFixture f;
    EXPECT_EQ(ha_status_line(f.app), HaStatusLine{});
  }
}

// An area counts once however many entities lie in it, and sensor.d, which has none, adds no view.
// The last number of the line is this count of views, so it is 5 although only two areas exist.
TEST(HaPageModel, SourceLineCountsEntitiesAndViews) {
  AppFixture f(own_servers());
  f.app.lang = UiLang::English;
  f.app.link.computer_status = computer_with_ha(true, {"light.x"});
  f.app.ha.entities = {ha_entity("light.a", "on"), ha_entity("light.b", "on"), ha_entity("light.c", "on"),
                       ha_entity("sensor.d", "1")};
  f.app.ha.entities[0].area = "Kitchen";
  f.app.ha.entities[1].area = "Kitchen";
  f.app.ha.entities[2].area = "Hall";
  f.app.ha.categories = {HaCategory{"c1", "Evening", {}}};
  // 1 home + 1 favourites + 2 distinct areas + 1 category
  EXPECT_EQ(ha_view_count(f.app), 5u);
  EXPECT_EQ(ha_source_line(f.app, ha_status_line(f.app)), "home · http://ha.lan:8123 · 4 entities · 5 rooms");

  f.app.config.ha_instances[0].name = "a very long server name indeed";
  f.app.config.ha_instances[0].url = "http://a-very-long-host-name.example.net:8123";
  // Name and address are cut separately, and the ellipsis counts towards the limit: 23 characters
  // and the ellipsis make 24 for the name, 31 and the ellipsis make 32 for the address.
  EXPECT_EQ(ha_source_line(f.app, ha_status_line(f.app)),
            "a very long server name… · http://a-very-long-host-name.ex… · 4 entities · 5 rooms");

  AppFixture pc;
  pc.app.lang = UiLang::English;
  pc.app.link.computer_status = computer_with_ha(true);
  // No favourites, areas or categories are set here, which leaves the home view as the only one.
  EXPECT_EQ(ha_source_line(pc.app, ha_status_line(pc.app)), "the computer · http://pc-ha:8123 · 42 entities · 1 rooms");
}

TEST(HaPageModel, CoverSwitchAndErrorLine) {
  // The domain before the dot decides, not the word in the id: sensor.cover is no cover.
  EXPECT_FALSE(ha_entity_index({ha_entity("light.a", "on"), ha_entity("sensor.cover", "1")}).any_cover);
  EXPECT_TRUE(ha_entity_index({ha_entity("light.a", "on"), ha_entity("cover.blind", "open")}).any_cover);
  EXPECT_EQ(ha_status_error_line({true, true, "", "broken", 0}), "broken") << "also while connected";
  EXPECT_EQ(ha_status_error_line({true, false, "", "", 0}), std::nullopt);
  // A long error is cut to 90 characters, 89 of its own and the ellipsis.
  EXPECT_EQ(ha_status_error_line({true, false, "", std::string(100, 'e'), 0}), std::string(89, 'e') + "…");
}

TEST(HaPageModel, ChoosingASourceSavesResetsAndSaysSo) {
  AppFixture f(own_servers());
  f.app.lang = UiLang::English;
  f.app.ha.entities = {ha_entity("light.a", "on")};
  f.app.ha.search = "kitchen";
  // Choosing the source already in use must not count as a switch, as that would throw away the
  // loaded entities and write the config for nothing.
  apply_ha_server_requests(f.app, {.choose = "s1"}, f.clock.now());
  EXPECT_TRUE(f.saves.empty()) << "the current source: nothing happens";
  EXPECT_FALSE(f.app.toast);
  EXPECT_EQ(f.app.ha.entities.size(), 1u);

  // An empty id stands for the computer as the source.
  apply_ha_server_requests(f.app, {.choose = ""}, f.clock.now());
  ASSERT_EQ(f.saves.size(), 1u);
  EXPECT_EQ(f.saves[0].ha_active, "");
  EXPECT_TRUE(f.app.ha.entities.empty()) << "the data of the old source is forgotten";
  EXPECT_EQ(f.app.ha.search, "kitchen") << "the search stays";
  EXPECT_EQ(toast_text(f), "home assistant source switched");
  // Putting the last request 60 s into the past makes a fetch due at once. The fixture's clock
  // moves only when a test advances it, so the time can be compared exactly.
  EXPECT_EQ(f.app.ha.requested_at, f.clock.now() - 60s);
}

TEST(HaPageModel, ChangeLoadsTheServerIntoTheForm) {
  AppFixture f(own_servers());
  f.app.ha.form_message = "old";
  f.app.ha.states_error = "no route (HTTP 502)";
  // An unknown id leaves the form closed and its old message in place.
  apply_ha_server_requests(f.app, {.change = "nope"}, f.clock.now());
  EXPECT_FALSE(f.app.ha.form_open);
  EXPECT_EQ(f.app.ha.form_message, "old");
  // The server's values are copied into the form's fields along with its id, which later tells the
  // store to edit and not to add. Nothing is saved yet.
  apply_ha_server_requests(f.app, {.change = "s3"}, f.clock.now());
  EXPECT_TRUE(f.app.ha.form_open);
  EXPECT_EQ(f.app.ha.editing_id, "s3");
  EXPECT_EQ(f.app.ha.form_name, "cabin");
  EXPECT_EQ(f.app.ha.form_url, "http://cabin:8123");
  EXPECT_EQ(f.app.ha.form_token, "tok3");
  EXPECT_TRUE(f.app.ha.form_message.empty());
  EXPECT_EQ(f.app.ha.states_error, "no route (HTTP 502)") << "the status card keeps the fetch error";
  EXPECT_TRUE(f.saves.empty());
}

// Deleting the current server makes the first remaining one current; deleting another leaves the
// choice alone. The form closes only if it was editing the deleted server. Each case saves the
// config and makes a fetch due without a toast, even when the id matched nothing.
TEST(HaPageModel, DeleteFallsBackClosesTheEditedFormAndSaves) {
  struct Case {
    const char* what;
    std::string active;
    std::string removed;
    std::optional<std::string> editing;
    std::string active_after;
    std::vector<std::string> ids_after;
    bool form_open_after;
  } cases[] = {
      {"the current one: the first remaining", "s1", "s1", std::nullopt, "s2", {"s2", "s3"}, true},
      {"another one: the current stays", "s3", "s2", std::nullopt, "s3", {"s1", "s3"}, true},
      {"the edited one: the form closes", "s1", "s2", "s2", "s1", {"s1", "s3"}, false},
      {"an unknown id still saves", "s1", "zz", std::nullopt, "s1", {"s1", "s2", "s3"}, true},
  };
  for (const Case& c : cases) {
    AppFixture f(own_servers(c.active));
    f.app.ha.form_open = true;
    f.app.ha.editing_id = c.editing;
    f.app.ha.form_name = "typed";
    apply_ha_server_requests(f.app, {.remove = c.removed}, f.clock.now());
    ASSERT_EQ(f.saves.size(), 1u) << c.what;
    EXPECT_EQ(f.saves[0].ha_active, c.active_after) << c.what;
    std::vector<std::string> ids;
    for (const HaInstance& s : f.saves[0].ha_instances) ids.push_back(s.id);
    EXPECT_EQ(ids, c.ids_after) << c.what;
    EXPECT_EQ(f.app.ha.form_open, c.form_open_after) << c.what;
    // The typed name is cleared exactly when the form closes, so text typed for another server
    // survives the deletion.
    EXPECT_EQ(f.app.ha.form_name.empty(), !c.form_open_after) << c.what;
    EXPECT_FALSE(f.app.toast) << c.what;
    EXPECT_EQ(f.app.ha.requested_at, f.clock.now() - 60s) << c.what;
  }
  AppFixture f(own_servers("s1"));
  // Leaves s1 alone in the list, so that its removal has nothing to fall back to.
  f.app.config.ha_instances.resize(1);
  apply_ha_server_requests(f.app, {.remove = "s1"}, f.clock.now());
  EXPECT_EQ(f.app.config.ha_active, "") << "the last one gone: the computer";
}

TEST(HaPageModel, StoreAddsOrEditsInPlaceTrimmedAndEmptiesTheOlderPair) {
  {
    AppFixture f;
    f.app.lang = UiLang::English;
    // The single address and token pair is emptied by the save, so the new list entry becomes the
    // only place that holds a connection.
    f.app.config.ha_url = "http://old:8123";
    f.app.config.ha_token = "old-token";
    f.app.ha.form_open = true;
    f.app.ha.form_name = "typed";
    // The ends are trimmed before control characters are looked for: a newline around the token is
    // dropped here, while one inside a token is refused in the next test.
    EXPECT_TRUE(store_ha_server(f.app, "  home ", " http://ha.lan:8123 \t", "\n tok ", f.clock.now()));
    ASSERT_EQ(f.saves.size(), 1u);
    const DeckConfig& saved = f.saves[0];
    ASSERT_EQ(saved.ha_instances.size(), 1u);
    const HaInstance& s = saved.ha_instances[0];
    // The id is made up on storing, as eight lower-case hex digits, and the new server becomes the
    // current one straight away.
    EXPECT_TRUE(std::regex_match(s.id, std::regex("[0-9a-f]{8}"))) << s.id;
    EXPECT_EQ(s.name, "home");
    EXPECT_EQ(s.url, "http://ha.lan:8123");
    EXPECT_EQ(s.token, "tok");
    EXPECT_EQ(saved.ha_active, s.id);
    EXPECT_EQ(saved.ha_url, "");
    EXPECT_EQ(saved.ha_token, "");
    EXPECT_FALSE(f.app.ha.form_open);
    EXPECT_EQ(f.app.ha.form_name, "");
    EXPECT_EQ(toast_text(f), "home assistant connected");
    EXPECT_EQ(f.app.ha.requested_at, f.clock.now() - 60s) << "the next frame fetches";
  }
  {
    AppFixture f(own_servers("s1"));
    // The editing id alone turns the store into an edit; the form need not be marked open. The
    // edited server also becomes the current one, here s2 in place of s1.
    f.app.ha.editing_id = "s2";
    EXPECT_TRUE(store_ha_server(f.app, "", "http://new:8123", "new", f.clock.now()));
    const auto& list = f.app.config.ha_instances;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1], (HaInstance{"s2", "", "http://new:8123", "new"})) << "same id, same place";
    EXPECT_EQ(f.app.config.ha_active, "s2");
    EXPECT_FALSE(f.app.ha.editing_id);
  }
}

// A line break inside the address or the token is refused because line breaks separate the header
// lines of an HTTP request. Blank fields and control characters get the same message, and what was
// typed is kept so that it can be corrected.
TEST(HaPageModel, StoreRefusesBlankOrControlCharactersAndConnectSaysWhy) {
  struct Case {
    std::string address, token;
  } cases[] = {{"", "tok"}, {"   ", "tok"}, {"http://ha:8123", " \t "}, {"http://ha:8123\r\nX: y", "tok"},
               {"http://ha:8123", "to\nk"}};
  for (const Case& c : cases) {
    AppFixture f;
    f.app.lang = UiLang::English;
    f.app.ha.form_open = true;
    f.app.ha.form_url = c.address;
    f.app.ha.form_token = c.token;
    connect_ha_form(f.app, f.clock.now());
    EXPECT_TRUE(f.saves.empty()) << c.address;
    EXPECT_TRUE(f.app.config.ha_instances.empty()) << c.address;
    EXPECT_TRUE(f.app.ha.form_open) << c.address;
    EXPECT_EQ(f.app.ha.form_url, c.address) << "what was typed stays";
    EXPECT_EQ(f.app.ha.form_message, "the address and the token are needed") << c.address;
    EXPECT_TRUE(f.app.ha.states_error.empty()) << c.address;
  }
  // Blanks at the ends alone are no reason to refuse: the same path now saves once.
  AppFixture f;
  f.app.ha.form_url = " http://ha:8123 ";
  f.app.ha.form_token = " tok ";
  connect_ha_form(f.app, f.clock.now());
  EXPECT_EQ(f.saves.size(), 1u);
}

TEST(HaPageModel, FormTitleCancelAndAddAServer) {
  struct Case {
    bool editing;
    std::size_t servers;
    const char* title;
  } cases[] = {{false, 0, "connect home assistant"}, {false, 2, "add a server"}, {true, 2, "edit the server"}};
  // Editing decides the title first; otherwise it depends on whether there is a server already.
  for (const Case& c : cases) EXPECT_STREQ(ha_form_title(UiLang::English, c.editing, c.servers), c.title);

  AppFixture f(own_servers());
  HaState& ha = f.app.ha;
  EXPECT_FALSE(ha_form_cancel_shown(ha));
  ha.editing_id = "s1";
  EXPECT_TRUE(ha_form_cancel_shown(ha)) << "editing without the open flag";
  ha.form_name = "n";
  ha.form_url = "u";
  ha.form_token = "t";
  ha.form_open = true;
  // Both the open flag and the editing id have to go, since either one keeps the cancel button on
  // show.
  cancel_ha_form(f.app);
  EXPECT_FALSE(ha_form_cancel_shown(ha));
  EXPECT_EQ(ha.form_name + ha.form_url + ha.form_token, "");

  ha.editing_id = "s1";
  ha.form_name = "n";
  ha.form_message = "old";
  ha.states_error = "no route (HTTP 502)";
  // The editing id must be dropped here, or storing the new server would overwrite s1. The fetch
  // error belongs to the status card and stays.
  open_new_ha_server_form(ha);
  EXPECT_TRUE(ha.form_open);
  EXPECT_FALSE(ha.editing_id);
  EXPECT_EQ(ha.form_name + ha.form_message, "");
  EXPECT_EQ(ha.states_error, "no route (HTTP 502)");

  // The suggested address goes only into a field that is completely empty, as it is after the form
  // was opened anew.
  refill_ha_form_address(ha);
  EXPECT_EQ(ha.form_url, "http://homeassistant.local:8123");
  ha.form_url = "  ";
  refill_ha_form_address(ha);
  EXPECT_EQ(ha.form_url, "  ") << "spaces stay, and fail connect";
}

// Requests name list positions. The three categories have positions 0 to 2, so swapping 2 with 3
// or deleting 3 changes nothing and sends no save.
TEST(HaPageModel, CategoryEditsStayInsideTheListAndSave) {
  struct Case {
    const char* what;
    HaCategoryRequests r;
    std::vector<std::string> ids;
    bool saved;
  } cases[] = {
      {"swap", {.swap = std::pair<std::size_t, std::size_t>{0, 1}}, {"c2", "c1", "c3"}, true},
      {"swap past the end", {.swap = std::pair<std::size_t, std::size_t>{2, 3}}, {"c1", "c2", "c3"}, false},
      {"delete", {.remove = 1}, {"c1", "c3"}, true},
      {"delete past the end", {.remove = 3}, {"c1", "c2", "c3"}, false},
      {"nothing", {}, {"c1", "c2", "c3"}, false},
  };
  for (const Case& c : cases) {
    AppFixture f;
    lists_from_computer(f);
    // The second argument is the list as the editor holds it; here it is the unchanged list, so
    // whatever differs afterwards comes from the request alone.
    apply_ha_category_requests(f.app, f.app.ha.categories, c.r, f.clock.now());
    std::vector<std::string> ids;
    for (const HaCategory& cat : f.app.ha.categories) ids.push_back(cat.id);
    EXPECT_EQ(ids, c.ids) << c.what;
    EXPECT_EQ(f.jobs->count("ha_categories"), c.saved ? 1 : 0) << c.what;
  }

  std::vector<HaCategory> copy;
  std::string field = "   ";
  // Adding works on the caller's copy and on the text field, not on the app. It trims the name,
  // empties the field on success and returns whether anything was added.
  EXPECT_FALSE(add_ha_category(copy, field));
  EXPECT_EQ(field, "   ") << "a blank name stays in the field";
  field = "  Evening  ";
  EXPECT_TRUE(add_ha_category(copy, field));
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy[0].name, "Evening");
  EXPECT_TRUE(copy[0].entities.empty());
  EXPECT_TRUE(std::regex_match(copy[0].id, std::regex("[0-9a-f]{16}"))) << copy[0].id;
  EXPECT_EQ(field, "");

  AppFixture f;
  lists_from_computer(f);
  std::vector<HaCategory> added = f.app.ha.categories;
  field = "Kids";
  // The returned flag tells the page that the copy holds a new entry. The three lists from the
  // computer become four, and one save goes out.
  apply_ha_category_requests(f.app, added, {.added = add_ha_category(added, field)}, f.clock.now());
  ASSERT_EQ(f.app.ha.categories.size(), 4u);
  EXPECT_EQ(f.app.ha.categories.back().name, "Kids") << "appended: its tab comes last";
  EXPECT_EQ(f.jobs->count("ha_categories"), 1);
}

// Each edit starts a quiet time of 0.5 s anew. With edits at 0 and 100 ms, nothing is saved at 599
// ms and one save goes out at 600 ms, carrying only the last name.
TEST(HaPageModel, ANameEditIsSavedOncePerBurst) {
  AppFixture f;
  lists_from_computer(f);
  // Plays one frame of typing: the editor changes a copy and hands it back marked as renamed.
  auto rename = [&](const std::string& name, bool left = false) {
    std::vector<HaCategory> copy = f.app.ha.categories;
    copy[0].name = name;
    apply_ha_category_requests(f.app, copy, {.renamed = true, .name_left = left}, f.clock.now());
  };
  rename("L");
  f.clock.advance(100ms);
  rename("Li");
  EXPECT_EQ(f.app.ha.categories[0].name, "Li") << "the edit shows at once";
  EXPECT_EQ(f.jobs->count("ha_categories"), 0) << "not once per frame";

  // A reply while typing does not undo the edit.
  lists_from_computer(f);
  // The reply carried the old name "Lights"; taking it over would wipe out letters that are not
  // saved yet.
  EXPECT_EQ(f.app.ha.categories[0].name, "Li");

  f.clock.advance(499ms);
  save_quiet_ha_name_edits(f.app, f.clock.now());
  EXPECT_EQ(f.jobs->count("ha_categories"), 0);
  f.clock.advance(1ms);
  save_quiet_ha_name_edits(f.app, f.clock.now());
  ASSERT_EQ(f.jobs->count("ha_categories"), 1) << "0.5 s without typing";
  EXPECT_EQ(f.jobs->saved_categories[0][0].name, "Li");
  // The save ended the waiting edit, so a much later call finds nothing to send.
  save_quiet_ha_name_edits(f.app, f.clock.now() + 5s);
  EXPECT_EQ(f.jobs->count("ha_categories"), 1);

  // Leaving the field saves at once; leaving it again saves nothing more.
  rename("Lights!");
  apply_ha_category_requests(f.app, f.app.ha.categories, {.name_left = true}, f.clock.now());
  EXPECT_EQ(f.jobs->count("ha_categories"), 2);
  // Leaving a field saves only when an edit is waiting, and the line above has already sent it.
  apply_ha_category_requests(f.app, f.app.ha.categories, {.name_left = true}, f.clock.now());
  save_quiet_ha_name_edits(f.app, f.clock.now() + 5s);
  EXPECT_EQ(f.jobs->count("ha_categories"), 2);

  // Scenarios the same way.
  std::vector<HaPreset> copy = f.app.ha.presets;
  copy[1].name = "Film";
  apply_ha_scenario_requests(f.app, copy, {.renamed = true}, f.clock.now());
  EXPECT_EQ(f.app.ha.presets[1].name, "Film");
  EXPECT_EQ(f.jobs->count("ha_presets"), 0);
  // The time is a parameter, so the quiet time can be passed here without moving the clock.
  save_quiet_ha_name_edits(f.app, f.clock.now() + 500ms);
  EXPECT_EQ(f.jobs->count("ha_presets"), 1);
}

// A service the domain does not know is replaced by that domain's way of turning on: "explode"
// becomes unlock for a lock and turn_on for a sensor. Only turn_on and turn_off give a state to
// expect; unlock and open_cover give none. An id without a dot is taken whole as the domain.
TEST(HaPageModel, ScenarioCallsFallBackToTheDomainsTurnOn) {
  struct Case {
    HaPresetAction action;
    const char* domain;
    const char* service;
    std::optional<std::string> expect;
  } cases[] = {
      {{"light.a", "turn_on", {{"brightness_pct", 120}}}, "light", "turn_on", "on"},
      {{"switch.b", "turn_off", nullptr}, "switch", "turn_off", "off"},
      {{"lock.door", "explode", nullptr}, "lock", "unlock", std::nullopt},
      {{"sensor.t", "whatever", nullptr}, "sensor", "turn_on", "on"},
      {{"cover.c", "open_cover", nullptr}, "cover", "open_cover", std::nullopt},
      {{"nodot", "turn_on", nullptr}, "nodot", "turn_on", "on"},
  };
  for (const Case& c : cases) {
    const QueuedHaCall q = ha_scenario_call(c.action);
    EXPECT_EQ(q.call.domain, c.domain) << c.action.entity_id;
    EXPECT_EQ(q.call.service, c.service) << c.action.entity_id;
    EXPECT_EQ(q.call.target, (nlohmann::json{{"entity_id", c.action.entity_id}})) << c.action.entity_id;
    // Even a brightness of 120 percent is passed on as it was stored, without being clamped.
    EXPECT_EQ(q.call.data, c.action.data) << "the data go unchanged";
    EXPECT_EQ(q.expect_state, c.expect) << c.action.entity_id;
  }
}

TEST(HaPageModel, RunningAScenarioSendsPendsPollsSoonAndSays) {
  AppFixture f;
  f.app.lang = UiLang::English;
  lists_from_computer(f);
  f.app.ha.presets[1].name = "A scenario with a name far too long to show";
  f.app.ha.presets[1].actions = {{"switch.b", "turn_on", nullptr}, {"lock.door", "explode", nullptr}};
  // Position 5 lies outside the two scenarios and must send no call.
  apply_ha_scenario_requests(f.app, f.app.ha.presets, {.run = 5}, f.clock.now());
  EXPECT_EQ(f.jobs->count("ha_call"), 0) << "past the end: nothing";
  apply_ha_scenario_requests(f.app, f.app.ha.presets, {.run = 1}, f.clock.now());
  ASSERT_EQ(f.jobs->ha_calls.size(), 2u);
  EXPECT_EQ(f.jobs->ha_calls[1].service, "unlock");
  ASSERT_TRUE(f.app.ha.pending.states.contains("switch.b"));
  EXPECT_EQ(f.app.ha.pending.states["switch.b"].state, "on") << "shown on at once";
  // The unlock that replaced "explode" has no expected state, so the lock is not shown as changed
  // before the server reports it.
  EXPECT_FALSE(f.app.ha.pending.states.contains("lock.door"));
  // Set 4 s back, not the 60 s of a source change: the next poll comes nearer, but the calls just
  // sent get some time to take effect.
  EXPECT_EQ(f.app.ha.requested_at, f.clock.now() - 4s);
  // The name is cut to 30 characters, 29 of its own and the ellipsis.
  EXPECT_EQ(toast_text(f), "scenario · A scenario with a name far to…");
  EXPECT_EQ(f.app.toast->kind, ToastKind::Info);
  EXPECT_EQ(f.jobs->count("ha_presets"), 0) << "running changes no list";
}

TEST(HaPageModel, CaptureAndReCapture) {
  // Two lamps are on and one is off. A capture takes only those that are on, so it holds two
  // actions.
  const std::vector<HaEntity> lamps = {
      ha_entity("light.warm", "on", {{"brightness", 102}, {"color_temp_kelvin", 2700}}),
      ha_entity("light.red", "on", {{"rgb_color", {255, 0, 0}}}),
      ha_entity("light.off", "off"),
  };
  {
    AppFixture f;
    f.app.lang = UiLang::English;
    lists_from_computer(f, lamps);
    f.app.ha.new_scenario = "   ";
    apply_ha_scenario_requests(f.app, f.app.ha.presets, {.capture = true}, f.clock.now());
    EXPECT_EQ(f.app.ha.presets.size(), 2u) << "a blank name captures nothing";
    EXPECT_FALSE(f.app.toast);

    f.app.ha.new_scenario = "  Cosy ";
    apply_ha_scenario_requests(f.app, f.app.ha.presets, {.capture = true}, f.clock.now());
    ASSERT_EQ(f.app.ha.presets.size(), 3u);
    // Refers into the preset list, so it must not be read once a later request has changed that
    // list.
    const HaPreset& p = f.app.ha.presets.back();
    EXPECT_EQ(p.name, "Cosy");
    EXPECT_TRUE(std::regex_match(p.id, std::regex("[0-9a-f]{16}")));
    ASSERT_EQ(p.actions.size(), 2u);
    // Brightness goes from the 0 to 255 scale to percent: 102 / 255 = 40. The red lamp reports no
    // brightness, so its action holds the colour alone.
    EXPECT_EQ(p.actions[0].data, (nlohmann::json{{"brightness_pct", 40}, {"color_temp_kelvin", 2700}}));
    EXPECT_EQ(p.actions[1].data, (nlohmann::json{{"rgb_color", {255, 0, 0}}}));
    EXPECT_EQ(f.app.ha.new_scenario, "");
    EXPECT_EQ(f.jobs->count("ha_presets"), 1);
    EXPECT_EQ(toast_text(f), "scenario saved");

    // Re-capture with every lamp off: nothing changes, nothing is said.
    f.app.toast.reset();
    f.app.ha.entities = {ha_entity("light.off", "off")};
    apply_ha_scenario_requests(f.app, f.app.ha.presets, {.recapture = 2}, f.clock.now());
    // A capture without a lit lamp would be empty, so the two stored actions are kept instead of
    // being wiped.
    EXPECT_EQ(f.app.ha.presets[2].actions.size(), 2u);
    EXPECT_FALSE(f.app.toast);
    f.app.ha.entities = lamps;
    apply_ha_scenario_requests(f.app, f.app.ha.presets, {.recapture = 9}, f.clock.now());
    EXPECT_EQ(f.jobs->count("ha_presets"), 1) << "past the end";
    // A re-capture replaces the actions of the scenario in place; its id stays, and this is the
    // second save.
    apply_ha_scenario_requests(f.app, f.app.ha.presets, {.recapture = 0}, f.clock.now());
    EXPECT_EQ(f.app.ha.presets[0].actions.size(), 2u);
    EXPECT_EQ(f.app.ha.presets[0].id, "p1");
    EXPECT_EQ(f.jobs->count("ha_presets"), 2);

    // The captured scenario moves from position 2 to 1. This swap and the removal after it save
    // once each, which brings the count from 2 to 4.
    apply_ha_scenario_requests(f.app, f.app.ha.presets, {.swap = std::pair<std::size_t, std::size_t>{1, 2}},
                               f.clock.now());
    EXPECT_EQ(f.app.ha.presets[1].name, "Cosy");
    apply_ha_scenario_requests(f.app, f.app.ha.presets, {.remove = 0}, f.clock.now());
    EXPECT_EQ(f.app.ha.presets.size(), 2u);
    EXPECT_EQ(f.jobs->count("ha_presets"), 4);
  }
  {
    AppFixture f;
    f.app.lang = UiLang::English;
    // Unlike a re-capture, a new capture with no lamp on does say why nothing was stored.
    lists_from_computer(f, {ha_entity("light.off", "off")});
    f.app.ha.new_scenario = "Dark";
    apply_ha_scenario_requests(f.app, f.app.ha.presets, {.capture = true}, f.clock.now());
    EXPECT_EQ(toast_text(f), "no lights are on — the scenario would be empty");
    EXPECT_EQ(f.app.toast->kind, ToastKind::Error);
    EXPECT_EQ(f.app.ha.new_scenario, "Dark") << "the typed name stays";
  }
  {
    // Lists the deck never got from the computer are not saved, and the
    // capture is not called saved.
    AppFixture f;
    f.app.lang = UiLang::English;
    f.app.ha.entities = lamps;
    f.app.ha.new_scenario = "Cosy";
    // The captured scenario is added to the deck's list but not sent, so the toast must not claim
    // a save; its exact wording is left open here.
    apply_ha_scenario_requests(f.app, {}, {.capture = true}, f.clock.now());
    EXPECT_EQ(f.app.ha.presets.size(), 1u) << "the edit stays";
    EXPECT_EQ(f.jobs->count("ha_presets"), 0);
    EXPECT_NE(toast_text(f), "scenario saved");
  }
}

}  // namespace
}  // namespace vtl
