// Whole frames driven by a finger the way the window feeds them: taps on
// the dock over a page's own tap areas, the on-screen keyboard over the text
// field being typed into, a second tap on that field, fast typing followed
// at once by a tap, fingers that slide or tap together on the keyboard, and
// no hover left behind by a finger.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "addons/addons.hpp"
#include "app/deck_app.hpp"
#include "app/field_follow.hpp"
#include "app/input/pump.hpp"
#include "app/osk.hpp"
#include "app/pages.hpp"
#include "app/top_bar.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_frames.hpp"
#include "support/draw_text_probe.hpp"
#include "support/ha_home_fixture.hpp"
#include "support/temp_env.hpp"
#include "util/paths.hpp"

namespace vtl {
namespace {

using test::DeckFrames;
using test::seed_home_assistant;

void seed_notifications(DeckFrames& d) {
  std::vector<Notification> list;
  for (std::uint64_t id = 1; id <= 12; ++id)
    list.push_back(Notification{.id = id, .app = "chat", .summary = "message " + std::to_string(id), .body = "body"});
  d.f.apply(JobMsg::Notifications{d.f.origin(), list});
}

void seed_applications(DeckFrames& d) {
  for (int i = 0; i < 40; ++i)
    d.f.app.apps.apps.push_back(AppEntry{"app" + std::to_string(i), "App " + std::to_string(i), "", AppKind::Gui, "", false});
  d.f.app.apps.requested_at = d.f.clock.now();
}

void seed_store(DeckFrames& d) {
  d.f.app.config.addons.repos = {"http://127.0.0.1:9/store"};
  d.f.app.addons.store_refreshed_at = d.f.clock.now();
  for (int i = 0; i < 16; ++i) {
    CatalogEntry e;
    e.id = "p" + std::to_string(i);
    e.name = "Pack " + std::to_string(i);
    e.version = "1.0";
    e.tagline = "a package";
    e.url = "http://127.0.0.1:9/store/" + e.id + ".vtladdon";
    e.sha256 = std::string(64, '0');
    d.f.app.addons.store_entries.push_back(e);
  }
}

std::vector<ImRect> noted(const std::vector<std::string>& labels) {
  std::vector<ImRect> out;
  for (const std::string& l : labels)
    if (auto r = control_rect(l)) out.push_back(*r);
  return out;
}

std::vector<std::string> numbered(const std::string& prefix, int from, int to, const std::string& suffix = {}) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(prefix + std::to_string(i) + suffix);
  return out;
}

struct Beneath {
  const char* what;
  Page page;
  void (*fill)(DeckFrames&);
  // The page's tap areas drawn in the latest frame.
  std::function<std::vector<ImRect>(DeckFrames&)> areas;
  // The page took a tap: what it would have sent or started.
  std::function<bool(DeckFrames&)> acted;
};

ImGuiWindow* page_scroll(DeckFrames& d) { return ImGui::FindWindowByID(d.f.app.motion.page_scroll_id); }

// Scrolls the page until one of its tap areas lies under a dock icon; the
// point inside both, and the icon's page.
std::optional<std::pair<ImVec2, Page>> area_under_dock(DeckFrames& d, const Beneath& c) {
  ImGuiWindow* w = page_scroll(d);
  // Partway down, so that areas above and below the dock are drawn.
  ImGui::SetScrollY(w, std::min(200.0f, w->ScrollMax.y));
  d.frames(2);
  for (const ImRect& area : c.areas(d))
    for (Page target : nav_order(d.f.app)) {
      const ImRect icon = *control_rect("dock " + std::string(page_id(target)));
      const ImVec2 at(std::clamp(area.GetCenter().x, icon.Min.x + 4, icon.Max.x - 4), icon.GetCenter().y);
      const float to = w->Scroll.y + area.GetCenter().y - at.y;
      if (area.Max.x < at.x + 2 || area.Min.x > at.x - 2 || to < 0 || to > w->ScrollMax.y) continue;
      ImGui::SetScrollY(w, to);
      d.frames(2);
      for (const ImRect& moved : c.areas(d))
        if (moved.Contains(at)) return std::make_pair(at, target);
      return std::nullopt;
    }
  return std::nullopt;
}

TEST(TouchFrames, DockTapsOpenTheirPageAndReachNothingBeneath) {
  const Beneath cases[] = {
      {"notification cards", Page::Notifications, seed_notifications,
       [](DeckFrames&) { return noted(numbered("message ", 1, 12)); },
       [](DeckFrames& d) { return d.f.jobs->count("activate") + d.f.jobs->count("dismiss") > 0; }},
      {"home assistant tiles", Page::Ha, seed_home_assistant,
       [](DeckFrames&) {
         std::vector<std::string> stars;
         for (const HaEntity& e : test::ha_home_entities()) stars.push_back(e.entity_id + " star");
         return noted(stars);
       },
       [](DeckFrames& d) {
         return !d.f.jobs->ha_calls.empty() || !d.f.jobs->saved_favorites.empty() || !GImGui->OpenPopupStack.empty();
       }},
      {"application tiles", Page::Control, seed_applications,
       [](DeckFrames&) { return noted(numbered("start:app", 0, 39)); },
       [](DeckFrames& d) { return d.f.jobs->count("launch_app") > 0; }},
      {"addon cards", Page::Addons, seed_store,
       [](DeckFrames& d) {
         std::vector<ImRect> out;
         for (int k = 0; auto r = test::find_drawn_text(d.ui.draw_data(), "install", k); ++k) out.push_back(*r);
         return out;
       },
       // The download fails at once (nothing listens there) and says so.
       [](DeckFrames& d) { return d.f.app.addons.installing_addon.has_value() || d.f.app.toast.has_value(); }},
  };
  for (const Beneath& c : cases) {
    SCOPED_TRACE(c.what);
    DeckFrames d;
    d.f.app.lang = UiLang::English;
    c.fill(d);
    // Every icon over the page as it opens.
    for (Page target : nav_order(d.f.app)) {
      d.show(c.page);
      const auto icon = control_rect("dock " + std::string(page_id(target)));
      ASSERT_TRUE(icon) << page_id(target);
      d.tap(icon->GetCenter());
      EXPECT_EQ(d.f.app.nav.page, target) << page_id(target);
      EXPECT_FALSE(c.acted(d)) << "the tap on " << page_id(target) << " reached the page";
    }
    // A tap area of the page right under an icon: the dock takes the tap.
    d.show(c.page);
    const auto under = area_under_dock(d, c);
    ASSERT_TRUE(under);
    const float scrolled = page_scroll(d)->Scroll.y;
    d.tap(under->first);
    EXPECT_EQ(d.f.app.nav.page, under->second);
    EXPECT_FALSE(c.acted(d));
    // Without the dock the same point is the page's.
    d.f.app.config.style.dock = false;
    d.show(c.page);
    ImGui::SetScrollY(page_scroll(d), scrolled);
    d.frames(2);
    d.tap(under->first);
    EXPECT_TRUE(c.acted(d));
  }
}

// A text field: where its page notes it, or the hint it shows while empty.
struct FieldCase {
  const char* what;
  Page page;
  const char* noted;
  const char* hint;
  void (*fill)(DeckFrames&);
};

std::optional<ImVec2> field_centre(const DeckFrames& d, const FieldCase& c) {
  if (c.noted) {
    if (auto r = control_rect(c.noted)) return r->GetCenter();
    return std::nullopt;
  }
  return test::drawn_text_centre(d.ui.draw_data(), c.hint);
}

const KeyHit* key_hit(const KeyboardState& kb, KeyAction action, std::string_view text = {}) {
  for (const KeyHit& h : kb.hits)
    if (h.action == action && (text.empty() || h.out.text == std::string(text))) return &h;
  return nullptr;
}

bool field_above_panel(const KeyboardState& kb) {
  const auto field = focused_text_field();
  return kb.open && kb.panel && field && field->rect.Max.y <= kb.panel->Min.y;
}

TEST(TouchFrames, KeyboardLeavesTheFocusedFieldInSightAndTheScrollReturns) {
  const FieldCase cases[] = {
      {"pairing password", Page::Computers, "##pair_password", nullptr,
       [](DeckFrames& d) { d.f.app.link.pair_form_open = true; }},
      {"home assistant search", Page::Ha, "ha search", nullptr, seed_home_assistant},
      {"bind name", Page::Binds, nullptr, "bind name", [](DeckFrames& d) { d.f.app.binds.bind_editor = BindEditor{}; }},
      {"addon import path", Page::Addons, "##addon-import", nullptr, [](DeckFrames&) {}},
      {"store link", Page::Addons, "##store-link", nullptr, [](DeckFrames&) {}},
      {"application search", Page::Control, "app-search", nullptr, seed_applications},
      {"history search", Page::Notifications, nullptr, "search the history",
       [](DeckFrames& d) { d.f.app.notes.show_history = true; }},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.what);
    DeckFrames d;
    d.f.app.lang = UiLang::English;
    c.fill(d);
    d.show(c.page);
    const float scroll_before = d.f.app.motion.page_scroll_y;
    const auto at = field_centre(d, c);
    ASSERT_TRUE(at);
    d.tap(*at);
    ASSERT_TRUE(d.frames_until([&] { return d.f.app.keyboard.open && d.f.app.keyboard.panel.has_value(); }));
    d.frames_until([&] { return field_above_panel(d.f.app.keyboard); });
    d.frames(2);  // and it stays there
    const auto field = focused_text_field();
    ASSERT_TRUE(field) << "the field keeps the focus";
    EXPECT_LE(field->rect.Max.y, d.f.app.keyboard.panel->Min.y);
    EXPECT_GE(field->rect.Min.y, top_bar_height(top_bar_scale(d.f.app.config.style.nav_scale)));

    const KeyHit* done = key_hit(d.f.app.keyboard, KeyAction::Done);
    ASSERT_TRUE(done);
    d.tap(done->rect.GetCenter());
    d.frames(3);
    EXPECT_FALSE(d.f.app.keyboard.open);
    EXPECT_NEAR(d.f.app.motion.page_scroll_y, scroll_before, 0.5f) << "the page returns when the keyboard closes";
  }
}

TEST(TouchFrames, SecondTapOnTheSameFieldAfterDoneOpensTheKeyboard) {
  DeckFrames d;
  d.f.app.lang = UiLang::English;
  d.show(Page::Addons);
  const ImVec2 at = control_rect("##addon-import")->GetCenter();
  d.tap(at);
  ASSERT_TRUE(d.frames_until([&] { return d.f.app.keyboard.open && !d.f.app.keyboard.hits.empty(); }));
  for (int round = 0; round < 2; ++round) {
    d.tap(key_hit(d.f.app.keyboard, KeyAction::Done)->rect.GetCenter());
    ASSERT_FALSE(d.f.app.keyboard.open);
    ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "the field keeps the focus";
    d.tap(control_rect("##addon-import")->GetCenter());
    EXPECT_TRUE(d.frames_until([&] { return d.f.app.keyboard.open; }, 5)) << "round " << round;
  }
}

TEST(TouchFrames, KeysAndATapInOneBurstApplyInOrderAtTheirOwnPlaces) {
  DeckFrames d;
  d.f.app.lang = UiLang::English;
  test::write_file(home_dir().value() / "p" / "slip" / "addon.json",
                   R"({"id":"slip","name":"Slip","version":"1.0","scope":"deck"})");
  d.f.app.addons.import_path_input = "~/p/";
  d.show(Page::Addons);
  d.tap(control_rect("##addon-import")->GetCenter());
  ASSERT_TRUE(d.frames_until([&] { return field_above_panel(d.f.app.keyboard); }));
  d.frames(2);

  // Four keys and the import button, all before the next frame.
  for (const char* k : {"s", "l", "i", "p"}) {
    const KeyHit* key = key_hit(d.f.app.keyboard, KeyAction::Type, k);
    ASSERT_TRUE(key) << k;
    d.finger_tap(key->rect.GetCenter());
  }
  const ImVec2 import_at = control_rect("import")->GetCenter();
  ASSERT_LT(import_at.y, d.f.app.keyboard.panel->Min.y);
  d.finger_tap(import_at);
  d.frame();
  EXPECT_TRUE(toolkit_input_pending()) << "the toolkit takes a burst over several frames";
  ASSERT_TRUE(d.frames_until([] { return !toolkit_input_pending(); }, 60));
  d.frame();

  EXPECT_TRUE(std::filesystem::exists(addons_dir() / "slip" / "addon.json")) << "the typed path was imported";
  EXPECT_FALSE(std::filesystem::exists(addons_dir() / "example")) << "the tap landed on import, not beneath the old pointer";
  EXPECT_EQ(d.f.app.addons.import_path_input, "");
  ASSERT_TRUE(d.f.app.toast);
  EXPECT_EQ(d.f.app.toast->text, "addon installed: Slip");
}

// Fingers on the open keyboard: a finger that slides from key to key, slowly
// or in a swipe, and two fingers tapping together. The keyboard holds every
// touch that went down on it until it lifts: the page neither follows nor
// turns, no gesture reaches the binds, and only a key's own tap types (the
// first finger's; SDL makes no pointer of the second).
struct KeyFingers {
  const char* what;
  const char* from;
  const char* to;
  int moves;  // one a frame
  const char* second = nullptr;  // a second finger lands on this key and lifts with the first
  const char* typed = "";
};

enum class Path { Desktop, Handheld };

class KeyboardFingers : public testing::TestWithParam<Path> {};

TEST_P(KeyboardFingers, KeepTheirTouchesAndTypeOnlyTheirTaps) {
  std::optional<test::ScopedEnv> handheld;
  if (GetParam() == Path::Handheld) handheld.emplace("GAMESCOPE_WAYLAND_DISPLAY", "gamescope-0");
  if (is_handheld() != (GetParam() == Path::Handheld))
    GTEST_SKIP() << "this process already decided it is " << (is_handheld() ? "a handheld" : "a desktop");
  const KeyFingers cases[] = {
      {"a still tap", "h", "h", 0, nullptr, "h"},
      {"a slow slide from q to p", "q", "p", 12},
      {"a slow slide from a to l", "a", "l", 12},
      {"a swipe from q to p", "q", "p", 3},
      {"a swipe from p to q", "p", "q", 3},
      {"a two-finger tap", "d", "d", 0, "k", "d"},
  };
  for (const KeyFingers& c : cases) {
    SCOPED_TRACE(c.what);
    DeckFrames d;
    d.f.app.lang = UiLang::English;
    d.show(Page::Addons);
    d.tap(control_rect("##addon-import")->GetCenter());
    ASSERT_TRUE(d.frames_until([&] { return field_above_panel(d.f.app.keyboard); }));
    d.frames(2);
    // The page follows a finger only while the animations are on.
    d.f.app.config.style.animations = true;
    const KeyboardState& kb = d.f.app.keyboard;
    const KeyHit* from = key_hit(kb, KeyAction::Type, c.from);
    const KeyHit* to = key_hit(kb, KeyAction::Type, c.to);
    ASSERT_TRUE(from && to);
    const ImVec2 a = from->rect.GetCenter(), b = to->rect.GetCenter();
    std::optional<ImVec2> second;
    if (c.second) second = key_hit(kb, KeyAction::Type, c.second)->rect.GetCenter();
    const std::string before = d.f.app.addons.import_path_input;
    d.f.app.hook.last_gesture.reset();

    d.send(test::finger_events(SDL_FINGERDOWN, a));
    if (second) d.send(test::second_finger_event(SDL_FINGERDOWN, *second));
    d.frame();
    for (int i = 1; i <= c.moves; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(c.moves);
      d.send(test::finger_events(SDL_FINGERMOTION, ImVec2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t)));
      d.frame();
      EXPECT_EQ(d.f.app.motion.page_offset, 0.0f) << "the page follows no finger on the keyboard";
    }
    d.send(test::finger_events(SDL_FINGERUP, b));
    if (second) d.send(test::second_finger_event(SDL_FINGERUP, *second));
    d.frame();
    ASSERT_TRUE(d.frames_until([] { return !toolkit_input_pending(); }, 20));
    d.frames(3);

    EXPECT_EQ(d.f.app.nav.page, Page::Addons);
    EXPECT_FALSE(d.f.app.motion.slide.running);
    EXPECT_EQ(d.f.app.motion.page_offset, 0.0f);
    EXPECT_FALSE(d.f.app.hook.last_gesture) << "no gesture turned the page or reached the binds";
    EXPECT_FALSE(d.f.app.cc.open);
    EXPECT_EQ(d.f.app.cc.pull, 0.0f);
    EXPECT_TRUE(d.f.app.keyboard.open);
    EXPECT_EQ(d.f.app.addons.import_path_input, before + c.typed);
  }
}

INSTANTIATE_TEST_SUITE_P(OnEachPath, KeyboardFingers, testing::Values(Path::Desktop, Path::Handheld),
                         [](const testing::TestParamInfo<Path>& info) {
                           return info.param == Path::Desktop ? "desktop" : "handheld";
                         });

TEST(TouchFrames, AFingerLeavesNoHoverBehindAMouseDoes) {
  DeckFrames d;
  d.f.app.lang = UiLang::English;
  d.show(Page::Clock);
  const ImVec2 icon = control_rect("dock clock")->GetCenter();
  auto tooltip_shown = [] {
    ImGuiWindow* w = ImGui::FindWindowByName("##Tooltip_00");
    return w && w->Active;
  };
  d.tap(icon);
  d.frames(3);
  EXPECT_FALSE(ImGui::IsMousePosValid()) << "the pointer left with the finger";
  EXPECT_FALSE(tooltip_shown());

  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = static_cast<int>(icon.x);
  move.motion.y = static_cast<int>(icon.y);
  d.send({move});
  EXPECT_TRUE(d.frames_until(tooltip_shown, 90)) << "a mouse still hovers";
}

}  // namespace
}  // namespace vtl
