// The settings page's decisions without a window: what each control stores
// and when it writes, and the lines that depend on state.
#include <gtest/gtest.h>

#include <string>

#include "pages/lang_packs_model.hpp"
#include "pages/settings_model.hpp"
#include "support/deck_app_fixture.hpp"

namespace vtl {
namespace {

using test::AppFixture;

// The return value tells whether there was a name to store, not whether the disk took it: the
// "disk full" row still expects true, with the new name in memory and an error on screen.
TEST(SettingsDeckName, TrimmedNameSavedOnlyWhenNotBlank) {
  struct Case {
    const char* typed;
    const char* stored;  // nullptr: nothing happens
    const char* save_error = "";
  } cases[] = {
      {"  Living room  ", "Living room"},
      {"\u00a0\u2003Дека\u3000\t", "Дека"},  // Unicode white space on both ends
      {"   ", nullptr},
      {"\u2003\n", nullptr},
      {" Den ", "Den", "disk full"},  // kept in memory, no "name saved"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    AppFixture f;
    f.app.lang = UiLang::English;
    f.save_error = c.save_error;
    f.app.settings.deck_name_input = c.typed;
    // Taken before the call, so a blank entry can be shown to leave the old name standing.
    const std::string before = f.app.config.device_name;

    EXPECT_EQ(save_deck_name(f.app, f.clock.now()), c.stored != nullptr);
    EXPECT_EQ(f.app.settings.deck_name_input, c.typed);  // the field keeps what was typed
    if (!c.stored) {
      EXPECT_EQ(f.app.config.device_name, before);
      EXPECT_TRUE(f.saves.empty());
      EXPECT_FALSE(f.app.toast);
      continue;
    }
    EXPECT_EQ(f.app.config.device_name, c.stored);
    // The name is held in two places, the configuration and the pairing form. Both must change
    // together, also when the save fails.
    EXPECT_EQ(f.app.link.pair_name, c.stored);
    ASSERT_TRUE(f.app.toast);
    if (*c.save_error) {
      EXPECT_TRUE(f.saves.empty());
      // The failure has to be the message left standing; an "name saved" toast set after a failed
      // save would cover it.
      EXPECT_EQ(f.app.toast->kind, ToastKind::Error);
      EXPECT_EQ(f.app.toast->text, "не удалось сохранить: disk full");
    } else {
      ASSERT_EQ(f.saves.size(), 1u);
      EXPECT_EQ(f.saves[0].device_name, c.stored);
      EXPECT_EQ(f.app.toast->kind, ToastKind::Info);
      EXPECT_EQ(f.app.toast->text, "name saved");
    }
  }
}

// Only the word for "version" follows the language; the id and the number stay as they are.
TEST(SettingsLines, IdentityLineInBothLanguages) {
  AppFixture f;
  f.app.config.client_id = "0123456789abcdef";
  f.app.lang = UiLang::English;
  EXPECT_EQ(identity_line(f.app), "id 0123456789abcdef · version 0.7.7");
  f.app.lang = UiLang::Russian;
  EXPECT_EQ(identity_line(f.app), "id 0123456789abcdef · версия 0.7.7");
}

// Equality is the whole rule. With a pack as the language nothing lights up as long as
// kLanguageChoices has no Pack entry.
TEST(SettingsLanguage, NoChoiceSelectedWhileAPackIsTheLanguage) {
  for (UiLang current : {UiLang::Russian, UiLang::English, UiLang::Ukrainian, UiLang::Pack})
    for (UiLang choice : kLanguageChoices)
      EXPECT_EQ(language_choice_selected(current, choice), current == choice)
          << static_cast<int>(current) << " " << static_cast<int>(choice);
}

TEST(SettingsUiScale, BoundsStepAndTexts) {
  // The flag picks the deck's range, which ends lower: 1.5 against 1.7 on a desktop.
  const SliderRange desk = ui_scale_range(false), deck = ui_scale_range(true);
  EXPECT_EQ(desk.min, 0.75f);
  EXPECT_EQ(desk.max, 1.7f);
  EXPECT_EQ(deck.max, 1.5f);
  EXPECT_EQ(desk.step, 0.01f);
  EXPECT_EQ(deck.step, 0.01f);
  EXPECT_EQ(percent_text(deck.max), "150%");
  EXPECT_EQ(percent_text(desk.max), "170%");
  EXPECT_EQ(percent_text(1.0f), "100%");
  // The width is neither a fixed share nor a fixed margin of what is given: 1000 leaves 104
  // unused, 300 leaves 60.
  EXPECT_EQ(ui_scale_row_width(1000), 896);
  EXPECT_EQ(ui_scale_row_width(300), 240);

  AppFixture f;
  f.app.config.ui_scale = 1.37f;
  reset_ui_scale(f.app, f.clock.now());
  // The record is there without run_due_save, so the reset writes at once and doesn't wait for the
  // pause as the slider does.
  ASSERT_EQ(f.saves.size(), 1u);
  EXPECT_EQ(f.saves[0].ui_scale, 1.0f);
}

TEST(SettingsGamepadView, ResetGivesTheDefaultLookAndWrites) {
  AppFixture f;
  // Every field differs from its default, so a field the reset forgot would fail the comparison
  // below.
  f.app.deck_view = DeckViewCfg{.scale = 1.31f, .labels = true, .glow = false, .sticks = false};
  reset_deck_view(f.app, f.clock.now());
  const DeckViewCfg want{.scale = 1.0f, .labels = false, .glow = true, .sticks = true};
  EXPECT_EQ(f.app.deck_view, want);
  ASSERT_EQ(f.saves.size(), 1u);
  // The live look is in app.deck_view, apart from the configuration. This proves the save carried
  // it over.
  EXPECT_EQ(f.saves[0].deck_view, want);
  EXPECT_EQ(percent_text(f.app.deck_view.scale), "100%");
}

TEST(SettingsSliders, StoredValuesAreRoundedAndLimitedAndWaitForThePause) {
  struct Case {
    float volume;
    // The limit has to come before the conversion, as -5 has no value in std::uint8_t. Halves go
    // up: 49.5 is stored as 50, while 0.4 becomes 0.
    std::uint8_t stored;
  } volumes[] = {{-5, 0}, {0.4f, 0}, {49.5f, 50}, {73.2f, 73}, {100.2f, 100}, {250, 100}};
  for (const Case& c : volumes) {
    AppFixture f;
    set_pc_volume(f.app, c.volume, f.clock.now());
    EXPECT_EQ(f.app.config.audio.volume, c.stored) << c.volume;
    EXPECT_TRUE(f.saves.empty());
    // save_due_at holds the moment of the change itself; run_due_save adds the pause when it
    // checks.
    EXPECT_EQ(f.app.save_due_at, f.clock.now());
  }

  struct Limit {
    // One given number goes to both setters, so their upper ends show side by side: 61 becomes 60
    // frames but stays 61 for quality, which ends at 95.
    std::uint32_t given, fps, quality;
  } limits[] = {{1, 1, 1}, {30, 30, 30}, {60, 60, 60}, {61, 60, 61}, {95, 60, 95}, {96, 60, 95}, {4000, 60, 95}};
  for (const Limit& l : limits) {
    AppFixture f;
    set_share_fps(f.app, l.given, f.clock.now());
    set_share_quality(f.app, l.given, f.clock.now());
    EXPECT_EQ(f.app.config.mirror_fps, l.fps) << l.given;
    EXPECT_EQ(f.app.config.mirror_quality, l.quality) << l.given;
    EXPECT_TRUE(f.saves.empty());
    EXPECT_TRUE(f.app.save_due_at);
  }
}

TEST(SettingsNotifications, PopupsOffRemovesThoseOnScreen) {
  for (bool on : {false, true}) {
    AppFixture f;
    // Two empty popups stand for those on screen. Switching off clears them, switching on leaves
    // them alone, and both ways are written at once.
    f.app.notes.popups.resize(2);
    set_smooth_popups(f.app, on, f.clock.now());
    EXPECT_EQ(f.app.notes.popups.size(), on ? 2u : 0u);
    ASSERT_EQ(f.saves.size(), 1u);
    EXPECT_EQ(f.saves[0].notify_popup, on);
  }
}

TEST(SettingsShareLines, SoundMessageShortenedAndFrameCounterAfterTheFirstFrame) {
  AppFixture f;
  f.app.lang = UiLang::English;
  EXPECT_FALSE(share_sound_line(f.app));
  EXPECT_FALSE(frames_sent_line(f.app));

  f.app.sound.share_sound_error = std::string(160, 'x');
  EXPECT_EQ(share_sound_line(f.app), std::string(160, 'x'));
  // 160 characters is the longest message shown whole. At 161 the first 159 are kept and the
  // ellipsis takes the last place, so the line is 160 characters again.
  f.app.sound.share_sound_error = std::string(161, 'y');
  EXPECT_EQ(share_sound_line(f.app), std::string(159, 'y') + "…");

  f.app.share.share_frames_sent = 240;
  f.app.share.share_last_size = {1280, 800};
  EXPECT_EQ(frames_sent_line(f.app), "240 frames sent · 1280×800");
  f.app.lang = UiLang::Russian;
  EXPECT_EQ(frames_sent_line(f.app), "240 кадров отправлено · 1280×800");
}

TEST(SettingsComponents, MissingLineOnlyWhileCollapsedAndSomeAreMissing) {
  const std::vector<ComponentCheck> all = {{"player", "/usr/bin/pw-play", true}, {"parec", "/usr/bin/parec", true}};
  const std::vector<ComponentCheck> some = {{"player", "/usr/bin/pw-play", true}, {"parec", "", false},
                                            {"typing", "", false}};
  // An empty list has nothing missing, so it brings up no warning.
  EXPECT_EQ(missing_components({}), 0u);
  EXPECT_EQ(missing_components(all), 0u);
  EXPECT_EQ(missing_components(some), 2u);
  for (bool expanded : {false, true}) {
    EXPECT_FALSE(components_missing_line_shown(expanded, 0));
    EXPECT_EQ(components_missing_line_shown(expanded, 2), !expanded);
  }
}

TEST(SettingsPackLines, NameAuthorAndHoverText) {
  // The fields are code, name, author and number of lines. An empty author drops the separator
  // too, leaving "Deutsch" alone.
  const LangPackSummary de{"de", "Deutsch", "", 412}, fr{"fr", "Français", "Marie", 3};
  EXPECT_EQ(pack_line_text(de), "Deutsch");
  EXPECT_EQ(pack_line_text(fr), "Français · Marie");
  EXPECT_EQ(pack_hover_text(de, UiLang::English), "de — 412 lines");
  EXPECT_EQ(pack_hover_text(de, UiLang::Russian), "de — 412 строк");
  EXPECT_TRUE(pack_line_selected(de, std::string("de")));
  EXPECT_FALSE(pack_line_selected(de, std::string("fr")));
  // No active pack is an empty optional, which matches no line.
  EXPECT_FALSE(pack_line_selected(de, std::nullopt));
}

}  // namespace
}  // namespace vtl
