// Every kind of slider dragged by a finger through the window's input path:
// what it hands on is where the finger lifted, whether it was held still
// before lifting or lifted with its last movement; a drag it leaves to the
// page scrolls the page and hands nothing on; the computer's volume follows
// a drag without a command per frame.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/control_centre.hpp"
#include "audio/audio.hpp"
#include "audio/audio_model.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_frames.hpp"
#include "support/fake_daemon.hpp"
#include "support/draw_readback.hpp"
#include "support/draw_text_probe.hpp"
#include "support/ha_entity_sample.hpp"
#include "theme/palette.hpp"
#include "theme/style.hpp"

namespace vtl {
namespace {

using test::DeckFrames;
using test::finger_events;
using namespace std::chrono_literals;

ImGuiWindow* page_scroll(DeckFrames& d) { return ImGui::FindWindowByID(d.f.app.motion.page_scroll_id); }

// The noted control, with the page scrolled so that it lies well inside it.
std::optional<ImRect> in_view(DeckFrames& d, const std::string& label) {
  for (int i = 0; i < 4; ++i) {
    const auto r = control_rect(label);
    ImGuiWindow* w = page_scroll(d);
    if (!r || d.f.app.cc.open || !w) return r;
    const float top = w->InnerRect.Min.y + 60, bottom = w->InnerRect.Max.y - 160;
    if (r->Min.y >= top && r->Max.y <= bottom) return r;
    ImGui::SetScrollY(w, std::clamp(w->Scroll.y + r->GetCenter().y - (top + bottom) / 2, 0.0f, w->ScrollMax.y));
    d.frames(2);
  }
  return control_rect(label);
}

// The app on `page` with `seed` applied, and the noted slider in view.
std::optional<ImRect> slider_on(DeckFrames& d, Page page, const std::function<void(DeckFrames&)>& seed,
                                const std::string& noted) {
  d.f.app.lang = UiLang::English;
  d.show(page);
  seed(d);
  d.frames(2);
  return in_view(d, noted);
}

// A states reply from the computer holding `e` alone.
void ha_reply(DeckFrames& d, HaEntity e) {
  HaStates s;
  s.entities = {std::move(e)};
  s.fetched_ms = 5;
  s.connected = true;
  d.f.apply(JobMsg::HaStates{d.f.origin(), s, d.f.app.ha.source});
}

void seed_ha(DeckFrames& d, HaEntity e) {
  d.f.app.link.computer_status = DaemonStatus{};
  d.f.app.link.computer_status->ha.configured = true;
  d.f.app.link.computer_status->ha.connected = true;
  ha_reply(d, std::move(e));
}

void seed_media(DeckFrames& d) {
  MediaState m;
  m.available = true;
  m.status = "Paused";
  m.player = "spotify";
  m.players = {"spotify"};
  m.title = "Song";
  m.length = 100;
  m.position = 20;
  m.volume = 20;
  test::seed_media(d, m);
}

// What the fake daemon receives when the recorded jobs of `kind` run.
std::vector<nlohmann::json> daemon_bodies(DeckFrames& d, const std::string& kind) {
  test::FakeDaemon daemon;
  const DaemonClient client = new_daemon_client(daemon.base(), "t");
  for (const auto& [k, body] : d.f.jobs->bodies)
    if (k == kind) body(client);
  std::vector<nlohmann::json> out;
  for (const test::RecordedRequest& r : daemon.requests())
    if (r.method == "POST" && r.path == "/api/v1/media/control") out.push_back(nlohmann::json::parse(r.body));
  return out;
}

// One slider as a user meets it, standing at 20 % of its range.
struct SliderKind {
  const char* what;
  Page page;
  std::function<void(DeckFrames&)> seed;
  std::string noted;
  float lo, hi;
  // What it handed on has arrived (a save waits for its delay).
  std::function<bool(DeckFrames&)> arrived;
  // The last value it handed on.
  std::function<std::optional<double>(DeckFrames&)> handed;
};

std::function<bool(DeckFrames&)> ha_called = [](DeckFrames& d) { return !d.f.jobs->ha_calls.empty(); };

std::function<std::optional<double>(DeckFrames&)> ha_field(std::string domain, std::string service, std::string field) {
  return [=](DeckFrames& d) -> std::optional<double> {
    const auto& calls = d.f.jobs->ha_calls;
    if (calls.size() != 1 || calls[0].domain != domain || calls[0].service != service) return std::nullopt;
    return calls[0].data.value(field, -1.0);
  };
}

std::function<bool(DeckFrames&)> job_started(std::string kind) {
  return [=](DeckFrames& d) { return d.f.jobs->count(kind) > 0; };
}

std::function<std::optional<double>(DeckFrames&)> media_value(std::string action) {
  return [=](DeckFrames& d) -> std::optional<double> {
    const auto sent = daemon_bodies(d, "media_control");
    if (sent.size() != 1 || sent[0].value("action", "") != action) return std::nullopt;
    return sent[0].value("value", -1.0);
  };
}

std::function<bool(DeckFrames&)> saved = [](DeckFrames& d) {
  return !d.f.saves.empty() && !d.f.app.save_due_at;
};

const std::vector<SliderKind>& slider_kinds() {
  using nlohmann::json;
  static const std::vector<SliderKind> kinds = {
      {"light brightness", Page::Ha,
       [](DeckFrames& d) {
         seed_ha(d, test::ha_entity("light.bed", "on",
                                    {{"friendly_name", "Bed"}, {"brightness", 54}, {"supported_color_modes", {"brightness"}}}));
       },
       "light.bed brightness", 1, 100, ha_called, ha_field("light", "turn_on", "brightness_pct")},
      {"colour temperature", Page::Ha,
       [](DeckFrames& d) {
         seed_ha(d, test::ha_entity("light.bed", "on",
                                    {{"friendly_name", "Bed"},
                                     {"brightness", 128},
                                     {"color_temp_kelvin", 3000},
                                     {"min_color_temp_kelvin", 2000},
                                     {"max_color_temp_kelvin", 7000},
                                     {"supported_color_modes", {"color_temp"}}}));
       },
       "light.bed colour temperature", 2000, 7000, ha_called, ha_field("light", "turn_on", "color_temp_kelvin")},
      {"cover position", Page::Ha,
       [](DeckFrames& d) {
         seed_ha(d, test::ha_entity("cover.blind", "open", {{"friendly_name", "Blind"}, {"current_position", 20}}));
       },
       "cover.blind position", 0, 100, ha_called, ha_field("cover", "set_cover_position", "position")},
      {"fan speed", Page::Ha,
       [](DeckFrames& d) {
         seed_ha(d, test::ha_entity("fan.ceiling", "on", {{"friendly_name", "Fan"}, {"percentage", 20}}));
       },
       "fan.ceiling speed", 0, 100, ha_called, ha_field("fan", "set_percentage", "percentage")},
      {"media player volume", Page::Ha,
       [](DeckFrames& d) {
         seed_ha(d, test::ha_entity("media_player.tv", "playing", {{"friendly_name", "TV"}, {"volume_level", 0.2}}));
       },
       "media_player.tv volume", 0, 1, ha_called, ha_field("media_player", "volume_set", "volume_level")},
      {"number entity", Page::Ha,
       [](DeckFrames& d) {
         seed_ha(d, test::ha_entity("number.chime", "20", {{"friendly_name", "Chime"}, {"min", 0}, {"max", 100}}));
       },
       "number.chime value", 0, 100, ha_called, ha_field("number", "set_value", "value")},
      {"media page volume", Page::Media, seed_media, "media-volume", 0, 100, job_started("media_control"),
       media_value("volume")},
      {"media page seek", Page::Media, seed_media, "media-progress", 0, 100, job_started("media_control"),
       media_value("seek")},
      {"audio page volume", Page::Audio, [](DeckFrames& d) { d.f.app.config.audio.volume = 20; }, "audio-volume", 0,
       100, saved, [](DeckFrames& d) -> std::optional<double> { return d.f.saves.back().audio.volume; }},
      {"control centre volume", Page::Timers,
       [](DeckFrames& d) {
         d.programs.add("wpctl");
         d.f.app.sys.volume = 20;
         d.f.app.config.mirror_deck = false;
         set_control_centre_open(d.f.app, true, d.f.clock.now());
       },
       "deck-volume", 0, 100,
       [](DeckFrames& d) { return !d.programs.calls("wpctl").empty(); },
       [](DeckFrames& d) -> std::optional<double> {
         for (const test::FakeCall& c : d.programs.wait_for_calls("wpctl"))
           if (c.argv.size() == 3 && c.argv[0] == "set-volume") return std::stod(c.argv[2]);
         return std::nullopt;
       }},
      {"clock speed", Page::Clock, [](DeckFrames& d) { d.f.app.config.clock.speed = 0.76f; }, "clock speed", 0.2f,
       3.0f, saved, [](DeckFrames& d) -> std::optional<double> { return d.f.saves.back().clock.speed; }},
      {"visualizer bars", Page::Audio,
       [](DeckFrames& d) {
         d.f.app.config.viz.enabled = true;
         d.f.app.config.viz.bars = 8;
       },
       "bars slider", 4, 24, saved, [](DeckFrames& d) -> std::optional<double> { return d.f.saves.back().viz.bars; }},
  };
  return kinds;
}

enum class Release { AfterHoldingStill, WithTheLastMove };

// A finger put on the track at 20 % and lifted at `lift` of it after six
// moves.
void drag_across(DeckFrames& d, const ImRect& track, Release how, float lift = 0.8f) {
  const float y = track.GetCenter().y, w = track.GetWidth();
  const ImVec2 from(std::round(track.Min.x + 0.2f * w), y), to(std::round(track.Min.x + lift * w), y);
  d.send(finger_events(SDL_FINGERDOWN, from));
  d.frame();
  for (int i = 1; i <= 6; ++i) {
    const ImVec2 at(std::round(from.x + (to.x - from.x) * i / 6), y);
    d.send(finger_events(SDL_FINGERMOTION, at));
    if (i == 6 && how == Release::WithTheLastMove) break;
    d.frame();
  }
  if (how == Release::AfterHoldingStill) d.frames(30);
  d.send(finger_events(SDL_FINGERUP, to));
  d.frame();
}

TEST(SliderDrags, EveryKindHandsOnWhereTheFingerLifted) {
  for (const SliderKind& k : slider_kinds())
    for (Release how : {Release::AfterHoldingStill, Release::WithTheLastMove}) {
      SCOPED_TRACE(std::string(k.what) + (how == Release::WithTheLastMove ? ", lifted with the last move" : ", held"));
      DeckFrames d;
      const auto track = slider_on(d, k.page, k.seed, k.noted);
      ASSERT_TRUE(track);
      drag_across(d, *track, how);
      ASSERT_TRUE(d.frames_until([&] { return k.arrived(d); }, 90));
      const auto v = k.handed(d);
      ASSERT_TRUE(v);
      EXPECT_NEAR((*v - k.lo) / (k.hi - k.lo), 0.8, 0.02) << "handed on " << *v;
    }
}

// A finger that moves a point or two a frame takes the slider as a quick one
// does: the slider or the page is decided by the movement since the press,
// so the first movement, made in one frame, decides as well: mostly sideways
// (6, 4) moves the slider, mostly down (2, 10) leaves the drag to the page
// whatever follows.
TEST(SliderDrags, TheWayIsDecidedByTheMovementSinceThePress) {
  struct Case {
    const char* what;
    ImVec2 first;  // a frame's movement ...
    int frames;    // ... for so many frames, then sideways to 48 points in all
    bool moves;
  } cases[] = {
      {"1 point a frame", {1, 0}, 48, true},
      {"2 points a frame", {2, 0}, 24, true},
      {"8 points a frame", {8, 0}, 6, true},
      {"sideways in one frame", {6, 4}, 1, true},
      {"down in one frame", {2, 10}, 1, false},
  };
  const auto kind = std::find_if(slider_kinds().begin(), slider_kinds().end(),
                                 [](const SliderKind& k) { return std::string(k.what) == "light brightness"; });
  ASSERT_NE(kind, slider_kinds().end());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeckFrames d;
    const auto track = slider_on(d, kind->page, kind->seed, kind->noted);
    ASSERT_TRUE(track);
    const ImVec2 from(std::round(track->Min.x + 0.2f * track->GetWidth()), track->GetCenter().y);
    ImVec2 at = from;
    d.send(finger_events(SDL_FINGERDOWN, at));
    d.frame();
    for (int i = 0; i < c.frames; ++i) {
      at = ImVec2(at.x + c.first.x, at.y + c.first.y);
      d.send(finger_events(SDL_FINGERMOTION, at));
      d.frame();
    }
    while (at.x < from.x + 48) {
      at.x = std::min(at.x + 8, from.x + 48);
      d.send(finger_events(SDL_FINGERMOTION, at));
      d.frame();
    }
    d.frames(10);
    d.send(finger_events(SDL_FINGERUP, at));
    d.frame();
    if (!c.moves) {
      d.frames(30);
      EXPECT_FALSE(kind->arrived(d)) << "the drag was the page's";
      continue;
    }
    ASSERT_TRUE(d.frames_until([&] { return kind->arrived(d); }, 90));
    const auto v = kind->handed(d);
    ASSERT_TRUE(v);
    const float lifted = (at.x - track->Min.x) / track->GetWidth();
    EXPECT_NEAR((*v - kind->lo) / (kind->hi - kind->lo), lifted, 0.02) << "handed on " << *v;
  }
}

// Where the noted slider's knob is drawn, as a fraction of its track.
std::optional<float> knob_at(DeckFrames& d, const std::string& noted) {
  const auto track = control_rect(noted);
  if (!track) return std::nullopt;
  const auto knob =
      test::bounds_of_colour_within(d.ui.draw_data(), im_colour(palette_for_mode(d.f.app.dark).accent), *track);
  if (!knob) return std::nullopt;
  return (knob->GetCenter().x - track->Min.x) / track->GetWidth();
}

// A Home Assistant slider let go shows what it sent, knob and value text,
// from the frame of the release on: the entity is not asked again until the
// next states reply, and that reply may not know of the call yet. It shows
// until a reply reports the value or it is 8 s old, whether or not any reply
// came.
TEST(SliderDrags, HomeAssistantSlidersShowWhatTheySentUntilItIsReported) {
  using nlohmann::json;
  struct Case {
    const char* what;
    std::string noted;
    // The entity as a reply reports it at `v` on the slider's 0..100.
    std::function<HaEntity(double)> at;
    const char* field;
    double per_unit;  // of the field, per slider unit
    std::function<std::string(double)> text;  // the value text, if the card draws one
  };
  const auto percent = [](double v) { return std::to_string(std::lround(v)) + "%"; };
  const Case cases[] = {
      {"light brightness", "light.bed brightness",
       [](double v) {
         return test::ha_entity("light.bed", "on",
                                {{"friendly_name", "Bed"},
                                 {"brightness", std::lround(v * 255 / 100)},
                                 {"supported_color_modes", {"brightness"}}});
       },
       "brightness_pct", 1, percent},
      {"cover position", "cover.blind position",
       [](double v) {
         return test::ha_entity("cover.blind", "open", {{"friendly_name", "Blind"}, {"current_position", std::lround(v)}});
       },
       "position", 1, percent},
      {"fan speed", "fan.ceiling speed",
       [](double v) {
         return test::ha_entity("fan.ceiling", "on", {{"friendly_name", "Fan"}, {"percentage", std::lround(v)}});
       },
       "percentage", 1, percent},
      {"media player volume", "media_player.tv volume",
       [](double v) {
         return test::ha_entity("media_player.tv", "playing", {{"friendly_name", "TV"}, {"volume_level", v / 100}});
       },
       "volume_level", 0.01, nullptr},
      {"number", "number.chime value",
       [](double v) {
         return test::ha_entity("number.chime", json(std::round(v) + 0.0).dump(),
                                {{"friendly_name", "Chime"}, {"min", 0}, {"max", 100}, {"step", 1}});
       },
       "value", 1, [](double v) { return std::to_string(std::lround(v)); }},
  };
  for (const Case& c : cases)
    for (const bool reported : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (reported ? ", reported" : ", never reported"));
      DeckFrames d;
      const auto track = slider_on(d, Page::Ha, [&](DeckFrames& d) { seed_ha(d, c.at(20)); }, c.noted);
      ASSERT_TRUE(track);
      const auto shows = [&](double v) -> testing::AssertionResult {
        const auto knob = knob_at(d, c.noted);
        if (!knob) return testing::AssertionFailure() << "no knob";
        if (std::fabs(*knob - v / 100) > 0.02) return testing::AssertionFailure() << "knob at " << *knob;
        if (c.text && !test::find_drawn_text(d.ui.draw_data(), c.text(v)))
          return testing::AssertionFailure() << "no " << c.text(v);
        return testing::AssertionSuccess();
      };
      ASSERT_TRUE(shows(20));
      drag_across(d, *track, Release::WithTheLastMove);
      ASSERT_TRUE(d.frames_until([&] { return !d.f.jobs->ha_calls.empty(); }, 90));
      const double sent = d.f.jobs->ha_calls[0].data.value(c.field, -1.0) / c.per_unit;
      ASSERT_NEAR(sent, 80, 2);
      ASSERT_TRUE(shows(sent)) << "in the frame of the lift";
      for (int i = 0; i < 10; ++i) {
        d.frame();
        ASSERT_TRUE(shows(sent)) << "frame " << i << " after the release";
      }
      ASSERT_TRUE(d.f.app.ha.in_flight) << "a states poll asked and not answered yet";
      if (reported) {
        d.f.clock.advance(1s);
        ha_reply(d, c.at(sent));
        d.frames(2);
        EXPECT_TRUE(shows(sent));
        ha_reply(d, c.at(30));
        d.frames(2);
        EXPECT_TRUE(shows(30)) << "once reported, the entity's own value again";
      } else {
        d.f.clock.advance(2s);
        ha_reply(d, c.at(20));
        d.frames(2);
        EXPECT_TRUE(shows(sent)) << "a reply that may not know of the call yet";
        d.f.clock.advance(6s);
        d.frames(2);
        EXPECT_TRUE(shows(20)) << "8 s old, with no reply since: what was reported";
        ha_reply(d, c.at(20));
        d.frames(2);
        EXPECT_TRUE(shows(20));
      }
    }
}

// A number that reports a step of its own sends a drag's value on that
// step, in its decimals, and shows it so; a drag past the end sends the max
// itself, which no float holds, or the last value of the grid when the max
// lies off it. Without a step the span's step of 1 sends where the finger
// lifted.
TEST(SliderDrags, ANumberSendsOnItsOwnStep) {
  using nlohmann::json;
  struct Case {
    const char* what;
    json attributes;
    const char* state;  // 20 % of the span, where the drag starts
    float lift;         // of the track
    double sent;
    const char* text;
  } cases[] = {
      {"no step", {{"min", 0}, {"max", 100}}, "20", 0.493f, 49, "49"},
      {"step 5", {{"min", 0}, {"max", 100}, {"step", 5}}, "20", 0.493f, 50, "50"},
      {"step 0.5", {{"min", 15}, {"max", 30}, {"step", 0.5}}, "18", 0.49f, 22.5, "22.5"},
      {"step 0.1, past the end", {{"min", 10.3}, {"max", 30.7}, {"step", 0.1}}, "14.38", 1.2f, 30.7, "30.7"},
      {"step 4 up to 11, past the end", {{"min", 0}, {"max", 11}, {"step", 4}}, "1.6", 1.2f, 8, "8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeckFrames d;
    json attributes = c.attributes;
    attributes["friendly_name"] = "Chime";
    const auto track =
        slider_on(d, Page::Ha, [&](DeckFrames& d) { seed_ha(d, test::ha_entity("number.chime", c.state, attributes)); },
                  "number.chime value");
    ASSERT_TRUE(track);
    drag_across(d, *track, Release::AfterHoldingStill, c.lift);
    ASSERT_TRUE(d.frames_until([&] { return ha_called(d); }, 90));
    EXPECT_EQ(ha_field("number", "set_value", "value")(d), c.sent);
    d.frame();
    EXPECT_TRUE(test::find_drawn_text(d.ui.draw_data(), c.text)) << c.text;
  }
}

// A drag straight down from the knob is the page's: it scrolls the page by
// as much as the finger moved and the slider hands nothing on.
TEST(SliderDrags, ADragLeftToThePageScrollsItAndHandsNothingOn) {
  struct Case {
    const char* what;
    Page page;
    std::function<void(DeckFrames&)> seed;
    const char* noted;
    std::function<bool(DeckFrames&)> handed_nothing;
  };
  const auto no_media_command = [](DeckFrames& d) {
    return d.f.jobs->count("media_control") == 0 && !d.f.app.media.position_hold;
  };
  const Case cases[] = {
      {"media page volume", Page::Media, seed_media, "media-volume", no_media_command},
      {"media page seek", Page::Media, seed_media, "media-progress", no_media_command},
      {"audio page volume", Page::Audio, [](DeckFrames& d) { d.f.app.config.audio.volume = 20; }, "audio-volume",
       [](DeckFrames& d) { return !d.f.app.save_due_at; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeckFrames d;
    auto track = slider_on(d, c.page, c.seed, c.noted);
    ASSERT_TRUE(track);
    ImGuiWindow* w = page_scroll(d);
    if (w->Scroll.y < 60.0f) {
      // Scrolled down far enough for a drag down to scroll it back.
      ImGui::SetScrollY(w, std::min(w->ScrollMax.y, w->Scroll.y + 80.0f));
      d.frames(2);
      track = control_rect(c.noted);
      ASSERT_TRUE(track);
    }
    ASSERT_GE(w->Scroll.y, 60.0f) << "room to scroll back";
    const float before = w->Scroll.y;
    const std::size_t saves = d.f.saves.size();
    const ImVec2 from(std::round(track->Min.x + 0.2f * track->GetWidth()), track->GetCenter().y);
    d.send(finger_events(SDL_FINGERDOWN, from));
    d.frame();
    for (int i = 1; i <= 6; ++i) {
      d.send(finger_events(SDL_FINGERMOTION, ImVec2(from.x, from.y + 10.0f * i)));
      d.frame();
    }
    d.send(finger_events(SDL_FINGERUP, ImVec2(from.x, from.y + 60)));
    d.frames(30);
    EXPECT_NEAR(before - page_scroll(d)->Scroll.y, 60.0f, 1.0f);
    EXPECT_TRUE(c.handed_nothing(d));
    EXPECT_EQ(d.f.saves.size(), saves) << "no settings written";
  }
}

// While sound plays on the deck the computer's volume follows the drag: one
// command per new value, none while the finger stands still, and the value
// let go at once more.
TEST(SliderDrags, AudioVolumeSendsChangesNotFrames) {
  // The computer streams and the deck's player (a fake one) plays it.
  test::FakeDaemon daemon;
  daemon.set_mode("GET", "/api/v1/audio/stream", test::FakeMode::Hang);
  DeckConfig config = test::AppFixture::with_host();
  config.hosts[0].url = daemon.base();
  DeckFrames d(config);
  d.programs.add("pw-play");
  const auto streaming = [](DeckFrames& d) {
    DaemonStatus status;
    status.audio.available = true;
    status.audio.running = true;
    d.f.online(status);
    d.f.app.media.pc_volume = 20;
    d.f.app.media.pc_volume_at = d.f.clock.now();
  };
  const auto track = slider_on(d, Page::Audio, streaming, "audio-volume");
  ASSERT_TRUE(track);
  ASSERT_TRUE(d.f.app.sound.pc_sound_player);
  const auto sent = [&] { return d.f.jobs->count("pc_volume_set"); };
  const float y = track->GetCenter().y, w = track->GetWidth();
  const ImVec2 from(std::round(track->Min.x + 0.2f * w), y), to(std::round(track->Min.x + 0.5f * w), y);
  d.send(finger_events(SDL_FINGERDOWN, from));
  d.frame();
  for (int i = 1; i <= 6; ++i) {
    d.send(finger_events(SDL_FINGERMOTION, ImVec2(std::round(from.x + (to.x - from.x) * i / 6), y)));
    d.frame();
  }
  const int moved = sent();
  EXPECT_GE(moved, 1);
  EXPECT_LE(moved, 6);
  d.frames(20);
  EXPECT_EQ(sent(), moved) << "nothing while the finger stands still";
  d.send(finger_events(SDL_FINGERUP, to));
  d.frames(3);
  ASSERT_EQ(sent(), moved + 1);
  const auto bodies = daemon_bodies(d, "pc_volume_set");
  ASSERT_FALSE(bodies.empty());
  const int shown = d.f.app.config.audio.volume;
  EXPECT_NEAR(shown, 50, 1);
  EXPECT_EQ(bodies.back(), (nlohmann::json{{"action", "volume"}, {"player", ""}, {"value", double(shown)}}));

  // A drag straight down from the knob is the page's: no command, and the
  // player plays on.
  ASSERT_TRUE(d.f.app.sound.pc_sound_player);
  const pid_t player = d.f.app.sound.pc_sound_player->pid();
  const int before = sent();
  const auto knob = control_rect("audio-volume");
  ASSERT_TRUE(knob);
  const DeckApp& a = d.f.app;
  const float at = shown_audio_volume(true, a.media.pc_volume, a.media.pc_volume_at, d.f.clock.now(), a.config.audio.volume);
  const ImVec2 top(std::round(knob->Min.x + at / 100.0f * knob->GetWidth()), knob->GetCenter().y);
  d.send(finger_events(SDL_FINGERDOWN, top));
  d.frame();
  for (int i = 1; i <= 6; ++i) {
    d.send(finger_events(SDL_FINGERMOTION, ImVec2(top.x, top.y + 10.0f * i)));
    d.frame();
  }
  d.send(finger_events(SDL_FINGERUP, ImVec2(top.x, top.y + 60)));
  d.frames(3);
  EXPECT_EQ(sent(), before);
  ASSERT_TRUE(d.f.app.sound.pc_sound_player);
  EXPECT_EQ(d.f.app.sound.pc_sound_player->pid(), player) << "the player was not restarted";
  end_pc_sound_player(d.f.app);
}

}  // namespace
}  // namespace vtl
