// Labels of actions, gestures and triggers, and gesture ids.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "binds/labels.hpp"
#include "i18n/packs.hpp"
#include "support/lang_pack_fixture.hpp"

namespace vtl {
namespace {

using test::ScopedEnv;

// Values go into the label as they are: spaces around a launch target stay, and "post" is not
// upper-cased. A step carries its sign even at 0 (+0%), while a set level has none. The command
// "echo {command}" shows that inserted text is not searched for placeholders again.
TEST(ActionLabel, EveryKindInRussianAndEnglish) {
  // Remote and Ha labels leave out the host, and Ha also its data. The entity is added after " · "
  // only when it is not empty, so the first Ha row ends at the service.
  struct Case {
    Action action;
    std::string ru, en;
  } cases[] = {
      {Action::None{}, "Ничего", "Nothing"},
      {Action::Shell{"ls -la"}, "Команда: ls -la", "Command: ls -la"},
      {Action::Shell{""}, "Команда: ", "Command: "},
      {Action::Shell{"echo {command}"}, "Команда: echo {command}", "Command: echo {command}"},
      {Action::Launch{" calc "}, "Запустить:  calc ", "Launch:  calc "},
      {Action::Volume{5}, "Громкость +5%", "Volume +5%"},
      {Action::Volume{-10}, "Громкость -10%", "Volume -10%"},
      {Action::Volume{0}, "Громкость +0%", "Volume +0%"},
      {Action::Volume{INT_MIN}, "Громкость -2147483648%", "Volume -2147483648%"},
      {Action::VolumeSet{70}, "Громкость 70%", "Volume 70%"},
      {Action::Mute{}, "Выключить звук", "Mute"},
      {Action::Brightness{3}, "Яркость +3%", "Brightness +3%"},
      {Action::BrightnessSet{0}, "Яркость 0%", "Brightness 0%"},
      {Action::Media{"play_pause"}, "Медиа: play_pause", "Media: play_pause"},
      {Action::Key{"ctrl+alt+t"}, "Клавиши: ctrl+alt+t", "Keys: ctrl+alt+t"},
      {Action::Page{"timers"}, "Открыть: timers", "Open: timers"},
      {Action::Remote{"pc1", "lock"}, "ПК: lock", "PC: lock"},
      {Action::Ha{"pc1", "light", "toggle", "", nlohmann::json{{"x", 1}}}, "HA: light.toggle", "HA: light.toggle"},
      {Action::Ha{{}, "light", "toggle", "light.desk", {}}, "HA: light.toggle · light.desk",
       "HA: light.toggle · light.desk"},
      {Action::Url{"https://a.b/"}, "Открыть URL: https://a.b/", "Open URL: https://a.b/"},
      {Action::Http{"post", "http://h/x", {{"A", "b"}}, "{}"}, "post http://h/x", "post http://h/x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(action_label(c.action, UiLang::Russian), c.ru);
    EXPECT_EQ(action_label(c.action, UiLang::English), c.en);
  }
}

// The id is built as fingers, kind, direction, pad and zone. The pad follows "@" and the zone
// follows ":" in the short form of zone_code, as in "2f-tap@left:c0r7"; absent parts leave no
// separator behind. A swipe without a direction counts as left, so it shares its id with an
// explicit left swipe.
TEST(GestureId, KindPadAndZone) {
  using K = GestureKind;
  struct Case {
    GestureSpec spec;
    const char* id;
  } cases[] = {
      {{K::Swipe, 3, GestureDir::Right, {}, {}}, "3f-swipe-right"},
      {{K::Swipe, 1, {}, {}, {}}, "1f-swipe-left"},
      {{K::Swipe, 2, GestureDir::Up, PadSide::Left, {}}, "2f-swipe-up@left"},
      {{K::Tap, 2, {}, {}, {}}, "2f-tap"},
      {{K::Tap, 2, GestureDir::Down, {}, {}}, "2f-tap"},  // the direction counts for swipes only
      {{K::Tap, 2, {}, PadSide::Left, PadZone{0, 7, 1}}, "2f-tap@left:c0r7"},
      {{K::Tap, 1, {}, PadSide::Right, PadZone{0, 0, 4}}, "1f-tap@right:tl"},
      {{K::LongPress, 1, {}, {}, PadZone{4, 4, 2}}, "1f-long:c4r4s2"},
      {{K::PinchIn, 2, {}, {}, {}}, "2f-pinch-in"},
      {{K::PinchOut, 0, {}, PadSide::Right, {}}, "0f-pinch-out@right"},
  };
  for (const auto& c : cases) EXPECT_EQ(gesture_id(c.spec), c.id);
}

// Russian has three finger words here: one for 1, one for 2 to 4, and one for the rest, including
// 0. The choice goes by the whole number and not its last digit, so 21 takes the same word as 5.
// Pad and zone follow the gesture, each after " · ".
TEST(GestureLabel, FingerWordsKindsPadsAndZones) {
  using K = GestureKind;
  struct Case {
    GestureSpec spec;
    std::string ru, en;
  } cases[] = {
      {{K::Tap, 0, {}, {}, {}}, "0 пальцев: тап", "0 fingers: tap"},
      {{K::Tap, 1, {}, {}, {}}, "1 палец: тап", "1 finger: tap"},
      {{K::LongPress, 2, {}, {}, {}}, "2 пальца: удержание", "2 fingers: long press"},
      {{K::PinchIn, 4, {}, {}, {}}, "4 пальца: сжать", "4 fingers: pinch in"},
      {{K::PinchOut, 5, {}, {}, {}}, "5 пальцев: разжать", "5 fingers: pinch out"},
      {{K::Swipe, 21, {}, {}, {}}, "21 пальцев: свайп влево", "21 fingers: swipe left"},
      {{K::Swipe, 3, GestureDir::Down, {}, {}}, "3 пальца: свайп вниз", "3 fingers: swipe down"},
      {{K::Swipe, 2, GestureDir::Up, PadSide::Right, PadZone{0, 0, 4}},
       "2 пальца: свайп вверх · правая панель · верхний левый", "2 fingers: swipe up · right pad · top left"},
      {{K::Tap, 2, {}, PadSide::Left, PadZone{0, 7, 1}}, "2 пальца: тап · левая панель · клетка 1×8",
       "2 fingers: tap · left pad · cell 1×8"},
      {{K::Swipe, 1, GestureDir::Right, {}, PadZone{4, 4, 2}}, "1 палец: свайп вправо · клетка 5×5 · 2×2",
       "1 finger: swipe right · cell 5×5 · 2×2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gesture_label(c.spec, UiLang::Russian), c.ru);
    EXPECT_EQ(gesture_label(c.spec, UiLang::English), c.en);
  }
}

// Cells are stored from 0 but shown from 1, so {2, 4, 1} reads 3×5. The size is added only above
// one cell, and a span of 0 reads like 1. Quarter names need both the span of 4 and a matching
// corner.
TEST(ZoneLabel, QuartersCellsAndBlocks) {
  struct Case {
    PadZone zone;
    std::string ru, en;
  } cases[] = {
      {{0, 0, 4}, "верхний левый", "top left"},
      {{4, 0, 4}, "верхний правый", "top right"},
      {{0, 4, 4}, "нижний левый", "bottom left"},
      {{4, 4, 4}, "нижний правый", "bottom right"},
      {{2, 4, 1}, "клетка 3×5", "cell 3×5"},
      {{2, 4, 0}, "клетка 3×5", "cell 3×5"},
      {{4, 4, 2}, "клетка 5×5 · 2×2", "cell 5×5 · 2×2"},
      {{2, 0, 4}, "клетка 3×1 · 4×4", "cell 3×1 · 4×4"},  // span 4 off the quarter lines
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zone_label(c.zone, UiLang::Russian), c.ru);
    EXPECT_EQ(zone_label(c.zone, UiLang::English), c.en);
  }
}

// Buttons and combos show just their label, not the device or the codes. A gesture trigger gets no
// prefix and reads the same as gesture_label.
TEST(TriggerLabel, ButtonComboAndGesture) {
  const Trigger button = Trigger::Button{"steam deck", "304", "A"};
  const Trigger combo = Trigger::Combo{{"312", "313"}, "L4+R4"};
  const Trigger gesture = Trigger::Gesture{{GestureKind::Tap, 1, {}, {}, {}}};
  EXPECT_EQ(trigger_label(button, UiLang::English), "Button: A");
  EXPECT_EQ(trigger_label(button, UiLang::Russian), "Кнопка: A");
  EXPECT_EQ(trigger_label(combo, UiLang::English), "Combo: L4+R4");
  EXPECT_EQ(trigger_label(combo, UiLang::Russian), "Комбо: L4+R4");
  EXPECT_EQ(trigger_label(gesture, UiLang::English), "1 finger: tap");
  EXPECT_EQ(trigger_label(Trigger::Button{"d", "1", "{label}"}, UiLang::English), "Button: {label}");
}

// Every label text has its Ukrainian row: nothing is reported missing.
TEST(Labels, UkrainianHasEveryText) {
  // Switches on the report of missing rows. It has to be set before the first label is made, or a
  // gap would leave stderr empty and the test would pass for nothing.
  ScopedEnv on("VTL_UK_MISSING", "1");
  testing::internal::CaptureStderr();
  // Ha and Http are left out: their labels read the same in Russian and English in the table
  // above, so they have no words to translate.
  const Action actions[] = {Action::None{}, Action::Shell{"x"}, Action::Launch{"x"}, Action::Volume{1},
                            Action::VolumeSet{1}, Action::Mute{}, Action::Brightness{1}, Action::BrightnessSet{1},
                            Action::Media{"x"}, Action::Key{"x"}, Action::Page{"x"}, Action::Remote{{}, "x"},
                            Action::Url{"x"}};
  for (const auto& a : actions) EXPECT_FALSE(action_label(a, UiLang::Ukrainian).empty());
  // Walks through every mix of kind, direction and pad. The finger counts 1, 2 and 5 stand for the
  // three word forms, and the one-cell zone brings in the word for a cell.
  for (auto kind : {GestureKind::Swipe, GestureKind::Tap, GestureKind::LongPress, GestureKind::PinchIn,
                    GestureKind::PinchOut})
    for (std::uint8_t fingers : {1, 2, 5})
      for (auto dir : {GestureDir::Left, GestureDir::Right, GestureDir::Up, GestureDir::Down})
        for (auto pad : {PadSide::Left, PadSide::Right})
          (void)trigger_label(Trigger::Gesture{{kind, fingers, dir, pad, PadZone{0, 0, 1}}}, UiLang::Ukrainian);
  // The loop above used a single cell, so the four quarter names are asked for here.
  for (auto zone : {PadZone{0, 0, 4}, PadZone{4, 0, 4}, PadZone{0, 4, 4}, PadZone{4, 4, 4}})
    (void)zone_label(zone, UiLang::Ukrainian);
  (void)trigger_label(Trigger::Button{"d", "1", "A"}, UiLang::Ukrainian);
  (void)trigger_label(Trigger::Combo{{"1"}, "A"}, UiLang::Ukrainian);
  // The labels themselves are thrown away, since an empty stderr is the actual check. A new label
  // text without a Ukrainian row fails here, provided the calls above reach it.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Adds nothing to the fixture and just gives these tests a suite name of their own.
class LabelPack : public test::LangPackTest {};

// The placeholder is filled after the pick, wherever and however often the
// pack puts it.
TEST_F(LabelPack, PackMayRepeatOrDropThePlaceholder) {
  // The keys are the Russian source texts and must match them exactly, placeholder and format
  // included: "{delta:+}" is part of the key. Changing a source text in the labels therefore cuts
  // off the pack's row.
  add_pack("xx.toml",
           "[strings]\n"
           "\"Команда: {command}\" = \"{command} / {command}\"\n"
           "\"Запустить: {target}\" = \"start it\"\n"
           "\"Громкость {delta:+}%\" = \"{delta:+} vol\"\n"
           "\"Кнопка: {label}\" = \"[{label}] btn\"\n");
  // The order matters: the file is written, then the packs are reloaded, and only then can "xx" be
  // selected.
  reload_lang_packs();
  select_lang_pack("xx");
  EXPECT_EQ(action_label(Action::Shell{"ls"}, UiLang::Pack), "ls / ls");
  // The pack's text has no placeholder, so the target is dropped without an error.
  EXPECT_EQ(action_label(Action::Launch{"calc"}, UiLang::Pack), "start it");
  // The "+" in the pack's own placeholder still governs the sign when the text around it moves.
  EXPECT_EQ(action_label(Action::Volume{-3}, UiLang::Pack), "-3 vol");
  EXPECT_EQ(action_label(Action::Mute{}, UiLang::Pack), "Mute");  // not in the pack: English
  EXPECT_EQ(trigger_label(Trigger::Button{"d", "1", "B"}, UiLang::Pack), "[B] btn");
}

}  // namespace
}  // namespace vtl
