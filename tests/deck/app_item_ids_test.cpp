// Identities and outside texts over the whole app, driven through the input
// hook: every page with its sections and cards open shares no identity
// between two items of a frame; rows of one label in two sections move
// their own field; names and options from users and peers show as they are.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "addons/addons.hpp"
#include "api/records.hpp"
#include "app/control_centre.hpp"
#include "app/pages.hpp"
#include "binds/binds_model.hpp"
#include "binds/editor_model.hpp"
#include "link/power.hpp"
#include "notifications/notifications.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_frames.hpp"
#include "support/draw_text_probe.hpp"
#include "support/item_ledger.hpp"
#include "support/temp_env.hpp"
#include "theme/style.hpp"
#include "util/paths.hpp"

namespace vtl {
namespace {

using test::DeckFrames;
using test::finger_events;

ImGuiWindow* page_scroll(DeckFrames& d) { return ImGui::FindWindowByID(d.f.app.motion.page_scroll_id); }

// Scrolls the page so that screen height `y` comes to 360 px; how far it
// moved the content up.
float bring_to_middle(DeckFrames& d, float y) {
  ImGuiWindow* w = page_scroll(d);
  if (!w) return 0.0f;
  const float before = w->Scroll.y;
  ImGui::SetScrollY(w, std::clamp(before + y - 360.0f, 0.0f, w->ScrollMax.y));
  d.frames(2);
  return w->Scroll.y - before;
}

// Taps the control the page noted under `label`, scrolled into view first.
bool tap_noted(DeckFrames& d, const std::string& label) {
  auto r = control_rect(label);
  if (!r) return false;
  bring_to_middle(d, r->GetCenter().y);
  r = control_rect(label);
  if (!r) return false;
  d.tap(r->GetCenter());
  return true;
}

// A finger pressed at `from`, moved sideways to `to` in 8 px steps (one
// frame each) and lifted there.
void drag(DeckFrames& d, ImVec2 from, ImVec2 to) {
  d.send(finger_events(SDL_FINGERDOWN, from));
  d.frame();
  const int steps = std::max(1, static_cast<int>(std::abs(to.x - from.x) / 8.0f));
  for (int i = 1; i <= steps; ++i) {
    d.send(finger_events(SDL_FINGERMOTION, ImVec2(from.x + (to.x - from.x) * i / steps, from.y)));
    d.frame();
  }
  d.send(finger_events(SDL_FINGERUP, to));
  d.frames(3);
}

// The slider knob drawn on the row whose label is the n-th drawn `label`.
std::optional<ImVec2> knob_of_row(DeckFrames& d, std::string_view label, int occurrence = 0) {
  const auto text = test::find_drawn_text(d.ui.draw_data(), label, occurrence);
  if (!text) return std::nullopt;
  const ImU32 accent = im_colour(palette_for_mode(true).accent);
  std::optional<ImRect> knob;
  const ImDrawData* data = d.ui.draw_data();
  for (const ImDrawList* dl : data->CmdLists)
    for (const ImDrawVert& v : dl->VtxBuffer)
      if (v.col == accent && v.pos.x > text->Max.x && std::abs(v.pos.y - text->GetCenter().y) <= 14.0f) {
        if (!knob) knob = ImRect(v.pos, v.pos);
        knob->Add(v.pos);
      }
  if (!knob || knob->GetWidth() > 14.0f) return std::nullopt;
  return knob->GetCenter();
}

// ---- rows of one label in two sections --------------------------------------

TEST(ItemIds, MediaSizeAndStripOffsetsMoveOnlyTheirOwnField) {
  struct Case {
    const char* label;
    int occurrence;  // which drawn row of that label
    std::function<int(const DeckConfig&)> moved;
    std::function<int(const DeckConfig&)> kept;
  };
  // Both sections open: the strip's rows come first, then the media block's,
  // then the face's own "size".
  const Case cases[] = {
      {"size", 0, [](const DeckConfig& c) { return int(c.clock.media_size); },
       [](const DeckConfig& c) { return int(std::lround(c.clock.font_scale * 100)); }},
      {"offset X", 0, [](const DeckConfig& c) { return int(c.viz.offset_x); },
       [](const DeckConfig& c) { return int(c.clock.media_offset_x); }},
      {"opacity", 1, [](const DeckConfig& c) { return int(c.clock.media_opacity); },
       [](const DeckConfig& c) { return int(c.viz.opacity); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " #" + std::to_string(c.occurrence));
    DeckConfig config = test::AppFixture::with_host();
    config.viz.clock = true;
    config.clock.show_media = true;
    config.viz.opacity = 60;
    config.clock.media_opacity = 60;
    DeckFrames d(config);
    d.f.app.lang = UiLang::English;
    d.show(Page::Clock);
    ASSERT_TRUE(tap_noted(d, "clock-viz-look"));
    ASSERT_TRUE(tap_noted(d, "clock-media-look"));
    const int moved = c.moved(d.f.app.config), kept = c.kept(d.f.app.config);
    auto text = test::find_drawn_text(d.ui.draw_data(), c.label, c.occurrence);
    ASSERT_TRUE(text);
    bring_to_middle(d, text->GetCenter().y);
    const auto knob = knob_of_row(d, c.label, c.occurrence);
    ASSERT_TRUE(knob);
    drag(d, *knob, ImVec2(knob->x + 64.0f, knob->y));
    EXPECT_GT(c.moved(d.f.app.config), moved);
    EXPECT_EQ(c.kept(d.f.app.config), kept);
  }
}

// ---- the whole app, every page open --------------------------------------

const char* kEveryKindAddon = R"({"id":"weather","name":"Weather","version":"2.0","author":"","scope":"deck",
"description":"Forecasts.","deck":{"tiles":[{"title":"Sky"}]},"daemon":{"actions":[{"id":"ping","label":"Ping"}]},
"settings":[{"key":"city","label":"City","kind":"text","default":"Kyiv"},
{"key":"n","label":"N","kind":"number","min":0,"max":9,"default":3},
{"key":"unit","label":"Unit","kind":"choice","options":["metric","imperial"],"default":"metric"},
{"key":"alerts","label":"Alerts","kind":"bool","default":false},
{"key":"tint","label":"Tint","kind":"color"},{"key":"city","label":"Town","kind":"text"}]})";

// Everything a page can list: Home Assistant with its scenarios and
// categories, notifications, applications, a store and an addon with every
// kind of setting (one key declared twice), three computers, binds, a
// player with its outputs, Bluetooth devices, the computer's sound sources.
void seed_everything(DeckFrames& d) {
  DeckApp& app = d.f.app;
  app.lang = UiLang::English;
  test::seed_home_assistant(d);
  app.ha.scenarios_open = app.ha.categories_open = app.ha.show_unavailable = true;
  app.ha.categories = {{"c1", "Desk", {"light.desk", "switch.kettle"}}, {"c2", "Evening", {"light.strip"}}};
  app.ha.presets = {{"p1", "Night", "", {{"light.desk", "turn_off", {}}}}, {"p2", "Day", "", {}}};
  std::vector<Notification> notes;
  for (std::uint64_t id = 1; id <= 4; ++id)
    notes.push_back(Notification{.id = id, .app = "chat", .summary = "message " + std::to_string(id), .body = "body"});
  d.f.apply(JobMsg::Notifications{d.f.origin(), notes});
  for (int i = 0; i < 6; ++i)
    app.apps.apps.push_back(AppEntry{"app" + std::to_string(i), "App " + std::to_string(i), "", AppKind::Gui, "", false});
  app.apps.requested_at = d.f.clock.now();
  app.config.addons.repos = {"http://127.0.0.1:9/store"};
  app.addons.store_refreshed_at = d.f.clock.now();
  for (int i = 0; i < 3; ++i) {
    CatalogEntry e;
    e.id = "p" + std::to_string(i);
    e.name = "Pack " + std::to_string(i);
    e.version = "1.0";
    e.url = "http://127.0.0.1:9/store/" + e.id + ".vtladdon";
    e.sha256 = std::string(64, '0');
    app.addons.store_entries.push_back(e);
  }
  test::write_file(addons_dir() / "weather" / "addon.json", kEveryKindAddon);
  app.config.hosts.push_back(test::test_host("pc2", "study"));
  app.config.hosts.push_back(test::test_host("pc3", "loft"));
  app.config.binds = {Bind{"b1", "mute", Trigger::Button{"steam deck", "305", "B"}, Action::Mute{}, true},
                      Bind{"b2", "page", Trigger::Button{"steam deck", "304", "A"}, Action::Page{"home"}, true}};
  MediaState m;
  m.available = true;
  m.status = "Playing";
  m.player = "spotify";
  m.players = {"spotify", "vlc"};
  m.title = "Song";
  m.length = 200;
  m.volume = 50;
  m.sink = "Speakers";
  m.sinks = {"Speakers", "HDMI"};
  app.media.media = m;
  app.config.viz.clock = true;
  app.config.clock.show_media = true;
  BluetoothStatus bt;
  bt.available = bt.powered = true;
  for (const char* address : {"AA:AA:AA:AA:AA:01", "BB:BB:BB:BB:BB:02"}) {
    BluetoothDevice device;
    device.address = address;
    device.name = "Headphones";
    bt.devices.push_back(device);
  }
  app.bt.status = bt;
  // Two streams of one program.
  app.config.audio.source = "apps";
  app.sound.audio_sources = {AudioApp{"Firefox", "firefox", 7, ""}, AudioApp{"Firefox", "firefox", 9, ""}};
  app.sound.audio_sources_at = d.f.clock.now();
}

// The last drawn `text` (a card's state line comes before its button).
std::optional<ImRect> last_drawn(DeckFrames& d, std::string_view text) {
  std::optional<ImRect> at;
  for (int k = 0; auto r = test::find_drawn_text(d.ui.draw_data(), text, k); ++k) at = r;
  return at;
}

bool popup_open() { return !GImGui->OpenPopupStack.empty(); }

using Locate = std::function<std::optional<ImRect>()>;

// Taps what `locate` finds, scrolled into view first.
void tap_found(DeckFrames& d, std::string_view what, const Locate& locate) {
  std::optional<ImRect> r = locate();
  ASSERT_TRUE(r) << what;
  bring_to_middle(d, r->GetCenter().y);
  r = locate();
  ASSERT_TRUE(r) << what;
  d.tap(r->GetCenter());
}

// Taps what `locate` finds so that the popup behind it opens and places its
// items for a few frames; a tap on the top bar's edge, where nothing is,
// closes it again.
void open_popup(DeckFrames& d, std::string_view what, const Locate& locate) {
  SCOPED_TRACE(what);
  tap_found(d, what, locate);
  EXPECT_TRUE(popup_open()) << what;
  d.frames(2);
  const Page page = d.f.app.nav.page;
  d.tap(ImVec2(640, 1));
  EXPECT_FALSE(popup_open()) << what;
  EXPECT_EQ(d.f.app.nav.page, page) << what;
}

std::string lines(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& l : v) out += "\n  " + l;
  return out;
}

TEST(ItemIds, NoTwoItemsOfAFrameShareAnIdentityOnAnyPage) {
  DeckFrames d;
  seed_everything(d);
  test::ItemLedger ledger;
  for (Page page : all_pages()) d.show(page);

  d.show(Page::Clock);
  EXPECT_TRUE(tap_noted(d, "clock-viz-look"));
  EXPECT_TRUE(tap_noted(d, "clock-media-look"));
  bring_to_middle(d, 2000.0f);

  // Every view of the tiles and every page of each.
  d.show(Page::Ha);
  for (std::uint64_t view = 0; view < 40; ++view) {
    d.f.app.ha.view_index = view;
    d.f.app.ha.page_index = 0;
    d.frames(2);
    if (d.f.app.ha.view_index != view) break;
    for (std::uint64_t turn = 1; turn < 8; ++turn) {
      d.f.app.ha.page_index = turn;
      d.frames(2);
      if (d.f.app.ha.page_index != turn) break;
    }
  }

  // Every popup a user opens: the boxes, the cards' menus and pickers.
  const auto placed = [&](const char* label) { return [&ledger, label] { return ledger.rect_of(label); }; };
  const auto noted = [](const char* label) { return [label] { return control_rect(label); }; };
  const auto search = [&](const char* text) {
    d.f.app.ha.search = text;
    d.frames(2);
  };
  d.show(Page::Ha);
  open_popup(d, "tile views", placed("##ha-view"));
  search("Desk lamp");
  open_popup(d, "a card's categories", noted("light.desk menu"));
  search("LED strip");
  open_popup(d, "a light's own colour", noted("light.strip custom colour"));
  search("Boiler mode");
  open_popup(d, "a select's options", [&] { return last_drawn(d, "eco"); });
  search("House mode");
  open_popup(d, "a select without options", [&] { return last_drawn(d, "day"); });
  search("");

  d.show(Page::Media);
  open_popup(d, "outputs", placed("##media-sink"));
  d.show(Page::Screen);
  open_popup(d, "monitor backends", placed("##backend"));
  open_popup(d, "monitor positions", placed("##position"));
  d.show(Page::Theme);
  open_popup(d, "a palette colour", [&]() -> std::optional<ImRect> {
    // The swatch sits above its name.
    const auto name = test::find_drawn_text(d.ui.draw_data(), "success");
    if (!name) return std::nullopt;
    return ImRect(name->Min.x, name->Min.y - 24, name->Min.x + 24, name->Min.y - 4);
  });
  tap_found(d, "own sound files", placed("custom files"));
  d.frames(2);
  d.show(Page::Addons);
  open_popup(d, "an addon's colour", placed("##colour"));

  // The bind editor with every kind of action and its boxes, and a
  // gesture's kinds.
  for (int choice = 0; choice < kActionChoices; ++choice) {
    d.f.app.binds.bind_editor = new_bind_editor();
    d.f.app.binds.bind_editor->action = default_action_for_choice(choice);
    if (choice == 0) choose_trigger_kind(*d.f.app.binds.bind_editor, TriggerKindChoice::Gesture);
    d.show(Page::Binds);
    for (const char* box : {"##action-choice", "##page-choice", "##http-method", "##remote-computer", "##ha-domain",
                            "##ha-service", "##ha-computer", "##gesture-kind"})
      if (ledger.rect_of(box)) open_popup(d, box, placed(box));
    if (const char* manual = "type by hand##ha-manual"; ledger.rect_of(manual)) {
      tap_found(d, manual, placed(manual));
      d.frames(2);
    }
  }
  d.f.app.binds.bind_editor.reset();

  // The control centre over a page, the computer's screen over the window.
  set_control_centre_open(d.f.app, true, d.f.clock.now());
  d.frames(4);
  set_control_centre_open(d.f.app, false, d.f.clock.now());
  d.frames(4);
  d.f.app.share.screen_full_view = true;
  d.show(Page::Screen);
  EXPECT_TRUE(control_rect("screen-close"));
  d.f.app.share.screen_full_view = false;

  // The questions asked before a step that cannot be undone.
  const auto asked = [](const char* answer) { EXPECT_TRUE(control_rect(answer)) << answer; };
  d.f.app.link.pending_power_action = PowerAction::restart;
  d.show(Page::Control);
  asked("yes, do it");
  d.f.app.bt.confirm_remove = "AA:AA:AA:AA:AA:01";
  d.show(Page::Bluetooth);
  asked("remove it:AA:AA:AA:AA:AA:01");
  d.f.app.sound.move_sound_asks_left = 2;
  d.show(Page::Audio);
  asked("yes, move it");

  const std::vector<std::string> shared = ledger.shared();
  EXPECT_GT(ledger.items_seen(), 5000u);
  EXPECT_TRUE(shared.empty()) << "identities shared within a frame:" << lines(shared);
}

// ---- texts from users and peers ---------------------------------------------

// "##" in these texts would hide what follows it in a toolkit label, and
// "###" would make the rest the identity.
TEST(OutsideTexts, ShowAsTheyAreWithAnIdentityEach) {
  struct Case {
    const char* where;
    std::function<void(DeckFrames&)> set_up;  // seeds and opens the place
    std::vector<std::string> shown;           // each drawn as it is
    int times = 1;                            // how often the first is drawn
  };
  // Opens a combo box or a popup by tapping the text drawn in it.
  auto tap_text = [](DeckFrames& d, std::string_view text) {
    const std::optional<ImRect> at = last_drawn(d, text);
    ASSERT_TRUE(at) << text;
    d.tap(at->GetCenter());
  };
  const Case cases[] = {
      {"a computer's name in the bind editor",
       [&](DeckFrames& d) {
         d.f.app.config.hosts[0].name = "PC##2";
         d.f.app.config.hosts.push_back(test::test_host("pc2", "PC##2"));
         d.f.app.binds.bind_editor = new_bind_editor();
         d.f.app.binds.bind_editor->action = Action::Remote{std::string("PC##2"), "media"};
         d.show(Page::Binds);
         ASSERT_TRUE(tap_noted(d, "##remote-computer"));
       },
       {"PC##2"}, 3},
      {"a category name among the tile views",
       [&](DeckFrames& d) {
         test::seed_home_assistant(d);
         d.f.app.ha.categories = {{"c1", "Lights##2", {"light.desk"}}, {"c2", "Lights##2", {"light.strip"}}};
         d.show(Page::Ha);
         tap_text(d, "whole home");
       },
       {"Lights##2 · 1"}, 2},
      {"a select entity's options",
       [&](DeckFrames& d) {
         test::seed_home_assistant(d);
         for (HaEntity& e : d.f.app.ha.entities.edit())
           if (e.entity_id == "select.mode") {
             e.state = "eco##1";
             e.attributes["options"] = {"eco##1", "eco##1", "off###x"};
           }
         d.f.app.ha.search = "boiler";
         d.show(Page::Ha);
         tap_text(d, "eco##1");
       },
       {"eco##1", "off###x"}, 3},
      {"an addon's choice options",
       [&](DeckFrames& d) {
         test::write_file(addons_dir() / "w" / "addon.json",
                          R"({"id":"w","name":"W","version":"1","author":"","scope":"deck","description":"","settings":[)"
                          R"({"key":"unit","label":"Unit","kind":"choice","options":["a##1","a##1","b###c"]}]})");
         d.show(Page::Addons);
         bring_to_middle(d, test::drawn_text_centre(d.ui.draw_data(), "Unit").value_or(ImVec2(0, 360)).y);
       },
       {"a##1", "b###c"}, 2},
      {"the player's outputs and players",
       [&](DeckFrames& d) {
         d.f.online();
         MediaState m;
         m.available = true;
         m.player = "vlc##2";
         m.players = {"vlc##2", "vlc##2"};
         m.sink = "Speakers##2";
         m.sinks = {"Speakers##2", "Speakers##2"};
         d.f.app.media.media = m;
         d.show(Page::Media);
         bring_to_middle(d, test::drawn_text_centre(d.ui.draw_data(), "Speakers").value_or(ImVec2(0, 360)).y);
         tap_text(d, "Speakers##2");
       },
       {"Speakers##2", "vlc##2"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    DeckFrames d;
    d.f.app.lang = UiLang::English;
    test::ItemLedger ledger;
    c.set_up(d);
    d.frames(2);
    for (const std::string& text : c.shown) EXPECT_TRUE(test::find_drawn_text(d.ui.draw_data(), text)) << text;
    EXPECT_TRUE(test::find_drawn_text(d.ui.draw_data(), c.shown[0], c.times - 1)) << c.times << " × " << c.shown[0];
    for (const std::string& label : ledger.labels())
      for (const std::string& text : c.shown) EXPECT_EQ(label.find(text), std::string::npos) << "a toolkit label: " << label;
    const std::vector<std::string> shared = ledger.shared();
    EXPECT_TRUE(shared.empty()) << "identities shared within a frame:" << lines(shared);
  }
}

}  // namespace
}  // namespace vtl
