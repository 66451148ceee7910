// Mirrored notifications in the real window against the fake daemon: new
// ones pop up, the control centre lists them, the page shows them with their
// pictures; a swipe on a card dismisses it on the computer, a tap opens it,
// "read all" and "clear" act. Screenshots of the popups, the control centre
// and the page are kept.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/control_centre.hpp"
#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "config/config_json.hpp"
#include "pages/page_kit.hpp"
#include "support/fake_daemon.hpp"
#include "support/picture_samples.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;

// Joins one notification's JSON by hand. The texts go in unescaped, so a quote or backslash in
// them would break the JSON; base64 pictures contain neither. An empty image stands for a
// notification without a picture.
std::string note_json(int id, const char* app, const char* summary, int urgency, const std::string& image) {
  return "{\"id\":" + std::to_string(id) + ",\"app\":\"" + app + "\",\"summary\":\"" + summary +
         "\",\"body\":\"from the fake daemon\",\"icon\":\"\",\"image\":\"" + image + "\",\"urgency\":" +
         std::to_string(urgency) + ",\"ts\":1700000000000,\"has_actions\":false}";
}


// Makes a step condition that holds once the daemon has seen such a request. The path is copied,
// but the daemon is held by reference and method as a bare pointer, so both must outlive the
// script; the callers pass string literals.
std::function<bool(DeckApp&)> requested(const test::FakeDaemon& daemon, const char* method, std::string path) {
  return [&daemon, method, path](DeckApp&) { return daemon.last(method, path).has_value(); };
}

TEST(NotificationsWindow, PopupsCentreAndPageAgainstTheDaemon) {
  test::TempHome home;
  test::FakeDaemon daemon;
  const std::string picture = test::base64(test::sample_png(96, 96));
  // Three notifications with urgencies 0, 1 and 2. Only the first two carry a picture, which is
  // why the first step waits for three popups but two entries in notes.art.
  const std::string list = "[" + note_json(1, "Telegram Desktop", "Lunch at noon?", 0, picture) + "," +
                           note_json(2, "Steam", "Download finished", 1, picture) + "," +
                           note_json(3, "", "Battery low", 2, "") + "]";
  daemon.reply_json("GET", "/api/v1/notifications", list);
  daemon.reply_json("GET", "/api/v1/notifications/log", list);
  // Must match the token of the host entry below.
  daemon.require_token("tok-1");

  DeckConfig config = default_deck_config();
  config.lang = "en";
  config.last_page = "home";
  config.hosts.push_back(HostConfig{.id = "desk", .name = "desk", .url = daemon.base(), .token = "tok-1"});
  config.active_host = "desk";

  const fs::path popups_png = test::fresh_shot("notifications-popups.png");
  const fs::path centre_png = test::fresh_shot("notifications-control-centre.png");
  const fs::path page_png = test::fresh_shot("notifications-page.png");
  // Shared by the finger steps, whose lambdas capture by value: the first stores the press point
  // here and the later ones read it. A plain ImVec2 would be copied into each lambda, and the
  // stored point would not reach the others.
  auto press = std::make_shared<ImVec2>();
  test::Script s;
  // The steps build on one another: card 2 is swiped away before card 1 is tapped, and clear comes
  // last because the earlier steps need cards to act on. The log keeps answering with all three
  // notifications after the first step empties the live list.
  s.steps = {
      {"three popups", [](DeckApp& a) { return a.notes.popups.size() == 3 && a.notes.art.size() == 2; },
       // Ids the daemon sends again would count as new once dismissed.
       [&](DeckApp&) { daemon.reply_json("GET", "/api/v1/notifications", "[]"); }},
      test::screenshot_step(popups_png),
      {"open the centre", [](DeckApp&) { return true; },
       [](DeckApp& a) { set_control_centre_open(a, true, Clock::now()); }},
      {"rows shown", [](DeckApp& a) { return a.cc.open && !a.cc.animating && a.hook.swipe_cards.size() == 3; },
       [](DeckApp&) {}},
      test::screenshot_step(centre_png),
      {"close the centre", [](DeckApp&) { return true; },
       [](DeckApp& a) { set_control_centre_open(a, false, Clock::now()); }},
      {"to the page", [](DeckApp& a) { return !a.cc.open; },
       [](DeckApp& a) { open_page(a, Page::Notifications, Clock::now()); }},
      {"cards settled", test::control_settled("Download finished"), [](DeckApp&) {}},
      test::screenshot_step(page_png),
      // A finger swipes the middle card to the right.
      {"finger down", test::control_settled("Download finished"),
       [=](DeckApp&) {
         *press = control_rect("Download finished")->GetCenter();
         // The finger then moves to 40 and on to 320 pixels right of this point at the same
         // height, and lifts there. Each event has a step of its own, so the drag arrives in
         // stages rather than as one jump.
         test::push_finger(SDL_FINGERDOWN, *press);
       }},
      {"move", [](DeckApp&) { return true; },
       [=](DeckApp&) { test::push_finger(SDL_FINGERMOTION, ImVec2(press->x + 40, press->y)); }},
      {"move on", [](DeckApp&) { return true; },
       [=](DeckApp&) { test::push_finger(SDL_FINGERMOTION, ImVec2(press->x + 320, press->y)); }},
      {"lift", [](DeckApp&) { return true; },
       [=](DeckApp&) { test::push_finger(SDL_FINGERUP, ImVec2(press->x + 320, press->y)); }},
      {"dismissed", requested(daemon, "POST", "/api/v1/notifications/2/dismiss"), [](DeckApp&) {}},
      {"tap a card", test::control_settled("Lunch at noon?"), [&](DeckApp&) { s.tap("Lunch at noon?"); }},
      {"opened", requested(daemon, "POST", "/api/v1/notifications/1/activate"), [](DeckApp&) {}},
      {"read all", test::control_settled("read all"), [&](DeckApp&) { s.tap("read all"); }},
      {"all read", [](DeckApp& a) { return a.notes.unread_count == 0; }, [](DeckApp&) {}},
      {"clear", test::control_settled("clear"), [&](DeckApp&) { s.tap("clear"); }},
      {"cleared", requested(daemon, "POST", "/api/v1/notifications/clear"), [](DeckApp&) {}},
  };
  DeckRunHooks hooks;
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  ASSERT_EQ(run_deck(WindowOptions{}, config, hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();

  // Card 1 is the tapped one; only card 2 was swiped.
  EXPECT_FALSE(daemon.last("POST", "/api/v1/notifications/1/dismiss")) << "the tap opened, it did not dismiss";
  for (const fs::path& png : {popups_png, centre_png, page_png}) test::expect_screenshot(png);
}

}  // namespace
}  // namespace vtl
