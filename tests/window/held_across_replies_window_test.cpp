// A finger held on a control of the shell or of a page while a peer's reply
// redraws the frame before it: a notification arriving under the control
// centre, a clock addon installed from the store, the computer's answer to
// "create pad", a Home Assistant reload under the bind editor. A drag keeps
// its slider and ends where the finger lifted; a tap acts once, on what it
// pressed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "addons/addon_package.hpp"
#include "addons/addon_store.hpp"
#include "app/control_centre.hpp"
#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "binds/binds_model.hpp"
#include "binds/editor_model.hpp"
#include "config/config_json.hpp"
#include "pages/page_kit.hpp"
#include "support/fake_daemon.hpp"
#include "support/fake_home_assistant.hpp"
#include "support/fake_store.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"
#include "util/digest.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;

// The steps of one hold: the finger goes down on the control noted under
// `label` (on its slider's knob when `knob` gives the value's fraction),
// slides half of `slide` at once, lets `change` ask the peer, waits until
// `changed` has been drawn for a few frames, slides the rest and lifts.
struct Hold {
  // Looked up afresh in each frame through control_rect, so it names the control wherever the
  // layout has put it. It is a bare pointer and must outlive the script.
  const char* label;
  std::function<bool(DeckApp&)> in_view;
  // Called once, just before the finger goes down, so a test also uses it to note the value the
  // drag starts from.
  std::function<float(DeckApp&)> knob;  // none: a tap in the middle
  // In pixels along x. At 0 no motion event is sent at all, and the finger lifts exactly where it
  // went down.
  float slide = 0;
  // It becomes a step's action as it is, so a test whose request is already out passes a lambda
  // that does nothing rather than leaving it unset.
  std::function<void(DeckApp&)> change;
  std::function<bool(DeckApp&)> changed;
};

// Where the finger went down and where it lifted, once the steps ran.
struct Gesture {
  // Written by the steps while the app runs and read by the test afterwards. `track` is the
  // control's rectangle at the press; it is not renewed if the control moves later, so widths
  // taken from it belong to the drag as it began.
  ImVec2 down{}, up{};
  ImRect track{};
};

// Gives six steps, each with a condition to wait for and an action to run then. Press, half slide,
// request, second half and lift are separate steps, so the app draws between them and sees a
// finger that is really held. The hold is copied into the steps, while `g` is shared, so the
// caller reads the same points the steps wrote.
std::vector<test::Script::Step> held_steps(const Hold& h, std::shared_ptr<Gesture> g) {
  auto frames_since = std::make_shared<int>(-1);
  return {
      {"control in view", h.in_view,
       [h, g](DeckApp& app) {
         // The rectangle is taken without a check: `in_view` may only answer true in a frame where
         // the control is noted.
         g->track = *control_rect(h.label);
         g->down = g->track.GetCenter();
         // A drag has to start on the knob. With a track from x = 100 to x = 500 and a fraction of
         // 0.25, the finger goes down at x = 200.
         if (h.knob) g->down.x = g->track.Min.x + h.knob(app) * g->track.GetWidth();
         g->up = ImVec2(g->down.x + h.slide, g->down.y);
         test::push_finger(SDL_FINGERDOWN, g->down);
       }},
      {"slid", [](DeckApp&) { return true; },
       [h, g](DeckApp&) {
         // A slide of 120 moves 60 here, before the peer is asked, so the drag is already under
         // way when the frame changes. The other 60 follow once the change is drawn.
         if (h.slide != 0) test::push_finger(SDL_FINGERMOTION, ImVec2(g->down.x + h.slide / 2, g->down.y));
       }},
      {"peer asked", [](DeckApp&) { return true; }, h.change},
      {"change drawn",
       [h, frames_since](DeckApp& app) {
         // The count stays at -1 until `changed` first holds, and from then on `changed` is not
         // asked again. The frame that sees the change counts as 1 and the step passes at 4, three
         // frames later, so the new layout has been drawn with the finger still down.
         if (*frames_since < 0 && h.changed(app)) *frames_since = 0;
         return *frames_since >= 0 && ++*frames_since > 3;
       },
       [h, g](DeckApp&) {
         // The last motion goes out one step before the lift at the same point, so the control
         // gets the final position while it is still held.
         if (h.slide != 0) test::push_finger(SDL_FINGERMOTION, g->up);
       }},
      {"slid on", [](DeckApp&) { return true; }, [g](DeckApp&) { test::push_finger(SDL_FINGERUP, g->up); }},
      {"lifted", [n = 0](DeckApp&) mutable { return ++n > 4; }, [](DeckApp&) {}},
  };
}

// Waits until the control lies wholly between `top` and `bottom`, then until it has settled there.
// A control that reaches `bottom` or lies below it gets one wheel step down per frame; one that is
// not noted yet is only waited for. The settled check is kept inside the returned function, so
// each call of this helper starts its own.
std::function<bool(DeckApp&)> settled_between(const char* label, float top, float bottom) {
  return [label, top, bottom, settled = test::control_settled(label)](DeckApp& app) mutable {
    const auto r = control_rect(label);
    if (r && r->Min.y > top && r->Max.y < bottom) return settled(app);
    if (r && r->Max.y >= bottom) test::push_wheel_down();
    return false;
  };
}

// The hook holds `s` by reference, which works because run_deck returns only when the run is over.
// The result is run_deck's own; a script that got stuck shows in `timed_out`, so tests check both.
int run(const DeckConfig& config, test::Script& s) {
  DeckRunHooks hooks;
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  return run_deck(WindowOptions{}, config, hooks);
}

// The tests find controls by their English labels, hence the fixed language. `active_host` has to
// repeat the id of the host added here, or the config would name a computer it does not hold.
DeckConfig english_on(const char* page, const std::string& computer) {
  DeckConfig config = default_deck_config();
  config.lang = "en";
  config.last_page = page;
  config.hosts.push_back(HostConfig{.id = "pc1", .name = "desk", .url = computer, .token = "tok"});
  config.active_host = "pc1";
  return config;
}

// ---- the control centre ----

TEST(HeldAcrossReplies, AllNotificationsTappedWhileOneArrivesOpensThePageAndReadsNothing) {
  test::TempHome home;
  test::FakeDaemon daemon;
  // With both lists empty at the first poll, nothing is unread when the control centre opens, so
  // the notification set later is the one that changes the layout under the finger.
  daemon.reply_json("GET", "/api/v1/notifications", "[]");
  daemon.reply_json("GET", "/api/v1/notifications/log", "[]");
  test::Script s;
  auto g = std::make_shared<Gesture>();
  s.steps = {
      {"first poll", [&](DeckApp&) { return daemon.last("GET", "/api/v1/notifications").has_value(); },
       [](DeckApp& a) { set_control_centre_open(a, true, Clock::now()); }},
  };
  // "read all" comes in before "all notifications" once one is unread.
  const Hold tap{"cc:all notifications",
                 [settled = test::control_settled("cc:all notifications")](DeckApp& a) mutable {
                   // While the control centre still slides in, its controls move by themselves; a
                   // press then could miss for reasons that have nothing to do with the reply.
                   return a.cc.open && !a.cc.animating && settled(a);
                 },
                 {}, 0,
                 [&](DeckApp&) {
                   // Only the daemon's answer is changed here. The app learns of it from its next
                   // poll, which is why the hold waits for the unread count and the new button.
                   daemon.reply_json("GET", "/api/v1/notifications",
                                     R"([{"id":7,"app":"Steam","summary":"Download finished","body":"","icon":"",)"
                                     R"("image":"","urgency":1,"ts":1700000000000,"has_actions":false}])");
                 },
                 [](DeckApp& a) { return a.notes.unread_count == 1 && control_rect("cc:read all").has_value(); }};
  for (auto& step : held_steps(tap, g)) s.steps.push_back(step);
  // Copied out in the last step, since the app exists only during the run. Home is also where the
  // app starts, so a tap that does nothing fails the check for the page.
  Page page = Page::Home;
  std::uint32_t unread = 0;
  s.steps.push_back({"after", [](DeckApp&) { return true; }, [&](DeckApp& a) {
                       page = a.nav.page;
                       unread = a.notes.unread_count;
                     }});
  ASSERT_EQ(run(english_on("home", daemon.base()), s), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
  EXPECT_EQ(page, Page::Notifications) << "the tap opens the page it pressed";
  EXPECT_EQ(unread, 1u) << "the button that came in under the finger did not act";
}

// ---- the clock page: a clock addon installed from the store ----

const char* kBerlinClock = R"({"id":"berlin","name":"Berlin clock","version":"1.0","author":"ann","scope":"deck",
"description":"A face.","deck":{"clock":"c.json"}})";

struct ClockCase {
  const char* what;
  const char* label;
  bool drag;
};

TEST(HeldAcrossReplies, ClockControlsHeldWhileAnAddonFaceArrivesBeforeThem) {
  const ClockCase cases[] = {
      {"the speed slider dragged", "clock speed", true},
      {"the date switch tapped", "date", false},
  };
  // Home, store and script are made anew for each case, so the addon installed by the first is not
  // already there in the second.
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempHome home;
    test::FakeStore store;
    // The same bytes are served by the store and hashed for the catalogue entry, so the digest
    // always matches the download.
    const std::string pkg =
        *zip_package_bytes({{"addon.json", kBerlinClock}, {"c.json", R"({"style":"digital","speed":2.5})"}});
    store.set("/p/berlin.vtladdon", {200, pkg, {}});
    CatalogEntry entry;
    entry.id = "berlin";
    entry.name = "Berlin clock";
    entry.url = store.url("/p/berlin.vtladdon");
    entry.sha256 = hex_digest(sha256(pkg));

    test::Script s;
    auto g = std::make_shared<Gesture>();
    ClockCfg before;
    const Hold hold{c.label, settled_between(c.label, 120, 560),
                    c.drag ? std::function<float(DeckApp&)>([&](DeckApp& a) {
                      before = a.config.clock;
                      // The slider runs from 0.2 to 3.0, a span of 2.8: a speed of 1.6 gives 1.4 /
                      // 2.8, the middle of the track.
                      return (a.config.clock.speed - 0.2f) / 2.8f;
                    })
                           : std::function<float(DeckApp&)>(),
                    c.drag ? 120.0f : 0.0f,
                    [&](DeckApp& a) {
                      // A tap has no `knob` to note the starting values, so they are taken here,
                      // with the finger down and the switch not yet let go.
                      if (!c.drag) before = a.config.clock;
                      install_from_store(a, entry, Clock::now());
                    },
                    [](DeckApp& a) { return !a.addons.installing_addon && control_rect("Berlin clock").has_value(); }};
    s.steps = held_steps(hold, g);
    ClockCfg after;
    s.steps.push_back({"after", [](DeckApp&) { return true; }, [&](DeckApp& a) { after = a.config.clock; }});
    ASSERT_EQ(run(english_on("clock", "http://127.0.0.1:9"), s), 0);
    ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
    if (c.drag) {
      const float width = g->track.GetWidth();
      // The distance slid becomes a share of the span, rounded to hundredths. From 1.0 on a track
      // 560 wide, 120 / 560 * 2.8 adds 0.6 and gives 1.6. The tolerance allows one hundredth
      // either way. Nothing is clamped here, so the drag must end within the track.
      const float expected = std::round((before.speed + 120.0f / width * 2.8f) * 100.0f) / 100.0f;
      EXPECT_NEAR(after.speed, expected, 0.011f) << "the value where the finger lifted";
    } else {
      EXPECT_EQ(after.date, !before.date) << "the pressed switch flipped";
      // `seconds` stands for the neighbour a shifted layout could bring under the finger.
      EXPECT_EQ(after.seconds, before.seconds) << "the one before it did not";
    }
  }
}

// ---- the gamepad page: the computer's answer to "create pad" ----

TEST(HeldAcrossReplies, ScaleSliderDraggedWhileThePadCardChangesAboveIt) {
  test::TempHome home;
  test::FakeDaemon daemon;
  test::EndpointBehaviour created;
  created.reply.body = R"({"pad":{"id":"1f","name":"deck · Xbox 360","kind":"xbox360","bus_id":1,"dev_id":"1-1",)"
                       R"("created_at":1,"connected":true,"last_input_ms":0,"rumble":[0,0],"error":""},)"
                       R"("udp_secret":"s3cret"})";
  // The delay leaves time to scroll to the slider and press it while the request is still open. If
  // it were too short, the check in `knob` would report it.
  created.mode = test::FakeMode::Stall;
  created.delay = 4000ms;
  daemon.behave("POST", "/api/v1/pads", created);
  // The computer lists the pad it makes; the deck forgets a pad it does not.
  std::string status = test::FakeDaemon::sample("status");
  // Each pass replaces one occurrence, and the loop ends because the new text does not contain the
  // old. The 7 counts the quotes of "pad-1".
  for (std::size_t at; (at = status.find("\"pad-1\"")) != std::string::npos;) status.replace(at, 7, "\"1f\"");
  daemon.reply_json("GET", "/api/v1/status", status);

  test::Script s;
  auto g = std::make_shared<Gesture>();
  float before = 0;
  s.steps = {
      {"create button", test::control_settled("create pad"), [&](DeckApp&) { s.tap("create pad"); }},
      {"creating", [](DeckApp& a) { return a.gamepad.pad_creating; }, [](DeckApp&) {}},
  };
  const Hold drag{"scale slider", settled_between("scale slider", 120, 700),
                  [&](DeckApp& a) {
                    EXPECT_TRUE(a.gamepad.pad_creating) << "the answer came before the finger";
                    before = a.deck_view.scale;
                    // The scale runs from 0.6 to 1.4, so 1.0 puts the finger at 0.5, the middle of
                    // the track.
                    return (a.deck_view.scale - 0.6f) / 0.8f;
                  },
                  60.0f, [](DeckApp&) {}, [](DeckApp& a) { return a.gamepad.active_pad.has_value(); }};
  for (auto& step : held_steps(drag, g)) s.steps.push_back(step);
  float after = 0;
  s.steps.push_back({"after", [](DeckApp&) { return true; }, [&](DeckApp& a) { after = a.deck_view.scale; }});
  ASSERT_EQ(run(english_on("gamepad", daemon.base()), s), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
  // Same sum as for the clock's speed, with a span of 0.8: from 1.0 on a track 480 wide, 60 / 480
  // * 0.8 gives 1.1.
  const float expected = std::round((before + 60.0f / g->track.GetWidth() * 0.8f) * 100.0f) / 100.0f;
  EXPECT_NEAR(after, expected, 0.011f) << "the value where the finger lifted";
}

// ---- the bind editor: Home Assistant's entities loaded again ----

std::string light_states(std::initializer_list<const char*> ids) {
  // The opening bracket alone has length 1, so a comma goes before every lamp but the first. An
  // empty list gives "[]".
  std::string out = "[";
  for (const char* id : ids) {
    if (out.size() > 1) out += ",";
    out += std::string(R"({"entity_id":"light.)") + id + R"(","state":"off","attributes":{"friendly_name":"Lamp )" +
           id + R"("},"last_changed":"2024-01-01T00:00:00+00:00"})";
  }
  return out + "]";
}

TEST(HeldAcrossReplies, EntityTappedWhileAReloadAddsOneBeforeItIsNeverAnother) {
  test::TempHome home;
  test::FakeHomeAssistant ha;
  ha.set_states(light_states({"b", "c"}));
  DeckConfig config = english_on("binds", "http://127.0.0.1:9");
  config.ha_instances = {HaInstance{"s1", "home", ha.base(), test::FakeHomeAssistant::kToken}};
  config.ha_active = "s1";

  test::Script s;
  auto g = std::make_shared<Gesture>();
  const char* load = "load from home assistant";
  s.steps = {
      {"editor", [](DeckApp&) { return true; },
       [](DeckApp& a) {
         // The editor is put straight into the app's state with the Home Assistant action chosen,
         // so the script starts at the load button.
         BindEditor e = new_bind_editor();
         e.action = default_action_for_choice(kHaChoice);
         a.binds.bind_editor = e;
       }},
      {"load button", settled_between(load, 120, 560), [&](DeckApp&) { s.tap(load); }},
      {"loaded", [](DeckApp& a) { return a.ha.loaded && a.ha.entities.size() == 2 && !a.ha.in_flight; },
       [&](DeckApp&) {
         // The next answer is slow and has a lamp that sorts first.
         ha.set_states(light_states({"a", "b", "c"}));
         ha.server().set_mode("GET", "/api/states", test::FakeMode::Stall, 2500ms);
       }},
      {"load again", test::control_settled(load), [&](DeckApp&) { s.tap(load); }},
      {"asked", [](DeckApp& a) { return a.ha.in_flight; }, [](DeckApp&) {}},
  };
  const Hold tap{"entity:light.c", settled_between("entity:light.c", 120, 700), {}, 0,
                 [](DeckApp& a) { EXPECT_TRUE(a.ha.in_flight) << "the answer came before the finger"; },
                 [](DeckApp& a) { return a.ha.entities.size() == 3 && control_rect("entity:light.a").has_value(); }};
  for (auto& step : held_steps(tap, g)) s.steps.push_back(step);
  std::string picked;
  s.steps.push_back({"after", [](DeckApp&) { return true; }, [&](DeckApp& a) {
                       // Without an open editor or a Home Assistant action in it, `picked` stays
                       // empty.
                       if (const auto* h = a.binds.bind_editor ? a.binds.bind_editor->action.get_if<Action::Ha>() : nullptr)
                         picked = h->entity;
                     }});
  ASSERT_EQ(run(config, s), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
  // The row may move away from the finger, so a tap that picks nothing is accepted. What must not
  // happen is that light.b, moved into the place of light.c, is picked.
  EXPECT_TRUE(picked.empty() || picked == "light.c") << "picked " << picked;
}

}  // namespace
}  // namespace vtl
