// The audio page: its decisions as plain functions, then the page drawn
// headless with taps and typing through the input queue.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/config_save.hpp"
#include "app/update.hpp"
#include "audio/audio.hpp"
#include "audio/audio_model.hpp"
#include "audio/audio_page.hpp"
#include "media/media_page.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/draw_readback.hpp"
#include "support/draw_text_probe.hpp"
#include "support/imgui_headless.hpp"
#include "support/page_frames.hpp"
#include "theme/style.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::find_drawn_text;

TEST(AudioModel, ExactNumberField) {
  // An optional single plus and then digits is the accepted form, so an empty field, a sign alone,
  // a minus, a space or a letter gives no value. The range check comes before the cap: "255" fits
  // a byte and is cut to 99, while "256" is refused outright. Leading zeros do not count towards
  // the size, so "000000000042" is 42.
  const std::vector<std::pair<std::string, std::optional<std::uint8_t>>> rows = {
      {"150", 99}, {"300", std::nullopt}, {"+7", 7}, {"", std::nullopt}, {"+", std::nullopt},
      {"0", 0},    {"255", 99},           {"256", std::nullopt}, {"-1", std::nullopt}, {"1a", std::nullopt},
      {"007", 7},  {" 5", std::nullopt},    {"0150", 99},          {"+0007", 7},          {"000000000042", 42},
      {"0256", std::nullopt}, {"99999999999999999999", std::nullopt}, {"++7", std::nullopt},
  };
  for (const auto& [text, want] : rows) EXPECT_EQ(confirmations_from_text(text), want) << '"' << text << '"';
}

// Removing takes out both copies of "mpv" at once, since one left behind would keep the app
// selected after its chip was tapped. A name not in the list goes to the end.
TEST(AudioModel, ChipsToggleEveryEntryOfAName) {
  EXPECT_EQ(toggle_audio_app({"mpv", "vlc", "mpv"}, "mpv"), std::vector<std::string>{"vlc"});
  EXPECT_EQ(toggle_audio_app({"vlc"}, "mpv"), (std::vector<std::string>{"vlc", "mpv"}));
}

TEST(AudioModel, ComputerVolumeOnlyWhileFresh) {
  const Instant now = Instant{} + 100s;
  struct Row {
    bool streaming;
    std::optional<Instant> at;
    std::uint8_t shown;
  };
  // The limit is exclusive: a reading 3.9 s old still gives 30, one exactly 4 s old gives way to
  // the stored 80. So does a missing time, or a recent reading while nothing streams.
  for (const Row& r : {Row{true, now - 3900ms, 30}, Row{true, now - 4s, 80}, Row{true, std::nullopt, 80},
                       Row{false, now - 1s, 80}}) {
    EXPECT_EQ(shown_audio_volume(r.streaming, 30, r.at, now, 80), r.shown);
  }
}

TEST(AudioModel, InformationLine) {
  AudioStatus st;
  EXPECT_EQ(audio_info_line(UiLang::English, st, false),
            "the computer has no parec/pactl (pipewire or pulseaudio is required)");
  st.available = true;
  st.backend = "pipewire";
  EXPECT_EQ(audio_info_line(UiLang::English, st, false), "pipewire · starts only after confirmation");
  st.source = "apps";
  st.rate = 48000;
  st.channels = 2;
  // This is 3.25 MiB, a tie that is exact in binary. The expected text is 3.2, so a formatter that
  // rounds halves up would fail here.
  st.bytes = 3 * 1048576 + 1048576 / 4;
  EXPECT_EQ(audio_info_line(UiLang::English, st, true), "pipewire · applications · 48000 hz · 2 ch · 3.2 mb");
  st.source = "system";
  EXPECT_EQ(audio_info_line(UiLang::Russian, st, true), "pipewire · весь пк · 48000 гц · 2 кан · 3.2 мб");
  st.error = "parec died";
  // The page's own error comes first; the one in the status shows when the page has none.
  EXPECT_EQ(audio_error_line("", st), "parec died");
  EXPECT_EQ(audio_error_line("mine", st), "mine");
}

class AudioPage : public test::PageFrames {
 public:
  AudioPage() : PageFrames(draw_audio_page, ImVec2(1280, 2600)) {
    f.app.nav.page = Page::Audio;
    // Besides the page itself, the tests need the question drawn, to tap its answers, and due
    // saves run, to count them in f.saves.
    after = [](DeckApp& app, Instant now) {
      draw_move_sound_dialog(app, now);
      run_due_save(app, now);
    };
  }
};

TEST(AudioPageFrames, NoStatusHeld) {
  AudioPage page;
  page.frames(2);
  EXPECT_TRUE(page.shows("audio off"));
  EXPECT_TRUE(page.shows("the computer has no parec/pactl (pipewire or pulseaudio is required)"));
  EXPECT_TRUE(page.shows("start audio"));
  EXPECT_FALSE(page.shows("stop"));
}

TEST(AudioPageFrames, StreamingShowsTheComputersState) {
  AudioPage page;
  DaemonStatus s;
  // The values are matched to the fields by position, so reordering the fields of the status would
  // change what this sets up. The 5 * 1048576 bytes appear below as "5.0 mb".
  s.audio = {true, "pipewire", true, "apps", {"Firefox", "mpv"}, 44100, 2, 5 * 1048576, 12, ""};
  page.f.app.link.computer_status = s;
  page.frames(2);
  EXPECT_TRUE(page.shows("streaming to the deck"));
  EXPECT_TRUE(page.shows("pipewire · applications · 44100 hz · 2 ch · 5.0 mb"));
  EXPECT_TRUE(page.shows("Firefox · mpv"));
  EXPECT_TRUE(page.shows("stop"));
  EXPECT_TRUE(page.shows("the level is shared with the computer: this slider moves the system sound on the pc."));

  // The reading counts as fresh because it is stamped with the fixture's clock. Moving that clock
  // on by 4 s reaches the age limit, and the slider falls back to 80, a stored volume this test
  // does not set itself.
  page.f.app.media.pc_volume = 23;
  page.f.app.media.pc_volume_at = page.f.clock.now();
  page.frames(1);
  EXPECT_TRUE(page.shows("23%"));
  page.f.clock.advance(4s);
  page.frames(1);
  EXPECT_TRUE(page.shows("80%")) << "a stale reading gives way to the stored volume";
}

TEST(AudioPageFrames, SourcesAskedAgainOnlyAfter15s) {
  AudioPage page;
  page.f.app.config.audio.source = "apps";
  page.frames(2);
  EXPECT_EQ(page.f.jobs->count("audio_sources"), 1);
  EXPECT_TRUE(page.shows("nothing is playing right now — start some music or video and press refresh."));
  // An empty list is still an answer. The count stays at 1 when the clock has moved 15 s past it,
  // and the frame after one more second sends the second request.
  page.f.apply(JobMsg::AudioSources{page.f.origin(), std::vector<AudioApp>{}});
  page.f.clock.advance(15s);
  page.frames(1);
  EXPECT_EQ(page.f.jobs->count("audio_sources"), 1);
  page.f.clock.advance(1s);
  page.frames(1);
  EXPECT_EQ(page.f.jobs->count("audio_sources"), 2);
}

TEST(AudioPageFrames, ChipsSaveOnlyWhatChanged) {
  AudioPage page;
  page.f.app.config.audio.source = "apps";
  // The doubled name is deliberate: one tap on its chip must clear both entries and still cause a
  // single save.
  page.f.app.config.audio.apps = {"mpv", "vlc", "mpv"};
  page.f.app.sound.audio_sources = {{"mpv", "mpv", 1, ""}, {"Firefox", "firefox", 2, ""}};
  page.f.app.sound.audio_sources_at = page.f.clock.now();
  page.frames(3);
  EXPECT_TRUE(page.f.saves.empty()) << "drawing alone saves nothing";
  page.tap("mpv  mpv");
  EXPECT_EQ(page.f.app.config.audio.apps, std::vector<std::string>{"vlc"});
  ASSERT_EQ(page.f.saves.size(), 1u);
  // The chip's label joins two names with two spaces, but the configuration receives the first
  // one, "Firefox", and not "firefox".
  page.tap("Firefox  firefox");
  EXPECT_EQ(page.f.app.config.audio.apps, (std::vector<std::string>{"vlc", "Firefox"}));
  EXPECT_EQ(page.f.saves.size(), 2u);
}

TEST(AudioPageFrames, ExactNumberFieldEditsAndShowsTheKeptValue) {
  AudioPage page;
  page.frames(2);
  page.tap("exact-confirmations");
  // Selects everything and types over it: one edit of the field.
  auto type = [&](const std::string& text) {
    // Ctrl goes down before A so that the pair reads as a shortcut, and a frame runs before the
    // release so that the toolkit sees the keys held.
    page.ui.key(ImGuiMod_Ctrl, true);
    page.ui.key(ImGuiKey_A, true);
    page.frames(1);
    page.ui.key(ImGuiKey_A, false);
    page.ui.key(ImGuiMod_Ctrl, false);
    page.frames(1);
    // Typing an empty string would send no input, so clearing the field means deleting the
    // selection with Backspace.
    if (text.empty()) {
      page.ui.key(ImGuiKey_Backspace, true);
      page.frames(1);
      page.ui.key(ImGuiKey_Backspace, false);
    } else {
      page.ui.text(text);
    }
    page.frames(2);
  };

  // These edits build on one another: 150 is capped to 99, 300 leaves that 99 alone, +7 replaces
  // it, and clearing the field keeps the 7. The field's text follows the typing even where the
  // number does not.
  type("150");
  EXPECT_EQ(page.f.app.config.audio.confirmations, 99);
  type("300");
  EXPECT_EQ(page.f.app.config.audio.confirmations, 99) << "over 255 is ignored";
  type("+7");
  EXPECT_EQ(page.f.app.config.audio.confirmations, 7);
  type("");
  EXPECT_EQ(page.f.app.config.audio.confirmations, 7);
  EXPECT_EQ(page.f.app.sound.confirmations_text, "");
  // Focus leaves the field: it shows the kept value again.
  page.ui.click(ImVec2(1200, 20), page.drawer(), true);
  page.frames(2);
  EXPECT_EQ(page.f.app.sound.confirmations_text, "7");
}

TEST(AudioPageFrames, ExactNumberFieldShowsTheStoredNumberOutsideAnEdit) {
  AudioPage page;
  page.frames(2);
  // The settings page's slider stores a number the page did not type.
  page.f.app.config.audio.confirmations = 42;
  page.frames(1);
  // The same number may be drawn elsewhere on the page, so finding "42" is not enough: its centre
  // has to lie within the field.
  const auto field = control_rect("exact-confirmations");
  ASSERT_TRUE(field);
  const auto shown = test::find_drawn_text(page.ui.draw_data(), "42");
  ASSERT_TRUE(shown) << page.f.app.sound.confirmations_text;
  EXPECT_TRUE(field->Contains(shown->GetCenter()));
}

TEST(AudioPageFrames, TheQuestionCountsDown) {
  AudioPage page;
  page.f.app.config.audio.confirmations = 3;
  page.frames(2);
  page.tap("start audio");
  // With three confirmations the label runs 3 / 3, 2 / 3, 1 / 3, one step per tap. The third yes
  // brings the count to 0 and queues the single start job.
  for (const char* left : {"confirmations left: 3 / 3", "confirmations left: 2 / 3", "confirmations left: 1 / 3"}) {
    page.frames(1);
    EXPECT_TRUE(page.shows(left)) << left;
    page.tap("yes, move it");
  }
  EXPECT_EQ(page.f.app.sound.move_sound_asks_left, 0);
  EXPECT_EQ(page.f.jobs->count("audio_start"), 1);
}

TEST(AudioPageFrames, TheQuestionIsAWarning) {
  AudioPage page;
  page.f.app.config.audio.confirmations = 2;
  page.frames(2);
  page.tap("start audio");
  page.frames(2);
  const ImGuiWindow* w = ImGui::FindWindowByName("##move-sound");
  // ImGui keeps windows it has seen before, so finding one by name does not prove it is open now;
  // Active does.
  ASSERT_TRUE(w && w->Active);
  const ImRect box = w->Rect();
  const Palette p = palette_for_mode(page.f.app.dark);
  // The first drawn occurrence inside the question (the page beneath has
  // its own "confirmation").
  const auto inside = [&](std::string_view text) {
    // Occurrences are tried in order until one starts inside the question or none is left. An
    // empty result therefore means the text is not in the question, even if the page shows it.
    for (int i = 0;; ++i) {
      auto g = test::find_drawn_glyphs(page.ui.draw_data(), text, i);
      if (g.empty() || box.Contains(g[0].min)) return g;
    }
  };
  const auto caption = inside("confirmation");
  ASSERT_FALSE(caption.empty());
  EXPECT_EQ(caption[0].col, im_colour(p.warn));
  EXPECT_NEAR(caption[0].min.x - box.Min.x, 24.0f, 2.0f) << "24 px inner margin";
  EXPECT_NEAR(caption[0].min.y - box.Min.y, 24.0f, 4.0f);
  const auto count = inside("confirmations left: 2 / 2");
  ASSERT_FALSE(count.empty());
  EXPECT_EQ(count[0].col, im_colour(p.warn));
  EXPECT_NEAR(count[0].px, 12.0f, 0.01f);
  // The warn outline runs round the whole question.
  const auto outline = test::bounds_of_colour(page.ui.draw_data(), im_colour(p.warn));
  // The caption and the counter share the warn colour but lie inside the outline, so they do not
  // widen these bounds. Anything drawn in that colour outside the question would.
  ASSERT_TRUE(outline);
  EXPECT_NEAR(outline->Min.x, box.Min.x, 1.0f);
  EXPECT_NEAR(outline->Max.x, box.Max.x, 1.0f);
  EXPECT_NEAR(outline->Max.y, box.Max.y, 1.0f);

  // The fill, the outline's width and the gap before the answers are checked on the look's values
  // and not measured in the drawn frame.
  const MoveSoundLook look = move_sound_look(p);
  EXPECT_EQ(look.fill, p.card);
  EXPECT_FLOAT_EQ(look.outline_width, 1.5f);
  EXPECT_FLOAT_EQ(look.space_before_answers, 8.0f);
}

}  // namespace
}  // namespace vtl
