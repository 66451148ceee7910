// With the interface in Ukrainian, everything a user can see without a
// computer answering has its row in the Ukrainian table: every page, the
// control centre, the on-screen keyboard and the toasts. tr() names each
// text it has no row for on stderr when VTL_UK_MISSING is set.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "app/control_centre.hpp"
#include "app/update.hpp"
#include "binds/bind_capture.hpp"
#include "binds/binds_page.hpp"
#include "binds/editor_model.hpp"
#include "control/control.hpp"
#include "gamepad/gamepad.hpp"
#include "ha/page/categories.hpp"
#include "ha/page/ha_page.hpp"
#include "ha/page/name_edits.hpp"
#include "ha/page/page_cards.hpp"
#include "ha/page/phone_session.hpp"
#include "ha/page/scenarios.hpp"
#include "ha/page/server_form.hpp"
#include "ha/page/servers.hpp"
#include "ha/page/status.hpp"
#include "link/computer_link.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/imgui_headless.hpp"
#include "support/temp_env.hpp"
#include "theme/style.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;

// Every page with the state it is drawn in. A page (or a state of one) that
// shows more texts joins by adding a row.
struct PageRow {
  Page page;
  const char* state;
  // May be empty, in which case the page is drawn in the state the earlier rows left behind.
  std::function<void(DeckApp&)> setup;
};

// The order of the rows matters. draw_everything resets only the navigation between them, so
// whatever a setup writes to config, link, binds or ha stays for the rows after it. A row that
// needs a field unset has to unset it itself, and a new row belongs where its leftovers don't hide
// the texts of later ones.
const std::vector<PageRow>& page_rows() {
  static const std::vector<PageRow> rows = {
      {Page::Home, "", {}},
      {Page::Clock, "", {}},
      {Page::Clock, "full screen", [](DeckApp& a) { a.nav.fullscreen_clock = true; }},
      {Page::Timers, "", {}},
      {Page::Visualizer, "", {}},
      {Page::Visualizer, "full screen", [](DeckApp& a) { a.nav.fullscreen_visualizer = true; }},
      {Page::Computers, "", {}},
      {Page::Control, "", {}},
      {Page::Control, "applications and the power question",
       [](DeckApp& a) {
         a.apps.apps = {AppEntry{"f", "Firefox", "Browser", AppKind::Gui, "flatpak", false}};
         a.apps.error = "x";
         // A pending action brings up the question, so its texts are drawn along with the list and
         // the error.
         a.link.pending_power_action = PowerAction::restart;
       }},
      {Page::Control, "nothing found",
       [](DeckApp& a) {
         a.apps.apps = {AppEntry{"f", "Firefox", "", AppKind::Gui, "", false}};
         // Matches nothing in the one application listed, so the page has entries but no result to
         // show.
         a.apps.search = "zzz";
       }},
      {Page::Bluetooth, "", {}},
      {Page::Bluetooth, "devices",
       [](DeckApp& a) {
         // The three devices differ in their flags, battery and signal values, and one has no
         // name, so that the differing descriptions all get drawn.
         BluetoothStatus s;
         s.available = s.discovering = true;
         BluetoothDevice on{"AA", "Headphones", "audio-headset", true, true, true, false, true, 80, std::nullopt};
         BluetoothDevice off{"BB", "", "phone", false, false, false, true, false, std::nullopt, -80};
         BluetoothDevice asked{"CC", "Mouse", "input-mouse", true, false, true, false, true, std::nullopt, -50};
         s.devices = {on, off, asked};
         a.bt.status = s;
         // The ids must match devices in the list: AA is the device with an operation under way,
         // CC the one whose removal is being asked about.
         a.bt.pending = BluetoothPending{"connect", "AA"};
         a.bt.confirm_remove = "CC";
       }},
      {Page::Bluetooth, "adapter off", [](DeckApp& a) {
         // Starts from a fresh status, which drops the devices and the discovery of the row
         // before.
         a.bt.status = BluetoothStatus{};
         a.bt.status->available = true;
       }},
      {Page::Gamepad, "", {}},
      {Page::Gamepad, "a live pad with a control selected",
       [](DeckApp& a) {
         // The pad, the live link and the selected control are set together, since the row is
         // meant to show the page with a control of a connected pad picked out.
         a.gamepad.active_pad = DeckPad{"1f", "pad", PadKind::Xbox360, "k", 1};
         a.link.pad_live = true;
         a.gamepad.selected_control = 0;
         a.input.feed.reader_notices = {"no-devices"};
         a.binds.last_key_press = KeyPress{"A", 304, {}};
         a.binds.last_gesture = std::make_pair(GestureSpec{}, Instant{});
       }},
      {Page::Media, "", {}},
      {Page::Screen, "", {}},
      {Page::Audio, "", {}},
      {Page::Audio, "visualizer off", [](DeckApp& a) { a.config.viz.enabled = false; }},
      {Page::Visualizer, "visualizer off", [](DeckApp& a) { a.config.viz.enabled = false; }},
      {Page::Notifications, "", {}},
      {Page::Notifications, "cards",
       [](DeckApp& a) {
         a.link.computer_status = DaemonStatus{};
         for (std::uint64_t id : {1u, 2u, 3u}) {
           Notification n;
           n.id = id;
           // An empty application name makes the card do without one, a case of its own beside the
           // named cards.
           n.app = id == 3 ? "" : "Mail";
           n.summary = "s";
           n.urgency = id == 1 ? 2 : 1;
           a.notes.live.push_back(n);
         }
         // Agrees with the cards: three are live and only id 2 is read, which leaves two unread.
         a.notes.unread_count = 2;
         a.notes.read_ids = {2};
       }},
      {Page::Notifications, "history with an error",
       [](DeckApp& a) {
         Notification n;
         n.id = 1;
         n.summary = "s";
         a.notes.log = {n};
         // Marks the history as already loaded, so the entry above stands for it, with the error
         // set beside it.
         a.notes.log_loaded = true;
         a.notes.log_error = "x";
         a.notes.show_history = true;
       }},
      {Page::Ha, "", {}},
      {Page::Ha, "servers and the form",
       [](DeckApp& a) {
         a.ha.servers_open = true;
         a.ha.form_open = true;
         a.ha.form_message = "x";
       }},
      {Page::Ha, "an own server without entities",
       [](DeckApp& a) {
         a.config.ha_instances = {HaInstance{"s1", "home", "http://127.0.0.1:9", "t"}};
         // The active server and the one being edited both refer to the instance by its id, s1.
         a.config.ha_active = "s1";
         a.ha.editing_id = "s1";
       }},
      {Page::Ha, "both editors",
       [](DeckApp& a) {
         ++a.ha.source;  // no reply of the unreachable server lands
         a.ha.entities = {HaEntity{"cover.blind", "open", nullptr, "", "", "Hall"}};
         a.ha.categories = {HaCategory{"c1", "Evening", {}}};
         a.ha.categories_open = true;
         a.ha.scenarios_open = true;
       }},
      {Page::Ha, "the phone page",
       [](DeckApp& a) {
         // Undoes what the earlier Home Assistant rows left: their entities, the open server list
         // and the configured instance.
         a.ha.entities.clear();
         a.ha.servers_open = false;
         a.config.ha_instances.clear();
         // A fixed answer keeps the row independent of the network of the machine running the
         // test.
         a.services.lan_address = [] { return std::optional<std::string>("127.0.0.1"); };
         start_phone_link(a, std::chrono::steady_clock::now());
       }},
      {Page::Binds, "", {}},
      {Page::Binds, "with binds",
       [](DeckApp& a) { merge_default_binds(a.config.binds, UiLang::Ukrainian, [] { return std::string("id"); }); }},
      {Page::Addons, "", {}},
      {Page::Settings, "", {}},
      {Page::Theme, "", {}},
  };
  return rows;
}

// The bind editor with each trigger kind and action choice, capturing or not.
std::vector<PageRow> editor_rows() {
  // Gives one row for each pair of trigger and action choice, so three times kActionChoices rows.
  // A new action choice is covered as soon as that constant grows; a new trigger kind has to be
  // added to the list here.
  std::vector<PageRow> rows;
  GestureSpec pad_tap;
  pad_tap.pad = PadSide::Left;
  pad_tap.zone = PadZone{0, 0, 4};
  const std::vector<Trigger> triggers = {Trigger::Button{"steam deck", "704", "L4"}, Trigger::Gesture{pad_tap},
                                         Trigger::Combo{{"1", "2"}, "x"}};
  // The trigger and the choice are copied into each lambda, because the rows outlive both the
  // local list and the loop variables.
  for (std::size_t t = 0; t < triggers.size(); ++t)
    for (int choice = 0; choice < kActionChoices; ++choice)
      rows.push_back({Page::Binds, "editor", [trigger = triggers[t], choice](DeckApp& a) {
                        BindEditor e = new_bind_editor();
                        load_trigger_into_editor(e, trigger);
                        e.action = default_action_for_choice(choice);
                        // Odd choices have an id, as a stored bind does, and even ones have none,
                        // as a new bind. Choices divisible by 3 are capturing, so choice 0
                        // captures without an id and choice 3 with one.
                        if (choice % 2) e.bind_id = "id";
                        a.binds.bind_editor = e;
                        a.binds.capture_mode = choice % 3 == 0;
                        // Counting from the last frame keeps the capture from running out during
                        // the 200 ms that are drawn. The toast row that wants the timeout starts
                        // 13 s back instead.
                        a.binds.capture_started_at = a.last_frame_at;
                      }});
  return rows;
}

// What shows a toast without a computer.
struct ToastRow {
  const char* what;
  // The toast may come from the call itself or from the frames drawn after it.
  std::function<void(DeckApp&, Instant)> act;
};

// These rows share one app as well, and their order counts: the second "default set" row needs the
// binds added by the first, and the gamepad is turned off after it was turned on.
const std::vector<ToastRow>& toast_rows() {
  static const std::vector<ToastRow> rows = {
      {"a countdown ends",
       [](DeckApp& a, Instant) {
         a.timers.countdown.running = true;
         // Less than the 100 ms of the next frame, so the countdown ends in it.
         a.timers.countdown.remaining = 0.001;
       }},
      {"a capture hears nothing",
       [](DeckApp& a, Instant now) {
         a.binds.capture_mode = true;
         a.binds.capture_started_at = now - 13s;
       }},
      {"a power command", [](DeckApp& a, Instant now) { start_power_command(a, PowerAction::lock, now); }},
      {"the screen stream", [](DeckApp& a, Instant now) { request_screen_start(a, {}, now); }},
      {"the gamepad on", [](DeckApp& a, Instant now) { set_gamepad_live(a, true, now); }},
      {"the gamepad off", [](DeckApp& a, Instant now) { set_gamepad_live(a, false, now); }},
      {"a refused thread", [](DeckApp& a, Instant now) { show_spawn_failure(a, now); }},
      {"a captured button",
       [](DeckApp& a, Instant now) {
         a.binds.bind_editor = new_bind_editor();
         start_bind_capture(a, now - 1s);
         capture_button(a, 305, "B", "pad", now);
       }},
      {"a captured gesture",
       [](DeckApp& a, Instant now) {
         a.binds.bind_editor = new_bind_editor();
         start_bind_capture(a, now);
         capture_gesture(a, GestureSpec{}, now);
       }},
      {"a short combo", [](DeckApp& a, Instant now) {
         BindEditor e = new_bind_editor();
         // A combo without any buttons is refused on saving, and the refusal is the toast wanted
         // here.
         e.trigger = Trigger::Combo{};
         apply_bind_editor_outcome(a, e, false, BindEditorOutcome::Save, now);
       }},
      {"a saved bind", [](DeckApp& a, Instant now) {
         apply_bind_editor_outcome(a, new_bind_editor(), false, BindEditorOutcome::Save, now);
       }},
      {"a deleted bind", [](DeckApp& a, Instant now) {
         BindEditor e = new_bind_editor();
         e.bind_id = "x";
         apply_bind_editor_outcome(a, e, false, BindEditorOutcome::Delete, now);
       }},
      {"a deleted row", [](DeckApp& a, Instant now) {
         a.config.binds.push_back(Bind{"r", "row", Trigger{}, Action{}, true});
         BindRowRequests r;
         // The index of the bind just appended: with three binds before, the size is 4 and the
         // index 3. The other binds stay as they are.
         r.remove = a.config.binds.size() - 1;
         apply_bind_row_requests(a, r, now);
       }},
      {"the default set", [](DeckApp& a, Instant now) { add_default_binds(a, now); }},
      {"the default set again", [](DeckApp& a, Instant now) { add_default_binds(a, now); }},
      {"no computer for the applications", [](DeckApp& a, Instant now) {
         refresh_app_list(a, now);
         // The failure is left as text in a.apps.error, so the row puts it into a toast itself to
         // meet the check that each row shows one.
         show_toast_text(a, a.apps.error, ToastKind::Info, now);
       }},
      {"a Home Assistant server stored",
       [](DeckApp& a, Instant now) { store_ha_server(a, "", "http://127.0.0.1:9", "t", now); }},
      {"a Home Assistant source switch",
       [](DeckApp& a, Instant now) { apply_ha_server_requests(a, {.choose = "elsewhere"}, now); }},
      {"a capture with every lamp off",
       [](DeckApp& a, Instant now) {
         // The capture needs a name for the scenario. The phone page row emptied the entities, and
         // no later row assigns any, so no lamp is on.
         a.ha.new_scenario = "x";
         apply_ha_scenario_requests(a, {}, {.capture = true}, now);
       }},
      {"a scenario run", [](DeckApp& a, Instant now) { run_ha_scenario(a, HaPreset{"p", "x", "", {}}, now); }},
      {"a phone page without a network",
       [](DeckApp& a, Instant now) {
         // Replaces the fixed address set by the phone page row, so that the link finds no
         // network.
         a.services.lan_address = [] { return std::optional<std::string>(); };
         start_phone_link(a, now);
       }},
  };
  return rows;
}

DeckConfig without_computer() {
  DeckConfig c;
  c.last_page = "home";
  c.lang = "uk";
  return c;
}

class UkrainianTexts : public ::testing::Test {
 protected:
  // The capture of stderr begins last, so only texts asked for after this point count. Each test
  // must end it by calling missing() exactly once: GoogleTest allows a single stderr capture at a
  // time and aborts when a second one is started.
  void SetUp() override {
    apply_theme(ui.context(), true);
    f.app.lang = UiLang::Ukrainian;
    f.app.config.style.animations = false;
    f.app.sys.levels_in_flight = true;  // no level reading from this machine
    ::testing::internal::CaptureStderr();
  }
  void frames() {
    // The second frame draws what the first one changed in the app, and lets ImGui show auto-sized
    // windows, which it only measures in their first frame.
    for (int i = 0; i < 2; ++i) {
      f.clock.advance(100ms);
      ui.frame([&] { update_frame(f.app, f.clock.now()); });
    }
  }
  // Draws the page rows, then the editor rows, the control centre and the keyboard, and finally
  // the toasts if asked. All of it uses one app, so later steps see what earlier ones left.
  void draw_everything(bool toasts) {
    // A copy, so that adding the editor rows doesn't change the static list shared with the other
    // tests.
    std::vector<PageRow> rows = page_rows();
    for (PageRow& row : editor_rows()) rows.push_back(std::move(row));
    for (const PageRow& row : rows) {
      // Clears full-screen flags of the previous row, which would otherwise cover the next page.
      f.app.nav = NavState{};
      f.app.nav.page = row.page;
      if (row.setup) row.setup(f.app);
      frames();
    }
    // The last editor row leaves its editor open, and perhaps a capture running. Both are closed
    // so that what follows is drawn over a plain page.
    f.app.binds.bind_editor.reset();
    f.app.binds.capture_mode = false;
    f.app.nav = NavState{};
    set_control_centre_open(f.app, true, f.clock.now());
    frames();
    // The control centre is drawn once with the levels the app began with and once with known
    // ones.
    f.app.sys.volume = 40;
    f.app.sys.brightness = 70;
    frames();
    set_control_centre_open(f.app, false, f.clock.now());
    for (bool symbols : {false, true}) {
      f.app.keyboard.open = true;
      f.app.keyboard.symbols = symbols;
      frames();
    }
    f.app.keyboard.open = false;
    if (!toasts) return;
    for (const ToastRow& row : toast_rows()) {
      // Without this, a toast still showing from the previous row would satisfy the check below.
      f.app.toast.reset();
      row.act(f.app, f.clock.now());
      frames();
      EXPECT_TRUE(f.app.toast) << row.what;
    }
  }
  // The texts reported missing since SetUp.
  static std::set<std::string> missing() {
    // Reading the captured text also ends the capture, so a second call would have nothing to
    // read.
    std::istringstream err(::testing::internal::GetCapturedStderr());
    // The same text is reported again in later frames and pages; the set keeps one line of each,
    // sorted. Other output on stderr is left out.
    std::set<std::string> out;
    for (std::string line; std::getline(err, line);)
      if (line.starts_with("uk: no translation for ")) out.insert(line);
    return out;
  }

  // The order of these members matters. The variable and the temporary home are in place before
  // the app is built, and as members are destroyed in reverse, they outlast it.
  test::ScopedEnv report{"VTL_UK_MISSING", "1"};
  test::TempHome home;
  test::ImGuiHeadless ui{test::ImGuiHeadless::ThemedFonts{}};
  AppFixture f;
  // Takes the configuration as a parameter because the app is built from it right here; a derived
  // fixture couldn't swap it before construction.
  explicit UkrainianTexts(DeckConfig c = AppFixture::with_host()) : f(std::move(c)) { f.app.config.lang = "uk"; }
};

// Guards the list itself: a page added to all_pages() without a row would otherwise go undrawn and
// its missing texts unnoticed.
TEST(UkrainianTextRows, EveryPageHasARow) {
  std::set<Page> listed;
  for (const PageRow& row : page_rows()) listed.insert(row.page);
  for (Page p : all_pages()) EXPECT_TRUE(listed.count(p)) << page_id(p);
}

// A computer is set up but never answers.
TEST_F(UkrainianTexts, NothingMissingWithASilentComputer) {
  // Without toasts, as their rows are written for an app that has no computer.
  draw_everything(false);
  // One failure for each text, so a single run names them all.
  for (const std::string& line : missing()) ADD_FAILURE() << line;
}

class UkrainianTextsAlone : public UkrainianTexts {
 protected:
  // Passes a configuration without a host, so the app has no computer from its first frame on.
  UkrainianTextsAlone() : UkrainianTexts(without_computer()) {}
};

TEST_F(UkrainianTextsAlone, NothingMissingWithoutAComputer) {
  draw_everything(true);
  for (const std::string& line : missing()) ADD_FAILURE() << line;
}

}  // namespace
}  // namespace vtl
