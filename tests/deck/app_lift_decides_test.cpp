// What a finger's lift decides, through the window's input path, on the
// desktop and on the handheld's touch path: a finger that slid inside an open
// list and lifted over a row was scrolling or changing its mind, so the list
// stays open and picks nothing, while a tap on a row picks it once and a tap
// outside closes the list; a colour swatch's picker stays open under a press
// on the swatch until the lift says whether it was a tap; the keyboard opens
// again only at a tap on the field that has the focus.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/osk.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_frames.hpp"
#include "support/ha_home_fixture.hpp"
#include "support/temp_env.hpp"
#include "theme/toolkit_items.hpp"

namespace vtl {
namespace {

using test::DeckFrames;
using test::finger_events;

// The items of the latest frame, with whether they lie in a popup.
class Placed final : public ItemSink {
 public:
  struct Item {
    ImRect rect;
    std::string label;
    bool in_popup = false;
  };
  Placed() { set_item_sink(this); }
  ~Placed() override { set_item_sink(nullptr); }
  Placed(const Placed&) = delete;
  Placed& operator=(const Placed&) = delete;

  void item(ImGuiID, const ImRect& bb, std::string_view label) override {
    if (ImGui::GetFrameCount() != frame_) {
      frame_ = ImGui::GetFrameCount();
      items_.clear();
    }
    const ImGuiWindow* w = ImGui::GetCurrentWindowRead();
    items_.push_back({bb, std::string(label), w && (w->RootWindow->Flags & ImGuiWindowFlags_Popup)});
  }
  std::optional<ImRect> labelled(std::string_view label) const {
    for (const Item& i : items_)
      if (i.label == label) return i.rect;
    return std::nullopt;
  }
  // The rows of the open popup, top to bottom.
  std::vector<ImRect> popup_rows() const {
    std::vector<ImRect> out;
    for (const Item& i : items_)
      if (i.in_popup) out.push_back(i.rect);
    std::sort(out.begin(), out.end(), [](const ImRect& a, const ImRect& b) { return a.Min.y < b.Min.y; });
    return out;
  }
  // The n-th item of `size`, in the order placed.
  std::optional<ImRect> nth_sized(ImVec2 size, int n) const {
    for (const Item& i : items_)
      if (std::fabs(i.rect.GetWidth() - size.x) < 0.5f && std::fabs(i.rect.GetHeight() - size.y) < 0.5f && n-- == 0)
        return i.rect;
    return std::nullopt;
  }

 private:
  int frame_ = -1;
  std::vector<Item> items_;
};

enum class Path { Desktop, Handheld };

// The handheld is told by its compositor, read once per process: ctest runs
// every test in a process of its own.
class OnPath : public testing::TestWithParam<Path> {
 protected:
  void SetUp() override {
    if (GetParam() == Path::Handheld) handheld_.emplace("GAMESCOPE_WAYLAND_DISPLAY", "gamescope-0");
    if (is_handheld() != (GetParam() == Path::Handheld))
      GTEST_SKIP() << "this process already decided it is " << (is_handheld() ? "a handheld" : "a desktop");
  }

 private:
  std::optional<test::ScopedEnv> handheld_;
};

std::string path_name(const testing::TestParamInfo<Path>& info) {
  return info.param == Path::Desktop ? "Desktop" : "Handheld";
}

bool any_popup_open() { return !GImGui->OpenPopupStack.empty(); }

// A finger put down at `from`, moved to `to` in six frames, rested there a
// frame and lifted. `during` is asked in every frame the finger is down.
void slide(DeckFrames& d, ImVec2 from, ImVec2 to, const std::function<void()>& during = {}) {
  d.send(finger_events(SDL_FINGERDOWN, from));
  d.frame();
  if (during) during();
  for (int i = 1; i <= 6; ++i) {
    d.send(finger_events(SDL_FINGERMOTION, from + (to - from) * (static_cast<float>(i) / 6.0f)));
    d.frame();
    if (during) during();
  }
  d.frame();
  if (during) during();
  d.send(finger_events(SDL_FINGERUP, to));
  d.frames(3);
  d.frames_until([] { return !toolkit_input_pending(); }, 20);
  d.frames(2);
}

// The page scrolled until `find` gives a rectangle well inside it.
std::optional<ImRect> in_view(DeckFrames& d, const std::function<std::optional<ImRect>()>& find) {
  for (int i = 0; i < 6; ++i) {
    const auto r = find();
    ImGuiWindow* w = ImGui::FindWindowByID(d.f.app.motion.page_scroll_id);
    if (!r || !w) return r;
    const float top = w->InnerRect.Min.y + 60, bottom = w->InnerRect.Max.y - 260;
    if (r->Min.y >= top && r->Max.y <= bottom) return r;
    ImGui::SetScrollY(w, std::clamp(w->Scroll.y + r->Min.y - top, 0.0f, w->ScrollMax.y));
    d.frames(2);
  }
  return find();
}

// ---- open lists ----------------------------------------------------------------

struct OpenList {
  const char* what;
  std::function<void(DeckFrames&)> show;
  std::function<std::optional<ImRect>(DeckFrames&, const Placed&)> box;
  // The open list's rows, top to bottom.
  std::function<std::vector<ImRect>(const Placed&)> rows;
  // The picks it sent.
  std::function<int(DeckFrames&)> picks;
};

const std::vector<OpenList>& open_lists() {
  static const std::vector<OpenList> lists = {
      {"a drop-down box (the media output)",
       [](DeckFrames& d) {
         MediaState m;
         m.available = true;
         m.sink = "speakers";
         m.sinks = {"speakers", "headphones", "hdmi"};
         test::seed_media(d, m);
         d.show(Page::Media);
       },
       [](DeckFrames& d, const Placed& placed) {
         return in_view(d, [&] { return placed.labelled("##media-sink"); });
       },
       [](const Placed& placed) { return placed.popup_rows(); },
       [](DeckFrames& d) { return d.f.jobs->count("media_sink"); }},
      {"a Home Assistant select",
       [](DeckFrames& d) {
         d.show(Page::Ha);
         std::vector<HaEntity> select;
         for (const HaEntity& e : test::ha_home_entities())
           if (e.entity_id == "select.mode") select.push_back(e);
         test::seed_home_assistant(d, select);
         d.frames(3);
       },
       [](DeckFrames& d, const Placed&) { return in_view(d, [] { return control_rect("select.mode select"); }); },
       [](const Placed&) {
         std::vector<ImRect> out;
         for (const char* o : {"eco", "comfort", "off"})
           if (const auto r = control_rect(std::string("select.mode option ") + o)) out.push_back(*r);
         return out;
       },
       [](DeckFrames& d) { return static_cast<int>(d.f.jobs->ha_calls.size()); }},
  };
  return lists;
}

struct ListGesture {
  const char* what;
  // Made on the open list's rows and the panel it stands in.
  std::function<void(DeckFrames&, const std::vector<ImRect>&, const ImRect&)> make;
  bool open_after;
  int picks;
};

const ListGesture kListGestures[] = {
    {"a slide from row to row",
     [](DeckFrames& d, const std::vector<ImRect>& rows, const ImRect&) {
       slide(d, rows[0].GetCenter(), rows[2].GetCenter());
     },
     true, 0},
    {"a slide along one row",
     [](DeckFrames& d, const std::vector<ImRect>& rows, const ImRect&) {
       const ImRect r = rows[1];
       slide(d, ImVec2(r.Min.x + 8, r.GetCenter().y), ImVec2(r.Max.x - 8, r.GetCenter().y));
     },
     true, 0},
    {"a tap on a row", [](DeckFrames& d, const std::vector<ImRect>& rows, const ImRect&) { d.tap(rows[1].GetCenter()); },
     false, 1},
    {"a tap outside",
     [](DeckFrames& d, const std::vector<ImRect>&, const ImRect& list) {
       d.tap(ImVec2(std::min(list.Max.x + 120, 1200.0f), list.GetCenter().y));
     },
     false, 0},
};

class OpenLists : public OnPath {};

TEST_P(OpenLists, OnlyATapPicksAndClosesTheList) {
  for (const OpenList& l : open_lists())
    for (const ListGesture& g : kListGestures) {
      SCOPED_TRACE(std::string(l.what) + ": " + g.what);
      DeckFrames d;
      Placed placed;
      d.f.app.lang = UiLang::English;
      l.show(d);
      const auto box = l.box(d, placed);
      ASSERT_TRUE(box);
      d.tap(box->GetCenter());
      d.frames(2);
      ASSERT_TRUE(any_popup_open());
      const std::vector<ImRect> rows = l.rows(placed);
      ASSERT_EQ(rows.size(), 3u);
      const ImRect list = GImGui->OpenPopupStack.back().Window->Rect();
      const int before = l.picks(d);
      const Page page = d.f.app.nav.page;
      g.make(d, rows, list);
      d.frames(10);
      EXPECT_EQ(any_popup_open(), g.open_after);
      EXPECT_EQ(l.picks(d) - before, g.picks);
      EXPECT_EQ(d.f.app.nav.page, page) << "the page stays";
    }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, OpenLists, testing::Values(Path::Desktop, Path::Handheld), path_name);

// ---- a swatch's picker -----------------------------------------------------------

// The theme editor's first colour swatch, in view.
std::optional<ImRect> first_swatch(DeckFrames& d, const Placed& placed) {
  return in_view(d, [&] { return placed.nth_sized(ImVec2(96, 40), 0); });
}

struct SwatchGesture {
  const char* what;
  bool open_before;
  std::function<void(DeckFrames&, const ImRect&, const std::function<void()>&)> make;
  bool open_after;
};

class SwatchPicker : public OnPath {};

TEST_P(SwatchPicker, TheLiftOfAPressOnTheSwatchDecides) {
  const auto centre_tap = [](DeckFrames& d, const ImRect& s, const std::function<void()>&) { d.tap(s.GetCenter()); };
  const SwatchGesture gestures[] = {
      {"a tap opens it", false, centre_tap, true},
      {"a tap while it is open closes it", true, centre_tap, false},
      {"a slide along the swatch leaves it open", true,
       [](DeckFrames& d, const ImRect& s, const std::function<void()>& during) {
         slide(d, ImVec2(s.Min.x + 8, s.GetCenter().y), ImVec2(s.Max.x - 8, s.GetCenter().y), during);
       },
       true},
      {"a slide off the swatch leaves it open", true,
       [](DeckFrames& d, const ImRect& s, const std::function<void()>& during) {
         slide(d, s.GetCenter(), s.GetCenter() - ImVec2(0, 60), during);
       },
       true},
      {"a slide along the closed swatch opens nothing", false,
       [](DeckFrames& d, const ImRect& s, const std::function<void()>& during) {
         slide(d, ImVec2(s.Min.x + 8, s.GetCenter().y), ImVec2(s.Max.x - 8, s.GetCenter().y), during);
       },
       false},
  };
  for (const SwatchGesture& g : gestures) {
    SCOPED_TRACE(g.what);
    DeckFrames d;
    Placed placed;
    d.show(Page::Theme);
    const auto swatch = first_swatch(d, placed);
    ASSERT_TRUE(swatch);
    if (g.open_before) {
      d.tap(swatch->GetCenter());
      d.frames(2);
      ASSERT_TRUE(any_popup_open());
    }
    // While the finger is down nothing is decided: the picker stays as it was.
    int changed_while_down = 0;
    g.make(d, *swatch, [&] { changed_while_down += any_popup_open() != g.open_before; });
    d.frames(4);
    EXPECT_EQ(changed_while_down, 0);
    EXPECT_EQ(any_popup_open(), g.open_after);
  }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, SwatchPicker, testing::Values(Path::Desktop, Path::Handheld), path_name);

// ---- the focused field ------------------------------------------------------------

class FocusedFieldTaps : public OnPath {};

// With the keyboard closed by "done" and the import field still focused,
// only a tap on the field opens it again.
TEST_P(FocusedFieldTaps, OnlyATapOnItOpensTheKeyboardAgain) {
  struct Row {
    const char* what;
    std::function<void(DeckFrames&, const ImRect&)> make;
    bool opens;
  } rows[] = {
      {"a tap", [](DeckFrames& d, const ImRect& f) { d.tap(f.GetCenter()); }, true},
      {"a slide along it",
       [](DeckFrames& d, const ImRect& f) {
         slide(d, ImVec2(f.Min.x + 10, f.GetCenter().y), ImVec2(f.Min.x + 70, f.GetCenter().y));
       },
       false},
      {"a slide onto it from above",
       [](DeckFrames& d, const ImRect& f) { slide(d, f.GetCenter() - ImVec2(0, 60), f.GetCenter()); }, false},
      {"a slide off it", [](DeckFrames& d, const ImRect& f) { slide(d, f.GetCenter(), f.GetCenter() - ImVec2(0, 60)); },
       false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    DeckFrames d;
    d.f.app.lang = UiLang::English;
    d.show(Page::Addons);
    const ImRect field = *control_rect("##addon-import");
    d.tap(field.GetCenter());
    ASSERT_TRUE(d.frames_until([&] { return d.f.app.keyboard.open && !d.f.app.keyboard.hits.empty(); }));
    const std::vector<KeyHit>& keys = d.f.app.keyboard.hits;
    const auto done = std::find_if(keys.begin(), keys.end(), [](const KeyHit& k) { return k.action == KeyAction::Done; });
    ASSERT_NE(done, keys.end());
    d.tap(done->rect.GetCenter());
    ASSERT_FALSE(d.f.app.keyboard.open);
    ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "the field keeps the focus";
    r.make(d, *control_rect("##addon-import"));
    d.frames(4);
    EXPECT_EQ(d.f.app.keyboard.open, r.opens);
  }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, FocusedFieldTaps, testing::Values(Path::Desktop, Path::Handheld), path_name);

// ---- a lift and the next landing in one frame -----------------------------------

class LiftWithTheNextLanding : public OnPath {};

// A slide onto a dock icon, lifted in the frame in which the next finger
// lands (as after a stalled frame), is still a slide: the toolkit takes the
// lift frames after the hook has seen the next finger land, and the lift is
// judged by its own press. The next finger's tap is its own.
TEST_P(LiftWithTheNextLanding, EachLiftIsJudgedByItsOwnPress) {
  DeckFrames d;
  d.f.app.lang = UiLang::English;
  d.show(Page::Clock);
  const auto slid_onto = control_rect("dock media"), tapped = control_rect("dock timers");
  ASSERT_TRUE(slid_onto && tapped);
  const ImVec2 from = slid_onto->GetCenter() - ImVec2(0, 80), to = slid_onto->GetCenter();
  d.send(finger_events(SDL_FINGERDOWN, from));
  d.frame();
  for (int i = 1; i <= 6; ++i) {
    d.send(finger_events(SDL_FINGERMOTION, from + (to - from) * (static_cast<float>(i) / 6.0f)));
    d.frame();
  }
  d.frame();
  d.send(finger_events(SDL_FINGERUP, to));
  d.send(finger_events(SDL_FINGERDOWN, tapped->GetCenter()));
  d.frame();
  ASSERT_TRUE(d.frames_until([] { return !toolkit_input_pending(); }, 20));
  d.frames(2);
  EXPECT_EQ(d.f.app.nav.page, Page::Clock) << "the slide onto the icon opened nothing";
  d.send(finger_events(SDL_FINGERUP, tapped->GetCenter()));
  ASSERT_TRUE(d.frames_until([] { return !toolkit_input_pending(); }, 20));
  d.frames(2);
  EXPECT_EQ(d.f.app.nav.page, Page::Timers) << "the next finger's tap opened its page";
}

INSTANTIATE_TEST_SUITE_P(BothPaths, LiftWithTheNextLanding, testing::Values(Path::Desktop, Path::Handheld),
                         path_name);

}  // namespace
}  // namespace vtl
