// The settings page drawn headless and used as a finger would: every control
// of the page with the moment its change reaches deck.json, the two drawing
// sliders on one value, and the language packs card against packs in a
// temporary configuration folder.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "i18n/packs.hpp"
#include "input/device_rules.hpp"
#include "pages/lang_packs_model.hpp"
#include "pages/page_kit.hpp"
#include "pages/settings.hpp"
#include "pages/settings_model.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/draw_readback.hpp"
#include "support/draw_text_probe.hpp"
#include "support/imgui_headless.hpp"
#include "support/temp_env.hpp"
#include "theme/palette.hpp"
#include "theme/style.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::find_drawn_text;

// The page with a temporary home and a headless screen 3200 px high. The pack registry, the active
// pack and the installed theme are reached through free functions and outlive a test, so the
// fixture resets them at both ends.
struct SettingsPage : test::AppFixture {
  test::TempHome home;
  test::ImGuiHeadless gui{test::ImGuiHeadless::ThemedFonts{}, ImVec2(1280, 3200)};
  Palette p = default_dark_palette();

  SettingsPage() {
    app.lang = UiLang::English;
    // Nothing may be left selected from an earlier test before the registry is read again from
    // this home's folder.
    select_lang_pack(std::nullopt);
    reload_lang_packs();
    install_theme(app.config.style);
    apply_theme(gui.context(), true);
  }
  ~SettingsPage() {
    select_lang_pack(std::nullopt);
    // The order matters: the folder goes first, so the reload finds nothing and the next test
    // starts with an empty registry. The home member is still alive here, since members are
    // destroyed after this body.
    fs::remove_all(lang_pack_dir());
    reload_lang_packs();
    install_theme(ThemeCfg{});
  }

  std::function<void()> page() {
    // The function keeps a pointer to the fixture and must not outlive it. It draws the settings
    // page directly, whatever app.nav.page says.
    return [this] {
      test::begin_fullscreen_window();
      draw_settings_page(app, p, clock.now());
      ImGui::End();
    };
  }
  // What a test changes in the app becomes visible text only after the page is drawn again, so
  // call this before looking at the screen.
  void frames(int n = 2) { gui.frames(n, page()); }
  // Part of a drawn text is enough for a match. Occurrences count from 0, so 1 asks for a second
  // drawing of the same text.
  bool shows(std::string_view text, int occurrence = 0) {
    return find_drawn_text(gui.draw_data(), text, occurrence).has_value();
  }
  float top_of(std::string_view text) {
    auto box = find_drawn_text(gui.draw_data(), text);
    EXPECT_TRUE(box) << "not drawn: " << text;
    // A missing text fails the test here but doesn't stop it; -1 only lets the caller's comparison
    // go on.
    return box ? box->Min.y : -1.0f;
  }
  ImVec2 control(std::string_view label) {
    // Draws first, so the rectangle belongs to the page as it is now and not to an earlier
    // language or state.
    frames();
    auto r = control_rect(label);
    EXPECT_TRUE(r) << "no control " << label;
    // The fallback point lies outside the window, so a click that follows a missing control hits
    // nothing.
    return r ? r->GetCenter() : ImVec2(-100, -100);
  }
  void tap(std::string_view label) {
    gui.click(control(label), page());
    // One more frame, so the page is drawn with what the tap changed.
    frames(1);
  }
  // Takes the slider's knob and moves it sideways over six frames.
  void drag(std::string_view label, float dx) {
    const ImVec2 from = control(label);
    gui.mouse_move(from);
    // Pointer and button changes get a frame each, so the page sees the pointer over the control
    // before the press, and the press before the first move.
    frames(1);
    gui.mouse_button(0, true);
    frames(1);
    for (int i = 1; i <= 6; ++i) {
      // Each step is measured from the start, so rounding doesn't add up: -60 gives -10, -20 and
      // so on to exactly -60.
      gui.mouse_move(ImVec2(from.x + dx * static_cast<float>(i) / 6, from.y));
      frames(1);
    }
    gui.mouse_button(0, false);
    frames(2);
  }
  // Only writes the file. The registry doesn't know the pack until reload_lang_packs or the page's
  // reload button.
  fs::path add_pack(const std::string& file, const std::string& text) {
    const fs::path path = lang_pack_dir() / file;
    test::write_file(path, text);
    return path;
  }
};

// The settings as the next save writes them, taken before a change.
DeckConfig saved_now(SettingsPage& f) {
  // Syncing brings live state such as deck_view into the configuration first. The save must
  // succeed, as back() needs a record; clearing afterwards lets the caller count writes from zero.
  sync_and_save_config(f.app, f.clock.now());
  DeckConfig c = f.saves.back();
  f.saves.clear();
  return c;
}

// Every row gets a fresh page, so no write or pending time of one control can be taken for that of
// another.
TEST(SettingsPageWrites, EachControlWritesAtOnceAfterThePauseOrWithTheNextSave) {
  enum class Act { Tap, Drag };
  struct Row {
    const char* label;
    Act act;
    WriteRule rule;
  } rows[] = {
      {"save", Act::Tap, WriteRule::AtOnce},
      {"Українська", Act::Tap, WriteRule::AtOnce},
      {"dark", Act::Tap, WriteRule::AtOnce},
      {"1×", Act::Tap, WriteRule::AtOnce},
      {"page swipes", Act::Tap, WriteRule::AtOnce},
      {"grid", Act::Tap, WriteRule::AtOnce},
      {"reset view", Act::Tap, WriteRule::AtOnce},
      {"smooth popup windows", Act::Tap, WriteRule::AtOnce},
      {"show them in fullscreen too", Act::Tap, WriteRule::AtOnce},
      {"show the deck screen on the pc", Act::Tap, WriteRule::AtOnce},
      {"the deck's sound along with the picture", Act::Tap, WriteRule::AtOnce},
      {"ui scale", Act::Drag, WriteRule::Pending},
      {"drawing", Act::Drag, WriteRule::Pending},
      {"drawing scale", Act::Drag, WriteRule::Pending},
      {"arrow size", Act::Drag, WriteRule::EveryChange},
      {"volume", Act::Drag, WriteRule::Pending},
      {"frames per second", Act::Drag, WriteRule::Pending},
      {"quality", Act::Drag, WriteRule::Pending},
      {"confirmations", Act::Drag, WriteRule::Pending},
      {"clock in the header", Act::Tap, WriteRule::NextSave},
      {"labels", Act::Tap, WriteRule::NextSave},
      {"glow", Act::Tap, WriteRule::NextSave},
      {"sticks", Act::Tap, WriteRule::NextSave},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    SettingsPage f;
    f.app.settings.deck_name_input = " Den ";
    f.app.config.ui_scale = 1.3f;  // "1×" has something to undo
    f.app.deck_view.labels = true;  // and "reset view"
    // Taken after the preparations above. Taken earlier, those changes alone would make the
    // written record differ and hide a control that did nothing.
    const DeckConfig before = saved_now(f);

    if (row.act == Act::Tap)
      f.tap(row.label);
    else
      f.drag(row.label, -60);

    switch (row.rule) {
      case WriteRule::AtOnce:
        EXPECT_EQ(f.saves.size(), 1u);
        // Nothing may stay pending either, or the same change would be written a second time after
        // the pause.
        EXPECT_FALSE(f.app.save_due_at);
        break;
      case WriteRule::Pending:
        EXPECT_TRUE(f.saves.empty());
        ASSERT_TRUE(f.app.save_due_at);
        // The pause is 400 ms from the last change. The call at 399 ms must leave the pending save
        // in place, or the next one would have nothing to write.
        EXPECT_FALSE(run_due_save(f.app, *f.app.save_due_at + 399ms));
        EXPECT_TRUE(run_due_save(f.app, *f.app.save_due_at + 400ms));
        EXPECT_EQ(f.saves.size(), 1u);
        break;
      case WriteRule::NextSave:
        EXPECT_TRUE(f.saves.empty());
        EXPECT_FALSE(f.app.save_due_at);
        open_page(f.app, Page::Timers, f.clock.now());  // any later save takes it along
        EXPECT_EQ(f.saves.size(), 1u);
        break;
      case WriteRule::EveryChange: {
        // One write per moved frame of the drag, each with the value of its frame.
        ASSERT_GE(f.saves.size(), 3u);
        for (std::size_t i = 1; i < f.saves.size(); ++i)
          EXPECT_NE(f.saves[i].style.arrow_size, f.saves[i - 1].style.arrow_size) << i;
        EXPECT_EQ(f.saves.back().style.arrow_size, f.app.config.style.arrow_size);
        ASSERT_TRUE(f.app.save_due_at) << "and once more after the pause";
        // Counted first, since the number of writes during the drag isn't fixed; the pause must
        // add exactly one.
        const std::size_t written = f.saves.size();
        EXPECT_TRUE(run_due_save(f.app, *f.app.save_due_at + 400ms));
        EXPECT_EQ(f.saves.size(), written + 1);
        break;
      }
    }
    // The checks above go on after a failure, and back() on an empty list would be undefined.
    if (f.saves.empty()) continue;
    DeckConfig written = f.saves.back();
    // Opening Timers in the NextSave case can change last_page by itself. Levelled out here, so
    // only the control's own change counts as a difference.
    written.last_page = before.last_page;
    EXPECT_NE(written, before) << "the control changed nothing";
  }
}

TEST(SettingsPageWrites, ThemeControlsApplyTheThemeButTheDarkSwitchLeavesItToTheTick) {
  SettingsPage f;
  f.tap("grid");
  EXPECT_FALSE(f.app.config.style.grid);
  // The configuration and the installed theme are separate. A control that changed only the first
  // would be saved but not seen until something applied the theme.
  EXPECT_FALSE(current_theme().grid);

  f.drag("arrow size", 40);
  EXPECT_GT(f.app.config.style.arrow_size, 48);
  EXPECT_EQ(current_theme().arrow_size, f.app.config.style.arrow_size);
  EXPECT_TRUE(f.shows(arrow_size_text(f.app.config.style.arrow_size)));

  f.tap("dark");
  EXPECT_FALSE(f.app.dark);
  // The page only flips app.dark and saves. No tick runs in this test, so applied_dark still holds
  // the old value.
  EXPECT_TRUE(f.app.applied_dark);
  EXPECT_FALSE(f.saves.back().dark);
  f.frames();
  EXPECT_TRUE(f.shows("light"));
}

TEST(SettingsPageWrites, BothDrawingSlidersMoveTheOneValue) {
  SettingsPage f;
  for (const char* label : {"drawing", "drawing scale"}) {
    const float before = f.app.deck_view.scale;
    // The second drag starts from the value the first one left, so each label has to lower it
    // further.
    f.drag(label, -50);
    ASSERT_LT(f.app.deck_view.scale, before) << label;
    f.frames();
    const std::string text = percent_text(f.app.deck_view.scale);
    // Each slider shows the percentage, so the same text has to be drawn twice. One slider with a
    // copy of its own would leave only one match.
    EXPECT_TRUE(f.shows(text, 0) && f.shows(text, 1)) << label << " " << text;
  }
}

TEST(SettingsPageWrites, BindsButtonOpensTheBindsPage) {
  SettingsPage f;
  // tap draws one more settings frame after the page has changed, which must not undo the change.
  f.tap("binds");
  EXPECT_EQ(f.app.nav.page, Page::Binds);
}

TEST(SettingsPageFrames, RussianAndEnglishWithTheStateLines) {
  for (UiLang lang : {UiLang::Russian, UiLang::English}) {
    SettingsPage f;
    f.app.lang = lang;
    const bool en = lang == UiLang::English;
    // One code the page has words for and one it doesn't: the unknown one is shown as it stands.
    f.app.input.input_status_codes = {"deck-hidraw", "odd-code"};
    f.app.sys.components = {{"player", "/usr/bin/pw-play", true}, {"parec", "", false}};
    f.frames();
    for (const char* text :
         {en ? "settings" : "настройки", en ? "device" : "устройство", "Русский", "English", "Українська",
          en ? "language packs" : "языковые пакеты", en ? "gamepad and view" : "геймпад и вид",
          en ? "no devices found. add the user to the input group."
             : "устройства не найдены. добавьте пользователя в группу input.",
          "odd-code", en ? "share with the pc" : "трансляция на пк",
          en ? "some are missing — open the list to install them."
             : "части не хватает — раскройте список, чтобы поставить.",
          "vantilane", en ? "quit" : "выйти"})
      EXPECT_TRUE(f.shows(text)) << text;
    // The expected texts come from the model's own functions. This checks that the page draws
    // them; their wording is the model tests' matter.
    EXPECT_TRUE(f.shows(input_status_text(lang, "deck-hidraw")));
    EXPECT_TRUE(f.shows(config_line(lang)));
    EXPECT_TRUE(f.shows(identity_line(f.app)));
    // No frame has been sent yet, so the counter line is left out altogether.
    EXPECT_FALSE(f.shows(en ? "frames sent" : "кадров отправлено"));
    EXPECT_TRUE(f.saves.empty()) << "drawing alone writes nothing";
    EXPECT_FALSE(f.app.save_due_at);
  }
}

TEST(SettingsPageFrames, DevicesSharingMessagesAndTheExpandedComponents) {
  SettingsPage f;
  f.app.input.feed.input_device_names = {"Steam Deck Controller · /dev/input/event5"};
  f.app.share.share_frames_sent = 240;
  f.app.share.share_last_size = {1280, 800};
  f.app.sound.share_sound_error = "parec: нет такого файла";
  f.app.share.share_frame_error = "the computer refused the frame";
  f.app.sys.components = {{"parec", "", false}};
  f.app.sys.components_expanded = true;
  f.app.sys.components_output = "installed parec";
  f.frames();
  for (const char* text : {"Steam Deck Controller · /dev/input/event5", "240 frames sent · 1280×800",
                           "parec: нет такого файла", "the computer refused the frame",
                           "on SteamOS the root is opened for the install and closed again by itself.",
                           "installed parec"})
    EXPECT_TRUE(f.shows(text)) << text;
  // Two hints are gone for different reasons: a device is listed, and the open list already shows
  // that parec is missing.
  EXPECT_FALSE(f.shows("no devices found"));
  EXPECT_FALSE(f.shows("some are missing"));

  // Now nothing is missing but the list is still open, so the install button and its note depend
  // on the open list and not on the count.
  f.app.sys.components = {{"parec", "/usr/bin/parec", true}};
  f.frames();
  EXPECT_TRUE(f.shows("install the missing ones")) << "kept with nothing missing";
  EXPECT_TRUE(f.shows("on SteamOS the root is opened"));

  f.app.sys.components_expanded = false;
  f.frames();
  EXPECT_FALSE(f.shows("on SteamOS the root is opened"));
  EXPECT_TRUE(f.shows("installed parec")) << "the output shows collapsed too";
}

TEST(SettingsPageFrames, AboutRowNamesTheProgramAndItsVersion) {
  SettingsPage f;
  f.frames();
  // A text that isn't drawn counts as 0 px and fails the comparison.
  EXPECT_NEAR(test::drawn_text_px(f.gui.draw_data(), "vtl-deck 0.7.7").value_or(0), 11.0f, 0.05f);
  // "vantilane" is also part of the folder paths; the product name is the 18 px one, above the version.
  std::optional<ImRect> name;
  // Goes through the occurrences until none is left. The size tells the product name from the
  // 'vantilane' inside the paths.
  for (int i = 0; auto px = test::drawn_text_px(f.gui.draw_data(), "vantilane", i); ++i)
    if (std::abs(*px - 18.0f) < 0.05f) name = find_drawn_text(f.gui.draw_data(), "vantilane", i);
  ASSERT_TRUE(name);
  EXPECT_GT(f.top_of("vtl-deck 0.7.7"), name->Min.y);
}

// Where the page leaves N px between two items, N is the whole gap: the
// toolkit's item spacing is not added to it. The gamepad look switches
// each come after 14 px, the first one too.
TEST(SettingsPageFrames, SpacesBetweenItemsAreTheWholeGap) {
  SettingsPage f;
  f.frames();
  auto rect = [](std::string_view label) {
    const auto r = control_rect(label);
    EXPECT_TRUE(r) << "no control " << label;
    // An empty rectangle instead of a stop, so one missing control doesn't hide the other gaps in
    // the table.
    return r.value_or(ImRect());
  };
  // From the end of a switch's label to the next switch.
  auto after_label = [&](std::string_view sw, std::string_view next) {
    // The label begins 8 px after the switch and is measured at 13 px. A switch ending at 100 with
    // a 50 px label ends at 158, so a next switch at 172 gives a gap of 14.
    return rect(next).Min.x - (rect(sw).Max.x + 8.0f + label_width(sw, 13.0f));
  };
  auto below = [&](std::string_view upper, std::string_view lower) { return rect(lower).Min.y - rect(upper).Max.y; };
  // This text marks the left edge of the card's content, from which the gap before the first
  // switch is measured.
  const auto card_left = find_drawn_text(f.gui.draw_data(), "drawing scale");
  ASSERT_TRUE(card_left);
  const struct {
    const char* what;
    float measured, px;
  } gaps[] = {
      {"clock in the header, page swipes", after_label("clock in the header", "page swipes"), 14},
      {"page swipes, grid", after_label("page swipes", "grid"), 14},
      {"labels, glow", after_label("labels", "glow"), 14},
      {"glow, sticks", after_label("glow", "sticks"), 14},
      {"card edge, labels", rect("labels").Min.x - std::floor(card_left->Min.x), 14},
      {"languages, ui scale", below("English", "ui scale"), 6},
      {"ui scale, drawing", below("1×", "drawing"), 2},
      {"drawing, the switch row", below("drawing", "clock in the header"), 6},
      {"the switch row, arrow size", below("clock in the header", "arrow size"), 6},
  };
  // One pixel of tolerance takes up rounding; a larger item spacing added to the gap would still
  // show.
  for (const auto& g : gaps) EXPECT_NEAR(g.measured, g.px, 1.0f) << g.what;
}

// ---- the language packs card ----

constexpr const char* kGerman = "name = \"Deutsch\"\n[strings]\n\"настройки\" = \"Einstellungen\"\n";
// This pack names its code itself, while the German one has none and gets "de" from its file name.
// It also has no strings, which is allowed.
constexpr const char* kFrench = "code = \"fr\"\nname = \"Français\"\nauthor = \"Marie\"\n";

TEST(SettingsLanguagePacks, NoPackShowsTheToolsTheFolderAndTheHint) {
  SettingsPage f;
  f.frames();
  for (const char* text : {"reload", "template", "put a .toml into this folder"}) EXPECT_TRUE(f.shows(text)) << text;
  // The folder's path is shown even before the folder exists, so the user knows where to put a
  // pack.
  EXPECT_TRUE(f.shows(lang_pack_dir().string()));
  EXPECT_FALSE(f.shows("turn the pack off"));
}

TEST(SettingsLanguagePacks, LinesErrorsAndChoosingAPack) {
  SettingsPage f;
  f.add_pack("de.toml", kGerman);
  f.add_pack("fr.toml", kFrench);
  // Valid TOML with a number where the code should be text. One bad file is reported and the good
  // packs are still listed.
  const fs::path broken = f.add_pack("broken.toml", "code = 5\n");
  reload_lang_packs();
  f.frames();
  EXPECT_TRUE(f.shows("Deutsch"));
  EXPECT_TRUE(f.shows("Français · Marie"));
  EXPECT_FALSE(f.shows("put a .toml"));
  EXPECT_FALSE(f.shows("turn the pack off"));
  ASSERT_TRUE(f.shows(broken.string()));
  EXPECT_GT(f.top_of(broken.string()), f.top_of("Français · Marie"));  // errors come last

  f.tap("Deutsch");
  EXPECT_EQ(f.app.lang, UiLang::Pack);
  EXPECT_EQ(active_lang_pack_code(), "de");
  ASSERT_EQ(f.saves.size(), 1u);
  // With a pack chosen the file holds the pack's code, where a built-in language has its own, such
  // as "en".
  EXPECT_EQ(f.saves[0].lang, "de");
  f.frames();
  // Strings in a pack are keyed by the Russian text, so "настройки" becomes the German heading.
  EXPECT_TRUE(f.shows("Einstellungen"));
  // The pack translates a single string; this button shows that the others appear in English.
  EXPECT_TRUE(f.shows("turn the pack off"));

  // A built-in language turns the pack off.
  f.tap("English");
  EXPECT_EQ(f.app.lang, UiLang::English);
  EXPECT_FALSE(active_lang_pack_code());
  EXPECT_EQ(f.saves.back().lang, "en");

  f.tap("Français · Marie");
  EXPECT_EQ(f.saves.back().lang, "fr");
  f.tap("turn the pack off");
  EXPECT_EQ(f.app.lang, UiLang::English);
  EXPECT_FALSE(active_lang_pack_code());
  EXPECT_EQ(f.saves.back().lang, "en");
  // One write for each of the four taps: Deutsch, English, Français and turning the pack off.
  EXPECT_EQ(f.saves.size(), 4u);

  // A pack gone from the registry since the frame listed it is ignored.
  EXPECT_FALSE(choose_pack(f.app, "xx", f.clock.now()));
  EXPECT_EQ(f.saves.size(), 4u);
}

TEST(SettingsLanguagePacks, ErrorsAreListedAlsoWithoutAnyPack) {
  SettingsPage f;
  // Here the file isn't even valid TOML, unlike the wrong type in the test above; it has to be
  // listed in the same way.
  const fs::path broken = f.add_pack("broken.toml", "code = \n");
  reload_lang_packs();
  f.frames();
  ASSERT_TRUE(f.shows(broken.string()));
  EXPECT_GT(f.top_of(broken.string()), f.top_of("put a .toml"));
}

TEST(SettingsLanguagePacks, ReloadKeepsTheActivePackOrFallsBackToEnglishAndAlwaysWrites) {
  SettingsPage f;
  const fs::path de = f.add_pack("de.toml", kGerman);
  reload_lang_packs();
  f.tap("Deutsch");
  // Drops the write made by choosing the pack, so the counts below are those of the reloads alone.
  f.saves.clear();

  f.tap("reload");  // still there: kept
  EXPECT_EQ(f.app.lang, UiLang::Pack);
  EXPECT_EQ(active_lang_pack_code(), "de");
  ASSERT_EQ(f.saves.size(), 1u);

  // The file is gone but the registry still holds the pack; only the reload notices and gives up
  // the active language.
  fs::remove(de);
  f.tap("reload");
  EXPECT_EQ(f.app.lang, UiLang::English);
  EXPECT_FALSE(active_lang_pack_code());
  ASSERT_EQ(f.saves.size(), 2u);
  EXPECT_EQ(f.saves.back().lang, "en");

  // Without a pack the language stays what it was, and the file is written.
  f.app.lang = UiLang::Russian;
  // tap draws the page before it looks for the control, so the button is already found under its
  // Russian label.
  f.tap("обновить");
  EXPECT_EQ(f.app.lang, UiLang::Russian);
  ASSERT_EQ(f.saves.size(), 3u);
  EXPECT_EQ(f.saves.back().lang, "ru");
}

TEST(SettingsLanguagePacks, TemplateInAFreshConfigurationThenListedAfterReload) {
  SettingsPage f;
  // Nothing exists yet, so writing the template has to create the configuration folder as well as
  // the one for packs.
  ASSERT_FALSE(fs::exists(config_dir()));
  f.tap("template");
  const fs::path path = lang_pack_dir() / "template.toml";
  ASSERT_TRUE(f.app.toast);
  EXPECT_EQ(f.app.toast->kind, ToastKind::Info);
  EXPECT_EQ(f.app.toast->text, "template written: " + path.string());
  EXPECT_EQ(test::read_file(path), lang_pack_template());
  struct stat st {};
  ASSERT_EQ(::stat(config_dir().c_str(), &st), 0);
  // The mask includes the special bits, so the mode must be exactly owner-only. A folder made with
  // default permissions would commonly be 0755 and fail.
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  f.tap("reload");
  f.frames();
  EXPECT_TRUE(f.shows("Your language · you"));
  // The untouched template is itself a valid pack: code "xx", a sample name and author, and 0
  // translated lines.
  EXPECT_EQ(list_lang_packs(), (std::vector<LangPackSummary>{{"xx", "Your language", "you", 0}}));
}

TEST(SettingsLanguagePacks, TemplateThatCannotBeWrittenSaysWhy) {
  SettingsPage f;
  // A plain file stands where the folder should be, so creating anything beneath it fails with
  // ENOTDIR.
  test::write_file(lang_pack_dir(), "a file where the folder belongs");
  f.tap("template");
  ASSERT_TRUE(f.app.toast);
  EXPECT_EQ(f.app.toast->kind, ToastKind::Error);
  // The reason is built from the same error code, so the test doesn't depend on the system's
  // wording.
  EXPECT_EQ(f.app.toast->text,
            "could not write the template: " + std::error_code(ENOTDIR, std::generic_category()).message());
  EXPECT_EQ(f.cues.back(), SoundCue::Error);
}

}  // namespace
}  // namespace vtl
