// One rule for the hand on every surface, in the real window: a finger as a
// person moves it (window pixels through SDL and the app's input hook), on
// the desktop, where the pointer is made from the touch, and on the
// handheld's touch path. On each surface a still tap acts once; a slow slide
// off, a flick off whose last move comes with the lift, and a slide onto the
// control from empty space or from another control do nothing; a still tap
// whose control a changing list moved from under the finger acts once, on
// what it pressed; a long press on a light's palette colour removes it once.
// The toast has no control: a touch on it reaches nothing beneath. On the
// own keyboard a finger that slides from key to key, slowly or in a swipe
// either way, and two fingers tapping together, type only a key's own tap
// and neither move the page nor reach the binds.
// What a control does is read from what it changes: the page, a setting, the
// fake computer's, Home Assistant's or sound server's record of what it was
// asked.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/control_centre.hpp"
#include "app/deck_app.hpp"
#include "app/input/pump.hpp"
#include "app/osk.hpp"
#include "app/toast.hpp"
#include "app/window.hpp"
#include "binds/binds_model.hpp"
#include "config/config_json.hpp"
#include "pages/page_kit.hpp"
#include "support/fake_bluetooth.hpp"
#include "support/fake_daemon.hpp"
#include "support/fake_home_assistant.hpp"
#include "support/fake_notification_feed.hpp"
#include "support/fake_programs.hpp"
#include "support/live_app.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"
#include "theme/toolkit_items.hpp"

namespace vtl {
namespace {

using json = nlohmann::json;
using Steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

// ---- what the latest frame placed ------------------------------------------

// Every item that takes input in the current frame, with the panel it lies
// in: the bars, the stage and the popups note no labels, so their controls
// are found by identity or by place.
class FrameItems final : public ItemSink {
 public:
  struct Item {
    ImGuiID id;
    ImRect rect;
    std::string window;  // the root panel's name
  };
  FrameItems() { set_item_sink(this); }
  ~FrameItems() override { set_item_sink(nullptr); }
  FrameItems(const FrameItems&) = delete;
  FrameItems& operator=(const FrameItems&) = delete;

  void item(ImGuiID id, const ImRect& bb, std::string_view) override {
    if (ImGui::GetFrameCount() != frame_) {
      frame_ = ImGui::GetFrameCount();
      items_.clear();
    }
    const ImGuiWindow* w = ImGui::GetCurrentWindowRead();
    items_.push_back({id, bb, w && w->RootWindow ? w->RootWindow->Name : ""});
  }
  const std::vector<Item>& items() const { return items_; }
  std::optional<ImRect> rect_of(ImGuiID id) const {
    for (const Item& i : items_)
      if (i.id == id) return i.rect;
    return std::nullopt;
  }
  // The n-th item, top to bottom, of a panel whose name starts with
  // `window`, among those at least `min` in size.
  const Item* nth_sized(std::string_view window, std::size_t n, ImVec2 min) const {
    std::vector<const Item*> found;
    for (const Item& i : items_)
      if (i.window.starts_with(window) && i.rect.GetWidth() >= min.x && i.rect.GetHeight() >= min.y) found.push_back(&i);
    std::stable_sort(found.begin(), found.end(), [](const Item* a, const Item* b) { return a->rect.Min.y < b->rect.Min.y; });
    return n < found.size() ? found[n] : nullptr;
  }
  // The n-th item placed in a panel whose name starts with `window`.
  const Item* nth_in(std::string_view window, std::size_t n) const {
    for (const Item& i : items_)
      if (i.window.starts_with(window) && n-- == 0) return &i;
    return nullptr;
  }
  bool near_any(ImVec2 p, float margin) const {
    return std::any_of(items_.begin(), items_.end(), [&](const Item& i) {
      return p.x > i.rect.Min.x - margin && p.x < i.rect.Max.x + margin && p.y > i.rect.Min.y - margin &&
             p.y < i.rect.Max.y + margin;
    });
  }

 private:
  int frame_ = -1;
  std::vector<Item> items_;
};

// The identity a kit control of `role` has in the panel `window`, under the
// scopes pushed by name.
ImGuiID kit_id(const char* window, std::initializer_list<const char*> scopes, std::string_view role) {
  ImGuiID seed = ImHashStr(window);
  for (const char* s : scopes) seed = ImHashStr(s, 0, seed);
  return ImHashData(role.data(), role.size(), seed);
}

// The topmost panel that takes the pointer at `p`.
const ImGuiWindow* panel_at(ImVec2 p) {
  const ImGuiContext& g = *GImGui;
  for (int i = g.Windows.Size - 1; i >= 0; --i) {
    const ImGuiWindow* w = g.Windows[i];
    if (!w->Active || w->Hidden || (w->Flags & ImGuiWindowFlags_NoMouseInputs)) continue;
    if (w->Rect().Contains(p)) return w->RootWindow;
  }
  return nullptr;
}

// ---- the world around the app ----------------------------------------------

Notification note(std::uint64_t id) {
  return Notification{.id = id, .app = "chat", .summary = "message " + std::to_string(id), .body = "from the feed",
                      .ts = 1700000000000};
}

json bt_device(const char* address, const char* name) {
  return {{"address", address}, {"name", name}, {"icon", "input-keyboard"}, {"paired", false},
          {"connected", false}, {"trusted", false}, {"blocked", false}, {"available", true}, {"rssi", -60}};
}

json entity(const std::string& id, const std::string& state, json attributes) {
  return {{"entity_id", id}, {"state", state}, {"attributes", std::move(attributes)}};
}

// The app's clock in a row: one frame's step a frame, so that a gesture
// lasts what its script says in frames however slow the machine runs (on a
// loaded one the three frames of a still tap outlast the long press).
class FrameClock {
 public:
  TimePoint now() const { return now_; }
  void next_frame() { now_ += kFrame; }

 private:
  static constexpr auto kFrame = std::chrono::microseconds(16667);  // 60 Hz
  TimePoint now_ = Steady::now();
};

// The fakes a row may need; a surface sets up the ones it uses.
struct World {
  test::TempHome home;
  FrameClock clock;
  // Nothing real is started; Steam's keyboard cannot be, so the own opens.
  test::FakePrograms programs{test::FakePrograms::PathMode::Only};
  test::FakeDaemon daemon;
  std::unique_ptr<test::NotificationFeed> feed;
  std::unique_ptr<test::ScriptedBluetooth> bt;
  std::unique_ptr<test::FakeHomeAssistant> ha;
  FrameItems items;
  // Every page the app went to, in order: a page reached and left again
  // in one gesture (a tap, then a swipe's turn) still counts.
  std::vector<Page> visits;
  std::optional<Page> shown;
  // Frames in which the page stood off its place (it followed a finger or
  // slid); gestures that turned it or went to the binds.
  int page_moved = 0;
  int gestures = 0;
  std::optional<TimePoint> gesture_at;
  // The toast is shown again each frame, so that it does not go by time
  // in the middle of a gesture.
  bool keep_toast = false;
  // Three notifications have been raised to pop up.
  bool popups_sent = false;
  // The notification card that lies under the toast.
  std::optional<std::uint64_t> beneath;

  void watch(const DeckApp& app) {
    if (shown && *shown != app.nav.page) visits.push_back(app.nav.page);
    shown = app.nav.page;
    page_moved += app.motion.page_offset != 0 || app.motion.slide.running;
    if (app.hook.last_gesture && app.hook.last_gesture->second != gesture_at) {
      gesture_at = app.hook.last_gesture->second;
      ++gestures;
    }
  }
  int visits_to(Page p) const { return static_cast<int>(std::count(visits.begin(), visits.end(), p)); }

  // Every service call Home Assistant received, as (path, body).
  std::vector<std::pair<std::string, json>> service_calls() const {
    std::vector<std::pair<std::string, json>> out;
    if (!ha) return out;
    for (const auto& r : ha->requests())
      if (r.method == "POST" && r.path.starts_with("/api/services/"))
        out.emplace_back(r.path, json::parse(r.body, nullptr, false));
    return out;
  }
  int service_calls_for(const std::string& entity_id, bool matching = true) const {
    int n = 0;
    for (const auto& [path, body] : service_calls())
      n += (body.is_object() && body.value("entity_id", "") == entity_id) == matching;
    return n;
  }
  // The deck's volume set by the sound server's program, louder (above
  // the 40 % it reports) or not.
  int volume_sets(bool louder) const {
    int n = 0;
    for (const auto& c : programs.calls("wpctl"))
      if (c.argv.size() == 3 && c.argv[0] == "set-volume") n += (std::stoi(c.argv[2]) > 40) == louder;
    return n;
  }
  // The times notification `id` was opened on the computer; not matching:
  // every other one opened, and every one dismissed.
  int opened(std::uint64_t id, bool matching = true) const {
    int n = 0;
    for (std::uint64_t o : feed->opened()) n += (o == id) == matching;
    return n + (matching ? 0 : static_cast<int>(feed->dismissed().size()));
  }
};

using Probe = std::function<int(World&, DeckApp&)>;
using Find = std::function<std::optional<ImRect>(World&, DeckApp&)>;

// Where empty space is looked for: along `dir` from the control, at least
// `from` points away, in the control's own panel or in another one (the
// page beside a bar or popup).
struct EmptyRule {
  ImVec2 dir;
  float from = 40;
  bool same_panel = true;
};

enum class Gesture {
  StillTap,
  SlowSlideOff,
  FlickOff,
  SlideOnFromEmpty,
  SlideOnFromControl,
  TapWhileListMoves,
  LongPress,
  // From the other control onto this one in twelve moves, in three, and
  // from this one onto the other in three.
  SlowSlideAcross,
  SwipeAcross,
  SwipeBack,
  // A second finger lands on the other control while the first rests on
  // this one; both lift together.
  TwoFingerTap,
};

// One surface: how the app is set up, where its control is, and what shows
// that the control acted.
struct Surface {
  const char* name;
  std::function<DeckConfig(World&)> config;
  std::function<void(World&, DeckApp&)> started;
  Find control;  // none until it stands in view and can be pressed
  Find other;    // another control beside it
  EmptyRule empty;
  Probe acts;    // how many times the control's effect showed
  Probe strays;  // effects on anything else of the surface
  // A change of the surface's live list that moves another item under the
  // pressed one, made while the finger rests.
  std::function<void(World&, DeckApp&)> change_list;
  // The change in place under the finger; by default the pressed control
  // has moved from under it and stands still again.
  std::function<bool(World&, DeckApp&, ImVec2 finger)> changed;
  // An overlay without a control of its own: nothing acts through it.
  bool inert = false;
  // The gestures it is tried with, when not every one.
  std::vector<Gesture> only;
};

// ---- the gestures ------------------------------------------------------------

const char* gesture_name(Gesture g) {
  switch (g) {
    case Gesture::StillTap: return "still_tap";
    case Gesture::SlowSlideOff: return "slow_slide_off";
    case Gesture::FlickOff: return "flick_off";
    case Gesture::SlideOnFromEmpty: return "slide_on_from_empty";
    case Gesture::SlideOnFromControl: return "slide_on_from_another_control";
    case Gesture::TapWhileListMoves: return "tap_while_the_list_moves";
    case Gesture::LongPress: return "long_press";
    case Gesture::SlowSlideAcross: return "slow_slide_across";
    case Gesture::SwipeAcross: return "swipe_across";
    case Gesture::SwipeBack: return "swipe_back";
    case Gesture::TwoFingerTap: return "two_finger_tap";
  }
  return "?";
}

// How many times a gesture makes its control act.
// A two-finger tap is the first finger's: SDL makes no pointer of the second.
int acts_expected(Gesture g) {
  return g == Gesture::StillTap || g == Gesture::TapWhileListMoves || g == Gesture::LongPress ||
                 g == Gesture::TwoFingerTap
             ? 1
             : 0;
}

bool starts_on_other(Gesture g) {
  return g == Gesture::SlideOnFromControl || g == Gesture::SlowSlideAcross || g == Gesture::SwipeAcross;
}
bool needs_other(Gesture g) {
  return starts_on_other(g) || g == Gesture::SwipeBack || g == Gesture::TwoFingerTap;
}
bool needs_empty(Gesture g) {
  return g == Gesture::SlowSlideOff || g == Gesture::FlickOff || g == Gesture::SlideOnFromEmpty;
}

// Where the gesture happens, read once from a settled frame.
struct Spot {
  ImRect control;
  ImVec2 empty{};
  std::optional<ImRect> other;
  ImVec2 finger{};
  TimePoint down_at{};  // on the app's clock
  int acts_before = 0, strays_before = 0;
};

// A window pixel for a toolkit point, inside the window.
ImVec2 pixel(ImVec2 pt) {
  const float z = ui_zoom();
  return ImVec2(std::clamp(std::floor(pt.x * z), 2.0f, 1278.0f), std::clamp(std::floor(pt.y * z), 2.0f, 798.0f));
}

void finger(Uint32 type, ImVec2 pt) { test::push_finger(type, pixel(pt)); }

// A point of empty space by the rule: clear of every control by 8 points,
// inside the window, in the right panel.
std::optional<ImVec2> empty_near(const World& w, const ImRect& control, const EmptyRule& rule) {
  const ImVec2 c = control.GetCenter();
  const ImGuiWindow* own = panel_at(c);
  const ImVec2 size = ImGui::GetMainViewport()->Size;
  for (float d = rule.from; d < 700; d += 4) {
    const ImVec2 p = c + rule.dir * d;
    if (p.x < 8 || p.y < 8 || p.x > size.x - 8 || p.y > size.y - 8) return std::nullopt;
    if (control.Contains(p) || w.items.near_any(p, 8)) continue;
    const ImGuiWindow* at = panel_at(p);
    if (!at || (at == own) != rule.same_panel) continue;
    return p;
  }
  return std::nullopt;
}

ImVec2 unit(ImVec2 v) {
  const float l = std::sqrt(v.x * v.x + v.y * v.y);
  return l > 0 ? v / l : ImVec2(0, -1);
}

using Ready = std::function<bool(DeckApp&)>;
using Act = std::function<void(DeckApp&)>;
Ready always() {
  return [](DeckApp&) { return true; };
}

// The finger moves from where it is to `to` in `moves` frames, one step each.
void slide_steps(test::Script& s, const std::shared_ptr<Spot>& spot, std::function<ImVec2()> to, int moves = 6) {
  for (int i = 1; i <= moves; ++i)
    s.steps.push_back({"slide", always(), [=](DeckApp&) {
                         const ImVec2 end = to();
                         const ImVec2 at =
                             spot->finger + (end - spot->finger) * (1.0f / static_cast<float>(moves + 1 - i));
                         spot->finger = at;
                         finger(SDL_FINGERMOTION, at);
                       }});
}

void lift_step(test::Script& s, const std::shared_ptr<Spot>& spot, std::function<ImVec2()> at) {
  s.steps.push_back({"lift", always(), [=](DeckApp&) {
                       spot->finger = at();
                       finger(SDL_FINGERUP, spot->finger);
                     }});
}

void down_at(const std::shared_ptr<Spot>& spot, ImVec2 at, TimePoint now) {
  spot->finger = at;
  spot->down_at = now;
  finger(SDL_FINGERDOWN, at);
}

// The events of each gesture, made from the control's rectangle, the empty
// point and the other control, after the first step has pressed.
void gesture_steps(test::Script& s, Gesture g, const Surface& surface, World& w, const std::shared_ptr<Spot>& spot) {
  const auto centre = [spot] { return spot->control.GetCenter(); };
  const auto away = [spot] { return unit(spot->empty - spot->control.GetCenter()); };
  switch (g) {
    case Gesture::StillTap:
    case Gesture::SlideOnFromEmpty:
    case Gesture::SlideOnFromControl:
      if (g != Gesture::StillTap) slide_steps(s, spot, centre);
      // A frame over the control before the lift: a slide that came to
      // rest, not a flick.
      s.steps.push_back({"over the control", always(), [](DeckApp&) {}});
      lift_step(s, spot, centre);
      break;
    case Gesture::SlowSlideOff:
      slide_steps(s, spot, [spot] { return spot->empty; });
      lift_step(s, spot, [spot] { return spot->empty; });
      break;
    case Gesture::FlickOff:
      // About 0.1 s still, then one long move that arrives with the lift.
      s.steps.push_back({"held still", [spot, &w](DeckApp&) { return w.clock.now() - spot->down_at >= 100ms; },
                         [spot, centre, away](DeckApp&) {
                           const ImRect r = spot->control;
                           const float reach = std::max(240.0f, std::max(r.GetWidth(), r.GetHeight()) / 2 + 40);
                           const ImVec2 to = centre() + away() * reach;
                           spot->finger = to;
                           finger(SDL_FINGERMOTION, to);
                           finger(SDL_FINGERUP, to);
                         }});
      break;
    case Gesture::TapWhileListMoves:
      s.steps.push_back({"the list changes", always(), [&surface, &w](DeckApp& app) { surface.change_list(w, app); }});
      s.steps.push_back({"another item under the finger",
                         [&surface, &w, spot, last = std::optional<ImRect>()](DeckApp& app) mutable {
                           if (surface.changed) return surface.changed(w, app, spot->finger);
                           const auto now = surface.control(w, app);
                           const bool settled = now && last && now->Min.y == last->Min.y && now->Min.x == last->Min.x;
                           last = now;
                           return settled && !now->Contains(spot->finger);
                         },
                         [](DeckApp&) {}});
      lift_step(s, spot, [spot] { return spot->finger; });
      break;
    case Gesture::LongPress:
      // Well past the hook's long press, the finger still.
      s.steps.push_back(
          {"held", [spot, &w](DeckApp&) { return w.clock.now() - spot->down_at >= 1300ms; }, [](DeckApp&) {}});
      lift_step(s, spot, [spot] { return spot->finger; });
      break;
    case Gesture::SlowSlideAcross:
    case Gesture::SwipeAcross:
    case Gesture::SwipeBack: {
      const auto end = g == Gesture::SwipeBack ? std::function<ImVec2()>([spot] { return spot->other->GetCenter(); })
                                               : std::function<ImVec2()>(centre);
      slide_steps(s, spot, end, g == Gesture::SlowSlideAcross ? 12 : 3);
      lift_step(s, spot, end);
      break;
    }
    case Gesture::TwoFingerTap:
      s.steps.push_back({"a second finger", always(), [spot](DeckApp&) {
                           test::push_second_finger(SDL_FINGERDOWN, pixel(spot->other->GetCenter()));
                         }});
      s.steps.push_back({"both lift", always(), [spot](DeckApp&) {
                           finger(SDL_FINGERUP, spot->finger);
                           test::push_second_finger(SDL_FINGERUP, pixel(spot->other->GetCenter()));
                         }});
      break;
  }
}

// ---- one row ---------------------------------------------------------------

enum class Path { Desktop, Handheld };

struct Row {
  const Surface* surface;
  Gesture gesture;
  Path path;
};

void run_row(const Row& row) {
  const Surface& surface = *row.surface;
  const Gesture g = row.gesture;
  World w;
  const DeckConfig config = surface.config(w);
  auto spot = std::make_shared<Spot>();
  test::Script s;
  // On the real clock: a hung frame loop would stop the app's.
  s.deadline = Steady::now() + 45s;
  s.steps.push_back(
      {"the control settled in view",
       [&, last = std::optional<Spot>()](DeckApp& app) mutable {
         std::optional<Spot> now;
         if (auto r = surface.control(w, app)) {
           Spot at;
           at.control = *r;
           const auto e = empty_near(w, *r, surface.empty);
           if (e) at.empty = *e;
           if (surface.other) at.other = surface.other(w, app);
           const bool complete = (e || !needs_empty(g)) && (at.other || !needs_other(g));
           if (complete) now = at;
         }
         const bool settled = now && last && now->control.Min.x == last->control.Min.x &&
                              now->control.Min.y == last->control.Min.y && now->empty.x == last->empty.x &&
                              now->empty.y == last->empty.y;
         last = now;
         if (settled) *spot = *now;
         return settled;
       },
       [&](DeckApp& app) {
         spot->acts_before = surface.acts(w, app);
         spot->strays_before = surface.strays ? surface.strays(w, app) : 0;
         const ImVec2 from = g == Gesture::SlideOnFromEmpty ? spot->empty
                             : starts_on_other(g)             ? spot->other->GetCenter()
                                                              : spot->control.GetCenter();
         down_at(spot, from, w.clock.now());
       }});
  gesture_steps(s, g, surface, w, spot);
  // The toolkit has taken every event of the gesture.
  s.steps.push_back({"input taken", [](DeckApp&) { return !toolkit_input_pending(); }, [](DeckApp&) {}});
  // How long to look for an effect that should not come. A control acts in
  // the frame its tap ends; what it asks of a fake (a program, the daemon,
  // Home Assistant) is sent by a job thread started in that frame and lands
  // on loopback within a few frames. 45 frames after the last event is many
  // times that, and counted in frames it stretches with a loaded machine
  // instead of running out under it. A row that should act waits for the
  // effect (150 frames at most), then looks as long again for a second one.
  const int expected = surface.inert ? 0 : acts_expected(g);
  s.steps.push_back({"the effect shown, or time for it",
                     [&, frames = 0, since = std::optional<int>()](DeckApp& app) mutable {
                       ++frames;
                       if (expected == 0) return frames > 45;
                       if (!since && surface.acts(w, app) - spot->acts_before >= expected) since = frames;
                       return since ? frames - *since > 45 : frames > 150;
                     },
                     [](DeckApp&) {}});
  int acted = 0, strayed = 0;
  s.steps.push_back({"read", always(), [&](DeckApp& app) {
                       acted = surface.acts(w, app) - spot->acts_before;
                       strayed = surface.strays ? surface.strays(w, app) - spot->strays_before : 0;
                     }});
  DeckRunHooks hooks;
  hooks.now = [&] { return w.clock.now(); };
  hooks.started = [&](DeckApp& app) {
    if (surface.started) surface.started(w, app);
  };
  hooks.frame_done = [&](DeckApp& app) {
    if (w.keep_toast && app.toast) app.toast->shown_at = w.clock.now();
    w.watch(app);
    s.frame(app);
    w.clock.next_frame();
  };
  ASSERT_EQ(run_deck(WindowOptions{}, config, hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
  EXPECT_EQ(acted, expected) << surface.name << ": " << gesture_name(g);
  EXPECT_EQ(strayed, 0) << "nothing else of " << surface.name << " acted";
}

// ---- the surfaces ------------------------------------------------------------

DeckConfig on_page(World& w, const char* page) {
  DeckConfig config = test::window_config(w.daemon, page);
  config.ui_scale = 1.0f;
  return config;
}

std::function<DeckConfig(World&)> page(const char* id) {
  return [id](World& w) { return on_page(w, id); };
}

Find noted(std::string label) {
  return [label](World&, DeckApp&) { return control_rect(label); };
}

// The noted control, scrolled with the wheel until it stands clear of the
// navigation bar.
Find noted_in_view(std::string label) {
  return [label](World&, DeckApp&) -> std::optional<ImRect> {
    const auto r = control_rect(label);
    if (r && r->Max.y > 640) {
      test::push_wheel_down();
      return std::nullopt;
    }
    return r;
  };
}

Find kit_control(const char* window, std::initializer_list<const char*> scopes, const char* role) {
  const ImGuiID id = kit_id(window, scopes, role);
  return [id](World& w, DeckApp&) { return w.items.rect_of(id); };
}

Probe on_page_probe(Page target) {
  return [target](World& w, DeckApp&) { return w.visits_to(target); };
}

// The control centre open, with the sound server at 40 % and three unread
// notifications.
DeckConfig centre_config(World& w) {
  w.programs.add("wpctl", "[ \"$1\" = get-volume ] && echo 'Volume: 0.40'; exit 0");
  w.feed = std::make_unique<test::NotificationFeed>(w.daemon, std::vector<Notification>{note(1), note(2), note(3)});
  return on_page(w, "home");
}

void open_centre(World& w, DeckApp& app) { set_control_centre_open(app, true, w.clock.now()); }

// A centre control once the panel stands still with its levels read and
// its notifications in.
Find in_centre(Find control) {
  return [control](World& w, DeckApp& app) -> std::optional<ImRect> {
    if (!app.cc.open || app.cc.animating || !app.sys.volume || app.notes.live.size() < 3) return std::nullopt;
    return control(w, app);
  };
}

// The centre's n-th notification row, newest first, followed by its
// identity once found, so that a row that moves is still the one it was.
Find centre_row(std::size_t n) {
  return in_centre([n, id = std::optional<ImGuiID>()](World& w, DeckApp&) mutable -> std::optional<ImRect> {
    if (id) return w.items.rect_of(*id);
    // A row is the panel's width and several lines tall; the sliders and
    // buttons are neither.
    const FrameItems::Item* row = w.items.nth_sized("##deck-control-centre", n, ImVec2(300, 60));
    if (!row) return std::nullopt;
    id = row->id;
    return row->rect;
  });
}

Find key(const char* text) {
  return [text](World&, DeckApp& app) -> std::optional<ImRect> {
    if (!app.keyboard.open || !app.keyboard.panel) return std::nullopt;
    for (const KeyHit& h : app.keyboard.hits)
      if (h.action == KeyAction::Type && h.out.text == std::string(text)) return h.rect;
    return std::nullopt;
  };
}

// A control that opens what a row presses (a field its keyboard, a select
// its list), tapped once as soon as it is drawn.
class TapFirst {
 public:
  explicit TapFirst(const char* label) : label_(label) {}
  // Whether it was tapped in an earlier frame.
  bool done() {
    if (tapped_) return true;
    if (const auto r = control_rect(label_)) {
      tapped_ = true;
      finger(SDL_FINGERDOWN, r->GetCenter());
      finger(SDL_FINGERUP, r->GetCenter());
    }
    return false;
  }

 private:
  const char* label_;
  bool tapped_ = false;
};

// The key once the import field has been tapped and the own keyboard has
// opened under it.
Find key_with_field_tapped(const char* text) {
  return [text, field = TapFirst("##addon-import")](World& w, DeckApp& app) mutable -> std::optional<ImRect> {
    if (!field.done() || !ImGui::GetIO().WantTextInput) return std::nullopt;
    return key(text)(w, app);
  };
}

int letters(const DeckApp& app, char c, bool matching) {
  int n = 0;
  for (char x : app.addons.import_path_input) n += (x == c) == matching;
  return n;
}

const char* kPressedDevice = "22:22:22:22:22:02";

DeckConfig ha_config(World& w, json states) {
  w.ha = std::make_unique<test::FakeHomeAssistant>();
  w.ha->set_states(states.dump());
  DeckConfig config = on_page(w, "ha");
  config.ha_instances = {HaInstance{"s1", "home", w.ha->base(), test::FakeHomeAssistant::kToken}};
  config.ha_active = "s1";
  return config;
}

const json kKettle = entity("switch.kettle", "off", {{"friendly_name", "Kettle"}});
const json kToaster = entity("switch.toaster", "off", {{"friendly_name", "Toaster"}});
const std::vector<std::string> kModes = {"Day", "Night", "Movie night"};

// The theme editor's colour swatches, found by their size.
std::optional<ImRect> swatch(const World& w, int n) {
  for (const auto& i : w.items.items())
    if (std::fabs(i.rect.GetWidth() - 96) < 0.5f && std::fabs(i.rect.GetHeight() - 40) < 0.5f && n-- == 0) return i.rect;
  return std::nullopt;
}

// The colour picker that opened under the swatch at `left`.
int picker_under(float left) {
  for (const ImGuiPopupData& p : GImGui->OpenPopupStack)
    if (p.Window && std::fabs(p.Window->Pos.x - left) < 1.5f) return 1;
  return 0;
}

std::optional<PadZone> zone_of(const DeckApp& app) {
  if (!app.binds.bind_editor) return std::nullopt;
  const auto* g = app.binds.bind_editor->trigger.get_if<Trigger::Gesture>();
  return g ? g->spec.zone : std::nullopt;
}

// A popup's item once three have come in (each popup places its "open"
// area, then its close mark), followed by its identity once found.
Find popup_item(std::size_t n) {
  return [n, id = std::optional<ImGuiID>()](World& w, DeckApp&) mutable -> std::optional<ImRect> {
    if (id) return w.items.rect_of(*id);
    if (!w.popups_sent && w.feed->polls() >= 1) {
      w.popups_sent = true;
      for (std::uint64_t k : {5, 6, 7}) w.feed->arrive(note(k));
    }
    const FrameItems::Item* item = w.items.nth_in("##notif-popup", n);
    if (!item || !w.items.nth_in("##notif-popup", 5)) return std::nullopt;
    id = item->id;
    return item->rect;
  };
}

// The toast's panel, when the latest frame drew it.
std::optional<ImRect> toast_rect() {
  const ImGuiWindow* t = ImGui::FindWindowByName("##toast");
  if (!t || !t->Active) return std::nullopt;
  return t->Rect();
}

void show_toast_now(World& w, DeckApp& app) {
  set_toast_silently(app, "cleared", ToastKind::Info, w.clock.now());
  w.keep_toast = true;
}

void hide_toast(World& w, DeckApp& app) {
  w.keep_toast = false;
  app.toast.reset();
}

// A dozen notifications on their page; the toast's place lies over one.
DeckConfig cards_config(World& w) {
  std::vector<Notification> listed;
  for (std::uint64_t id = 1; id <= 12; ++id) listed.push_back(note(id));
  w.feed = std::make_unique<test::NotificationFeed>(w.daemon, listed);
  return on_page(w, "notifications");
}

std::optional<std::uint64_t> card_at(ImVec2 p) {
  for (std::uint64_t id = 1; id <= 12; ++id)
    if (const auto r = control_rect(note(id).summary); r && r->Contains(p)) return id;
  return std::nullopt;
}

// The toast, shown over a notification card.
std::optional<ImRect> toast_over_card(World& w, DeckApp& app) {
  if (!app.toast) show_toast_now(w, app);
  const auto t = toast_rect();
  if (!t) return std::nullopt;
  w.beneath = card_at(t->GetCenter());
  return w.beneath ? t : std::nullopt;
}

// The card under the finger with the toast not yet shown: its spot under
// where the toast will stand, learnt from a toast shown and taken away.
Find card_under_toast_spot() {
  return [spot = std::optional<ImVec2>()](World& w, DeckApp& app) mutable -> std::optional<ImRect> {
    if (!spot) {
      if (toast_over_card(w, app)) {
        spot = toast_rect()->GetCenter();
        hide_toast(w, app);
      }
      return std::nullopt;
    }
    if (toast_rect() || !w.beneath) return std::nullopt;
    const auto card = control_rect(note(*w.beneath).summary);
    if (!card) return std::nullopt;
    return ImRect(*spot - ImVec2(4, 4), *spot + ImVec2(4, 4));
  };
}

int opened_beneath(World& w, DeckApp&) { return w.beneath ? w.opened(*w.beneath) : 0; }
int opened_elsewhere(World& w, DeckApp&) { return w.beneath ? w.opened(*w.beneath, false) : 0; }

const std::vector<HaRgb> kPalette = {{200, 20, 20}, {20, 200, 20}, {20, 20, 200}, {200, 200, 20}};

const std::vector<Surface>& surfaces() {
  static const std::vector<Surface> all = {
      {"dock icon", page("home"), {}, noted("dock bluetooth"), noted("dock gamepad"), {ImVec2(0, -1), 60, false},
       on_page_probe(Page::Bluetooth), {}, {}},
      // Not from home: the slide along the bar turns the page, and the page
      // before home is the settings page, which would read as the gear's tap.
      {"top-bar gear", page("clock"), {}, kit_control("##deck-top-bar", {"top-bar"}, "settings"),
       kit_control("##deck-top-bar", {"top-bar"}, "notifications"), {ImVec2(-1, 0), 240, true},
       on_page_probe(Page::Settings), {}, {}},
      {"top-bar bell", page("home"), {}, kit_control("##deck-top-bar", {"top-bar"}, "notifications"),
       kit_control("##deck-top-bar", {"top-bar"}, "settings"), {ImVec2(-1, 0), 240, true},
       on_page_probe(Page::Notifications), {}, {}},
      {"control-centre read all", centre_config, open_centre, in_centre(noted("cc:read all")),
       in_centre(kit_control("##deck-control-centre", {}, "louder")), {ImVec2(1, 0), 40, true},
       [](World&, DeckApp& app) { return app.notes.unread_count == 0 ? 1 : 0; }, {}, {}},
      {"control-centre louder", centre_config, open_centre,
       in_centre(kit_control("##deck-control-centre", {}, "louder")),
       in_centre(kit_control("##deck-control-centre", {}, "quieter")), {ImVec2(1, 0), 40, true},
       [](World& w, DeckApp&) { return w.volume_sets(true); }, [](World& w, DeckApp&) { return w.volume_sets(false); },
       {}},
      {"control-centre notification row", centre_config, open_centre, centre_row(1), centre_row(0),
       {ImVec2(0, -1), 20, true},
       [](World& w, DeckApp&) { return w.opened(2); }, [](World& w, DeckApp&) { return w.opened(2, false); },
       // A new one comes in at the top, above the pressed row.
       [](World& w, DeckApp&) { w.feed->arrive(note(4)); }},
      {"notification popup",
       [](World& w) {
         w.feed = std::make_unique<test::NotificationFeed>(w.daemon, std::vector<Notification>{});
         return on_page(w, "clock");
       },
       {}, popup_item(2), popup_item(0), {ImVec2(-1, 0), 40, false},
       [](World& w, DeckApp&) { return w.opened(6); }, [](World& w, DeckApp&) { return w.opened(6, false); },
       // One more comes in: the oldest makes room, the pressed one moves up
       // and the next takes its place.
       [](World& w, DeckApp&) { w.feed->arrive(note(8)); }},
      // A tap on the toast is the toast's: the card beneath never takes it,
      // not even when the toast goes before the finger lifts.
      {"toast", cards_config, {}, toast_over_card,
       [](World& w, DeckApp&) { return w.beneath ? control_rect(note(*w.beneath + 1).summary) : std::nullopt; },
       {ImVec2(1, 0), 40, false}, opened_beneath, opened_elsewhere, hide_toast,
       [](World&, DeckApp&, ImVec2 finger) { return !toast_rect() && card_at(finger); }, true},
      // A card pressed before the toast comes over it keeps its tap.
      {"card under a coming toast", cards_config, {}, card_under_toast_spot(), {}, {}, opened_beneath,
       opened_elsewhere, show_toast_now,
       [](World&, DeckApp&, ImVec2 finger) {
         const auto t = toast_rect();
         return t && t->Contains(finger);
       },
       false, {Gesture::TapWhileListMoves}},
      {"stage button", page("home"), [](World&, DeckApp& app) { app.nav.fullscreen_clock = true; },
       kit_control("##deck-stage-clock", {}, "notifications"), kit_control("##deck-stage-clock", {}, "control centre"),
       {ImVec2(0, 1), 60, true}, on_page_probe(Page::Notifications), {}, {}},
      {"keyboard key", page("addons"), {}, key_with_field_tapped("h"), key("g"), {ImVec2(0, -1), 40, true},
       [](World&, DeckApp& app) { return letters(app, 'h', true); },
       [](World&, DeckApp& app) { return letters(app, 'h', false); }, {}},
      // Fingers across the row: the page and the binds never see them.
      {"keyboard row", page("addons"), {}, key_with_field_tapped("p"), key("q"), {ImVec2(0, -1), 40, true},
       [](World&, DeckApp& app) { return letters(app, 'p', true); },
       [](World& w, DeckApp& app) {
         return letters(app, 'p', false) + static_cast<int>(w.visits.size()) + w.gestures + w.page_moved;
       },
       {}, {}, false,
       {Gesture::StillTap, Gesture::SlowSlideAcross, Gesture::SwipeAcross, Gesture::SwipeBack, Gesture::TwoFingerTap}},
      {"page button", page("settings"), {}, noted("Русский"), noted("English"), {ImVec2(0, 1), 30, true},
       [](World&, DeckApp& app) { return app.lang == UiLang::Russian ? 1 : 0; }, {}, {}},
      {"switch", page("settings"), {}, noted("dark"), noted("Українська"), {ImVec2(0, 1), 30, true},
       [](World&, DeckApp& app) { return app.dark ? 0 : 1; }, {}, {}},
      {"list row",
       [](World& w) {
         w.bt = std::make_unique<test::ScriptedBluetooth>(
             w.daemon, json{{"available", true}, {"powered", true}, {"discovering", true}, {"adapter", "hci0"},
                            {"devices",
                             {bt_device("11:11:11:11:11:01", "Mouse"), bt_device(kPressedDevice, "Keyboard"),
                              bt_device("33:33:33:33:33:03", "Speaker")}},
                            {"action_seq", 0}});
         return on_page(w, "bluetooth");
       },
       {}, noted_in_view(std::string("connect:") + kPressedDevice), noted("connect:33:33:33:33:33:03"),
       {ImVec2(1, 0), 40, true},
       [](World& w, DeckApp&) {
         const auto a = w.bt->actions();
         return static_cast<int>(std::count(a.begin(), a.end(), std::string("pair_connect ") + kPressedDevice));
       },
       [](World& w, DeckApp&) {
         const auto a = w.bt->actions();
         return static_cast<int>(a.size()) -
                static_cast<int>(std::count(a.begin(), a.end(), std::string("pair_connect ") + kPressedDevice));
       },
       // The device before it goes out of range: the one after slides under.
       [](World& w, DeckApp&) { w.bt->gone("11:11:11:11:11:01"); }},
      {"Home Assistant card pill", [](World& w) { return ha_config(w, json::array({kKettle, kToaster})); }, {},
       noted_in_view("switch.kettle pill"), noted("switch.toaster pill"), {ImVec2(0, 1), 30, true},
       [](World& w, DeckApp&) { return w.service_calls_for("switch.kettle"); },
       [](World& w, DeckApp&) { return w.service_calls_for("switch.kettle", false); },
       // A boiler that sorts before the kettle takes its place.
       [](World& w, DeckApp&) {
         w.ha->set_states(
             json::array({entity("switch.a_boiler", "off", {{"friendly_name", "A boiler"}}), kKettle, kToaster}).dump());
       }},
      {"Home Assistant select option",
       [](World& w) {
         return ha_config(w, json::array({entity("input_select.house_mode", "Day",
                                                  {{"friendly_name", "House mode"}, {"options", kModes}})}));
       },
       {},
       // The select tapped first: its options drop down.
       [select = TapFirst("input_select.house_mode select")](World&, DeckApp&) mutable -> std::optional<ImRect> {
         if (!select.done()) return std::nullopt;
         return control_rect("input_select.house_mode option Night");
       },
       noted("input_select.house_mode option Movie night"), {ImVec2(-1, 0), 40, false},
       [](World& w, DeckApp&) {
         int n = 0;
         for (const auto& [path, body] : w.service_calls()) n += body.value("option", "") == "Night";
         return n;
       },
       [](World& w, DeckApp&) {
         int n = 0;
         for (const auto& [path, body] : w.service_calls()) n += body.value("option", "") != "Night";
         return n;
       },
       {}},
      {"theme swatch", page("theme"), {},
       [](World& w, DeckApp&) -> std::optional<ImRect> {
         const auto r = swatch(w, 0);
         if (r && r->Max.y > 600) {
           test::push_wheel_down();
           return std::nullopt;
         }
         return r;
       },
       [](World& w, DeckApp&) { return swatch(w, 1); }, {ImVec2(0, -1), 30, true},
       [](World& w, DeckApp&) { return swatch(w, 0) ? picker_under(swatch(w, 0)->Min.x) : 0; },
       [](World& w, DeckApp&) { return swatch(w, 1) ? picker_under(swatch(w, 1)->Min.x) : 0; }, {}},
      {"trigger-form zone cell", page("binds"),
       [](World&, DeckApp& app) {
         GestureSpec tap;
         tap.pad = PadSide::Left;
         tap.zone = PadZone{0, 0, 4};
         BindEditor e = new_bind_editor();
         e.trigger = Trigger::Gesture{tap};
         app.binds.bind_editor = e;
       },
       noted_in_view("cell:2,3"), noted("cell:1,3"), {ImVec2(-1, 0), 40, true},
       [](World&, DeckApp& app) { return zone_of(app) == PadZone{2, 3, 1} ? 1 : 0; },
       [](World&, DeckApp& app) {
         const auto z = zone_of(app);
         return z && *z != PadZone{0, 0, 4} && *z != PadZone{2, 3, 1} ? 1 : 0;
       },
       {}},
      {"light palette swatch",
       [](World& w) {
         DeckConfig config = ha_config(
             w, json::array({entity("light.strip", "on",
                                    {{"friendly_name", "Strip"}, {"supported_color_modes", {"rgb"}},
                                     {"color_mode", "rgb"}, {"rgb_color", {1, 2, 3}}, {"brightness", 128}})}));
         config.light_colors = kPalette;
         return config;
       },
       {}, noted_in_view("light.strip palette 1"), {}, {ImVec2(0, 1), 30, true},
       [](World&, DeckApp& app) {
         return static_cast<int>(kPalette.size()) - static_cast<int>(app.config.light_colors.size());
       },
       [](World& w, DeckApp&) { return static_cast<int>(w.service_calls().size()); }, {}},
  };
  return all;
}

const Surface& surface(std::string_view name) {
  for (const Surface& s : surfaces())
    if (s.name == name) return s;
  throw std::logic_error("no surface " + std::string(name));
}

// ---- the table -----------------------------------------------------------------

std::vector<Row> rows() {
  const Gesture every[] = {Gesture::StillTap, Gesture::SlowSlideOff, Gesture::FlickOff, Gesture::SlideOnFromEmpty,
                           Gesture::SlideOnFromControl};
  std::vector<Row> out;
  for (Path path : {Path::Desktop, Path::Handheld}) {
    for (const Surface& s : surfaces()) {
      if (std::string_view(s.name) == "light palette swatch") continue;
      if (!s.only.empty()) {
        for (Gesture g : s.only) out.push_back({&s, g, path});
        continue;
      }
      for (Gesture g : every) out.push_back({&s, g, path});
      // On the handheld a finger resting as long as the fakes take to change
      // their lists becomes the hook's long press, whose lift taps nothing:
      // the moving list is tried on the desktop path.
      if (s.change_list && path == Path::Desktop) out.push_back({&s, Gesture::TapWhileListMoves, path});
    }
  }
  // The hook's long press is the handheld's: the desktop has none.
  out.push_back({&surface("light palette swatch"), Gesture::LongPress, Path::Handheld});
  return out;
}

std::string row_text(const Row& row) {
  return std::string(row.path == Path::Desktop ? "desktop_" : "handheld_") + row.surface->name + "_" +
         gesture_name(row.gesture);
}

std::string row_name(const testing::TestParamInfo<Row>& info) {
  std::string name = row_text(info.param);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

void PrintTo(const Row& row, std::ostream* os) { *os << row_text(row); }

class TapRule : public testing::TestWithParam<Row> {};

TEST_P(TapRule, Gesture) {
  const Row& row = GetParam();
  // The handheld is told by its compositor, read once per process: ctest
  // runs every row in a process of its own.
  std::optional<test::ScopedEnv> handheld;
  if (row.path == Path::Handheld) handheld.emplace("GAMESCOPE_WAYLAND_DISPLAY", "gamescope-0");
  if (is_handheld() != (row.path == Path::Handheld))
    GTEST_SKIP() << "this process already decided it is " << (is_handheld() ? "a handheld" : "a desktop");
  run_row(row);
}

INSTANTIATE_TEST_SUITE_P(EverySurface, TapRule, testing::ValuesIn(rows()), row_name);

}  // namespace
}  // namespace vtl
